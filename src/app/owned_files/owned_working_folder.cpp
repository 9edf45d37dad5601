#include "app/owned_files/owned_working_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "app/owned_files/program_leftovers.hpp"
#include "app/owned_files/rename_unless_taken.hpp"

namespace quillory::app {

namespace {

constexpr std::string_view kStagingSuffix = ".new";

// Marks the open, locked folder as the program's own with the text `text`, which holds the program's
// identity: readable by the user alone.
int mark(int folder, const std::string& text) {
    UniqueFd mark(::openat(folder, std::string(kWorkMark).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!mark.valid()) return errno;
    if (::write(mark.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return errno != 0 ? errno : EIO;
    return 0;
}

}  // namespace

std::expected<OwnedWorkingFolder, int> OwnedWorkingFolder::create(int parent_fd, std::string_view prefix) {
    // A folder that could not be told as the program's own would never be cleaned up.
    const auto mark_text = program_work_mark();
    if (!mark_text) return std::unexpected(mark_text.error());
    UniqueFd parent(::fcntl(parent_fd, F_DUPFD_CLOEXEC, 0));
    if (!parent.valid()) return std::unexpected(errno);
    auto random = make_hidden_name(prefix, kStagingSuffix, [&](const std::string& candidate) {
        return ::mkdirat(parent.get(), candidate.c_str(), 0777) == 0 ? 0 : errno;
    });
    if (!random) return std::unexpected(random.error());
    const std::string staging = std::string(prefix) + *random + std::string(kStagingSuffix);
    UniqueFd folder(::openat(parent.get(), staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int error = folder.valid() ? 0 : errno;
    if (error == 0 && ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) error = errno;
    if (error == 0 && !names_folder(parent.get(), staging, folder.get())) error = ESTALE;
    if (error == 0) error = mark(folder.get(), *mark_text);
    if (error != 0) {
        if (folder.valid() && names_folder(parent.get(), staging, folder.get())) {
            remove_folder_contents(folder.get());
            ::unlinkat(parent.get(), staging.c_str(), AT_REMOVEDIR);
        }
        return std::unexpected(error);
    }
    // The working name: the same six characters where free, else others.
    std::string name = std::string(prefix) + *random;
    for (int attempt = 0;; ++attempt) {
        error = rename_unless_taken(parent.get(), staging, parent.get(), name);
        if (error == 0) break;
        auto other = make_hidden_name(prefix, "", [&](const std::string& candidate) {
            struct stat taken {};
            return ::fstatat(parent.get(), candidate.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : 0;
        });
        if ((error != EEXIST && error != ENOTEMPTY) || !other || attempt == 100) {
            remove_folder_contents(folder.get());
            ::unlinkat(parent.get(), staging.c_str(), AT_REMOVEDIR);
            return std::unexpected(error);
        }
        name = std::string(prefix) + *other;
    }
    return OwnedWorkingFolder(std::move(parent), std::move(folder), std::move(name));
}

OwnedWorkingFolder::~OwnedWorkingFolder() {
    if (!folder_.valid() || kept_) return;
    // Whatever is below the folder is the program's own, wherever the folder now is; its name in the
    // parent is removed only while it is still this folder.
    const std::string mark(kWorkMark);
    if (remove_folder_contents(folder_.get(), mark) && ::unlinkat(folder_.get(), mark.c_str(), 0) == 0 && in_place()) {
        ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
    }
}

bool OwnedWorkingFolder::in_place() const { return names_folder(parent_.get(), name_, folder_.get()); }

}  // namespace quillory::app
