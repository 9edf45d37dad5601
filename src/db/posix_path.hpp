// Reading a POSIX path as the store needs it: "/" is the only separator, empty and "." components are
// ignored (a leading "." of a relative path aside), and ".." is kept as it is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory::db {

// The last component when it is a name: none for "", "/", "." or a path ending in "..".
std::optional<std::string> path_file_name(std::string_view path);

// The path without its last component ("/x" for "/x/a.txt", "/" for "/a.txt", "" for "a.txt");
// none when nothing is left to take away ("" or "/").
std::optional<std::string> path_parent(std::string_view path);

// The name of the folder that holds the path's last component; the empty text when there is none or
// it is not well-formed UTF-8.
std::string parent_folder_name(std::string_view path);

}  // namespace quillory::db
