#include "app/package/atomic_file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/owned_files/program_leftovers.hpp"

namespace quillory::app {

namespace fs = std::filesystem;

namespace {

// The file's name inside the working folder.
constexpr const char* kFileName = "file";

}  // namespace

AtomicFileReplacement::AtomicFileReplacement(const fs::path& target, Naming naming)
    : target_name_(target.filename().string()) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    folder_ = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
        error_ = errno;
        return;
    }
    remove_leftover_work(folder_.get(), kExportWorkPrefix);
    // Made with the permissions the process's file-creation mask gives, as a file opened anew would.
    if (naming == Naming::unnamed_where_possible) {
        file_ = UniqueFd(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (file_.valid()) return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return;
        }
    }
    if ((error_ = open_working_folder()) != 0) return;
    file_ = UniqueFd(::openat(working_->fd(), kFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file_.valid()) error_ = errno;
}

AtomicFileReplacement::~AtomicFileReplacement() = default;  // the working folder goes with what it holds

int AtomicFileReplacement::open_working_folder() {
    auto working = OwnedWorkingFolder::create(folder_.get(), kExportWorkPrefix);
    if (!working) return working.error();
    working_.emplace(std::move(*working));
    return 0;
}

int AtomicFileReplacement::link_into_place() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder_.get(), target_name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
    // A link cannot replace a file: the file gets a name in a working folder of its own, which a
    // rename moves onto the target in one step.
    if (const int error = open_working_folder(); error != 0) return error;
    if (::linkat(AT_FDCWD, self.c_str(), working_->fd(), kFileName, AT_SYMLINK_FOLLOW) != 0) return errno;
    return ::renameat(working_->fd(), kFileName, folder_.get(), target_name_.c_str()) == 0 ? 0 : errno;
}

int AtomicFileReplacement::replace_target() {
    if (!file_.valid() || error_ != 0) return error_ != 0 ? error_ : EBADF;
    if (::fsync(file_.get()) != 0) return errno;
    const int placed = !working_ ? link_into_place()
                                 : (::renameat(working_->fd(), kFileName, folder_.get(), target_name_.c_str()) == 0 ? 0 : errno);
    if (placed != 0) return placed;
    if (::close(file_.release()) != 0) return errno;
    return ::fsync(folder_.get()) == 0 ? 0 : errno;
}

}  // namespace quillory::app
