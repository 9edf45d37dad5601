/*
 * Runs the app's HTTPS download and JSON fetch against a local host process and checks the limits
 * they keep and the exact sentences they fail with. The suite starts one host, which reports its
 * ports over a pipe, and all tests share it together with one temporary folder. Each test takes
 * the host's settings, which carry its certificate, and tightens the limit it is about. Downloads
 * go to the same file name in the shared folder, and the bytes reported as received are summed for
 * each test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/update/https_client.hpp"
#include "../updater_test_support.hpp"

namespace quillory::app {
namespace {

using namespace quillory::app::testing;

// The fixture release host (tests/fixtures/updater/release-host.mjs) with a certificate for 127.0.0.1
// made for the test suite; it ends when its input is closed.
class ReleaseHost {
public:
    // If a pipe cannot be made or the host does not start, the ports stay 0 and the fixture's
    // SetUp reports it, since a constructor cannot use the ASSERT macros.
    explicit ReleaseHost(const fs::path& folder) {
        certificate_ = folder / "cert.pem";
        const auto key = folder / "key.pem";
        run_or_fail("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                    "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + quoted(key.string()) +
                    " -out " + quoted(certificate_.string()) + " 2>/dev/null");
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            // The child must drop its copy of the writing end of its own input. If it kept it, the
            // parent's close in the destructor would never show up as end of input.
            close(input[1]);
            close(output[0]);
            const auto script = (fixture_folder() / "release-host.mjs").string();
            execlp("node", "node", script.c_str(), certificate_.c_str(), key.c_str(), nullptr);
            // Reached only when node could not be started. _exit keeps the forked copy from going
            // on into the test program; its end of the output pipe closes, so the parent reads end
            // of file.
            _exit(127);
        }
        close(input[0]);
        // While the parent held this writing end, a host that died without printing would leave
        // fgets waiting forever.
        close(output[1]);
        input_ = input[1];
        std::FILE* lines = fdopen(output[0], "r");
        char line[32] = "";
        if (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
            // The host prints both ports on one line, such as "40001 40002": first the answering
            // one, then the silent one.
            std::sscanf(line, "%d %d", &port_, &silent_port_);
        }
        if (lines != nullptr) std::fclose(lines);
    }
    ~ReleaseHost() {
        // Closing the input is what tells the host to end, so it has to come before the wait,
        // which would otherwise block.
        if (input_ >= 0) close(input_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    // An address whose host takes the connection and never answers.
    std::string silent_url() const { return "https://127.0.0.1:" + std::to_string(silent_port_) + "/package"; }
    HttpsClientSettings settings() const { return HttpsClientSettings{certificate_.string()}; }

private:
    fs::path certificate_;
    pid_t child_ = -1;
    int input_ = -1;
    int port_ = 0;
    int silent_port_ = 0;
};

// The host and folder are static so that the certificate is made and node started once for the
// suite; received_ belongs to the fixture object and starts at 0 in each test.
class HttpsClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder;
        host_ = new ReleaseHost(folder_->path());
    }
    static void TearDownTestSuite() {
        // The host goes first, because its certificate and key lie in the folder that is removed
        // next.
        delete host_;
        delete folder_;
    }
    void SetUp() override { ASSERT_GT(host_->port(), 0) << "the release host did not start"; }

    std::expected<void, std::string> download(const std::string& path, const HttpsClientSettings& settings) {
        return download_from(host_->url(path), settings);
    }

    std::expected<void, std::string> download_from(const std::string& url, const HttpsClientSettings& settings) {
        const auto file = folder_->path() / "download";
        std::error_code ignored;
        // A file left by an earlier download must not pass for the result of this one.
        fs::remove(file, ignored);
        // Only the second callback matters here: it is given the length of each piece, and the sum
        // shows how much was let through.
        DownloadProgress progress{[](auto) {}, [this](std::uint64_t length) { received_ += length; }, [] {}};
        return https_download(url, file, progress, settings);
    }

    static TemporaryFolder* folder_;
    static ReleaseHost* host_;
    std::uint64_t received_ = 0;
};

TemporaryFolder* HttpsClient::folder_ = nullptr;
ReleaseHost* HttpsClient::host_ = nullptr;

TEST_F(HttpsClient, APackageOverTheSizeCapIsStoppedWhetherOrNotItsLengthIsAnnounced) {
    auto settings = host_->settings();
    // The cap is inclusive: 64 * 1024 is 65536, and a package of exactly that size is accepted
    // below.
    settings.max_package_bytes = 64 * 1024;
    const auto within = download("/package?bytes=65536", settings);
    ASSERT_TRUE(within) << within.error();
    EXPECT_EQ(fs::file_size(folder_->path() / "download"), 65536u);
    for (const char* path : {"/package?bytes=300000", "/package?bytes=300000&announce=1"}) {
        // The accepted download has already added its bytes, so the sum must start again before it
        // is compared with the cap.
        received_ = 0;
        const auto over = download(path, settings);
        ASSERT_FALSE(over) << path;
        EXPECT_EQ(over.error(), "The update package is larger than 65536 bytes; it was not downloaded") << path;
        EXPECT_LE(received_, settings.max_package_bytes) << path;
    }
}

TEST_F(HttpsClient, ADownloadThatOutlastsTheTimeBoundOrAHostThatNeverAnswersIsStopped) {
    auto settings = host_->settings();
    settings.max_download_time = std::chrono::seconds(1);
    const auto trickled = download("/trickle", settings);
    ASSERT_FALSE(trickled);
    EXPECT_EQ(trickled.error(), "The download of the update took longer than 1 second; it was stopped");
    EXPECT_GT(received_, 0u) << "bytes kept arriving, so only the overall bound could stop it";

    // A host that takes the connection and never answers is given up after the connect timeout.
    settings.max_download_time = std::chrono::minutes(1);
    // With the overall bound raised to a minute, the one-second connect timeout is the limit that
    // ends this download.
    settings.connect_timeout = std::chrono::seconds(1);
    const auto silent = download_from(host_->silent_url(), settings);
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error(), "Download failed: The release host did not answer in time");
}

TEST_F(HttpsClient, FailuresReadAsPlainSentences) {
    const auto to_http = https_get_json(host_->url("/to-http"), host_->settings());
    ASSERT_FALSE(to_http);
    EXPECT_EQ(to_http.error(), "The address, or an address it was redirected to, does not use https");
    const auto plain = https_get_json("http://127.0.0.1:9/latest.json", {});
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error(), "The address, or an address it was redirected to, does not use https");
    // The same address is asked twice. Without the host's certificate in the settings the
    // connection is refused; with it, the request gets as far as the size limit.
    const auto untrusted = https_get_json(host_->url("/large-document"), {});
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error(), "The release host's identity could not be verified");
    const auto large = https_get_json(host_->url("/large-document"), host_->settings());
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(), "The release document is larger than 1 MiB");
}

}  // namespace
}  // namespace quillory::app
