/*
 * Runs scan_folder_tree over real scratch folders and checks the tree it returns. The scan gives
 * back an entry even for a root it cannot list, marking the trouble in the label, while names that
 * are not valid UTF-8 go to the caller's skipped list instead of the tree. Each test lays out its
 * files, links and modes first, because the scan reads the disk at the moment of the call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/folder_tree_scan.hpp"
#include "generated_test_support.hpp"

namespace quillory::db {
namespace {

using testing::FileModesEnforced;
using testing::ScratchFolder;

// Takes direct children only and keeps their order, so comparing the result also checks the
// sorting.
std::vector<std::string> child_paths(const FolderTreeEntry& entry) {
    std::vector<std::string> paths;
    for (const FolderTreeEntry& child : entry.children) paths.push_back(child.path);
    return paths;
}

TEST(TreeScan, ListsEntriesRecursivelyInNameOrderWithoutDotNamesOrLinks) {
    ScratchFolder scratch;
    std::vector<std::string> skipped;
    for (const char* name : {"d.txt", "B.txt", "c.txt", "a.txt", "b.txt"}) scratch.file(name);
    scratch.file("sub/y");
    scratch.file("sub/X");
    scratch.file(".hidden/inside");
    scratch.file(".dotfile");
    std::filesystem::create_directory_symlink(scratch.at("sub"), scratch.at("linked-sub"));
    std::filesystem::create_symlink(scratch.at("a.txt"), scratch.at("linked-file"));
    // The target does not exist, so this link has to be dropped without following it.
    std::filesystem::create_symlink(scratch.at("gone"), scratch.at("dangling"));

    const FolderTreeEntry root = scan_folder_tree(scratch.path(), skipped);
    EXPECT_EQ(root.path, scratch.path());
    EXPECT_FALSE(root.label.has_value());
    EXPECT_FALSE(root.parent.has_value());

    std::vector<std::string> expected;
    // Letter case is ignored first and only settles ties: B.txt follows a.txt, yet precedes b.txt.
    // Plain byte order would put B.txt at the front. Having both names needs a case-sensitive
    // filesystem.
    for (const char* name : {"a.txt", "B.txt", "b.txt", "c.txt", "d.txt", "sub"}) expected.push_back(scratch.at(name));
    EXPECT_EQ(child_paths(root), expected);

    const auto sub = std::find_if(root.children.begin(), root.children.end(),
                                  [&](const FolderTreeEntry& e) { return e.path == scratch.at("sub"); });
    ASSERT_NE(sub, root.children.end());
    EXPECT_EQ(child_paths(*sub), (std::vector<std::string>{scratch.at("sub/X"), scratch.at("sub/y")}));
    for (const FolderTreeEntry& child : sub->children) {
        EXPECT_EQ(child.parent, scratch.at("sub"));
        EXPECT_TRUE(child.children.empty());
        EXPECT_FALSE(child.label.has_value());
    }
    EXPECT_EQ(sub->parent, scratch.path());
    // Dot names and links are left out silently; they do not count as skipped.
    EXPECT_TRUE(skipped.empty());
}

TEST(TreeScan, AFolderThatCannotBeListedIsLabelledAndHasNoChildren) {
    ScratchFolder scratch;
    std::vector<std::string> skipped;
    scratch.file("locked/secret.txt");
    scratch.file("open.txt");
    // The mode goes to 0 only after the file inside exists, since nothing could be created there
    // afterwards.
    chmod(scratch.at("locked").c_str(), 0);
    FileModesEnforced enforced;

    const FolderTreeEntry root = scan_folder_tree(scratch.path(), skipped);
    ASSERT_EQ(root.children.size(), 2u);
    for (const FolderTreeEntry& child : root.children) {
        if (child.path == scratch.at("locked")) {
            EXPECT_EQ(child.label, "locked (unreadable)");
            EXPECT_TRUE(child.children.empty());
        } else {
            EXPECT_FALSE(child.label.has_value());
        }
    }
}

TEST(TreeScan, RootThatIsMissingOrAFile) {
    ScratchFolder scratch;
    std::vector<std::string> skipped;
    const FolderTreeEntry missing = scan_folder_tree(scratch.at("Vanished"), skipped);
    // The label is built from the last path component, not the whole path.
    EXPECT_EQ(missing.label, "Vanished (unreadable)");
    EXPECT_TRUE(missing.children.empty());

    const FolderTreeEntry file = scan_folder_tree(scratch.file("plain.txt"), skipped);
    EXPECT_FALSE(file.label.has_value());
    EXPECT_TRUE(file.children.empty());
}

TEST(TreeScan, PathsJoinWithOneSlashAndIllFormedNamesAreSkippedAndReported) {
    ScratchFolder scratch;
    scratch.file("bad\xFFname.txt");
    scratch.file("caf\xC3\xA9.txt");
    scratch.file("sub/deep \xC3\x28.txt");
    scratch.file("sub/fine.txt");
    scratch.file("\xFE folder/inside.txt");

    std::vector<std::string> skipped;
    // The root is passed with a trailing slash. Children keep that exact text as their parent, but
    // their own paths must not get a second slash.
    const FolderTreeEntry root = scan_folder_tree(scratch.path() + "/", skipped);
    std::vector<std::string> paths = child_paths(root);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{scratch.path() + "/caf\xC3\xA9.txt", scratch.path() + "/sub"}));
    EXPECT_EQ(root.children[0].parent, scratch.path() + "/");
    const auto sub = std::find_if(root.children.begin(), root.children.end(),
                                  [&](const FolderTreeEntry& e) { return e.path == scratch.path() + "/sub"; });
    ASSERT_NE(sub, root.children.end());
    EXPECT_EQ(child_paths(*sub), (std::vector<std::string>{scratch.path() + "/sub/fine.txt"}));
    for (const FolderTreeEntry& child : root.children) EXPECT_TRUE(child.status.has_value()) << child.path;

    // A skipped folder is reported once; what it holds is never looked at.
    std::sort(skipped.begin(), skipped.end());
    // An invalid byte becomes U+FFFD (EF BF BD) in the report. In \xC3\x28 only the lead byte is
    // replaced, as 28 is a plain "(" and survives. The folder entry sorts last because std::string
    // compares bytes as unsigned, putting EF after "s".
    EXPECT_EQ(skipped, (std::vector<std::string>{scratch.path() + "/bad\xEF\xBF\xBDname.txt",
                                                 scratch.path() + "/sub/deep \xEF\xBF\xBD(.txt",
                                                 scratch.path() + "/\xEF\xBF\xBD folder"}));
}

}  // namespace
}  // namespace quillory::db
