// The updater's installation tests: an install folder with an old program and icon, a staged newer
// package signed with the test key, and a download that copies it from disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "app/owned_files/program_identity.hpp"
#include "app/update/update_install.hpp"
#include "../updater_test_support.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// An install folder with an old program and icon, a staged newer package, and a download that copies
// the package from disk and reports it in two pieces.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        // The data folder that keeps the program's identity, which the working folders' marks hold:
        // inside the test's folder, so that an ordinary user's run can reach it too.
        if (const char* previous = getenv("XDG_DATA_HOME")) previous_data_home_ = previous;
        setenv("XDG_DATA_HOME", (folder_.path() / "data-home").c_str(), 1);
        // Made before any update, as in use: the tests that follow an update's every file call see
        // only the update's own.
        const auto identity = program_identity();
        ASSERT_TRUE(identity) << identity.error();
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

    void TearDown() override {
        if (previous_data_home_) {
            setenv("XDG_DATA_HOME", previous_data_home_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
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

    // Runs `body` in a child process as the user "nobody" when the test runs as the superuser, and
    // here otherwise; the test's folders are handed to that user first.
    void as_ordinary_user(const std::function<void()>& body) {
        if (geteuid() != 0) {
            body();
            return;
        }
        constexpr uid_t kNobody = 65534;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        }
        ASSERT_EQ(::chown(folder_.path().c_str(), kNobody, kNobody), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
            body();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks as an ordinary user failed (see above)";
    }

    // A new writable folder on another file system than the test's folder, or empty when none is found.
    fs::path folder_on_another_file_system() {
        struct stat ours {};
        if (::stat(folder_.path().c_str(), &ours) != 0) return {};
        for (const char* candidate : {"/dev/shm", "/run", "/var/tmp", "/tmp"}) {
            struct stat theirs {};
            if (::stat(candidate, &theirs) != 0 || theirs.st_dev == ours.st_dev) continue;
            std::string pattern = std::string(candidate) + "/quillory-other-disk-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) return pattern;
        }
        return {};
    }

    void expect_no_temporary_folder() {
        for (const auto& entry : fs::directory_iterator(prefix_)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp-updater-")) << entry.path();
        }
    }

    TemporaryFolder folder_;
    std::optional<std::string> previous_data_home_;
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

}  // namespace
}  // namespace quillory::app
