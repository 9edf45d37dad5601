/*
 * Checks that a replacement journal read back equals the one written, and that a damaged or unsafe
 * text is refused as a whole. The first test goes through the writer and the reader; the second
 * writes raw bytes past the writer, to reach texts it would not produce.
 */
#include "app/update/replacement_journal.hpp"

#include <gtest/gtest.h>

#include "../updater_test_support.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

TEST(ReplacementJournal, ReadsBackWhatWasWrittenWhateverThePathsHold) {
    TemporaryFolder folder;
    // Records end in a zero byte, not a line break, so paths with spaces, line breaks or bytes
    // that are not UTF-8 must come back unchanged.
    const ReplacementJournal journal{
        {{"share/a file with spaces.txt", true},
         {"share/line\nbreak", false},
         {"share/\xff\xfe not UTF-8", false},
         {"share/ünïcödé/datei", true},
         {"bin/quillory", true}},
        {"share/ünïcödé", "share/line\nbreak-folder"}};
    const auto file = folder.path() / "journal";
    const auto written = write_replacement_journal(file, journal);
    ASSERT_TRUE(written) << written.error();
    // No journal.new may remain beside the journal after a successful write.
    EXPECT_FALSE(fs::exists(folder.path() / "journal.new"));
    const auto read = read_replacement_journal(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, journal);

    // Written over the fuller journal, so entries left from it would show up in the comparison.
    const ReplacementJournal empty;
    ASSERT_TRUE(write_replacement_journal(file, empty));
    EXPECT_EQ(read_replacement_journal(file), empty);
}

TEST(ReplacementJournal, RefusesAJournalThatIsCutShortDamagedOrLeadsOutOfTheFolder) {
    TemporaryFolder folder;
    const auto file = folder.path() / "journal";
    const std::string header = "quillory replacement journal 1\n";
    // A zero byte is appended as a string of its own because a literal would be cut at it when
    // converted. From "unknown kind" on, each text has a good header and end record, so only the
    // named damage can cause the refusal. In "climbs out", share/.. returns to the folder and the
    // second .. leaves it.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another header", "some other file\nRbin/quillory" + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"no end record", header + "Rbin/quillory" + std::string(1, '\0')},
        {"cut inside a record", header + "Rbin/quil"},
        {"bytes after the end", header + "E" + std::string(1, '\0') + "Rbin/quillory" + std::string(1, '\0')},
        {"unknown kind", header + "Xbin/quillory" + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"empty record", header + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"empty path", header + "R" + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"absolute path", header + "R/etc/passwd" + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"climbs out", header + "Ashare/../../x" + std::string(1, '\0') + "E" + std::string(1, '\0')},
        {"folder climbs out", header + "D.." + std::string(1, '\0') + "E" + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(file, c.text);
        const auto read = read_replacement_journal(file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), file.string() + " is not a readable journal of an update");
    }
    // A file that cannot be opened gets another message than one that was read and refused.
    EXPECT_EQ(read_replacement_journal(folder.path() / "missing").error(), "Cannot read " + (folder.path() / "missing").string());
}

}  // namespace
}  // namespace quillory::app
