/*
 * Keeps an append-only file behind one descriptor, with size_ as both its length and the offset of
 * the next write. Transfers name their positions explicitly, so the descriptor's own file position
 * plays no part. An append moves size_ on only after a write has succeeded, and on failure goes
 * through undo_append to cut off what was already written. Nothing here takes a lock, so the
 * caller must keep calls on one file, or on the source of a copy, from overlapping.
 */
#include "app/export_file/export_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "app/export_file/positioned_file_io.hpp"
#include "app/package_import/base64_stream.hpp"

namespace quillory::app {

namespace fs = std::filesystem;

namespace {

// Bytes encoded at a time: a multiple of three, so that the Base64 of the blocks joined is the Base64
// of the whole, and one MiB of text.
constexpr std::size_t kEncodeBlock = std::size_t{3} << 18;

std::string failure_text(int error) {
    return "failed to write the export file: " + std::generic_category().message(error);
}

// Opens a file under a fresh name in `folder` and removes the name at once; -1 with errno on failure.
int open_named_then_unlinked(const fs::path& folder) {
    std::string name = (folder / "quillory-export-XXXXXX").string();
    // mkostemp writes the chosen name over the XXXXXX in place, so `name` afterwards holds what
    // unlink needs.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::unlink(name.c_str()) != 0) {
        // close may change errno, so the unlink's error is kept across it for create's message.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

std::expected<std::unique_ptr<ExportFile>, std::string> ExportFile::create(const fs::path& folder, Naming naming) {
    int fd = -1;
    if (naming == Naming::unnamed_where_possible) {
        // O_TMPFILE takes the folder itself as the path; O_RDWR because the same descriptor is
        // read again when the file is copied or encoded.
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // These say that the file system (or the kernel) has no unnamed files.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return std::unexpected("failed to make an export file in " + folder.string() + ": " +
                                   std::generic_category().message(errno));
        }
    }
    if (fd < 0) fd = open_named_then_unlinked(folder);
    if (fd < 0) {
        return std::unexpected("failed to make an export file in " + folder.string() + ": " +
                               std::generic_category().message(errno));
    }
    return std::unique_ptr<ExportFile>(new ExportFile(fd));
}

ExportFile::~ExportFile() { ::close(fd_); }

std::string ExportFile::undo_append(std::uint64_t size, int error) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) size_ = size;
    // The message comes from the error passed in, so a failing ftruncate cannot hide the original
    // cause.
    return failure_text(error);
}

std::expected<void, std::string> ExportFile::append(std::span<const std::uint8_t> bytes) {
    if (const int error = write_all_at(fd_, bytes.data(), bytes.size(), size_); error != 0) {
        return std::unexpected(undo_append(size_, error));
    }
    size_ += bytes.size();
    return {};
}

std::expected<void, std::string> ExportFile::append_base64_decoded(std::string_view text) {
    const std::uint64_t before = size_;
    int write_error = 0;
    const Base64Stream::Sink sink = [&](std::span<const std::uint8_t> bytes) {
        // write_error lives outside the sink so that, after a failed decode, a write failure
        // (non-zero) can be told from text that is not Base64 (still 0).
        write_error = write_all_at(fd_, bytes.data(), bytes.size(), size_);
        if (write_error != 0) return false;
        size_ += bytes.size();
        return true;
    };
    Base64Stream decoder;
    const bool decoded = decoder.feed(text, sink) && decoder.finish(sink);
    if (decoded) return {};
    // Blocks before the fault may already be written.
    const std::string failure = undo_append(before, write_error != 0 ? write_error : EINVAL);
    if (write_error != 0) return std::unexpected(failure);
    return std::unexpected("The data to append is not standard Base64");
}

std::expected<void, std::string> ExportFile::append_contents_of(const ExportFile& from) {
    if (const int error = copy_range(from.fd_, 0, from.size_, fd_, size_); error != 0) {
        return std::unexpected(undo_append(size_, error));
    }
    size_ += from.size_;
    return {};
}

std::expected<void, std::string> ExportFile::append_base64_of(const ExportFile& from) {
    const std::uint64_t before = size_;
    const auto block_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(from.size_, kEncodeBlock));
    std::vector<unsigned char> bytes(block_bytes);
    std::vector<char> text(sodium_base64_ENCODED_LEN(block_bytes, sodium_base64_VARIANT_ORIGINAL));
    for (std::uint64_t done = 0; done < from.size_;) {
        // Only the last block can be shorter than kEncodeBlock, so padding can appear only at the
        // very end. For 1,000,000 bytes the blocks are 786,432 and 213,568, giving 1,048,576 and
        // 284,760 characters.
        const auto block = static_cast<std::size_t>(std::min<std::uint64_t>(from.size_ - done, kEncodeBlock));
        if (const int error = read_all_at(from.fd_, bytes.data(), block, done); error != 0) {
            return std::unexpected(undo_append(before, error));
        }
        const std::size_t length = sodium_base64_ENCODED_LEN(block, sodium_base64_VARIANT_ORIGINAL) - 1;  // without NUL
        sodium_bin2base64(text.data(), text.size(), bytes.data(), block, sodium_base64_VARIANT_ORIGINAL);
        if (const int error = write_all_at(fd_, text.data(), length, size_); error != 0) {
            return std::unexpected(undo_append(before, error));
        }
        size_ += length;
        done += block;
    }
    return {};
}

// Does not truncate `fd`: a target longer than size_ keeps its tail.
int ExportFile::copy_into(int fd) const { return copy_range(fd_, 0, size_, fd, 0); }

}  // namespace quillory::app
