// Leftover working folders: only a folder whose mark holds this program's identity is ever removed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/owned_files/owned_working_folder.hpp"
#include "app/owned_files/program_identity.hpp"
#include "app/owned_files/program_leftovers.hpp"
#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

// Builds marked folders under files() and works out the current mark, for tests that decide by the
// mark what may be removed.
class ProgramLeftoversTest : public CommandTest {
protected:
    // Makes a folder as unfinished work would leave it, with exactly the given bytes as its mark.
    // The evidence file lies one level down, so a test can see whether the contents survived and
    // not just the folder.
    fs::path marked(const std::string& name, const std::string& mark) {
        const fs::path folder = files() / name;
        fs::create_directories(folder / "inside");
        std::ofstream(folder / "inside" / "evidence.txt") << "mine";
        std::ofstream(folder / std::string(kWorkMark), std::ios::binary) << mark;
        return folder;
    }
    // The mark depends on the identity in the current data folder, so it changes when
    // XDG_DATA_HOME does. A failure is recorded and gives an empty string; the calling test goes
    // on.
    std::string program_mark() {
        auto mark = program_work_mark();
        EXPECT_TRUE(mark) << mark.error();
        return mark.value_or("");
    }
};

TEST_F(ProgramLeftoversTest, TheIdentityIsMadeOnceKeptPrivateAndReplacedWhenDamaged) {
    const fs::path kept = data_folder() / kProgramIdentityFileName;
    EXPECT_FALSE(fs::exists(kept));
    const auto first = program_identity();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos) << *first;
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(program_identity(), first) << "the same identity every time";
    // This would also catch a temporary file left over from writing the identity.
    EXPECT_EQ(names_in(data_folder()), std::vector<std::string>{kProgramIdentityFileName}) << "nothing else is left";

    // The four damaged contents are empty, too short, of the right length with a character outside
    // 0-9 and a-f, and a valid identity with one byte too many. The file is rewritten behind the
    // program's back, so program_identity has to look at it again on each call.
    for (const std::string& damaged : std::vector<std::string>{"", "short", std::string(32, 'G'), *first + "\n"}) {
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << damaged;
        const auto again = program_identity();
        ASSERT_TRUE(again) << again.error();
        EXPECT_NE(*again, damaged);
        // The replacement must be stored as well as returned, or the next call would give yet
        // another identity.
        EXPECT_EQ(read_all(kept), *again);
        EXPECT_EQ(program_identity(), again);
    }
}

TEST_F(ProgramLeftoversTest, OnlyAFolderMarkedWithThisProgramsIdentityIsRemoved) {
    const std::string ours = program_mark();
    // This text names the program but holds no identity, so it proves nothing about which data
    // folder the work belonged to.
    const std::string legacy = "Quillory's working folder; removed when its work ends.\n";
    const fs::path another_data = files() / "another-data-home";
    // Another data home has no identity yet, so asking for the mark there makes a new one, as a
    // second installation with its own data would.
    setenv("XDG_DATA_HOME", another_data.c_str(), 1);
    const std::string theirs = program_mark();
    setenv("XDG_DATA_HOME", (data_folder().parent_path().parent_path().parent_path()).c_str(), 1);
    // Both conditions must hold before the cases mean anything: the first data home is back in
    // use, and the other mark really differs.
    ASSERT_EQ(program_mark(), ours);
    ASSERT_NE(theirs, ours);

    // Longer and Prefix differ from the right mark by one byte at the end, so comparing only the
    // start, or only the shorter length, would remove a folder wrongly.
    const struct {
        const char* name;
        std::string mark;
        bool removed;
    } cases[] = {
        {".quillory-import-Ours01", ours, true},
        {".quillory-import-Legacy", legacy, false},
        {".quillory-import-Empty1", "", false},
        {".quillory-import-Other1", theirs, false},
        {".quillory-import-Longer", ours + "x", false},
        {".quillory-import-Prefix", ours.substr(0, ours.size() - 1), false},
    };
    for (const auto& c : cases) marked(c.name, c.mark);
    // A mark that is a link to a file with the right text is no mark.
    const fs::path linked = marked(".quillory-import-Linked", "");
    // The mark file has to go first, because create_symlink fails when the name is taken.
    fs::remove(linked / std::string(kWorkMark));
    // The link's target holds the right mark, so a cleanup that followed links would remove this
    // folder.
    std::ofstream(files() / "right-text") << ours;
    fs::create_symlink(files() / "right-text", linked / std::string(kWorkMark));

    const int parent = ::open(files().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    remove_leftover_work(parent, kImportWorkPrefix);
    ::close(parent);
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(files() / c.name), !c.removed) << c.name;
        // Reading the evidence catches a cleanup that empties a folder and then leaves it
        // standing.
        if (!c.removed) EXPECT_EQ(read_all(files() / c.name / "inside" / "evidence.txt"), "mine") << c.name;
    }
    EXPECT_TRUE(fs::exists(linked / "inside" / "evidence.txt"));
}

TEST_F(ProgramLeftoversTest, AWorkingFolderCarriesThisProgramsMarkAndNeedsTheIdentity) {
    const int parent = ::open(files().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    {
        // The inner block ends the life of working before the check that files() is empty, since
        // its destructor is what removes the folder.
        auto working = OwnedWorkingFolder::create(parent, kExportWorkPrefix);
        ASSERT_TRUE(working) << working.error();
        EXPECT_TRUE(holds_work_mark(working->fd(), program_mark()));
        const fs::path mark = files() / working->name() / std::string(kWorkMark);
        EXPECT_EQ(read_all(mark), program_mark());
        EXPECT_EQ(fs::status(mark).permissions(), fs::perms::owner_read | fs::perms::owner_write) << "it holds the identity";
    }
    EXPECT_TRUE(fs::is_empty(files())) << "the folder went with its work";

    // Where the identity cannot be had, no folder is made that no cleanup could ever tell as its own.
    fs::remove_all(data_folder());
    // A plain file now takes the data folder's path, so no directory can be made there and no
    // identity stored. Its parent has to exist for that file to be written.
    fs::create_directories(data_folder().parent_path());
    std::ofstream(data_folder()) << "a file where the data folder belongs";
    auto refused = OwnedWorkingFolder::create(parent, kExportWorkPrefix);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(fs::is_empty(files()));
    ::close(parent);
}

}  // namespace
}  // namespace quillory::app::testing
