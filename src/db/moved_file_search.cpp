/*
 * Splits a stored path into folder and name, then scans the folder for that name and compares
 * sizes.
 */
#include "db/moved_file_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "db/folder_names.hpp"
#include "db/posix_path.hpp"

namespace quillory::db {
namespace {

// Lets unique_ptr close the folder on every return path; it is not called for a null handle.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<FoundFile> find_moved_file(std::string_view stored_path, std::int64_t size) {
    // A path with an embedded NUL would name another folder once handed to the system.
    if (!is_system_path(stored_path)) {
        return std::nullopt;
    }
    const auto folder = path_parent(stored_path);
    if (!folder) {
        return std::nullopt;
    }
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder->c_str()));
    if (!dir) {
        return std::nullopt;
    }
    const auto name = path_file_name(stored_path);
    if (!name) {
        return std::nullopt;
    }
    while (const dirent* entry = readdir(dir.get())) {
        // The names "." and ".." never match, since path_file_name gives no value for them.
        if (*name != entry->d_name) {
            continue;
        }
        struct stat info{};
        // The entry is looked up relative to the open folder, and a link is measured itself, not
        // its target.
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // an entry that cannot be read is skipped
        }
        const std::int64_t entry_size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::int64_t>(info.st_size);
        if (entry_size == size) {
            FoundFile found;
            // The folder was rebuilt from its parts, so "/docs/./a.txt" comes back as
            // "/docs/a.txt".
            found.path = join_folder_path(*folder, entry->d_name);
            found.parent_folder = parent_folder_name(found.path);
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace quillory::db
