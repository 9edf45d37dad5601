/*
 * Runs the fs commands by name with JSON arguments, as a caller would, and compares their JSON
 * text answers and the files they leave on disk. The run helper turns an unknown command into a
 * test failure, so most tests deal only with success or an error message. Each test works in its
 * own temporary folder, which is removed before and after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/fs_operations.hpp"

namespace quillory::host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class FsOperations : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quillory-fs-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Flattens the two layers of the answer: an empty optional means the command is unknown, and
    // the value inside holds either JSON text or an error. An unknown command is recorded as a
    // failure but does not end the test, so an error is returned for the caller to go on with.
    std::expected<std::string, std::string> run(std::string_view command, const json& args) {
        auto answer = run_fs_command(command, args);
        EXPECT_TRUE(answer) << command;
        return answer ? *answer : std::unexpected(std::string("no such command"));
    }
    std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root_;
};

TEST_F(FsOperations, WritesAndReadsTextAndBytes) {
    const auto text = (root_ / "report.svg").string();
    EXPECT_EQ(run("write_text_file", {{"path", text}, {"contents", "<svg>ü</svg>"}}), "null");
    EXPECT_EQ(run("write_text_file", {{"path", text}, {"contents", "!"}, {"options", {{"append", true}}}}), "null");
    // The answer is a JSON string, quoted and escaped, so the expected text is put through the
    // same encoding.
    EXPECT_EQ(run("read_text_file", {{"path", text}}), json("<svg>ü</svg>!").dump());

    const auto bytes = (root_ / "image.png").string();
    // Bytes can arrive as an array of numbers or as base64. Here 137 is 0x89 and 80 is "P"; the
    // zero in third place shows that the content does not end at a NUL.
    EXPECT_EQ(run("write_file", {{"path", bytes}, {"data", {137, 80, 0, 255}}}), "null");
    EXPECT_EQ(contents(bytes), std::string("\x89P\0\xFF", 4));
    EXPECT_EQ(run("read_file", {{"path", bytes}}), "[137,80,0,255]");
    // Without "append" the two decoded bytes replace all four that were there.
    EXPECT_EQ(run("write_file", {{"path", bytes}, {"base64", "aGk="}}), "null");
    EXPECT_EQ(contents(bytes), "hi");
    // Not text: refused rather than garbled.
    EXPECT_EQ(run("write_file", {{"path", bytes}, {"data", {0xFF, 0xFE}}}), "null");
    EXPECT_FALSE(run("read_text_file", {{"path", bytes}}));
}

TEST_F(FsOperations, ReadsFilesLongerThanOneBlockWhole) {
    // Sizes around the 1 MiB block the files are read in, and an empty file.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{1} << 20) + 1, std::size_t{3} << 20}) {
        std::string text(size, 'x');
        // Marks every 997th byte with a letter that depends on its position, such as "a" at 0 and
        // "j" at 997, so that lost, repeated or swapped blocks change the text. A run of equal
        // characters would hide a swap.
        for (std::size_t i = 0; i < size; i += 997) text[i] = static_cast<char>('a' + i % 26);
        const auto file = (root_ / ("long-" + std::to_string(size) + ".txt")).string();
        EXPECT_EQ(run("write_text_file", {{"path", file}, {"contents", text}}), "null");
        EXPECT_EQ(run("read_text_file", {{"path", file}}), json(text).dump()) << size;
    }
}

TEST_F(FsOperations, FoldersAndListings) {
    const auto deep = root_ / "Case" / "files" / "a";
    EXPECT_FALSE(run("mkdir", {{"path", deep.string()}}));  // parents missing
    EXPECT_EQ(run("mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}), "null");
    // Repeating the call shows that an existing folder is no error when "recursive" is set.
    EXPECT_EQ(run("mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}), "null");
    EXPECT_EQ(run("exists", {{"path", deep.string()}}), "true");
    EXPECT_EQ(run("exists", {{"path", (root_ / "nothing").string()}}), "false");
    std::ofstream(root_ / "Case" / "note.txt") << "line one\r\nline two\n";
    // Both line endings are stripped, and the final newline does not add an empty third line.
    EXPECT_EQ(run("read_text_file_lines", {{"path", (root_ / "Case" / "note.txt").string()}}), R"(["line one","line two"])");
    const auto listing = json::parse(*run("read_dir", {{"path", (root_ / "Case").string()}}));
    ASSERT_EQ(listing.size(), 2u);
    for (const auto& entry : listing) {
        // The entries are checked by name because the order of a directory listing is not fixed.
        EXPECT_EQ(entry["isDirectory"], entry["name"] == "files") << entry;
        EXPECT_EQ(entry["isFile"], entry["name"] == "note.txt") << entry;
    }
}

TEST_F(FsOperations, WritesNeverFollowALinkAtTheNameWritten) {
    const auto folder = root_ / "granted";
    const auto outside = root_ / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    std::ofstream(folder / "kept.txt") << "inside";
    std::ofstream(outside / "kept.txt") << "outside";
    // The target does not exist, so following this link would create a file outside the folder.
    fs::create_symlink(outside / "made.txt", folder / "dangling.txt");
    // Even a link whose target lies in the same folder is refused: the rule concerns the link, not
    // where it leads.
    fs::create_symlink(folder / "kept.txt", folder / "to-inside.txt");
    fs::create_symlink(outside / "kept.txt", folder / "to-outside.txt");
    fs::create_symlink("kept.txt", folder / "relative.txt");

    // Covers text and bytes, each replacing and appending, with the bytes given once as numbers
    // and once as base64. Every link is tried with all four, which makes sixteen refusals.
    const json writes[] = {
        {{"command", "write_text_file"}, {"contents", "page text"}},
        {{"command", "write_text_file"}, {"contents", "page text"}, {"options", {{"append", true}}}},
        {{"command", "write_file"}, {"data", {1, 2, 3}}},
        {{"command", "write_file"}, {"base64", "aGk="}, {"options", {{"append", true}}}},
    };
    for (const auto* link : {"dangling.txt", "to-inside.txt", "to-outside.txt", "relative.txt"}) {
        // The arguments are copied, so the path set for one link does not stay in the shared
        // table.
        for (auto args : writes) {
            const std::string command = args["command"];
            SCOPED_TRACE(std::string(link) + " " + args.dump());
            args["path"] = (folder / link).string();
            EXPECT_EQ(run(command, args).error(), "failed to write " + (folder / link).string() + ": a symbolic link is in the way");
        }
    }
    // symlink_status looks at the name itself, so even a dangling link left there would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "made.txt")));
    EXPECT_EQ(contents(folder / "kept.txt"), "inside");
    EXPECT_EQ(contents(outside / "kept.txt"), "outside");
    // The refused write must also leave the link in place and not swap it for a regular file.
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));

    // A link among the folders above the name is the grant check's to judge, as before.
    fs::create_directory_symlink(folder, root_ / "folder-link");
    EXPECT_EQ(run("write_text_file", {{"path", (root_ / "folder-link" / "through.txt").string()}, {"contents", "ok"}}), "null");
    EXPECT_EQ(contents(folder / "through.txt"), "ok");
}

TEST_F(FsOperations, ArgumentErrorsAndUnknownCommands) {
    EXPECT_EQ(run("write_text_file", {{"contents", "x"}}).error(),
              "invalid args `path` for command `write_text_file`: command write_text_file missing required key path");
    // 256 is one more than a byte can hold; the whole array is refused and the value is not
    // wrapped to 0.
    EXPECT_EQ(run("write_file", {{"path", (root_ / "x").string()}, {"data", {1, 256}}}).error(),
              "invalid args `data` for command `write_file`: expected an array of bytes");
    EXPECT_FALSE(run("read_text_file", {{"path", (root_ / "missing.txt").string()}}));
    // Called directly because the run helper would count an unknown command as a test failure.
    EXPECT_FALSE(run_fs_command("remove", {{"path", root_.string()}}));
    // A file URI is accepted as a path and its percent escapes are decoded, so "%20" becomes a
    // space.
    EXPECT_EQ(fs_path_argument("exists", {{"path", "file:///tmp/a%20b"}}), fs::path("/tmp/a b"));
}

}  // namespace
}  // namespace quillory::host
