/*
 * Loops over positioned system calls, asking for at most kBlock each time and advancing by what
 * the call reports, so a short transfer simply continues. copy_range tries the kernel's copy first
 * and hands whatever is left to buffered_copy, which is built on read_all_at and write_all_at. A
 * length of 0 makes no transfer and succeeds.
 */
#include "app/export_file/positioned_file_io.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace quillory::app {

namespace {

// What one call moves at the most, and the buffer of a copy the kernel cannot do.
constexpr std::size_t kBlock = std::size_t{1} << 20;

int buffered_copy(int in, std::uint64_t in_offset, std::uint64_t length, int out, std::uint64_t out_offset) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(std::min<std::uint64_t>(length, kBlock)));
    while (length > 0) {
        const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(length, kBlock));
        if (const int error = read_all_at(in, buffer.get(), block, in_offset); error != 0) return error;
        if (const int error = write_all_at(out, buffer.get(), block, out_offset); error != 0) return error;
        in_offset += block;
        out_offset += block;
        length -= block;
    }
    return 0;
}

// Whether copy_file_range cannot serve these two files at all (another file system, an older kernel,
// a kind of file it does not handle), so that a buffered copy should.
bool kernel_copy_unsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

}  // namespace

// On failure the blocks written before it stay in the file and their count is not reported;
// ExportFile cuts them off itself.
int write_all_at(int fd, const void* data, std::size_t length, std::uint64_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, bytes, std::min(length, kBlock), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        offset += static_cast<std::uint64_t>(written);
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

int read_all_at(int fd, void* data, std::size_t length, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t count = ::pread(fd, bytes, std::min(length, kBlock), static_cast<off_t>(offset));
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // pread answers 0 at the end of the file; without this the loop would never end.
        if (count == 0) return EIO;
        bytes += count;
        offset += static_cast<std::uint64_t>(count);
        length -= static_cast<std::size_t>(count);
    }
    return 0;
}

int copy_range(int in, std::uint64_t in_offset, std::uint64_t length, int out, std::uint64_t out_offset) {
    while (length > 0) {
        // copy_file_range advances the offsets it is given, so it gets copies and the real ones
        // move only by `copied` below.
        auto from = static_cast<off_t>(in_offset);
        auto to = static_cast<off_t>(out_offset);
        const ssize_t copied = ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(std::min<std::uint64_t>(length, kBlock)), 0);
        if (copied < 0) {
            if (errno == EINTR) continue;
            // The offsets and length already exclude what was copied: if 1 of 3 MiB is done, the
            // buffered copy moves the other 2.
            if (kernel_copy_unsupported(errno)) return buffered_copy(in, in_offset, length, out, out_offset);
            return errno;
        }
        if (copied == 0) return EIO;
        in_offset += static_cast<std::uint64_t>(copied);
        out_offset += static_cast<std::uint64_t>(copied);
        length -= static_cast<std::uint64_t>(copied);
    }
    return 0;
}

}  // namespace quillory::app
