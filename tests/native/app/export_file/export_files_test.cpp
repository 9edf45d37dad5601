#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/export_file/export_files.hpp"
#include "app/package_import/base64_test_text.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;
using Form = ExportFiles::AppendForm;

// Standard padded Base64, written here apart from the encoder under test.
std::string reference_base64(const std::string& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0);
        for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return text;
}

// Bytes of every value, in no simple pattern.
std::string sample_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ExportFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillory-export-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(temp());
        fs::create_directory(saved());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path temp() const { return root_ / "temp"; }
    fs::path saved() const { return root_ / "saved"; }

    // The bytes of export file `id`, through a save.
    std::string contents(ExportFiles& files, std::int64_t id) {
        const fs::path out = saved() / "contents.bin";
        const auto answer = files.save(id, out);
        EXPECT_TRUE(answer) << answer.error();
        return read_whole(out);
    }

    fs::path root_;
};

TEST_F(ExportFilesTest, AppendsBase64PiecesAndWholeFilesAsBytesOrAsBase64) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Piece sizes that leave one or two bytes over a group of three, and files longer than a block of
    // the encoding whose length is no multiple of three.
    const std::vector<std::vector<std::size_t>> cases = {
        {},          {0},         {1},           {2},           {3},
        {1, 2, 4},   {5, 7, 11},  {2, 0, 2},     {kMiB + 1, 2}, {kMiB, kMiB / 2 + 1, 1},
    };
    ExportFiles files(temp());
    for (const auto& pieces : cases) {
        for (const Form form : {Form::bytes, Form::base64}) {
            SCOPED_TRACE(::testing::PrintToString(pieces) + (form == Form::base64 ? " as Base64" : " as bytes"));
            const auto from = files.open();
            const auto into = files.open();
            ASSERT_TRUE(from && into);
            std::string whole;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const std::string piece = sample_bytes(pieces[i], static_cast<unsigned>(i + 7 * pieces.size()));
                whole += piece;
                const auto size = files.append_base64(*from, encoded(piece));
                ASSERT_TRUE(size) << size.error();
                EXPECT_EQ(*size, whole.size());
            }
            // Whatever `into` held before stays in front.
            const std::string head = "head:";
            ASSERT_EQ(files.append_base64(*into, encoded(head)), head.size());
            const std::string expected = head + (form == Form::base64 ? reference_base64(whole) : whole);
            const auto size = files.append_file(*into, *from, form);
            ASSERT_TRUE(size) << size.error();
            EXPECT_EQ(*size, expected.size());
            EXPECT_TRUE(contents(files, *into) == expected);
            // `from` itself is unchanged.
            EXPECT_TRUE(contents(files, *from) == whole);
            ASSERT_TRUE(files.discard(*from));
            ASSERT_TRUE(files.discard(*into));
        }
    }
}

TEST_F(ExportFilesTest, EncodesTheStandardTestVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    ExportFiles files(temp());
    for (const auto& [bytes, text] : vectors) {
        const auto from = files.open();
        const auto into = files.open();
        ASSERT_TRUE(from && into);
        ASSERT_TRUE(files.append_base64(*from, text));
        EXPECT_EQ(files.append_file(*into, *from, Form::base64), text.size()) << bytes;
        EXPECT_EQ(contents(files, *into), text);
        EXPECT_EQ(contents(files, *from), bytes);
        ASSERT_TRUE(files.discard(*from) && files.discard(*into));
    }
}

TEST_F(ExportFilesTest, LeavesNoNameInTheTemporaryFolderEitherWay) {
    for (const auto naming : {ExportFile::Naming::unnamed_where_possible, ExportFile::Naming::named_then_unlinked}) {
        ExportFiles files(temp(), naming);
        const auto id = files.open();
        ASSERT_TRUE(id) << id.error();
        ASSERT_TRUE(files.append_base64(*id, encoded("kept without a name")));
        EXPECT_TRUE(fs::is_empty(temp()));
        EXPECT_EQ(contents(files, *id), "kept without a name");
    }
    EXPECT_EQ(ExportFiles(root_ / "missing").open().error().rfind("failed to make an export file in ", 0), 0u);
}

