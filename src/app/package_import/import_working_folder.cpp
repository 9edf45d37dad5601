/*
 * Prepares an import's files out of sight and publishes them in one step. create() clears
 * leftovers from the picked folder, makes a working folder there and opens the project folder
 * inside it. The caller writes and flushes its files through that descriptor, then calls
 * move_into_place(), which flushes the folders, checks that the working folder is still in place
 * and renames the project folder to the first free name. Work after create() goes through the held
 * descriptors, while the stored paths serve messages and the returned result.
 */
#include "app/package_import/import_working_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/owned_files/program_leftovers.hpp"
#include "app/owned_files/rename_unless_taken.hpp"

namespace quillory::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProjectName = "project";

std::string failure(std::string_view what, const fs::path& path, int error) {
    return "failed to " + std::string(what) + " " + path.string() + ": " + std::generic_category().message(error);
}

// Flushes the open folder `fd` and every folder below it, never following a link: errno of the first
// failure, or 0.
int sync_folders(int fd) {
    int error = 0;
    // A second descriptor for the same folder is opened because closedir() closes the one given to
    // fdopendir(), and `fd` is still needed for the fsync below.
    const int listing_fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
    if (listing == nullptr) {
        error = errno;
        if (listing_fd >= 0) ::close(listing_fd);
        return error;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // Some file systems report no entry type, so DT_UNKNOWN is tried too and O_DIRECTORY sorts
        // out what is not a folder.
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
    // The folder itself is flushed even when something below it failed; the first error is the one
    // kept.
    if (::fsync(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

// path_ is built from the members because the parameters are moved from by then, so it must stay
// declared after working_ and parent_.
ImportWorkingFolder::ImportWorkingFolder(OwnedWorkingFolder working, UniqueFd files, fs::path parent)
    : working_(std::move(working)),
      files_(std::move(files)),
      parent_(std::move(parent)),
      path_(parent_ / working_.name() / kProjectName) {}

std::expected<ImportWorkingFolder, std::string> ImportWorkingFolder::create(const fs::path& parent) {
    UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.valid()) return std::unexpected(failure("open", parent, errno));
    remove_leftover_work(parent_fd.get(), kImportWorkPrefix);
    auto working = OwnedWorkingFolder::create(parent_fd.get(), kImportWorkPrefix);
    if (!working) return std::unexpected(failure("create a working folder in", parent, working.error()));
    if (::mkdirat(working->fd(), kProjectName, 0777) != 0) {
        return std::unexpected(failure("create a folder in", parent / working->name(), errno));
    }
    UniqueFd files(::openat(working->fd(), kProjectName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!files.valid()) return std::unexpected(failure("open", parent / working->name() / kProjectName, errno));
    return ImportWorkingFolder(std::move(*working), std::move(files), parent);
}

std::expected<fs::path, std::string> ImportWorkingFolder::move_into_place(const std::string& name) {
    if (const int error = sync_folders(files_.get()); error != 0) return std::unexpected(failure("write", path_, error));
    if (!working_.in_place()) {
        return std::unexpected("The working folder " + (parent_ / working_.name()).string() +
                               " was moved or replaced while the import ran");
    }
    // The rename itself tests whether a name is free, leaving no gap between a check and its use.
    // With "Demo" and "Demo (2)" taken, the third attempt yields "Demo (3)".
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + " (" + std::to_string(attempt) + ")";
        const int error = rename_unless_taken(working_.fd(), kProjectName, working_.parent_fd(), candidate);
        if (error == EEXIST || error == ENOTEMPTY) continue;
        if (error != 0) return std::unexpected(failure("create folder", parent_ / candidate, error));
        // The new name is an entry of the parent, so the parent needs its own flush; when that
        // fails, the rename has already happened.
        if (::fsync(working_.parent_fd()) != 0) return std::unexpected(failure("write", parent_, errno));
        return parent_ / candidate;
    }
}

}  // namespace quillory::app
