// The recursive scan of a folder behind the generated tree view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/folder_listing.hpp"

namespace quillory::db {

struct FolderTreeEntry {
    std::string path;                       // full path as text (the root: the path that was scanned)
    std::vector<FolderTreeEntry> children;  // entries in name order; empty for files and unreadable folders
    std::optional<std::string> label;       // "<name> (unreadable)" when the entry cannot be read
    std::optional<std::string> parent;      // path of the folder whose listing produced the entry
    // The entry's status as the listing read it, kept so that a card made from the entry needs no
    // second query. Absent for the root, for entries that cannot be read and where `path` is not the
    // entry's own path because the scanned path itself was not well-formed UTF-8.
    std::optional<ListedStatus> status;
};

// Scans `path` and everything below it. Never fails: what cannot be read is labelled. Symbolic links
// inside the folder are neither shown nor entered, nor are names beginning with ".". Nor is an entry
// whose name is not well-formed UTF-8, as no card could hold its path: its path, with each ill-formed
// sequence shown as U+FFFD, is appended to `skipped` instead, and its contents are not looked at.
FolderTreeEntry scan_folder_tree(const std::string& path, std::vector<std::string>& skipped);

}  // namespace quillory::db
