// One level of a folder listing, each entry judged from the listing itself: links are reported as
// links and never followed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quillory::db {

// An entry's own status as the listing read it (links not followed).
struct ListedStatus {
    bool is_folder = false;
    std::int64_t size = 0;                 // bytes
    std::optional<std::int64_t> created;   // birth time in ms; absent when not reported or before 1970
    std::optional<std::int64_t> modified;  // last-write time in ms; absent before 1970
};

struct FolderListingEntry {
    std::string name;                     // the raw bytes of the name
    bool is_link = false;                 // a symbolic link (never entered)
    std::optional<ListedStatus> status;   // absent when the entry's status cannot be read
};

// The entries of the folder at `path` in name order (name_order.hpp), without "." and "..". The
// file system's own order is no order at all on hashed folders, where a folder would look shuffled. Fails with the system's description of the error when the folder cannot be opened.
// A read error part-way ends the listing with the entries read so far.
std::expected<std::vector<FolderListingEntry>, std::string> read_folder_listing(const std::string& path);

}  // namespace quillory::db
