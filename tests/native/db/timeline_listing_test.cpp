/*
 * Builds small folder trees in a scratch folder, runs list_folder_entries over them and compares
 * the entries and skipped paths it fills in with what was put on disk. Success fills two output
 * vectors, while a failure to read the root comes back as an error message. Times are set
 * explicitly so they can be compared exactly, and the order of listing is checked only where a
 * folder must precede its contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/timeline_listing.hpp"
#include "generated_test_support.hpp"

namespace quillory::db {
namespace {

using testing::FileModesEnforced;
using testing::ScratchFolder;
using testing::set_modified_ms;

// Reads the birth time straight from the kernel as an independent check on TimelineEntry::created.
// Seconds and nanoseconds are joined into whole milliseconds: 2 s and 345,678,901 ns give 2000 +
// 345 = 2345.
std::optional<std::int64_t> birth_ms(const std::string& path) {
    struct statx status {};
    // A successful statx may still lack a birth time on some file systems, so the returned mask
    // must be tested before stx_btime is read.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return status.stx_btime.tv_sec * 1000 + status.stx_btime.tv_nsec / 1'000'000;
}

TEST(TimelineListing, ListsFilesAndFoldersWithTheirTimesAFolderBeforeItsContents) {
    ScratchFolder scratch;
    scratch.file(".hidden/inside.txt");
    scratch.file("sub/.secret");
    set_modified_ms(scratch.file("a.txt"), 3000);
    set_modified_ms(scratch.file("sub/b.txt"), 1000);
    set_modified_ms(scratch.file("sub/deeper/c.txt"), 1234567);
    // Folder times are set after their contents exist, because creating a file or folder inside
    // changes the parent's modification time and would overwrite these values.
    set_modified_ms(scratch.at("sub/deeper"), 7777);
    set_modified_ms(scratch.at("sub"), 5000);
    // A time before 1970 is expected to come back as no modification time, while the file itself
    // stays listed.
    set_modified_ms(scratch.file("old.txt"), -5000);
    std::filesystem::create_directory_symlink(scratch.at("sub"), scratch.at("link-to-sub"));

    std::vector<TimelineEntry> entries;
    std::vector<std::string> skipped;
    ASSERT_TRUE(list_folder_entries(scratch.path(), entries, skipped).has_value());

    std::map<std::string, std::optional<std::int64_t>> modified;
    for (const TimelineEntry& entry : entries) {
        modified[entry.path] = entry.modified;
        EXPECT_EQ(entry.created, birth_ms(entry.path)) << entry.path;
    }
    // The map keeps one value per path, so a path listed twice would make it smaller than the
    // vector.
    EXPECT_EQ(entries.size(), modified.size()) << "each entry once";
    // The hidden folder, the hidden file and the symbolic link are missing here on purpose: none
    // of them may produce an entry.
    EXPECT_EQ(modified, (std::map<std::string, std::optional<std::int64_t>>{
                            {scratch.at("a.txt"), 3000},
                            {scratch.at("sub"), 5000},
                            {scratch.at("sub/b.txt"), 1000},
                            {scratch.at("sub/deeper"), 7777},
                            {scratch.at("sub/deeper/c.txt"), 1234567},
                            {scratch.at("old.txt"), std::nullopt},
                        }));
    auto position = [&](const std::string& path) {
        return std::find_if(entries.begin(), entries.end(), [&](const TimelineEntry& e) { return e.path == path; }) -
               entries.begin();
    };
    EXPECT_LT(position(scratch.at("sub")), position(scratch.at("sub/b.txt")));
    EXPECT_LT(position(scratch.at("sub/deeper")), position(scratch.at("sub/deeper/c.txt")));
    EXPECT_TRUE(skipped.empty());
}

TEST(TimelineListing, IllFormedNamesAreSkippedWithWhatTheyHoldAndReported) {
    ScratchFolder scratch;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and cannot continue it. The
    // reported name therefore has U+FFFD (EF BF BD) for the first byte and keeps the "(".
    scratch.file("bad \xC3\x28.txt");
    scratch.file("sub/deep \xFF.txt");
    scratch.file("sub/fine.txt");
    // Only the folder is expected among the skipped paths; the file inside is neither listed nor
    // reported separately.
    scratch.file("\xFE folder/inside.txt");
    scratch.file("good.txt");

    std::vector<TimelineEntry> entries;
    std::vector<std::string> skipped;
    ASSERT_TRUE(list_folder_entries(scratch.path(), entries, skipped).has_value());
    std::vector<std::string> paths;
    for (const TimelineEntry& entry : entries) {
        paths.push_back(entry.path);
        EXPECT_TRUE(entry.status.has_value()) << entry.path;
    }
    // Directory order is not fixed, so both lists are sorted before comparison.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{scratch.at("good.txt"), scratch.at("sub"), scratch.at("sub/fine.txt")}));
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{scratch.at("bad \xEF\xBF\xBD(.txt"),
                                                 scratch.at("sub/deep \xEF\xBF\xBD.txt"),
                                                 scratch.at("\xEF\xBF\xBD folder")}));
}

// Failing to read a nested folder doesn't fail the whole listing: the call succeeds and the folder
// remains as the single entry, without its contents.
TEST(TimelineListing, ASubFolderThatCannotBeListedKeepsItsOwnEntry) {
    ScratchFolder scratch;
    scratch.file("locked/secret.txt");
    chmod(scratch.at("locked").c_str(), 0);
    FileModesEnforced enforced;

    std::vector<TimelineEntry> entries;
    std::vector<std::string> skipped;
    ASSERT_TRUE(list_folder_entries(scratch.path(), entries, skipped).has_value());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, scratch.at("locked"));
}

// The same kind of failure at the root is an error, and the entries stay empty. Each case yields a
// distinct message: a path never created, a regular file, and a folder with mode 0.
TEST(TimelineListing, RootErrors) {
    ScratchFolder scratch;
    scratch.folder("locked");
    chmod(scratch.at("locked").c_str(), 0);
    FileModesEnforced enforced;

    struct Case { std::string path; std::string message; };
    for (const Case& c : std::vector<Case>{{scratch.at("vanished"), "Folder path does not exist"},
                                           {scratch.file("plain.txt"), "Failed to read folder: Not a directory"},
                                           {scratch.at("locked"), "Failed to read folder: Permission denied"}}) {
        std::vector<TimelineEntry> entries;
        std::vector<std::string> skipped;
        auto listed = list_folder_entries(c.path, entries, skipped);
        ASSERT_FALSE(listed.has_value()) << c.path;
        EXPECT_EQ(listed.error(), c.message);
        EXPECT_TRUE(entries.empty());
    }
}

}  // namespace
}  // namespace quillory::db
