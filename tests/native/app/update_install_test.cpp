#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/update_install.hpp"
#include "updater_test_support.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// An install folder with an old program and icon, a staged newer package, and a download that copies
// the package from disk and reports it in two pieces.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        write_text(prefix_ / "bin/quillory", "old program");
        write_text(prefix_ / "share/icons/q.png", "old icon");
        write_text(prefix_ / "share/keep.txt", "kept");
        fs::permissions(prefix_ / "bin/quillory", fs::perms::owner_all);
        write_text(stage_ / "bin/quillory", "new program");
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
        pack(stage_, package_, tar_options);
        return AvailableUpdate{{"0.2.0", {}, {}, "https://releases.test/q.tar.gz", sign_file(package_, comment), "{}"}, "0.1.0"};
    }

    std::expected<void, std::string> install(const AvailableUpdate& update) {
        const auto download = [this](const std::string& url, const fs::path& file, const DownloadProgress& progress)
            -> std::expected<void, std::string> {
            downloaded_urls_.push_back(url);
            const auto bytes = read_text(served_.empty() ? package_ : served_);
            progress.started(bytes.size());
            progress.chunk(bytes.size() / 2);
            progress.chunk(bytes.size() - bytes.size() / 2);
            write_text(file, bytes);
            progress.finished();
            return {};
        };
        DownloadProgress progress;
        progress.started = [this](std::optional<std::uint64_t> length) { announced_ = length; };
        progress.chunk = [this](std::uint64_t length) { received_ += length; };
        progress.finished = [this] { finished_ = true; };
        return download_and_install_update(update, key_, InstallTarget{prefix_, "bin/quillory"}, download, progress);
    }

    void expect_unchanged() {
        EXPECT_EQ(read_text(prefix_ / "bin/quillory"), "old program");
        EXPECT_EQ(read_text(prefix_ / "share/icons/q.png"), "old icon");
        EXPECT_FALSE(fs::exists(prefix_ / "share/applications"));
        expect_no_temporary_folder();
    }

    void expect_no_temporary_folder() {
        for (const auto& entry : fs::directory_iterator(prefix_)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-updater-")) << entry.path();
        }
    }

    TemporaryFolder folder_;
    fs::path prefix_ = folder_.path() / "install";
    fs::path stage_ = folder_.path() / "stage";
    fs::path package_ = folder_.path() / "q.tar.gz";
    fs::path served_;  // when set, the download delivers this file in place of the signed package
    UpdatePublicKey key_;
    std::vector<std::string> downloaded_urls_;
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
    EXPECT_EQ(announced_, fs::file_size(package_));
    EXPECT_EQ(received_, fs::file_size(package_));
    EXPECT_TRUE(finished_);
    expect_no_temporary_folder();
}

TEST_F(UpdateInstall, AFileChangedAfterSigningInstallsNothing) {
    auto update = staged_update();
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
        const auto installed = install(staged_update(comment));
        ASSERT_FALSE(installed) << comment;
        EXPECT_EQ(installed.error(), message);
        expect_unchanged();
    }
}

TEST_F(UpdateInstall, RefusesPackagesThatLeaveTheFolderHoldLinksOrLackTheProgram) {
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
        c.prepare();
        const auto installed = install(staged_update("file:q.tar.gz\tversion:0.2.0", c.tar_options));
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), c.message_start);
        expect_unchanged();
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
    EXPECT_TRUE(downloaded_urls_.empty());
    expect_unchanged();
}

TEST_F(UpdateInstall, AnInstallFolderThatCannotBeWrittenFailsClearlyAndChangesNothing) {
    const auto update = staged_update();
    const auto blocked = folder_.path() / "not-a-folder";
    write_text(blocked, "a file");
    DownloadProgress progress{[](auto) {}, [](auto) {}, [] {}};
    const auto installed = download_and_install_update(
        update, key_, InstallTarget{blocked, "bin/quillory"},
        [](const std::string&, const fs::path&, const DownloadProgress&) -> std::expected<void, std::string> {
            ADD_FAILURE() << "nothing is downloaded";
            return {};
        },
        progress);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "Cannot install the update into " + blocked.string() + ": Not a directory");

    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    fs::permissions(prefix_, fs::perms::owner_read | fs::perms::owner_exec);
    const auto read_only = install(update);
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
}

TEST(UpdateInstallTarget, TheProgramMustSitInABinFolder) {
    const auto target = install_target_of("/opt/quillory/bin/quillory");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->prefix, "/opt/quillory");
    EXPECT_EQ(target->program, "bin/quillory");
    EXPECT_FALSE(install_target_of("/home/me/build/src/host/quillory"));
    EXPECT_FALSE(install_target_of("bin/quillory"));
}

}  // namespace
}  // namespace quillory::app
