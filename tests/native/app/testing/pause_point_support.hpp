// Holding the app's code at a named step (app/testing/pause_point.hpp) from a test, and killing a
// child process there.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "app/testing/pause_point.hpp"

namespace quillory::app::testing {

// Far above the time any machine takes to reach a step in these tests.
inline constexpr std::chrono::seconds kStepLimit{60};

// A marker path of its own for each use.
inline std::filesystem::path fresh_marker_path() {
    static std::atomic<int> next{0};
    return std::filesystem::temp_directory_path() /
           ("quillory-pause-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
}

// Waits until `file` exists or `done()` is true, for at most kStepLimit: whether the file exists.
inline bool wait_for_file(const std::filesystem::path& file, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(file)) return true;
        if (done()) return std::filesystem::exists(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::filesystem::exists(file);
}

// Runs `body` in a child process asked to pause at the `count`-th reach of `step`, and kills it with
// SIGKILL once it is there. Whether it was killed at the step: false when the body ended without
// reaching it, or did not reach it within kStepLimit.
inline bool killed_at_step(std::string_view step, unsigned count, const std::function<void()>& body) {
    const auto marker = fresh_marker_path();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kPauseAtVariable, (std::string(step) + ":" + std::to_string(count)).c_str(), 1);
        ::setenv(kPauseMarkerVariable, marker.c_str(), 1);
        try {
            body();
        } catch (...) {
            ::_exit(101);  // nothing may leave the child: the test's own handler would go on running in it
        }
        ::_exit(0);
    }
    if (child < 0) return false;
    int status = 0;
    bool ended = false;
    const bool paused = wait_for_file(marker, [&] { return ended = ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(marker, ignored);
    return paused && !ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace quillory::app::testing
