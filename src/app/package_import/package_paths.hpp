// Where the files of a package are restored: the common folder of the recorded paths, and the checks
// that keep every entry below the project folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::app {

// Folds the recorded paths (segments joined by "/") in one by one to their common folder: the longest
// run of leading segments that every path shares, at most one segment fewer than the shortest path
// has, so that no entry's whole path is taken in.
class CommonFolder {
public:
    void add(std::string_view path);
    // How many leading segments of every path added are the common folder.
    std::size_t length() const;

private:
    std::string first_;
    std::size_t shared_ = 0;
    std::size_t shortest_ = 0;
    bool any_ = false;
};

// The longest path below the project folder that the restore writes: the longest path the system
// takes (PATH_MAX less its NUL), as the restored paths are used whole afterwards.
inline constexpr std::size_t kMaxRelativePath = 4095;
// The longest recorded path the check keeps: the longest path Windows takes. Only its part below the
// common folder is written, which kMaxRelativePath limits.
inline constexpr std::size_t kMaxRecordedPath = 32767;
// The longest name of one file or folder (NAME_MAX).
inline constexpr std::size_t kMaxNameLength = 255;

// Whether every segment of `path` (segments joined by "/") could be written as a name: at least one
// segment, none empty, ".", ".." or holding a NUL, none longer than kMaxNameLength.
bool writable_segments(std::string_view path);

// Whether `path` can be written below the project folder as it stands: writable segments, and the
// whole no longer than kMaxRelativePath.
bool writable_relative_path(std::string_view path);

// Whether the longest relative path of a package still fits a path the system takes below
// "<parent>/<folder name>", with room for the " (n)" that a taken folder name gets.
bool fits_below(std::string_view parent, std::string_view folder_name, std::size_t longest_relative);

}  // namespace quillory::app
