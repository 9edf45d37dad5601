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

// The segments joined by "/".
std::string joined_segments(const std::vector<std::string>& segments);

// Folds the recorded paths in one by one to their common folder: the longest run of leading segments
// that every path shares, at most one segment fewer than the shortest path has, so that no entry's
// whole path is taken in.
class CommonFolder {
public:
    void add(const std::vector<std::string>& segments);
    // How many leading segments of every path added are the common folder.
    std::size_t length() const;

private:
    std::vector<std::string> first_;
    std::size_t shared_ = 0;
    std::size_t shortest_ = 0;
    bool any_ = false;
};

// The longest path below the project folder that the restore writes: the longest path the system
// takes (PATH_MAX less its NUL), as the restored paths are used whole afterwards.
inline constexpr std::size_t kMaxRelativePath = 4095;
// The longest name of one file or folder (NAME_MAX).
inline constexpr std::size_t kMaxNameLength = 255;

// Whether `path` (segments joined by "/") can be written below the project folder as it stands: at
// least one segment, none empty, ".", ".." or holding a NUL, none longer than kMaxNameLength and the
// whole no longer than kMaxRelativePath.
bool writable_relative_path(std::string_view path);

// Whether the longest relative path of a package still fits a path the system takes below
// "<parent>/<folder name>", with room for the " (n)" that a taken folder name gets.
bool fits_below(std::string_view parent, std::string_view folder_name, std::size_t longest_relative);

}  // namespace quillory::app
