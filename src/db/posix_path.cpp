/*
 * Takes paths apart by text alone, without asking the file system, so links and ".." are not
 * resolved. The other functions rest on split, which fixes what counts as a component.
 */
#include "db/posix_path.hpp"

#include "db/utf8.hpp"

#include <vector>

namespace quillory::db {
namespace {

struct Components {
    bool absolute = false;
    // Views into the path given to split, which must outlive them.
    std::vector<std::string_view> parts;
};

Components split(std::string_view path) {
    Components components;
    components.absolute = path.starts_with('/');
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        // A "." counts only at the very start: "./a//b/./c/" gives ".", "a", "b" and "c".
        const bool leading_current_dir = part == "." && start == 0;
        if (!part.empty() && (part != "." || leading_current_dir)) {
            components.parts.push_back(part);
        }
        start = end + 1;
    }
    return components;
}

bool is_name(std::string_view part) { return part != "." && part != ".."; }

}  // namespace

std::optional<std::string> path_file_name(std::string_view path) {
    const Components components = split(path);
    // Thus "a/.." has no name, while "a/." has the name "a" because split drops the dot.
    if (components.parts.empty() || !is_name(components.parts.back())) {
        return std::nullopt;
    }
    return std::string(components.parts.back());
}

std::optional<std::string> path_parent(std::string_view path) {
    const Components components = split(path);
    if (components.parts.empty()) {
        return std::nullopt;
    }
    std::string parent = components.absolute ? "/" : "";
    // Joins all parts but the last: "/a/b/c" gives "/a/b", and "/a" gives "/".
    for (std::size_t i = 0; i + 1 < components.parts.size(); ++i) {
        if (i > 0) {
            parent += '/';
        }
        parent.append(components.parts[i]);
    }
    return parent;
}

std::string parent_folder_name(std::string_view path) {
    const auto parent = path_parent(path);
    if (!parent) {
        return {};
    }
    // For "/a" the parent is "/", which has no name, so the result is empty.
    const auto name = path_file_name(*parent);
    if (!name || !is_well_formed_utf8(*name)) {
        return {};
    }
    return *name;
}

}  // namespace quillory::db
