// A package file held open from its check to its restore: both passes read the same open file, so
// that a file put in its place in between is never read, and the restore refuses a file that was
// written to since it was checked: its size or time changed, or any block of it no longer has the
// hash (xxHash) that the first read noted, even when its time was put back.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace quillory::app {

inline constexpr std::string_view kPackageChanged = "The package file changed while it was being imported";

class OpenedPackage {
public:
    static std::expected<std::shared_ptr<OpenedPackage>, std::string> open(const std::filesystem::path& path);
    ~OpenedPackage();
    OpenedPackage(const OpenedPackage&) = delete;
    OpenedPackage& operator=(const OpenedPackage&) = delete;

    // Reads the whole file from its start in blocks, handing each to `take` with the bytes read so
    // far. The first read notes each block's hash; every later one hands a block on only when its
    // hash is the same, and fails with kPackageChanged at the first that is not (or when the file
    // ends elsewhere). An empty message: `take` refused a block.
    std::expected<void, std::string> read_all(const std::function<bool(std::string_view, std::uint64_t)>& take);

    // Whether the file is still as it was opened: its size and its modification time. (Not its change
    // time: that moves also when another file takes its name, and the open file is read then.)
    bool unchanged() const;

    std::uint64_t size() const { return static_cast<std::uint64_t>(opened_.st_size); }

private:
    OpenedPackage(std::filesystem::path path, int fd, const struct stat& opened)
        : path_(std::move(path)), fd_(fd), opened_(opened) {}

    std::filesystem::path path_;
    int fd_;
    struct stat opened_;
    std::vector<std::uint64_t> block_hashes_;  // of the first read, one a block
    bool hashed_ = false;                      // the first read reached the end
    bool read_before_ = false;
};

}  // namespace quillory::app
