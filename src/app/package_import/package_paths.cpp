#include "app/package_import/package_paths.hpp"

#include <algorithm>

namespace quillory::app {

namespace {

bool is_windows_path(std::string_view path) {
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && path[2] == '\\';
    return drive || path.starts_with("\\\\");
}

}  // namespace

std::vector<std::string> package_path_segments(std::string_view path) {
    const std::string_view separators = is_windows_path(path) ? std::string_view("/\\") : std::string_view("/");
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string joined_segments(const std::vector<std::string>& segments) {
    std::string path;
    for (const auto& segment : segments) {
        if (!path.empty()) path.push_back('/');
        path += segment;
    }
    return path;
}

void CommonFolder::add(const std::vector<std::string>& segments) {
    if (!any_) {
        any_ = true;
        first_ = segments;
        shared_ = shortest_ = segments.size();
        return;
    }
    std::size_t shared = 0;
    while (shared < std::min(shared_, segments.size()) && segments[shared] == first_[shared]) ++shared;
    shared_ = shared;
    shortest_ = std::min(shortest_, segments.size());
}

std::size_t CommonFolder::length() const {
    if (!any_ || shortest_ == 0) return 0;
    return std::min(shared_, shortest_ - 1);
}

bool writable_relative_path(std::string_view path) {
    if (path.empty() || path.size() > kMaxRelativePath) return false;
    std::size_t start = 0;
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

bool fits_below(std::string_view parent, std::string_view folder_name, std::size_t longest_relative) {
    constexpr std::size_t kNumberRoom = 24;  // " (n)" for any n the restore may count to
    return parent.size() + 1 + folder_name.size() + kNumberRoom + 1 + longest_relative <= kMaxRelativePath;
}

}  // namespace quillory::app
