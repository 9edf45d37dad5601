/*
 * Runs the whole update installation against a temporary install folder, with real archives and
 * signatures but a download that copies from disk. The fixture builds an installed tree and a
 * staged newer one; `staged_update` packs and signs the stage, and `install` hands the result to
 * the installer and notes the progress it reports. Refused updates must leave the old files in
 * place and no temporary folder behind. Replacements for `fsync` and `rename` log their calls, so
 * that one test can check the order of flushes and moves. The flag and the log are shared by the
 * process and guarded by a mutex.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <mutex>

#include "app/update_install.hpp"
#include "updater_test_support.hpp"

// The file system calls that decide what survives a power cut, recorded while a test asks for it and
// passed on to the kernel unchanged.
namespace {
std::mutex recorded_mutex;
// Off except during the one test that reads the log, so other tests do not fill it.
bool recording = false;
std::vector<std::string> recorded_calls;

void record(const std::string& call) {
    std::lock_guard lock(recorded_mutex);
    if (recording) recorded_calls.push_back(call);
}
}  // namespace

// A definition in the test program takes the place of the C library's function of the same name,
// so the installer's calls arrive here without a change to its code.
extern "C" int fsync(int descriptor) {
    std::error_code ignored;
    // The kernel's link gives the file's path at the moment of the call: a file flushed before its
    // move is logged under its staged name, not its final one. A path that cannot be read is
    // logged as empty.
    record("sync " + std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored).string());
    // Goes straight to the kernel, because calling `fsync` here would call this function again.
    // `syscall` sets errno and gives -1 on failure, as the caller expects.
    return static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    // The destination is enough to tell a move into the install folder from one into the temporary
    // folder.
    record(std::string("rename ") + to);
    return static_cast<int>(syscall(SYS_rename, from, to));
}

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// An install folder with an old program and icon, a staged newer package, and a download that copies
// the package from disk and reports it in two pieces.
class UpdateInstall : public ::testing::Test {
protected:
    // Also called a second time by a test that has emptied the stage, so it must work on folders
    // that already exist.
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        write_text(prefix_ / "bin/quillory", "old program");
        write_text(prefix_ / "share/icons/q.png", "old icon");
        // Not in the package, which shows that an update leaves files it does not know alone.
        write_text(prefix_ / "share/keep.txt", "kept");
        fs::permissions(prefix_ / "bin/quillory", fs::perms::owner_all);
        write_text(stage_ / "bin/quillory", "new program");
        // A newly written file is not executable; `tar` stores these bits, and the installed
        // program has to get them from the archive.
        fs::permissions(stage_ / "bin/quillory", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        write_text(stage_ / "share/icons/q.png", "new icon");
        write_text(stage_ / "share/applications/q.desktop", "new entry");
        auto key = read_update_public_key(fixture_public_key());
        ASSERT_TRUE(key) << key.error();
        key_ = *key;
    }

    // Packs the stage and makes the update that offers it, signed with `comment`.
    AvailableUpdate staged_update(const std::string& comment = "file:q.tar.gz\tversion:0.2.0",
                                  const std::string& tar_options = "") {
        // Packing comes before signing, which reads the finished archive. The release is announced
        // as 0.2.0 and the running version is 0.1.0 whatever `comment` says, so a test can make
        // the signed version disagree with the announced one.
        pack(stage_, package_, tar_options);
        return AvailableUpdate{{"0.2.0", {}, {}, "https://releases.test/q.tar.gz", sign_file(package_, comment), "{}"}, "0.1.0"};
    }

    std::expected<void, std::string> install(const AvailableUpdate& update) {
        // Stands in for the network. It reports through the progress object the installer passes
        // in, not through the one made below, so the fixture sees the reports only if the
        // installer hands them on.
        const auto download = [this](const std::string& url, const fs::path& file, const DownloadProgress& progress)
            -> std::expected<void, std::string> {
            downloaded_urls_.push_back(url);
            const auto bytes = read_text(served_.empty() ? package_ : served_);
            progress.started(bytes.size());
            progress.chunk(bytes.size() / 2);
            // The second piece takes the remainder, so an odd size still adds up: 101 bytes are
            // reported as 50 and 51.
            progress.chunk(bytes.size() - bytes.size() / 2);
            write_text(file, bytes);
            progress.finished();
            return {};
        };
        DownloadProgress progress;
        progress.started = [this](std::optional<std::uint64_t> length) { announced_ = length; };
        // Adds up over calls and is not reset, so comparing it with the package size needs a test
        // that installs once.
        progress.chunk = [this](std::uint64_t length) { received_ += length; };
        progress.finished = [this] { finished_ = true; };
        return download_and_install_update(update, key_, InstallTarget{prefix_, "bin/quillory"}, download, progress);
    }

    // The old tree has no share/applications, so finding it would mean that an install stopped
    // without removing a folder it had made.
    void expect_unchanged() {
        EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "old program");
        EXPECT_EQ(read_text(prefix_ / "share/icons/q.png"), "old icon");
        EXPECT_FALSE(fs::exists(prefix_ / "share/applications"));
        expect_no_temporary_folder();
    }

    // Runs `body` in a child process as the user "nobody" when the test runs as the superuser, and
    // here otherwise; the test's folders are handed to that user first.
    void as_ordinary_user(const std::function<void()>& body) {
        // Permission bits do not hold back the superuser, so checks of read-only folders would
        // prove nothing without the switch.
        if (geteuid() != 0) {
            body();
            return;
        }
        constexpr uid_t kNobody = 65534;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
            // Changes a link itself and not the file it points to, which may lie outside the
            // test's folder.
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        }
        // The iterator yields what is inside the folder but not the folder itself.
        ASSERT_EQ(::chown(folder_.path().c_str(), kNobody, kNobody), 0);
        // The child works on a copy of the fixture: changes to its members are lost to the parent,
        // while changes to files are seen by both.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, since a process that has given up the superuser's rights may
            // no longer change it. Status 2 means the switch failed and `body` did not run.
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
            body();
            // Failures are recorded in the child's memory, so the exit status has to carry them to
            // the parent. `_exit` skips destructors, which would otherwise delete the folder the
            // parent still uses.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit status to read and counts as a failure here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an ordinary user failed (see above)";
    }

    // A new writable folder on another file system than the test's folder, or empty when none is found.
    fs::path folder_on_another_file_system() {
        struct stat ours {};
        if (::stat(folder_.path().c_str(), &ours) != 0) return {};
        for (const char* candidate : {"/dev/shm", "/run", "/var/tmp", "/tmp"}) {
            struct stat theirs {};
            // Equal device numbers mean the same file system, where a rename would succeed and the
            // caller's test would show nothing.
            if (::stat(candidate, &theirs) != 0 || theirs.st_dev == ours.st_dev) continue;
            std::string pattern = std::string(candidate) + "/quillory-other-disk-XXXXXX";
            // `mkdtemp` writes the chosen name into `pattern` itself. A failure, such as a folder
            // without write permission, moves on to the next candidate.
            if (mkdtemp(pattern.data()) != nullptr) return pattern;
        }
        return {};
    }

    // Looks at the direct entries of the install folder, where the updater's temporary folders are
    // made.
    void expect_no_temporary_folder() {
        for (const auto& entry : fs::directory_iterator(prefix_)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-updater-")) << entry.path();
        }
    }

    TemporaryFolder folder_;
    // The paths below are built from `folder_`, which therefore has to be declared above them.
    fs::path prefix_ = folder_.path() / "install";
    fs::path stage_ = folder_.path() / "stage";
    fs::path package_ = folder_.path() / "q.tar.gz";
    fs::path served_;  // when set, the download delivers this file in place of the signed package
    UpdatePublicKey key_;
    std::vector<std::string> downloaded_urls_;
    // Stays empty until the download announces a length, so a skipped announcement differs from a
    // length of zero.
    std::optional<std::uint64_t> announced_;
    std::uint64_t received_ = 0;
    bool finished_ = false;
};

TEST_F(UpdateInstall, ASignedNewerPackageReplacesTheInstalledFiles) {
    const auto installed = install(staged_update());
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "new program");
    EXPECT_EQ(read_text(prefix_ / "share/icons/q.png"), "new icon");
    EXPECT_EQ(read_text(prefix_ / "share/applications/q.desktop"), "new entry");
    EXPECT_EQ(read_text(prefix_ / "share/keep.txt"), "kept");
    EXPECT_EQ(fs::status(prefix_ / "bin/quillory").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(downloaded_urls_, (std::vector<std::string>{"https://releases.test/q.tar.gz"}));
    // An empty `announced_` never equals a size, so this also proves that the start was reported.
    EXPECT_EQ(announced_, fs::file_size(package_));
    EXPECT_EQ(received_, fs::file_size(package_));
    EXPECT_TRUE(finished_);
    expect_no_temporary_folder();
}

TEST_F(UpdateInstall, EveryNewFileIsOnTheDiskBeforeTheFirstMoveAndTheFoldersAfterTheLast) {
    // Made before recording starts, so the log covers the installation alone.
    const auto update = staged_update();
    {
        std::lock_guard lock(recorded_mutex);
        recording = true;
    }
    const auto installed = install(update);
    std::vector<std::string> calls;
    {
        std::lock_guard lock(recorded_mutex);
        recording = false;
        // The swap empties the shared log while the lock is held, and the searches below need no
        // lock.
        calls.swap(recorded_calls);
    }
    ASSERT_TRUE(installed) << installed.error();

    // The index of the first such call, or `calls.size()` when there is none.
    const auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // Moves that end inside the temporary folder are left out; they do not put a new file in
    // place.
    const auto is_move_into_install = [&](const std::string& call) {
        return call.starts_with("rename " + prefix_.string() + "/") && call.find("/.tmp-updater-") == std::string::npos;
    };
    const auto first_move = std::find_if(calls.begin(), calls.end(), is_move_into_install) - calls.begin();
    // Turns a reverse position into a forward index: with 10 calls and the last match at index 7,
    // the distance to `rend` is 8, less 1 gives 7.
    const auto last_move = calls.rend() - std::find_if(calls.rbegin(), calls.rend(), is_move_into_install) - 1;
    // Without a move both indexes are meaningless, and the comparisons with `first_move` below
    // could pass for nothing.
    ASSERT_LT(first_move, static_cast<std::ptrdiff_t>(calls.size()));
    std::string staged;
    for (const auto& call : calls) {
        // The temporary folder's name is not known beforehand, so it is taken from the flush of
        // its "files" folder; 5 is the length of "sync ".
        if (call.starts_with("sync ") && call.ends_with("/files")) staged = call.substr(5);
    }
    ASSERT_FALSE(staged.empty()) << "the unpacked folder is flushed";
    // The empty entry is the unpacked folder itself. Folders are listed too, because flushing a
    // file does not make its name in the folder durable. A missing flush has the index
    // `calls.size()` and fails the comparison.
    for (const char* file : {"", "/bin", "/bin/quillory", "/share", "/share/icons", "/share/icons/q.png",
                             "/share/applications", "/share/applications/q.desktop"}) {
        EXPECT_LT(position("sync " + staged + file), first_move) << file;
    }
    // These are the folders whose entries the moves change; share is among them because it gains
    // applications.
    for (const char* folder : {"/bin", "/share/icons", "/share", "/share/applications"}) {
        EXPECT_GT(position("sync " + prefix_.string() + folder), last_move) << folder;
        // A flush that did not happen would pass the comparison above, as `calls.size()` is
        // greater than `last_move`; this bound catches it.
        EXPECT_LT(position("sync " + prefix_.string() + folder), static_cast<std::ptrdiff_t>(calls.size())) << folder;
    }
}

TEST_F(UpdateInstall, AFileChangedAfterSigningInstallsNothing) {
    auto update = staged_update();
    // The served archive is well formed and holds a program, so the signature is the one thing
    // that can refuse it. The signed package was packed before the stage changed.
    served_ = folder_.path() / "tampered.tar.gz";
    write_text(stage_ / "bin/quillory", "evil program");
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
        // The document announces 0.2.0 in all three cases, so the refusal can come only from the
        // signed comment. An equal version is refused like an older one.
        const auto installed = install(staged_update(comment));
        ASSERT_FALSE(installed) << comment;
        EXPECT_EQ(installed.error(), message);
        expect_unchanged();
    }
}

TEST_F(UpdateInstall, RefusesPackagesThatLeaveTheFolderHoldLinksOrLackTheProgram) {
    // The transform options rename the entry while `tar` packs it, which gives paths a plain
    // folder could not produce; -P keeps the leading slash that `tar` would strip. These packages
    // are properly signed, so the refusal comes from their content.
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string tar_options;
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
        // Changes the stage before `staged_update` packs it.
        c.prepare();
        const auto installed = install(staged_update("file:q.tar.gz\tversion:0.2.0", c.tar_options));
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), c.message_start);
        expect_unchanged();
        // Clears what the case left, or the link from the first one would be packed again and give
        // the same error in the next. `SetUp` then builds the stage anew, including the program
        // that the last case removes.
        fs::remove_all(stage_);
        SetUp();
    }
}

TEST_F(UpdateInstall, RefusesAPlainHttpDownload) {
    auto update = staged_update();
    // The package and signature stay good, and the empty list of addresses below shows that the
    // refusal comes before any download.
    update.release.url = "http://releases.test/q.tar.gz";
    const auto installed = install(update);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "The update's download address must use a secure protocol like `https`.");
    EXPECT_TRUE(downloaded_urls_.empty());
    expect_unchanged();
}

TEST_F(UpdateInstall, AnInstallFolderThatCannotBeWrittenFailsClearlyAndChangesNothing) {
    const auto update = staged_update();
    // A plain file where the install folder should be: this fails for the superuser as well, so it
    // needs no change of user.
    const auto blocked = folder_.path() / "not-a-folder";
    write_text(blocked, "a file");
    DownloadProgress progress{[](auto) {}, [](auto) {}, [] {}};
    const auto installed = download_and_install_update(
        update, key_, InstallTarget{blocked, "bin/quillory"},
        [](const std::string&, const fs::path&, const DownloadProgress&) -> std::expected<void, std::string> {
            // The folder must be tested before the download, or a user would wait for a package
            // that cannot be installed.
            ADD_FAILURE() << "nothing is downloaded";
            return {};
        },
        progress);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "Cannot install the update into " + blocked.string() + ": Not a directory");

    // The superuser writes into read-only folders: as the superuser, the rest runs as an ordinary user.
    as_ordinary_user([&] {
        // Read and execute let the folder be listed and entered, but nothing can be created in it.
        fs::permissions(prefix_, fs::perms::owner_read | fs::perms::owner_exec);
        const auto read_only = install(update);
        // Restored before the checks, since a failing ASSERT leaves the function at once and would
        // keep the folder read-only.
        fs::permissions(prefix_, fs::perms::owner_all);
        ASSERT_FALSE(read_only);
        EXPECT_EQ(read_only.error(), "Cannot install the update into " + prefix_.string() + ": Permission denied");
        expect_unchanged();

        // A writable install folder with a read-only bin/ moves nothing, not even the other files.
        fs::permissions(prefix_ / "bin", fs::perms::owner_read | fs::perms::owner_exec);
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
    // Needs two file systems, which not every machine offers; without a second one the test is
    // skipped, not failed.
    if (other_disk.empty()) GTEST_SKIP() << "no writable folder on another file system than " << folder_.path();
    write_text(other_disk / "quillory", "old program");
    fs::permissions(other_disk / "quillory", fs::perms::owner_all);
    fs::remove_all(prefix_ / "bin");
    // Paths under bin/ still read normally through the link, but a rename between there and the
    // install folder fails, as it cannot cross file systems.
    fs::create_directory_symlink(other_disk, prefix_ / "bin");

    const auto installed = install(staged_update());
    ASSERT_FALSE(installed);
    // The failing step is setting the old program aside, so it was never touched; the icon and the
    // new entry had been moved by then and must be undone.
    EXPECT_EQ(installed.error(), "Cannot keep the installed bin/quillory: Invalid cross-device link; nothing was changed");
    expect_unchanged();  // also: share/applications, which the update made, is gone again
    EXPECT_EQ(read_text(prefix_ / "share/keep.txt"), "kept");
    // Lies outside `folder_`, whose destructor would not reach it.
    fs::remove_all(other_disk);
}

TEST_F(UpdateInstall, RemovesTheFoldersOfInterruptedUpdatesButNotOfARunningOne) {
    // No process holds a lock on this one, which marks it as left over.
    write_text(prefix_ / ".tmp-updater-crashed/package.tar.gz", "half a download");
    write_text(prefix_ / ".tmp-updater-running/package.tar.gz", "a download under way");
    // Shares the name prefix but is a file, so the cleanup may not go by the name alone.
    write_text(prefix_ / ".tmp-updater-file", "not a folder of ours");
    const int running = ::open((prefix_ / ".tmp-updater-running").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(running, 0);
    // Such a lock belongs to this opening of the folder, not to the process, so the installer
    // meets it as if another updater held it. It has to last until `install` returns.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);

    const auto installed = install(staged_update());
    ::close(running);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_FALSE(fs::exists(prefix_ / ".tmp-updater-crashed"));
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-running/package.tar.gz"), "a download under way");
    EXPECT_EQ(read_text(prefix_ / ".tmp-updater-file"), "not a folder of ours");
}

TEST_F(UpdateInstall, APackageSignedForAnotherPlatformInstallsNothing) {
    // The expected text names linux-x86_64 as this computer. A signed name without a platform,
    // such as the q.tar.gz of the other tests, is not refused for it.
    const auto other = install(staged_update("file:quillory-0.2.0-linux-aarch64.tar.gz\tversion:0.2.0"));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), "The signed update is for linux-aarch64, not for this computer (linux-x86_64)");
    expect_unchanged();

    // The download address's name is not signed; only the signed name counts.
    auto update = staged_update("file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0");
    // The address names the wrong platform on purpose, and the install must still succeed.
    update.release.url = "https://releases.test/quillory-0.2.0-linux-aarch64.tar.gz";
    const auto installed = install(update);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "new program");
}

TEST(UpdateInstallTarget, TheProgramMustSitInABinFolder) {
    // The folder above bin becomes the prefix, and the program is kept relative to it, the form
    // `InstallTarget` takes in the tests above.
    const auto target = install_target_of("/opt/quillory/bin/quillory");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->prefix, "/opt/quillory");
    EXPECT_EQ(target->program, "bin/quillory");
    EXPECT_FALSE(install_target_of("/home/me/build/src/host/quillory"));
    // Sits in a bin folder, but the relative path names no folder above it to use as the prefix.
    EXPECT_FALSE(install_target_of("bin/quillory"));
}

}  // namespace
}  // namespace quillory::app
