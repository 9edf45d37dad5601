/*
 * Runs whole updates against a real install folder and checks the files, error texts and leftovers
 * that remain. The usual test packs and signs the stage with staged_update(), hands the result to
 * install() and compares prefix_ with the new or the old content. Two tests record the update's
 * file calls and check their order, because the final files cannot show what a power cut midway
 * would have left. Others lay out working folders by hand and run the recovery on them. The
 * signature is made inside staged_update(), so whatever a test changes afterwards is not covered
 * by it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "app/owned_files/program_leftovers.hpp"
#include "app/update/replacement_journal.hpp"
#include "file_call_interposer.hpp"
#include "update_install_fixture.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

TEST_F(UpdateInstall, ASignedNewerPackageReplacesTheInstalledFiles) {
    const auto installed = install(staged_update());
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "new program");
    EXPECT_EQ(read_text(prefix_ / "share/icons/q.png"), "new icon");
    EXPECT_EQ(read_text(prefix_ / "share/applications/q.desktop"), "new entry");
    // The package holds no share/keep.txt: an update replaces and adds files, but does not clear
    // out what it does not carry.
    EXPECT_EQ(read_text(prefix_ / "share/keep.txt"), "kept");
    EXPECT_EQ(fs::status(prefix_ / "bin/quillory").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(downloaded_urls_, (std::vector<std::string>{"https://releases.test/q.tar.gz"}));
    EXPECT_EQ(announced_, fs::file_size(package_));
    // The fixture reports the download as size / 2 and then the rest, so the sum is exact for an
    // odd size too: 7 bytes arrive as 3 and 4.
    EXPECT_EQ(received_, fs::file_size(package_));
    EXPECT_TRUE(finished_);
    expect_no_temporary_folder();
}

TEST_F(UpdateInstall, EveryNewFileIsOnTheDiskBeforeTheFirstMoveAndTheFoldersAfterTheLast) {
    // Packed and signed before the recording starts, so that the recorded calls are those of the
    // update itself.
    const auto update = staged_update();
    start_recording_file_calls();
    const auto installed = install(update);
    const auto calls = stop_recording_file_calls();
    ASSERT_TRUE(installed) << installed.error();

    // Gives calls.size() for a call that was not recorded. The checks below rely on this: a
    // missing flush then lies after first_move and fails the comparison.
    const auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // A recorded rename names its destination. The working folder lies inside the install folder,
    // so its own renames, such as the journal's, must be left out by name.
    const auto is_move_into_install = [&](const std::string& call) {
        return call.starts_with("rename " + prefix_.string() + "/") && call.find("/.tmp-updater-") == std::string::npos;
    };
    const auto first_move = std::find_if(calls.begin(), calls.end(), is_move_into_install) - calls.begin();
    // Turns a reverse position into a forward index: with 10 calls and the last move at index 7,
    // the reverse search stops 2 steps in, rend() is 8 steps further, and 8 - 1 gives 7.
    const auto last_move = calls.rend() - std::find_if(calls.rbegin(), calls.rend(), is_move_into_install) - 1;
    // Without any move both indexes would be meaningless, and every flush that was recorded would
    // count as early enough.
    ASSERT_LT(first_move, static_cast<std::ptrdiff_t>(calls.size()));
    std::string staged;
    // The working folder's name is not known beforehand, so it is read from the flush of its
    // files/ folder; 5 is the length of "sync ".
    for (const auto& call : calls) {
        if (call.starts_with("sync ") && call.ends_with("/files")) staged = call.substr(5);
    }
    ASSERT_FALSE(staged.empty()) << "the unpacked folder is flushed";
    // The empty name stands for files/ itself. Folders are flushed as well as files, since a
    // file's name is kept in its folder and can be lost even when its bytes are on the disk.
    for (const char* file : {"", "/bin", "/bin/quillory", "/share", "/share/icons", "/share/icons/q.png",
                             "/share/applications", "/share/applications/q.desktop"}) {
        EXPECT_LT(position("sync " + staged + file), first_move) << file;
    }
    // position() finds the first flush of a folder, so none may come before the last move. The
    // upper bound is needed too: a missing flush gives calls.size(), which would pass the first
    // check.
    for (const char* folder : {"/bin", "/share/icons", "/share", "/share/applications"}) {
        EXPECT_GT(position("sync " + prefix_.string() + folder), last_move) << folder;
        EXPECT_LT(position("sync " + prefix_.string() + folder), static_cast<std::ptrdiff_t>(calls.size())) << folder;
    }
}

TEST_F(UpdateInstall, TheJournalAndASecondNameForEachReplacedFileAreOnTheDiskBeforeTheFirstMove) {
    const auto update = staged_update();
    start_recording_file_calls();
    const auto installed = install(update);
    const auto calls = stop_recording_file_calls();
    ASSERT_TRUE(installed) << installed.error();

    // Searches from `start`, but gives an index counted from the beginning of calls, so that
    // results from different starts can be compared.
    const auto position_after = [&](std::ptrdiff_t start, const std::function<bool(const std::string&)>& is) {
        return std::find_if(calls.begin() + start, calls.end(), is) - calls.begin();
    };
    const auto first_move = position_after(0, [&](const std::string& call) {
        return call.starts_with("rename " + prefix_.string() + "/") && call.find("/.tmp-updater-") == std::string::npos;
    });
    ASSERT_LT(first_move, static_cast<std::ptrdiff_t>(calls.size()));
    // The journal gets its final name by a rename, so a journal found under that name is a
    // complete one.
    const auto journal = position_after(0, [](const std::string& call) { return call.starts_with("rename ") && call.ends_with("/journal"); });
    ASSERT_LT(journal, first_move);
    // Cuts the working folder out of "rename <work>/journal": 7 characters before it and 8 after
    // it make 15. For "rename /a/w/journal", 19 characters long, this takes 4 from position 7:
    // "/a/w".
    const auto work = calls[journal].substr(std::string("rename ").size(), calls[journal].size() - 15);
    ASSERT_TRUE(fs::path(work).filename().string().starts_with(".tmp-updater-")) << work;
    // The content must be flushed under its temporary name first; otherwise a power cut could
    // leave the final name on an empty or partial journal.
    EXPECT_LT(position_after(0, [&](const std::string& call) { return call == "sync " + work + "/journal.new"; }), journal);
    // The search starts at the rename because an earlier flush of the folder would not put the new
    // name on the disk.
    EXPECT_LT(position_after(journal, [&](const std::string& call) { return call == "sync " + work; }), first_move);

    // Each installed file that the update replaces (the program and the icon, not the file that it
    // adds), then the folders of those second names.
    std::ptrdiff_t last_link = 0;
    for (const char* file : {"bin/quillory", "share/icons/q.png"}) {
        const auto link = position_after(0, [&](const std::string& call) { return call == "link " + work + "/replaced/" + file; });
        EXPECT_LT(link, first_move) << file;
        // Keeps the later of the two links, so that the folder flushes looked for below come after
        // both.
        last_link = std::max(last_link, link);
    }
    // Exactly two: the desktop entry is new, so there is no installed content to keep a second
    // name for.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("link "); }), 2);
    for (const char* folder : {"/replaced/bin", "/replaced/share/icons", "/replaced"}) {
        EXPECT_LT(position_after(last_link, [&](const std::string& call) { return call == "sync " + work + folder; }), first_move)
            << folder;
    }
}

TEST_F(UpdateInstall, AFileChangedAfterSigningInstallsNothing) {
    auto update = staged_update();
    served_ = folder_.path() / "tampered.tar.gz";
    write_text(stage_ / "bin/quillory", "evil program");
    // Packed into a file of its own: package_ and its signature stay as they were, and just the
    // delivered bytes differ.
    pack(stage_, served_);
    const auto installed = install(update);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "The update's signature does not match the downloaded file");
    expect_unchanged();
}

TEST_F(UpdateInstall, TheSignedVersionMustBeNewerThanTheRunningOne) {
    // The document's version is not signed: a newer document with an older signed release is refused.
    for (const auto& [comment, message] : std::vector<std::pair<std::string, std::string>>{
             {"file:q.tar.gz\tversion:0.1.0", "The signed update is version 0.1.0, which is not newer than 0.1.0"},
             {"file:q.tar.gz\tversion:0.0.3", "The signed update is version 0.0.3, which is not newer than 0.1.0"},
             {"file:q.tar.gz", "The signed update names no version"}}) {
        // The offered version stays 0.2.0 and the running one 0.1.0 in every round; just the
        // signed comment changes, so a refusal must come from it. The cases are an equal version,
        // an older one and none at all.
        const auto installed = install(staged_update(comment));
        ASSERT_FALSE(installed) << comment;
        EXPECT_EQ(installed.error(), message);
        expect_unchanged();
    }
}

TEST_F(UpdateInstall, RefusesPackagesThatLeaveTheFolderHoldLinksOrLackTheProgram) {
    const struct {
        const char* name;
        // Runs before the stage is packed, so its change ends up in a correctly signed package:
        // the refusal is about the content, not the signature.
        std::function<void()> prepare;
        // Renames entries while packing, since a path such as ../evil cannot be staged as a file
        // inside the folder. The -P option keeps the leading slash, which tar would otherwise
        // strip.
        std::string tar_options;
        // Compared with the whole error text, not with its beginning.
        const char* message_start;
    } cases[] = {
        {"symbolic link", [this] { fs::create_symlink("/etc/passwd", stage_ / "share/link"); }, "",
         "The update package holds a link or a special file: ./share/link"},
        {"climbs out", [this] { write_text(stage_ / "share/evil", "x"); }, "--transform=s,^./share/evil,../evil,",
         "The update package holds a path outside its folder: ../evil"},
        {"absolute", [this] { write_text(stage_ / "share/evil", "x"); }, "--transform=s,^./share/evil,/tmp/evil, -P",
         "The update package holds a path outside its folder: /tmp/evil"},
        {"no program", [this] { fs::remove(stage_ / "bin/quillory"); }, "",
         "The update package holds no program at bin/quillory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const auto installed = install(staged_update("file:q.tar.gz\tversion:0.2.0", c.tar_options));
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), c.message_start);
        expect_unchanged();
        // Each case needs a fresh stage: a symbolic link left from the first would be packed again
        // and hide the error that the second expects.
        fs::remove_all(stage_);
        SetUp();
    }
}

TEST_F(UpdateInstall, RefusesAPlainHttpDownload) {
    auto update = staged_update();
    update.release.url = "http://releases.test/q.tar.gz";
    const auto installed = install(update);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "The update's download address must use a secure protocol like `https`.");
    // The address is refused before the download function is called, not after a failed transfer.
    EXPECT_TRUE(downloaded_urls_.empty());
    expect_unchanged();
}

TEST_F(UpdateInstall, AnInstallFolderThatCannotBeWrittenFailsClearlyAndChangesNothing) {
    const auto update = staged_update();
    const auto blocked = folder_.path() / "not-a-folder";
    write_text(blocked, "a file");
    DownloadProgress progress{[](auto) {}, [](auto) {}, [] {}};
    // Called directly, since install() always targets prefix_, while this target is a plain file.
    // The failure must come before the download function runs.
    const auto installed = download_and_install_update(
        update, key_, InstallTarget{blocked, "bin/quillory"},
        [](const std::string&, const fs::path&, const DownloadProgress&) -> std::expected<void, std::string> {
            ADD_FAILURE() << "nothing is downloaded";
            return {};
        },
        progress);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "Cannot install the update into " + blocked.string() + ": Not a directory");

    // The superuser writes into read-only folders: as the superuser, the rest runs as an ordinary user.
    as_ordinary_user([&] {
        // The folder can still be listed and entered, but no entry can be made in it, so the
        // update cannot create its working folder.
        fs::permissions(prefix_, fs::perms::owner_read | fs::perms::owner_exec);
        const auto read_only = install(update);
        // Restored before the assertions: a failing ASSERT leaves the lambda at once and would
        // leave the folder read-only.
        fs::permissions(prefix_, fs::perms::owner_all);
        ASSERT_FALSE(read_only);
        EXPECT_EQ(read_only.error(), "Cannot install the update into " + prefix_.string() + ": Permission denied");
        expect_unchanged();

        // A writable install folder with a read-only bin/ moves nothing, not even the other files.
        fs::permissions(prefix_ / "bin", fs::perms::owner_read | fs::perms::owner_exec);
        // The working folder can be made this time, so bin/ has to be checked before the first
        // move; otherwise the icon would already be replaced when the program fails.
        const auto read_only_bin = install(update);
        fs::permissions(prefix_ / "bin", fs::perms::owner_all);
        ASSERT_FALSE(read_only_bin);
        EXPECT_EQ(read_only_bin.error(), "Cannot install bin/quillory: " + (prefix_ / "bin").string() + " is not writable");
        expect_unchanged();
    });
}

TEST_F(UpdateInstall, AMoveThatFailsHalfwayPutsTheInstalledFilesBack) {
    // bin/ is a link to a folder on another file system: the program, moved last, cannot be renamed
    // there, after every other file has been moved.
    const auto other_disk = folder_on_another_file_system();
    // On a single file system the links and renames would succeed and the test would prove
    // nothing.
    if (other_disk.empty()) GTEST_SKIP() << "no writable folder on another file system than " << folder_.path();
    write_text(other_disk / "quillory", "old program");
    fs::permissions(other_disk / "quillory", fs::perms::owner_all);
    fs::remove_all(prefix_ / "bin");
    fs::create_directory_symlink(other_disk, prefix_ / "bin");

    const auto installed = install(staged_update());
    ASSERT_FALSE(installed);
    // The failing step is the second name for the old program: a hard link, like a rename, cannot
    // cross file systems.
    EXPECT_EQ(installed.error(), "Cannot keep the installed bin/quillory: Invalid cross-device link; nothing was changed");
    expect_unchanged();  // also: share/applications, which the update made, is gone again
    EXPECT_EQ(read_text(prefix_ / "share/keep.txt"), "kept");
    // Lies outside folder_, so it is removed here by hand.
    fs::remove_all(other_disk);
}

// A working folder as an update makes it: of the form, with the program's mark inside.
void make_marked_working_folder(const fs::path& folder) {
    fs::create_directories(folder);
    const auto mark = program_work_mark();
    ASSERT_TRUE(mark) << mark.error();
    write_text(folder / std::string(kWorkMark), *mark);
}

TEST_F(UpdateInstall, RemovesOnlyTheProgramsOwnFoldersOfInterruptedUpdatesAndNotOfARunningOne) {
    make_marked_working_folder(prefix_ / ".tmp-updater-Crash1");
    write_text(prefix_ / ".tmp-updater-Crash1/package.tar.gz", "half a download");
    make_marked_working_folder(prefix_ / ".tmp-updater-Runs01");
    write_text(prefix_ / ".tmp-updater-Runs01/package.tar.gz", "a download under way");
    // A user's files and folders of similar names, and of the very form without the mark.
    write_text(prefix_ / ".tmp-updater-notes/important.txt", "mine");
    // Six characters follow the prefix, as in Crash1, so just the missing mark tells this folder
    // from a leftover one.
    write_text(prefix_ / ".tmp-updater-Notes1/important.txt", "mine");
    write_text(prefix_ / ".tmp-updater-File01", "not a folder of ours");
    const int running = ::open((prefix_ / ".tmp-updater-Runs01").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(running, 0);
    // Stands in for an update still running. A flock lock belongs to the open descriptor, so it
    // also holds against a recovery in this same process that opens the folder anew.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    // At a start, and again at the next update.
    EXPECT_EQ(recover_interrupted_updates(prefix_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(prefix_ / ".tmp-updater-Crash1"));
    // Made after the first recovery, so its removal shows that install() clears leftovers itself.
    make_marked_working_folder(prefix_ / ".tmp-updater-Crash2");
    const auto installed = install(staged_update());
    ::close(running);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_FALSE(fs::exists(prefix_ / ".tmp-updater-Crash2"));
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-Runs01/package.tar.gz"), "a download under way");
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-notes/important.txt"), "mine");
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-Notes1/important.txt"), "mine");
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-File01"), "not a folder of ours");
}

TEST_F(UpdateInstall, ARecoveryNeverReachesThroughALinkOutsideTheInstallOrWorkingFolder) {
    const fs::path outside = folder_.path() / "outside";
    write_text(outside / "victim.txt", "outside");
    write_text(outside / "bin/quillory", "an outside program");
    const struct {
        const char* what;
        // In each entry, true marks a file that replaces an installed one and false a file that
        // the update adds.
        ReplacementJournal journal;
        std::function<void(const fs::path& work)> lay_out;
    } cases[] = {
        // The update was cut off before its second move: the recovery undoes the first.
        {"a new file's folder is a link to a folder outside",
         {{{"share/docs/victim.txt", false}, {"share/later.txt", false}}, {}},
         [&](const fs::path& work) {
             // later.txt still waits in files/ while victim.txt does not, which reads as "first
             // move done, second not". Undoing the first would delete share/docs/victim.txt, which
             // the link turns into the outside file.
             write_text(work / "files/share/later.txt", "new");
             fs::create_directories(work / "replaced");
             fs::create_directory_symlink(outside, prefix_ / "share/docs");
         }},
        {"replaced/ is a link to a folder outside",
         {{{"bin/quillory", true}}, {}},
         [&](const fs::path& work) {
             // Through the link below, replaced/bin/quillory is the outside program, which could
             // pass for the kept old one and be moved into the installation.
             write_text(work / "files/bin/quillory", "new program");
             fs::create_directory_symlink(outside, work / "replaced");
         }},
        {"files/ is a link to a folder outside",
         {{{"bin/quillory", true}}, {}},
         [&](const fs::path& work) {
             // Here the outside program appears as the staged new file, while replaced/bin holds
             // no kept copy.
             fs::create_directory_symlink(outside, work / "files");
             fs::create_directories(work / "replaced/bin");
         }},
        {"a kept copy's folder is a link to a folder outside",
         {{{"bin/quillory", true}}, {}},
         [&](const fs::path& work) {
             write_text(work / "files/bin/quillory", "new program");
             fs::create_directories(work / "replaced");
             // The link sits one level deeper: replaced/ is a real folder, so checking just the
             // top folder would miss it.
             fs::create_directory_symlink(outside / "bin", work / "replaced/bin");
         }},
    };
    int round = 0;
    for (const auto& [what, journal, lay_out] : cases) {
        SCOPED_TRACE(what);
        // The rounds run from 1 to 4, so the ending stays six characters long, from Link01 to
        // Link04.
        const fs::path work = prefix_ / (".tmp-updater-Link0" + std::to_string(++round));
        // Without the mark the recovery would pass the folder by, and the case would never reach
        // its link.
        make_marked_working_folder(work);
        lay_out(work);
        ASSERT_TRUE(write_replacement_journal(work / "journal", journal));
        const auto failures = recover_interrupted_updates(prefix_);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].starts_with("The update cut off in " + work.string() + " could not be finished or undone: "))
            << failures[0];
        EXPECT_EQ(read_text(outside / "victim.txt"), "outside");
        EXPECT_EQ(read_text(outside / "bin/quillory"), "an outside program");
        EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "old program");
        EXPECT_TRUE(fs::exists(work / "journal")) << "the working folder and its journal are kept";
        // The next round expects exactly one failure, so this folder must go. remove_all deletes a
        // link itself, not what it points to, and the outside files survive for the later rounds.
        fs::remove_all(work);
        // Removes the link that the first case makes; in the other rounds nothing is there, which
        // is no error.
        fs::remove(prefix_ / "share/docs");
    }
}

TEST_F(UpdateInstall, APackageSignedForAnotherPlatformInstallsNothing) {
    const auto other = install(staged_update("file:quillory-0.2.0-linux-aarch64.tar.gz\tversion:0.2.0"));
    ASSERT_FALSE(other);
    // The text names the platform that the test runs on, so this check holds on 64-bit x86 Linux.
    EXPECT_EQ(other.error(), "The signed update is for linux-aarch64, not for this computer (linux-x86_64)");
    expect_unchanged();

    // The download address's name is not signed; only the signed name counts.
    auto update = staged_update("file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0");
    // Changed after signing: the address now names the other platform, while the signed name fits
    // this one.
    update.release.url = "https://releases.test/quillory-0.2.0-linux-aarch64.tar.gz";
    const auto installed = install(update);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "new program");
}

TEST(UpdateInstallTarget, TheProgramMustSitInABinFolder) {
    const auto target = install_target_of("/opt/quillory/bin/quillory");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->prefix, "/opt/quillory");
    EXPECT_EQ(target->program, "bin/quillory");
    // The program's folder is host, not bin, as in a build tree, so there is no install folder to
    // update.
    EXPECT_FALSE(install_target_of("/home/me/build/src/host/quillory"));
    // The folder is bin, but the path is relative and gives no full path to an install folder.
    EXPECT_FALSE(install_target_of("bin/quillory"));
}

}  // namespace
}  // namespace quillory::app
