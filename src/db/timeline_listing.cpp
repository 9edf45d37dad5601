#include "db/timeline_listing.hpp"

#include <sys/stat.h>

#include "db/folder_listing.hpp"
#include "db/folder_names.hpp"

namespace quillory::db {

namespace {

// `disk_path` holds the raw bytes that reach the folder, `text_path` its text form.
std::expected<void, std::string> list_below(const std::string& disk_path, const std::string& text_path,
                                            std::vector<TimelineEntry>& out) {
    auto listing = read_folder_listing(disk_path);
    if (!listing) {
        return std::unexpected("Failed to read folder: " + listing.error());
    }
    for (const FolderListingEntry& listed : *listing) {
        if (is_dot_name(listed.name) || !listed.readable || listed.is_link) {
            continue;
        }
        std::string child_text = join_folder_path(text_path, name_to_text(listed.name).text);
        out.push_back(TimelineEntry{listed.created, listed.modified, child_text});
        if (listed.is_folder) {
            // A sub-folder that cannot be listed keeps its own entry; its contents are left out.
            (void)list_below(join_folder_path(disk_path, listed.name), child_text, out);
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> list_folder_entries(const std::string& path, std::vector<TimelineEntry>& out) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::unexpected(std::string("Folder path does not exist"));
    }
    return list_below(path, name_to_text(path).text, out);
}

}  // namespace quillory::db
