/*
 * Turns recorded paths into segment lists, finds the leading folders those lists share, and
 * refuses a list that is empty or could lead out of its folder.
 */
#include "app/package_paths.hpp"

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
        // With no separator left, `end` is the path's size, and `start` then passes it and ends
        // the loop. A leading or doubled separator gives end == start and no segment: "/a//b"
        // becomes a, b.
        const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::vector<std::string> common_folder(const std::vector<std::vector<std::string>>& paths) {
    if (paths.empty()) return {};
    std::size_t shortest = paths.front().size();
    for (const auto& segments : paths) shortest = std::min(shortest, segments.size());
    // A single path x/y/z has limit 2, so x and y are common and z remains. An empty list among
    // the paths makes the limit 0.
    const std::size_t limit = shortest == 0 ? 0 : shortest - 1;
    std::vector<std::string> common;
    for (std::size_t index = 0; index < limit; ++index) {
        const std::string& segment = paths.front()[index];
        if (!std::ranges::all_of(paths, [&](const auto& segments) { return segments[index] == segment; })) break;
        common.push_back(segment);
    }
    return common;
}

std::optional<std::vector<std::string>> safe_segments(std::vector<std::string> segments) {
    // Empty segments go before the check below, so a list of nothing else is refused too.
    std::erase(segments, std::string());
    if (segments.empty()) return std::nullopt;
    const bool unsafe = std::ranges::any_of(segments, [](const std::string& segment) {
        return segment == "." || segment == ".." || segment.find('\0') != std::string::npos;
    });
    if (unsafe) return std::nullopt;
    return segments;
}

}  // namespace quillory::app
