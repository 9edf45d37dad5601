// The recursive listing with times behind the generated timeline view.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "db/folder_listing.hpp"

namespace quillory::db {

struct TimelineEntry {
    std::optional<std::int64_t> created;   // birth time in ms; absent when not reported or before 1970
    std::optional<std::int64_t> modified;  // last-write time in ms; absent before 1970
    std::string path;                      // full path as text
    // The entry's status as the listing read it, kept so that a card made from the entry needs no
    // second query. Absent where `path` is not the entry's own path because the listed path itself was
    // not well-formed UTF-8.
    std::optional<ListedStatus> status;
};

// Appends every file and folder below `path`, a folder's contents right after the folder. Names
// beginning with "." and symbolic links are left out and not entered; a sub-folder that cannot be
// listed keeps its own entry. An entry whose name is not well-formed UTF-8 is left out and not entered
// either, as no card could hold its path: its path, each ill-formed sequence shown as U+FFFD, goes to
// `skipped`. Fails with "Folder path does not exist" or "Failed to read folder: ..." when the root
// itself cannot be read.
std::expected<void, std::string> list_folder_entries(const std::string& path, std::vector<TimelineEntry>& out,
                                                     std::vector<std::string>& skipped);

}  // namespace quillory::db
