#include "app/package_import/import_working_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/package/program_leftovers.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;

std::string failure(std::string_view what, const fs::path& path, int error) {
    return "failed to " + std::string(what) + " " + path.string() + ": " + std::generic_category().message(error);
}

// Renames `from` to `to` in `parent_fd` unless `to` exists: 0, EEXIST when taken, else errno.
int rename_unless_taken(int parent_fd, const std::string& from, const std::string& to) {
    if (::renameat2(parent_fd, from.c_str(), parent_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: the name is claimed with an empty folder, which
    // the rename then replaces.
    if (::mkdirat(parent_fd, to.c_str(), 0700) != 0) return errno;
    if (::renameat(parent_fd, from.c_str(), parent_fd, to.c_str()) == 0) return 0;
    const int error = errno;
    ::unlinkat(parent_fd, to.c_str(), AT_REMOVEDIR);
    return error;
}

// Flushes the open folder `fd` and every folder below it, never following a link: errno of the first
// failure, or 0.
int sync_folders(int fd) {
    int error = 0;
    const int listing_fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
    if (listing == nullptr) {
        error = errno;
        if (listing_fd >= 0) ::close(listing_fd);
        return error;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) continue;
        const int child = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            // No folder after all (a link is not followed): nothing to flush.
            if (errno != ENOTDIR && errno != ELOOP && error == 0) error = errno;
            continue;
        }
        const int below = sync_folders(child);
        if (below != 0 && error == 0) error = below;
        ::close(child);
    }
    ::closedir(listing);
    if (::fsync(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

ImportWorkingFolder::ImportWorkingFolder(int parent_fd, int fd, fs::path parent, std::string name)
    : parent_fd_(parent_fd), fd_(fd), parent_(std::move(parent)), name_(std::move(name)), path_(parent_ / name_) {}

ImportWorkingFolder::ImportWorkingFolder(ImportWorkingFolder&& other) noexcept
    : parent_fd_(std::exchange(other.parent_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      parent_(std::move(other.parent_)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      placed_(other.placed_) {}

ImportWorkingFolder::~ImportWorkingFolder() {
    if (parent_fd_ < 0) return;
    if (!placed_) remove_folder_tree(parent_fd_, name_);
    ::close(fd_);
    ::close(parent_fd_);
}

std::expected<ImportWorkingFolder, std::string> ImportWorkingFolder::create(const fs::path& parent) {
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd < 0) return std::unexpected(failure("open", parent, errno));
    remove_leftover_work(parent_fd, kImportWorkPrefix, WorkKind::folder);
    auto name = make_hidden_name(kImportWorkPrefix, [parent_fd](const std::string& candidate) {
        return ::mkdirat(parent_fd, candidate.c_str(), 0777) == 0 ? 0 : errno;
    });
    if (!name) {
        ::close(parent_fd);
        return std::unexpected(failure("create a folder in", parent, name.error()));
    }
    const int fd = ::openat(parent_fd, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlinkat(parent_fd, name->c_str(), AT_REMOVEDIR);
        ::close(parent_fd);
        return std::unexpected(failure("open", parent / *name, error));
    }
    return ImportWorkingFolder(parent_fd, fd, parent, std::move(*name));
}

std::expected<fs::path, std::string> ImportWorkingFolder::move_into_place(const std::string& name) {
    if (const int error = sync_folders(fd_); error != 0) return std::unexpected(failure("write", path_, error));
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + " (" + std::to_string(attempt) + ")";
        const int error = rename_unless_taken(parent_fd_, name_, candidate);
        if (error == EEXIST || error == ENOTEMPTY) continue;
        if (error != 0) return std::unexpected(failure("create folder", parent_ / candidate, error));
        placed_ = true;
        if (::fsync(parent_fd_) != 0) return std::unexpected(failure("write", parent_, errno));
        return parent_ / candidate;
    }
}

}  // namespace quillory::app
