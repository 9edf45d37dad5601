#include "app/owned_files/rename_unless_taken.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace quillory::app {

int rename_unless_taken(int from_fd, const std::string& from, int to_fd, const std::string& to) {
    if (::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: the name is claimed with an empty folder, which
    // the rename of a folder then replaces.
    if (::mkdirat(to_fd, to.c_str(), 0700) != 0) return errno;
    if (::renameat(from_fd, from.c_str(), to_fd, to.c_str()) == 0) return 0;
    const int error = errno;
    ::unlinkat(to_fd, to.c_str(), AT_REMOVEDIR);
    return error;
}

}  // namespace quillory::app
