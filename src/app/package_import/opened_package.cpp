/*
 * Reads one file several times through a single descriptor and detects whether its contents differ
 * between reads. open() accepts regular files and keeps their status for unchanged(). The first
 * read_all() records a hash for each block, and later calls compare against that list before
 * handing a block on, so the first must reach the end before another can succeed.
 */
#include "app/package_import/opened_package.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <new>
#include <system_error>

namespace quillory::app {

namespace {

constexpr std::size_t kReadBlock = std::size_t{4} << 20;
constexpr std::size_t kReadAlignment = 4096;

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::expected<std::shared_ptr<OpenedPackage>, std::string> OpenedPackage::open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
    // S_ISREG test then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        // errno is saved first because close() may overwrite it.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return std::unexpected("failed to open " + path.string() + ": " + std::generic_category().message(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected("failed to open " + path.string() + ": not a regular file");
    }
    return std::shared_ptr<OpenedPackage>(new OpenedPackage(path, fd, info));
}

OpenedPackage::~OpenedPackage() { ::close(fd_); }

std::expected<void, std::string> OpenedPackage::read_all(const std::function<bool(std::string_view, std::uint64_t)>& take) {
    const bool first = !read_before_;
    read_before_ = true;
    if (!first && !hashed_) return std::unexpected(std::string(kPackageChanged));  // nothing to compare with
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Page-aligned: the kernel copies into a buffer that is not aligned to a cache line several
    // times slower, and malloc aligns to 16 bytes only.
    struct AlignedFree {
        // Memory from the aligned new[] must be released by the delete[] of the same alignment,
        // which the default deleter would not call.
        void operator()(char* block) const { ::operator delete[](block, std::align_val_t{kReadAlignment}); }
    };
    const std::unique_ptr<char[], AlignedFree> block(new (std::align_val_t{kReadAlignment}) char[kReadBlock]);
    std::uint64_t read = 0;
    for (std::size_t index = 0;; ++index) {
        // Whole blocks, but for the last: both reads cut the file at the same places.
        std::size_t filled = 0;
        while (filled < kReadBlock) {
            // pread takes its offset from `read`, so each call of read_all starts at byte 0
            // wherever an earlier one stopped.
            const ssize_t count = ::pread(fd_, block.get() + filled, kReadBlock - filled, static_cast<off_t>(read + filled));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                return std::unexpected("failed to read " + path_.string() + ": " + std::generic_category().message(errno));
            }
            if (count == 0) break;
            filled += static_cast<std::size_t>(count);
        }
        // A short last block is still handed on, and the next round, reading nothing, is the end:
        // 10 MiB gives blocks of 4, 4 and 2 MiB, then an empty round.
        const bool end = filled == 0;
        if (first) {
            if (end) {
                hashed_ = true;
                return {};
            }
            block_hashes_.push_back(XXH3_64bits(block.get(), filled));
        } else {
            // With three recorded hashes the end must come at index 3: an earlier end means the
            // file shrank, and data at index 3 means it grew.
            if (end != (index == block_hashes_.size())) return std::unexpected(std::string(kPackageChanged));
            if (end) return {};
            if (XXH3_64bits(block.get(), filled) != block_hashes_[index]) return std::unexpected(std::string(kPackageChanged));
        }
        read += filled;
        // A refusal during the first read leaves hashed_ false, so later calls fail at the top.
        if (!take(std::string_view(block.get(), filled), read)) return std::unexpected(std::string());
    }
}

bool OpenedPackage::unchanged() const {
    struct stat now{};
    return ::fstat(fd_, &now) == 0 && now.st_size == opened_.st_size && same_time(now.st_mtim, opened_.st_mtim);
}

}  // namespace quillory::app