TEST_F(ExportFilesTest, SaveReplacesAnExistingFileWithTheWholeContentsAndKeepsTheFileOpen) {
    const fs::path target = saved() / "Board.png";
    std::ofstream(target, std::ios::binary) << "an older export that is longer than the new one";
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    const std::string first = sample_bytes(3 * (std::size_t{1} << 20) + 5, 1);  // more than one copy block
    ASSERT_TRUE(files.append_base64(*id, encoded(first)));
    ASSERT_TRUE(files.save(*id, target));
    EXPECT_TRUE(read_whole(target) == first);
    // Nothing of the work is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(saved()), fs::directory_iterator()), 1);

    // Still open: more can be appended and saved again.
    ASSERT_TRUE(files.append_base64(*id, encoded("tail")));
    ASSERT_TRUE(files.save(*id, target));
    EXPECT_TRUE(read_whole(target) == first + "tail");
    EXPECT_EQ(files.open_count(), 1u);

    const struct {
        fs::path target;
        std::string message;
    } refused[] = {
        {saved() / "no-such-folder" / "x.png", "failed to write " + (saved() / "no-such-folder" / "x.png").string() +
                                                   ": No such file or directory"},
        {saved() / "", "failed to write " + (saved() / "").string() + ": not a file path"},
    };
    for (const auto& c : refused) {
        const auto answer = files.save(*id, c.target);
        ASSERT_FALSE(answer) << c.target;
        EXPECT_EQ(answer.error(), c.message);
    }
    EXPECT_TRUE(read_whole(target) == first + "tail");
}

TEST_F(ExportFilesTest, RefusesBadBase64WithoutChangingTheFile) {
    std::string late_fault = encoded(sample_bytes(600'000, 3));  // longer than a decoding block
    late_fault[late_fault.size() - 10] = '!';
    const std::string refused[] = {"A", "Zm9", "Zm9v=", "Zm=v", "Zg==Zg==", "Zm9v\n", "Zh==", "Zm-v", late_fault};
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    ASSERT_EQ(files.append_base64(*id, "Zm9v"), 3u);
    for (const auto& text : refused) {
        const auto answer = files.append_base64(*id, text);
        ASSERT_FALSE(answer) << text.substr(0, 16);
        EXPECT_EQ(answer.error(), "The data to append is not standard Base64");
    }
    EXPECT_EQ(files.append_base64(*id, "YmFy"), 6u);
    EXPECT_EQ(contents(files, *id), "foobar");
}

TEST_F(ExportFilesTest, RefusesUnknownNumbersAndAFileAppendedToItself) {
    ExportFiles files(temp());
    const auto id = files.open();
    ASSERT_TRUE(id);
    const std::int64_t gone = *files.open();
    ASSERT_TRUE(files.discard(gone));
    const std::string unknown = "No export file " + std::to_string(gone);
    EXPECT_EQ(files.append_base64(gone, "Zm9v").error(), unknown);
    EXPECT_EQ(files.append_file(gone, *id, Form::bytes).error(), unknown);
    EXPECT_EQ(files.append_file(*id, gone, Form::base64).error(), unknown);
    EXPECT_EQ(files.save(gone, saved() / "x.png").error(), unknown);
    EXPECT_EQ(files.discard(gone).error(), unknown);
    EXPECT_EQ(files.append_base64(-1, "").error(), "No export file -1");
    EXPECT_FALSE(fs::exists(saved() / "x.png"));

    ASSERT_TRUE(files.append_base64(*id, "Zm9v"));
    for (const Form form : {Form::bytes, Form::base64}) {
        EXPECT_EQ(files.append_file(*id, *id, form).error(), "An export file cannot be appended to itself");
    }
    EXPECT_EQ(contents(files, *id), "foo");
}

TEST_F(ExportFilesTest, HoldsSixteenFilesAtOnce) {
    ExportFiles files(temp());
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < ExportFiles::kMaxOpen; ++i) {
        const auto id = files.open();
        ASSERT_TRUE(id) << i << ": " << id.error();
        ids.push_back(*id);
    }
    EXPECT_EQ(ExportFiles::kMaxOpen, 16u);
    EXPECT_EQ(files.open().error(), "Too many export files are open");
    ASSERT_TRUE(files.discard(ids[5]));
    const auto again = files.open();
    ASSERT_TRUE(again) << again.error();
    // A number is never given twice, so a late call on a discarded file cannot reach a new one.
    EXPECT_EQ(std::ranges::find(ids, *again), ids.end());
    EXPECT_EQ(files.open().error(), "Too many export files are open");
    EXPECT_EQ(files.open_count(), 16u);
}

}  // namespace
}  // namespace quillory::app
