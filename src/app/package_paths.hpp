// Where the files of a package are restored: the segments of each recorded path, the common folder
// of them all, and the checks that keep every entry below the project folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

// The segments of a recorded path, without empty ones. Paths are split at "/"; "\" is an ordinary
// name character here, except in a path written on Windows (a drive letter and ":\", or "\\" at the
// start), which is split at "\" too.
std::vector<std::string> package_path_segments(std::string_view path);

// The longest run of leading segments that every path shares, at most one segment fewer than the
// shortest path has, so that no entry's whole path is taken in.
std::vector<std::string> common_folder(const std::vector<std::vector<std::string>>& paths);

// `segments` when each keeps the path below the project folder (none is ".", ".." or holds a NUL)
// and there is at least one; none otherwise.
std::optional<std::vector<std::string>> safe_segments(std::vector<std::string> segments);

}  // namespace quillory::app
