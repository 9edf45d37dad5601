// Downloading a release package, checking its signature and putting its files over the installed ones.
//
// The package is a .tar.gz of the installed layout (bin/quillory, share/…). It is downloaded into a new
// ".tmp-updater-*" folder inside the install folder, so that every file can be moved over the installed
// one with a rename on the same file system; the program itself is moved last. The moves are recorded
// in a journal in that folder before the first one, so that an update cut off in the middle is
// finished or undone from it at the next start; a failed move puts the installed files back at once.
// The temporary folder is removed however the update ends, unless it still holds the only copies of
// installed files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/update/update_check.hpp"
#include "app/update/update_signature.hpp"

namespace quillory::app {

// What a download reports while it runs.
struct DownloadProgress {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::uint64_t chunk_length)> chunk;
    std::function<void()> finished;
};

using DownloadToFile = std::function<std::expected<void, std::string>(
    const std::string& url, const std::filesystem::path& file, const DownloadProgress& progress)>;

struct InstallTarget {
    std::filesystem::path prefix;   // the folder that holds bin/ and share/
    std::filesystem::path program;  // the program's path inside it, "bin/quillory"
};

// The install folder of a program at "<prefix>/bin/<name>"; fails for a program elsewhere.
std::expected<InstallTarget, std::string> install_target_of(const std::filesystem::path& program);

// Unpacks a .tar.gz into the empty folder `into`; gives the paths of its regular files relative to
// it. Refuses entries that are links or special files, absolute paths and paths that climb out with "..".
std::expected<std::vector<std::filesystem::path>, std::string> unpack_package(const std::filesystem::path& archive,
                                                                              const std::filesystem::path& into);

// Finishes or undoes the updates of the install folder `prefix` that were cut off in the middle of their
// moves, and removes their working folders; a folder that a running update holds is left alone. Gives
// one message for each working folder that could not be finished or undone, and is therefore kept.
std::vector<std::string> recover_interrupted_updates(const std::filesystem::path& prefix);

// Downloads the update's package, checks its signature, that its signed version is newer than the
// running one and that the platform its signed file name gives is this one, unpacks it and moves its
// files into the install folder. Nothing is installed when any step fails, nor while an earlier update
// that was cut off cannot be finished or undone.
std::expected<void, std::string> download_and_install_update(const AvailableUpdate& update,
                                                             const UpdatePublicKey& key,
                                                             const InstallTarget& target,
                                                             const DownloadToFile& download,
                                                             const DownloadProgress& progress);

}  // namespace quillory::app
