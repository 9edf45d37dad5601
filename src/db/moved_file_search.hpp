// Looking for a file that is gone from its stored path: only in the stored folder, under the same name
// byte for byte, with the stored size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::db {

struct FoundFile {
    std::string path;           // the folder joined with the entry's name by "/"
    std::string parent_folder;  // name of that folder
};

// Walks the folder of `stored_path` one level deep, in the order the file system lists it. An entry
// matches when its name equals the stored file name and its own size (links not followed; 0 for a
// folder) equals `size`. No value when the path has no folder or name, the folder cannot be listed or
// nothing matches.
std::optional<FoundFile> find_moved_file(std::string_view stored_path, std::int64_t size);

}  // namespace quillory::db
