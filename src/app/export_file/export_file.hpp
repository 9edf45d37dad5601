// One file of an export being put together from pieces: made without a name in a temporary folder, so
// that nothing of it is left there however the program ends, and only ever added to at its end.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quillory::app {

class ExportFile {
public:
    // Where a file system has no unnamed files, the file is made under a name of its own and that name
    // removed at once; `named_then_unlinked` takes that way everywhere.
    enum class Naming { unnamed_where_possible, named_then_unlinked };

    static std::expected<std::unique_ptr<ExportFile>, std::string> create(const std::filesystem::path& folder,
                                                                          Naming naming);
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile();

    std::uint64_t size() const { return size_; }

    // Each append either adds everything or leaves the file as it was.
    std::expected<void, std::string> append(std::span<const std::uint8_t> bytes);
    // Appends the bytes that strict standard Base64 `text` (padded, no white space) stands for.
    std::expected<void, std::string> append_base64_decoded(std::string_view text);
    // Appends every byte of `from`.
    std::expected<void, std::string> append_contents_of(const ExportFile& from);
    // Appends the standard, padded Base64 text of every byte of `from`, encoded a block at a time.
    std::expected<void, std::string> append_base64_of(const ExportFile& from);

    // Writes every byte into `fd` from its start; errno on failure, 0 otherwise.
    int copy_into(int fd) const;

private:
    explicit ExportFile(int fd) : fd_(fd) {}
    // Cuts the file back to `size` after a failed append and answers the failure's message.
    std::string undo_append(std::uint64_t size, int error);

    int fd_;
    std::uint64_t size_ = 0;
};

}  // namespace quillory::app
