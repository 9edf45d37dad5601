/*
 * Feeds Base64 texts to a ParallelBase64Files writer, in pieces of different sizes and on
 * different numbers of threads, and compares the files on disk with the bytes that were encoded. A
 * text goes in through begin, its feeds and end; finish then gives the failure of the whole run,
 * empty when there was none. The tests also hold the writer to running the close callback given to
 * begin once per file, whether the writing succeeds or fails.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/package_import/parallel_base64_files.hpp"
#include "app/package_import/project_package_reader.hpp"
#include "base64_test_text.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = std::size_t{1} << 20;  // characters the writer hands to a thread at once

// The i / 4093 term keeps the bytes from repeating every 256. Without it the second chunk, which
// starts at byte 786432, would equal the first, and chunks written in each other's place would go
// unseen; with it that byte is 192 while byte 0 is 0.
std::string bytes_of(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * seed + i / 4093);
    return bytes;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ParallelBase64FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        folder_ = fs::temp_directory_path() / ("parallel-base64-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes each text into a file of its own through one writer, fed in pieces of `piece`
    // characters; the writer's failure, or empty. Every file must have been closed once.
    std::string write_texts(const std::vector<std::string>& texts, std::size_t piece, unsigned threads) {
        std::vector<int> closes(texts.size(), 0);
        std::string failure;
        {
            ParallelBase64Files files(threads);
            for (std::size_t index = 0; index < texts.size(); ++index) {
                const fs::path path = folder_ / std::to_string(index);
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                EXPECT_GE(fd, 0);
                bool going = files.begin(fd, path.string(), [fd, &closes, index]() -> std::expected<void, std::string> {
                    ++closes[index];
                    ::close(fd);
                    return {};
                });
                const std::string_view text = texts[index];
                for (std::size_t at = 0; going && at < text.size(); at += piece) going = files.feed(text.substr(at, piece));
                // After a failure neither feed nor end is called, but the loop still offers the
                // next text to begin. Even if that is refused, the descriptor handed over has to
                // be closed, or the count below is 0.
                if (going) files.end();
            }
            failure = files.finish();
        }
        for (std::size_t index = 0; index < texts.size(); ++index) EXPECT_EQ(closes[index], 1) << "file " << index;
        return failure;
    }

    fs::path folder_;
};

// 786432 bytes encode to exactly the 1048576 characters of one chunk. One byte beyond whole groups
// of three gives two padding signs, two bytes give one.
TEST_F(ParallelBase64FilesTest, WritesEveryTextWholeWhereverItsChunksEnd) {
    // Sizes about the chunk's: a text of exactly one chunk, one group more, several chunks with
    // either padding, and texts with no bytes or under one group.
    const std::vector<std::string> bytes = {
        bytes_of(kChunk / 4 * 3, 7),     bytes_of(kChunk / 4 * 3 + 3, 11), bytes_of(3 * kChunk / 4 * 3 + 1, 13),
        bytes_of(2 * kChunk / 4 * 3 + 2, 17), std::string(),                  std::string("a"),
        bytes_of(100000, 19),
    };
    std::vector<std::string> texts;
    for (const auto& each : bytes) texts.push_back(encoded(each));
    // 4093 is no multiple of four, so feeds end inside Base64 groups. 4 MiB is more than the
    // longest text, 3145732 characters, which then arrives as several chunks in one feed.
    for (const std::size_t piece : {std::size_t{4093}, std::size_t{4} << 20}) {
        for (const unsigned threads : {1u, 4u}) {
            ASSERT_EQ(write_texts(texts, piece, threads), "") << piece << " " << threads;
            for (std::size_t index = 0; index < bytes.size(); ++index) {
                EXPECT_EQ(read_all(folder_ / std::to_string(index)), bytes[index])
                    << "text " << index << " in pieces of " << piece << " on " << threads << " threads";
            }
        }
    }
}

TEST_F(ParallelBase64FilesTest, RefusesATextThatIsNotStrictWhereverTheFaultLies) {
    // 2097152 bytes give 2796204 characters: two whole chunks and part of a third, with one
    // padding sign at the end.
    const std::string whole = encoded(bytes_of(2 * kChunk, 5));
    std::string padded_at_chunk_end = whole;
    padded_at_chunk_end.replace(kChunk - 4, 4, "aGk=");  // a padded group that ends a chunk, not the text
    std::string bad_in_second_chunk = whole;
    // The dash belongs to the URL-safe Base64 alphabet, not to the standard one.
    bad_in_second_chunk[kChunk + 10] = '-';
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"padding at the end of an inner chunk", padded_at_chunk_end},
        {"a character outside the alphabet in a later chunk", bad_in_second_chunk},
        {"a length that is no multiple of four", whole.substr(0, whole.size() - 1)},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_EQ(write_texts({encoded("first"), text, encoded("after")}, 1 << 16, 3), kInvalidPackage) << what;
    }
}

TEST_F(ParallelBase64FilesTest, AWriteThatFailsIsReportedWithItsFileAndClosesTheFile) {
    const fs::path path = folder_ / "read-only";
    { std::ofstream(path) << ""; }
    // Opened for reading, so the descriptor is valid and it is the write that fails.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int closes = 0;
    ParallelBase64Files files(2);
    ASSERT_TRUE(files.begin(fd, path.string(), [&]() -> std::expected<void, std::string> {
        ++closes;
        ::close(fd);
        return {};
    }));
    // Four chunks of text, so more than one write can fail while the close must still run once.
    // The failure may not be known yet when feed returns, so it is read from finish().
    files.feed(encoded(bytes_of(3 * kChunk, 3)));
    files.end();
    const std::string failure = files.finish();
    EXPECT_TRUE(failure.starts_with("failed to write " + path.string() + ": ")) << failure;
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(files.begin(-1, "next", [] { return std::expected<void, std::string>(); })) << "no more work once failed";
}

}  // namespace
}  // namespace quillory::app
