/*
 * Works on relative paths whose segments are separated by "/": finds how many leading folders a
 * set of them shares, and tests whether a path can be created on disk within the length limits.
 * CommonFolder compares each added path with the first one, so it stores one path and two counts
 * however many are added.
 */
#include "app/package_import/package_paths.hpp"

#include <algorithm>

namespace quillory::app {

namespace {

std::size_t segment_count(std::string_view path) {
    return path.empty() ? 0 : static_cast<std::size_t>(std::ranges::count(path, '/')) + 1;
}

}  // namespace

void CommonFolder::add(std::string_view path) {
    const std::size_t segments = segment_count(path);
    if (!any_) {
        any_ = true;
        first_ = path;
        shared_ = shortest_ = segments;
        return;
    }
    // Leading segments that `path` and the first path have in common, up to those shared so far.
    std::size_t shared = 0;
    std::size_t at = 0;
    while (shared < std::min(shared_, segments)) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::size_t first_end = std::min(first_.find('/', at), first_.size());
        if (end != first_end || path.substr(at, end - at) != std::string_view(first_).substr(at, end - at)) break;
        ++shared;
        // This may step past the end of a path, but the loop condition stops before another
        // segment would be read there.
        at = end + 1;
    }
    shared_ = shared;
    shortest_ = std::min(shortest_, segments);
}

std::size_t CommonFolder::length() const {
    if (!any_ || shortest_ == 0) return 0;
    // A path's last segment never counts as shared: "a/b" alone gives 1, and "a/b/x" with "a/b/y"
    // gives 2.
    return std::min(shared_, shortest_ - 1);
}

bool writable_segments(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    // The `<=` lets a trailing "/" produce one more, empty name, so "a/" is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameLength ||
            name.find('\0') != std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool writable_relative_path(std::string_view path) {
    return path.size() <= kMaxRelativePath && writable_segments(path);
}

bool fits_below(std::string_view parent, std::string_view folder_name, std::size_t longest_relative) {
    constexpr std::size_t kNumberRoom = 24;  // " (n)" for any n the restore may count to
    return parent.size() + 1 + folder_name.size() + kNumberRoom + 1 + longest_relative <= kMaxRelativePath;
}

}  // namespace quillory::app
