// The metadata that a new node records about the file or folder at its path.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quillory::db {

struct FileMetadata {
    std::string file_name;      // last component of the path
    std::string parent_folder;  // name of the folder holding it; empty when there is none
    std::string file_type;      // "FOLDER", or the upper-cased extension ("" when there is none)
    std::int64_t size = 0;      // bytes; 0 for a folder
    std::int64_t modified_at = 0;  // ms since 1970; 0 before it
};

// Reads the metadata of `path`, links followed. Fails with "Failed to read file metadata: <system
// text>" when the entry cannot be queried, and with "Invalid file name" when the path has no name.
std::expected<FileMetadata, std::string> read_file_metadata(std::string_view path);

// The upper-cased extension of a file name: the part after its last "." with full Unicode upper-case
// mapping; "" for a name without "." or whose only "." is its first character.
std::string file_type_of(std::string_view file_name);

}  // namespace quillory::db
