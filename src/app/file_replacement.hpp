// Putting a set of new files over an installed folder so that the folder ends either wholly old or
// wholly new, and stays so after a power cut.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quillory::app {

// Flushes a file or a folder (its list of names) to the disk.
std::expected<void, std::string> sync_to_disk(const std::filesystem::path& path);

struct ReplacementFailure {
    std::string message;
    bool backup_still_needed = false;  // some replaced files could not be put back from the backup folder
};

// Moves `staged`/<file> to `installed`/<file> for every file of `order`, in that order. Each file it
// replaces is kept under `backup` (on the same file system as `installed`) until every new one is in
// place; when a step fails, the files already moved are taken back out, the kept ones put back and
// the folders it made removed. The folders it wrote into are flushed to the disk at the end either way.
std::expected<void, ReplacementFailure> replace_files(const std::filesystem::path& staged,
                                                      const std::filesystem::path& installed,
                                                      const std::vector<std::filesystem::path>& order,
                                                      const std::filesystem::path& backup);

}  // namespace quillory::app
