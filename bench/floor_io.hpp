// Shared by the native floors of the benchmarks: writing a whole buffer to a file.
#pragma once

#include <unistd.h>

#include <cstddef>

namespace quillory::bench {

// Writes all `size` bytes of `data` to `fd`; false on a failed write.
inline bool write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace quillory::bench
