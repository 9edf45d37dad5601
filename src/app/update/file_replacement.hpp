// Putting a set of new files over an installed folder so that the folder ends either wholly old or
// wholly new: after a failed move, after a power cut, and after the process is killed in the middle of
// the moves, once recover_replacement has run.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quillory::app {

// Flushes a file or a folder (its list of names) to the disk.
std::expected<void, std::string> sync_to_disk(const std::filesystem::path& path);

// Flushes `root`, every folder under it and the folder that holds it to the disk.
std::expected<void, std::string> sync_folders_under(const std::filesystem::path& root);

// The working folder of a replacement, on the same file system as the installed folder.
struct ReplacementFolder {
    std::filesystem::path path;
    std::filesystem::path staged() const { return path / "files"; }    // the new files, until moved
    std::filesystem::path kept() const { return path / "replaced"; }   // the installed files they replace
    std::filesystem::path journal() const { return path / "journal"; }  // while the installed folder may be mixed
};

struct ReplacementFailure {
    std::string message;
    // Some replaced files could not be put back: the working folder holds their only copies and keeps
    // its journal, so that recover_replacement can try again.
    bool backup_still_needed = false;
};

// Moves `folder`.staged()/<file> to `installed`/<file> for every file of `order`, in that order, the
// last one being the one whose arrival completes the installation. The journal of the moves, and a
// second name under `folder`.kept() for each installed file that they replace, are on the disk before
// the first one; the kept copies stay until every new file is in place. When a step fails, the moves are undone as recover_replacement undoes them. The
// folders it wrote into are flushed to the disk at the end either way; on success, and after a
// complete undo, the journal is gone and the working folder holds nothing that is needed.
std::expected<void, ReplacementFailure> replace_files(const ReplacementFolder& folder,
                                                      const std::filesystem::path& installed,
                                                      const std::vector<std::filesystem::path>& order);

enum class Recovery {
    NothingBegun,  // no journal: no file was moved, or the replacement had ended
    Completed,     // every new file was in place: the old copies are no longer needed
    Undone,        // the installed files are the old ones again, and the files new in the update are gone
};

// Ends a replacement that was cut off, from its journal in the held working folder `working`:
// completes it when every new file is in place, and otherwise puts every old file back. Every name is
// reached beneath the held folders without following a link, and files/ and replaced/ must be real
// folders of the working folder; a name that leads through a link counts as a file that could not be
// put back. Can itself be cut off and run again. Fails, keeping the journal, when a file cannot be put
// back or the journal cannot be read. The paths are for messages and for flushing the folders.
std::expected<Recovery, std::string> recover_replacement(int working, int installed,
                                                         const std::filesystem::path& working_path,
                                                         const std::filesystem::path& installed_path);

}  // namespace quillory::app
