#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/export_file/positioned_file_io.hpp"

namespace quillory::app {
namespace {

// A file in memory (another file system than the temporary folder's, on most machines) or on disk.
int memory_file() { return ::memfd_create("positioned-io", MFD_CLOEXEC); }

int disk_file() {
    return ::open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

std::string read_back(int fd, std::size_t length, std::uint64_t offset) {
    std::string bytes(length, '\0');
    EXPECT_EQ(read_all_at(fd, bytes.data(), length, offset), 0);
    return bytes;
}

TEST(PositionedFileIo, CopiesRangesLongerThanABlockBetweenAnyTwoFiles) {
    std::string bytes((std::size_t{5} << 19) + 1, '\0');  // two and a half MiB and a byte
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
    const struct {
        const char* name;
        int (*make_in)();
        int (*make_out)();
    } cases[] = {
        {"disk to disk", disk_file, disk_file},
        {"memory to disk", memory_file, disk_file},
        {"disk to memory", disk_file, memory_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int in = c.make_in();
        const int out = c.make_out();
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        ASSERT_EQ(write_all_at(in, "xyz", 3, 0), 0);
        ASSERT_EQ(write_all_at(in, bytes.data(), bytes.size(), 3), 0);
        ASSERT_EQ(write_all_at(out, "head", 4, 0), 0);
        EXPECT_EQ(copy_range(in, 3, bytes.size(), out, 4), 0);
        EXPECT_TRUE(read_back(out, 4 + bytes.size(), 0) == "head" + bytes);
        // A source that ends before the range does fails, as does reading past its end.
        EXPECT_EQ(copy_range(in, 3, bytes.size() + 1, out, 0), EIO);
        char past;
        EXPECT_EQ(read_all_at(in, &past, 1, 3 + bytes.size()), EIO);
        ::close(in);
        ::close(out);
    }
}

}  // namespace
}  // namespace quillory::app
