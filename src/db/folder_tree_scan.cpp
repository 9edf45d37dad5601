#include "db/folder_tree_scan.hpp"

#include <sys/stat.h>

#include "db/folder_listing.hpp"
#include "db/folder_names.hpp"

namespace quillory::db {

namespace {

std::string label_for(const std::string& name) { return name + " (unreadable)"; }

// Fills the children of a folder entry. `disk_path` holds the raw bytes that reach the folder,
// `entry.path` its text form, `name` its last component for the label when it cannot be listed.
void scan_folder_children(FolderTreeEntry& entry, const std::string& disk_path, const std::string& name) {
    auto listing = read_folder_listing(disk_path);
    if (!listing) {
        entry.label = label_for(name);
        return;
    }
    entry.children.reserve(listing->size());
    for (const FolderListingEntry& listed : *listing) {
        if (listed.is_link || is_dot_name(listed.name)) {
            continue;
        }
        NameText child_name = name_to_text(listed.name);
        const std::string label_name = child_name.valid ? child_name.text : std::string();
        FolderTreeEntry child;
        child.path = join_folder_path(entry.path, child_name.text);
        child.parent = entry.path;
        if (!listed.readable) {
            child.label = label_for(label_name);
        } else if (listed.is_folder) {
            scan_folder_children(child, join_folder_path(disk_path, listed.name), label_name);
        }
        entry.children.push_back(std::move(child));
    }
}

}  // namespace

FolderTreeEntry scan_folder_tree(const std::string& path) {
    FolderTreeEntry root;
    root.path = name_to_text(path).text;
    const std::string name = last_path_component_text(path);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        root.label = label_for(name);
    } else if (S_ISDIR(status.st_mode)) {
        scan_folder_children(root, path, name);
    }
    return root;
}

}  // namespace quillory::db
