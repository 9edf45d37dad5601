// Updates killed at chosen points of their moves, and of the recovery that follows: the recovery that
// the next start runs leaves the installation wholly old or wholly new, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "file_call_interposer.hpp"
#include "update_install_fixture.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// Every entry under `folder`: its kind, permission bits and, for a file, its bytes.
std::map<std::string, std::string> tree_of(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto status = fs::symlink_status(entry.path());
        auto& description = tree[fs::relative(entry.path(), folder).string()];
        description = std::to_string(static_cast<int>(status.permissions()));
        if (fs::is_symlink(status)) description += " link " + fs::read_symlink(entry.path()).string();
        else if (fs::is_directory(status)) description += " folder";
        else description += " file " + read_text(entry.path());
    }
    return tree;
}

// Runs `body` in a child process that ends as if killed just before its `count`-th change of names on
// the disk; gives whether it was killed there, rather than running to its end.
bool killed_before_change(std::size_t count, const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        kill_before_change(count);
        body();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus;
}

// A package of files that replace installed ones, files and nested folders that are new, the program
// moved last and an installed file that the update leaves alone; the installation before and after a
// complete update, and the changes that the update makes, in their order.
class UpdateInterruption : public UpdateInstall {
protected:
    void SetUp() override {
        UpdateInstall::SetUp();
        for (int i = 0; i < 4; ++i) {
            write_text(prefix_ / ("share/data/f" + std::to_string(i)), "old data " + std::to_string(i));
            write_text(stage_ / ("share/data/f" + std::to_string(i)), "new data " + std::to_string(i));
        }
        fs::permissions(stage_ / "share/data/f0", fs::perms::owner_read);
        write_text(stage_ / "share/doc/quillory/notes/readme.txt", "new notes");
        update_ = staged_update();
        old_tree_ = tree_of(prefix_);
        fs::copy(prefix_, original_, fs::copy_options::recursive);

        start_recording_file_calls();
        const auto installed = install(update_);
        const auto calls = stop_recording_file_calls();
        ASSERT_TRUE(installed) << installed.error();
        new_tree_ = tree_of(prefix_);
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(changes_), is_change);
        const auto program_move = std::find(changes_.begin(), changes_.end(), "rename " + (prefix_ / "bin/quillory").string());
        ASSERT_NE(program_move, changes_.end());
        last_move_ = static_cast<std::size_t>(program_move - changes_.begin()) + 1;
        ASSERT_LT(last_move_, changes_.size()) << "the journal is closed after the last move";
        restore_old_installation();
    }

    void restore_old_installation() {
        fs::remove_all(prefix_);
        fs::copy(original_, prefix_, fs::copy_options::recursive);
        ASSERT_EQ(tree_of(prefix_), old_tree_);
    }

    // The update, killed in a child process before its `count`-th change.
    void kill_update_before_change(std::size_t count) {
        restore_old_installation();
        ASSERT_TRUE(killed_before_change(count, [&] { (void)install(update_); })) << "the update makes " << count << " changes";
    }

    // What the next start does.
    void expect_recovered_to(const std::map<std::string, std::string>& expected) {
        EXPECT_EQ(recover_interrupted_updates(prefix_), std::vector<std::string>{});
        EXPECT_EQ(tree_of(prefix_), expected);
    }

    const std::map<std::string, std::string>& expected_after_kill_before(std::size_t count) const {
        return count > last_move_ ? new_tree_ : old_tree_;
    }

    fs::path working_folder() const {
        for (const auto& entry : fs::directory_iterator(prefix_)) {
            if (entry.path().filename().string().starts_with(".tmp-updater-")) return entry.path();
        }
        return {};
    }

    fs::path original_ = folder_.path() / "original";
    AvailableUpdate update_;
    std::map<std::string, std::string> old_tree_;
    std::map<std::string, std::string> new_tree_;
    std::vector<std::string> changes_;  // "rename <to>", "link <to>", "unlink <path>"
    std::size_t last_move_ = 0;         // the change that moves the program in, counted from 1
};

