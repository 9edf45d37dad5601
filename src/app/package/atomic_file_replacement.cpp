#include "app/package/atomic_file_replacement.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/package/program_leftovers.hpp"

namespace quillory::app {

namespace fs = std::filesystem;

AtomicFileReplacement::AtomicFileReplacement(const fs::path& target, Naming naming)
    : target_name_(target.filename().string()) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) {
        error_ = errno;
        return;
    }
    remove_leftover_work(folder_fd_, kExportWorkPrefix, WorkKind::file);
    // Made with the permissions the process's file-creation mask gives, as a file opened anew would.
    if (naming == Naming::unnamed_where_possible) {
        fd_ = ::openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return;
        }
    }
    if (fd_ < 0) {
        auto name = make_hidden_name(kExportWorkPrefix, [this](const std::string& candidate) {
            fd_ = ::openat(folder_fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return fd_ >= 0 ? 0 : errno;
        });
        if (!name) {
            error_ = name.error();
            return;
        }
        name_ = std::move(*name);
    }
    // Marks the file as in use: the cleanup of another run in this folder leaves it alone.
    if (::flock(fd_, LOCK_EX) != 0) error_ = errno;
}

AtomicFileReplacement::~AtomicFileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (folder_fd_ < 0) return;
    if (!name_.empty() && !kept_) ::unlinkat(folder_fd_, name_.c_str(), 0);
    ::close(folder_fd_);
}

int AtomicFileReplacement::link_into_place() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_fd_, target_name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
    // A link cannot replace a file: the file gets a hidden name of its own, which a rename moves onto
    // the target in one step.
    auto hidden = make_hidden_name(kExportWorkPrefix, [&](const std::string& candidate) {
        return ::linkat(AT_FDCWD, self.c_str(), folder_fd_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (!hidden) return hidden.error();
    if (::renameat(folder_fd_, hidden->c_str(), folder_fd_, target_name_.c_str()) == 0) return 0;
    const int error = errno;
    ::unlinkat(folder_fd_, hidden->c_str(), 0);
    return error;
}

int AtomicFileReplacement::replace_target() {
    if (fd_ < 0 || error_ != 0) return error_ != 0 ? error_ : EBADF;
    if (::fsync(fd_) != 0) return errno;
    const int placed = name_.empty() ? link_into_place()
                                     : (::renameat(folder_fd_, name_.c_str(), folder_fd_, target_name_.c_str()) == 0 ? 0 : errno);
    if (placed != 0) return placed;
    kept_ = true;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return errno;
    return ::fsync(folder_fd_) == 0 ? 0 : errno;
}

}  // namespace quillory::app
