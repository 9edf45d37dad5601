#include "db/timeline_listing.hpp"

#include <sys/stat.h>

#include "db/folder_listing.hpp"
#include "db/folder_names.hpp"

namespace quillory::db {

namespace {

// `disk_path` holds the raw bytes that reach the folder, `text_path` its text form; `exact` tells
// whether the two name the same entry.
std::expected<void, std::string> list_below(const std::string& disk_path, const std::string& text_path, bool exact,
                                            std::vector<TimelineEntry>& out, std::vector<std::string>& skipped) {
    auto listing = read_folder_listing(disk_path);
    if (!listing) {
        return std::unexpected("Failed to read folder: " + listing.error());
    }
    for (FolderListingEntry& listed : *listing) {
        if (is_dot_name(listed.name) || !listed.status || listed.is_link) {
            continue;
        }
        NameText name = name_to_text(listed.name);
        if (!name.valid) {
            skipped.push_back(join_folder_path(text_path, name.text));
            continue;
        }
        const bool is_folder = listed.status->is_folder;
        TimelineEntry entry{listed.status->created, listed.status->modified,
                            join_folder_path(text_path, name.text), std::nullopt};
        if (exact) {
            entry.status = std::move(listed.status);
        }
        out.push_back(std::move(entry));
        if (is_folder) {
            // A sub-folder that cannot be listed keeps its own entry; its contents are left out.
            const std::string folder_text = out.back().path;  // `out` grows below
            (void)list_below(join_folder_path(disk_path, listed.name), folder_text, exact, out, skipped);
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> list_folder_entries(const std::string& path, std::vector<TimelineEntry>& out,
                                                     std::vector<std::string>& skipped) {
    struct stat status {};
    if (!is_system_path(path) || stat(path.c_str(), &status) != 0) {
        return std::unexpected(std::string("Folder path does not exist"));
    }
    NameText text = name_to_text(path);
    return list_below(path, text.text, text.valid, out, skipped);
}

}  // namespace quillory::db
