/*
 * Multiplies the available block count by f_frsize, the unit statvfs counts in: 1,000 blocks of
 * 4,096 give 4,096,000 bytes.
 */
#include "app/export_file/export_file_limits.hpp"

#include <sys/statvfs.h>

#include <cerrno>

namespace quillory::app {

std::expected<std::uint64_t, int> available_bytes(const std::filesystem::path& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) return std::unexpected(errno);
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace quillory::app
