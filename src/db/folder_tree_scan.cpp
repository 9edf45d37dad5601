#include "db/folder_tree_scan.hpp"

#include <sys/stat.h>

#include "db/folder_names.hpp"

namespace quillory::db {

namespace {

std::string label_for(const std::string& name) { return name + " (unreadable)"; }

// Where a folder is on disk and how its entries are named.
struct FolderPlace {
    std::string disk_path;  // the raw bytes that reach it
    std::string name;       // its last component, for the label when it cannot be listed
    bool exact = true;      // its text path is its own path (the scanned path was UTF-8)
};

void scan_folder_children(FolderTreeEntry& entry, const FolderPlace& place, std::vector<std::string>& skipped) {
    auto listing = read_folder_listing(place.disk_path);
    if (!listing) {
        entry.label = label_for(place.name);
        return;
    }
    entry.children.reserve(listing->size());
    for (FolderListingEntry& listed : *listing) {
        if (listed.is_link || is_dot_name(listed.name)) {
            continue;
        }
        NameText child_name = name_to_text(listed.name);
        if (!child_name.valid) {
            skipped.push_back(join_folder_path(entry.path, child_name.text));
            continue;
        }
        FolderPlace child_place{join_folder_path(place.disk_path, listed.name), child_name.text, place.exact};
        FolderTreeEntry child;
        child.path = join_folder_path(entry.path, child_name.text);
        child.parent = entry.path;
        if (!listed.status) {
            child.label = label_for(child_place.name);
        } else {
            const bool is_folder = listed.status->is_folder;
            if (child_place.exact) {
                child.status = std::move(listed.status);
            }
            if (is_folder) {
                scan_folder_children(child, child_place, skipped);
            }
        }
        entry.children.push_back(std::move(child));
    }
}

}  // namespace

FolderTreeEntry scan_folder_tree(const std::string& path, std::vector<std::string>& skipped) {
    FolderTreeEntry root;
    NameText root_text = name_to_text(path);
    root.path = std::move(root_text.text);
    FolderPlace place{path, last_path_component_text(path), root_text.valid};
    struct stat status {};
    if (!is_system_path(path) || stat(path.c_str(), &status) != 0) {
        root.label = label_for(place.name);
    } else if (S_ISDIR(status.st_mode)) {
        scan_folder_children(root, place, skipped);
    }
    return root;
}

}  // namespace quillory::db
