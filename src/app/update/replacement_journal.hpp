// The journal of a file replacement: which files are about to be moved over an installed folder, which
// of them replace an installed file (whose old copy the replacement keeps until it ends) and which
// folders the moves create. It is on the disk before the first move, so that a replacement cut off
// halfway can be finished or undone from it at the next start.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quillory::app {

struct ReplacementJournal {
    struct File {
        std::filesystem::path relative;  // inside the installed folder
        bool replaces_installed = false;  // an installed file is there, and its old copy is kept
        bool operator==(const File&) const = default;
    };
    std::vector<File> files;                        // in the order of the moves
    std::vector<std::filesystem::path> made_folders;  // created by the moves, outermost first
    bool operator==(const ReplacementJournal&) const = default;
};

// Writes the journal under a temporary name, flushes it, gives it its name and flushes its folder, so
// that `file` either holds the whole journal or does not exist.
std::expected<void, std::string> write_replacement_journal(const std::filesystem::path& file,
                                                           const ReplacementJournal& journal);

// Reads a journal written by write_replacement_journal; fails for anything else, a link included.
std::expected<ReplacementJournal, std::string> read_replacement_journal(const std::filesystem::path& file);
// The same for the journal named file.filename() in the open folder `folder` (`file` names it in messages).
std::expected<ReplacementJournal, std::string> read_replacement_journal(int folder, const std::filesystem::path& file);

}  // namespace quillory::app