TEST_F(UpdateInterruption, KilledBeforeAnyChangeOfItsMovesTheNextStartLeavesItWhollyOldOrWhollyNew) {
    // Before the journal, before the first move, between the kept copy and the move of each file,
    // between two files, after the last move and before the journal is closed.
    ASSERT_GE(changes_.size(), 12u);
    EXPECT_TRUE(changes_.front().ends_with("/journal")) << "the journal is written before the first move";
    for (std::size_t count = 1; count <= changes_.size(); ++count) {
        SCOPED_TRACE("killed before change " + std::to_string(count) + ": " + changes_[count - 1]);
        kill_update_before_change(count);
        if (count >= 2) {
            EXPECT_FALSE(working_folder().empty());
        }
        expect_recovered_to(expected_after_kill_before(count));
        // A second start finds nothing left to do.
        expect_recovered_to(expected_after_kill_before(count));
    }
    restore_old_installation();
    EXPECT_FALSE(killed_before_change(changes_.size() + 1, [&] { (void)install(update_); }));
    EXPECT_EQ(tree_of(prefix_), new_tree_);
}

TEST_F(UpdateInterruption, ARecoveryKilledInItsTurnIsFinishedByTheNextStart) {
    const std::size_t before_first_move = 2;
    const std::size_t in_the_middle = (before_first_move + last_move_) / 2;
    const std::size_t after_last_move = last_move_ + 1;
    for (const auto update_kill : {before_first_move, in_the_middle, last_move_, after_last_move}) {
        for (std::size_t recovery_kill = 1;; ++recovery_kill) {
            SCOPED_TRACE("update killed before change " + std::to_string(update_kill) + ", its recovery before change " +
                         std::to_string(recovery_kill));
            kill_update_before_change(update_kill);
            const bool killed = killed_before_change(recovery_kill, [&] { (void)recover_interrupted_updates(prefix_); });
            expect_recovered_to(expected_after_kill_before(update_kill));
            if (!killed) break;  // the recovery made fewer changes: every point has been tried
            ASSERT_LT(recovery_kill, 100u);
        }
    }
}

TEST_F(UpdateInterruption, TheNextUpdateFirstMakesTheInstallationWholeAndNeverDropsTheKeptFiles) {
    const std::size_t in_the_middle = (2 + last_move_) / 2;
    // A next update that fails must leave the old installation, not the mix with the old copies gone.
    kill_update_before_change(in_the_middle);
    served_ = folder_.path() / "tampered.tar.gz";
    write_text(stage_ / "share/data/f1", "tampered data");
    pack(stage_, served_);
    const auto refused = install(update_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The update's signature does not match the downloaded file");
    EXPECT_EQ(tree_of(prefix_), old_tree_);

    served_.clear();
    kill_update_before_change(in_the_middle);
    const auto installed = install(update_);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(tree_of(prefix_), new_tree_);
}

TEST_F(UpdateInterruption, AWorkingFolderWhoseJournalCannotBeReadIsKeptAndNoUpdateRunsOverIt) {
    kill_update_before_change((2 + last_move_) / 2);
    const auto folder = working_folder();
    ASSERT_FALSE(folder.empty());
    const auto journal = read_text(folder / "journal");
    write_text(folder / "journal", "damaged");
    const auto message = "The update cut off in " + folder.string() + " could not be finished or undone: " +
                         (folder / "journal").string() + " is not a readable journal of an update";
    const auto kept = tree_of(folder);
    ASSERT_TRUE(std::any_of(kept.begin(), kept.end(), [](const auto& entry) { return entry.first.starts_with("replaced/"); }));

    EXPECT_EQ(recover_interrupted_updates(prefix_), std::vector<std::string>{message});
    const auto refused = install(update_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), message);
    EXPECT_EQ(tree_of(folder), kept) << "the kept copies are still there";

    // Once the journal can be read again, the next start puts the old files back.
    write_text(folder / "journal", journal);
    expect_recovered_to(old_tree_);
}

}  // namespace
}  // namespace quillory::app
