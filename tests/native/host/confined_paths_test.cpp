/*
 * Checks that folders and files can be made below a given folder and nowhere else, whether a path
 * leaves by its spelling or through a symbolic link. The first tests call make_folders_within and
 * write_file_within directly; the last reaches the same limits through the "within" option of the
 * fs commands. Refusals are checked twice, by the returned result and by looking at the disk,
 * where the outside folder must stay empty.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/package_import/confined_paths.hpp"
#include "host/fs_operations.hpp"

namespace quillory::host {
using app::make_folders_within;
using app::write_file_within;
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets a new tree with project_ as the permitted folder and outside_ beside it as the
// place that must not be touched. The process id in the name keeps test processes running at the
// same time apart.
class ConfinedPaths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quillory-confined-" + std::to_string(::getpid()));
        project_ = root_ / "Case";
        outside_ = root_ / "outside";
        fs::remove_all(root_);
        fs::create_directories(project_);
        fs::create_directories(outside_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
    // string, the same as an empty file.
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool outside_is_empty() const { return fs::is_empty(outside_); }

    fs::path root_;
    fs::path project_;
    fs::path outside_;
};

TEST_F(ConfinedPaths, MakesFoldersAndReplacesFilesBelowTheFolder) {
    ASSERT_TRUE(make_folders_within(project_, project_ / "A" / "sub"));
    ASSERT_TRUE(make_folders_within(project_, project_ / "A" / "sub"));  // existing folders are fine
    ASSERT_TRUE(write_file_within(project_, project_ / "A" / "sub" / "y.txt", "first version", false));
    // The new text is shorter than the old one, so a write that did not truncate would leave
    // "second" followed by the end of "first version".
    ASSERT_TRUE(write_file_within(project_, project_ / "A" / "sub" / "y.txt", "second", false));
    EXPECT_EQ(contents(project_ / "A" / "sub" / "y.txt"), "second");
    // The last argument chooses between replacing the content and adding to its end.
    ASSERT_TRUE(write_file_within(project_, project_ / "A" / "sub" / "y.txt", "!", true));
    EXPECT_EQ(contents(project_ / "A" / "sub" / "y.txt"), "second!");
    ASSERT_TRUE(write_file_within(project_, project_ / "empty", "", false));
    EXPECT_EQ(fs::file_size(project_ / "empty"), 0u);
}

TEST_F(ConfinedPaths, RefusesPathsThatLeaveTheFolderByName) {
    const fs::path cases[] = {
        project_ / ".." / "outside" / "x",  // climbs out
        project_ / "A" / ".." / ".." / "outside" / "x",
        project_ / "." / "x",               // a "." segment
        outside_ / "x",                     // another folder altogether
        root_ / "Cases" / "x",              // shares a prefix of the name only
        "relative/x",
        fs::path((project_ / "x").string() + std::string("\0y", 2)),  // cut short at the NUL, it would name x
    };
    for (const auto& target : cases) {
        EXPECT_FALSE(make_folders_within(project_, target)) << target;
        EXPECT_FALSE(write_file_within(project_, target, "x", false)) << target;
    }
    // The folder itself is not a file below it, so it is refused as a target.
    EXPECT_FALSE(write_file_within(project_, project_, "x", false));
    EXPECT_TRUE(outside_is_empty());
    EXPECT_FALSE(fs::exists(project_ / "x"));
    // "Cases" begins with "Case", so a plain comparison of text prefixes would have accepted it
    // and made this folder.
    EXPECT_FALSE(fs::exists(root_ / "Cases"));
}

TEST_F(ConfinedPaths, NeverPassesThroughASymbolicLink) {
    // By name, everything under "linked" lies inside project_; only looking at each step on disk
    // shows that it leads outside.
    fs::create_directory_symlink(outside_, project_ / "linked");
    EXPECT_FALSE(make_folders_within(project_, project_ / "linked" / "sub"));
    const auto refused = write_file_within(project_, project_ / "linked" / "x.txt", "x", false);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("symbolic link"), std::string::npos) << refused.error();
    EXPECT_TRUE(outside_is_empty());

    // A link standing where the file goes is not followed either: its target keeps its content.
    std::ofstream(outside_ / "kept.txt") << "original";
    fs::create_symlink(outside_ / "kept.txt", project_ / "file.txt");
    EXPECT_FALSE(write_file_within(project_, project_ / "file.txt", "replaced", false));
    EXPECT_EQ(contents(outside_ / "kept.txt"), "original");
}

TEST_F(ConfinedPaths, RefusesWhatIsNotAPlainFileAndMissingFolders) {
    // Opening a FIFO for writing normally blocks until a reader appears, so a write that simply
    // opened the path could hang here instead of failing.
    ASSERT_EQ(::mkfifo((project_ / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(write_file_within(project_, project_ / "pipe", "x", false));
    EXPECT_FALSE(write_file_within(project_, project_ / "missing" / "x", "x", false));  // parents are not made
    // The confining folder must already exist; it is not created along with the folders below it.
    EXPECT_FALSE(make_folders_within(root_ / "nowhere", root_ / "nowhere" / "a"));
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(ConfinedPaths, TheFsCommandsTakeTheFolderAsAnOption) {
    const json within = {{"within", project_.string()}};
    // Neither A nor B exists yet, and both are made without the "recursive" option. Success is the
    // JSON text "null".
    EXPECT_EQ(run_fs_command("mkdir", {{"path", (project_ / "A" / "B").string()}, {"options", within}}), "null");
    EXPECT_EQ(run_fs_command("write_file",
                             {{"path", (project_ / "A" / "B" / "x.bin").string()}, {"base64", "AAEC/w=="}, {"options", within}}),
              "null");
    // "AAEC/w==" decodes to the bytes 0, 1, 2 and 255. The explicit length is needed because the
    // first byte is a NUL, which would otherwise end the string at once.
    EXPECT_EQ(contents(project_ / "A" / "B" / "x.bin"), std::string("\x00\x01\x02\xFF", 4));

    fs::create_directory_symlink(outside_, project_ / "linked");
    // The star steps past the outer optional, which only tells whether the command is known, so
    // that the check is on the outcome of the write itself.
    EXPECT_FALSE(*run_fs_command("write_file",
                                 {{"path", (project_ / "linked" / "x").string()}, {"base64", "eA=="}, {"options", within}}));
    EXPECT_FALSE(*run_fs_command("mkdir", {{"path", (project_ / ".." / "outside" / "y").string()}, {"options", within}}));
    EXPECT_TRUE(outside_is_empty());
}

}  // namespace
}  // namespace quillory::host
