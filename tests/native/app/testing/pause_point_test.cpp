// The test build's pause points: the step and reach named in the environment hold their thread, with
// the marker made, until the marker is removed; every other step and reach goes through.
#include "app/testing/pause_point.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "pause_point_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

class PausePoint : public ::testing::Test {
protected:
    void SetUp() override { ::setenv(kPauseMarkerVariable, marker_.c_str(), 1); }
    void TearDown() override {
        ::unsetenv(kPauseAtVariable);
        ::unsetenv(kPauseMarkerVariable);
        std::error_code ignored;
        fs::remove(marker_, ignored);
    }

    // Reaches `step` on a thread of its own: whether it went through. A thread held there is let go
    // by removing the marker, so either way it ends before this returns.
    bool goes_through(std::string_view step) {
        std::atomic<bool> passed{false};
        std::thread reach([&] {
            pause_point(step);
            passed = true;
        });
        const bool held = wait_for_file(marker_, [&] { return passed.load(); });
        std::error_code ignored;
        fs::remove(marker_, ignored);
        reach.join();
        return !held;
    }

    const fs::path marker_ = fresh_marker_path();
};

TEST_F(PausePoint, TheNamedStepHoldsItsThreadAtTheNamedReachUntilTheMarkerIsRemoved) {
    ::setenv(kPauseAtVariable, "held-step:2", 1);
    EXPECT_TRUE(goes_through("held-step")) << "the first reach is not the one named";

    std::atomic<bool> passed{false};
    std::thread reach([&] {
        pause_point("held-step");
        passed = true;
    });
    ASSERT_TRUE(wait_for_file(marker_, [&] { return passed.load(); })) << "the second reach made no marker";
    std::ifstream marker(marker_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(marker), {}), std::to_string(::getpid()) + "\n");
    // Held: other steps, on other threads, go on meanwhile.
    std::atomic<bool> other_passed{false};
    std::thread other([&] {
        pause_point("another-step");
        other_passed = true;
    });
    EXPECT_FALSE(wait_for_file(marker_ / "never", [&] { return other_passed.load(); }));
    EXPECT_TRUE(other_passed) << "another step was held";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(passed) << "the thread went on while the marker was there";

    fs::remove(marker_);
    reach.join();
    other.join();
    EXPECT_TRUE(passed);
    EXPECT_TRUE(goes_through("held-step")) << "the third reach is not the one named";
    EXPECT_FALSE(fs::exists(marker_));
}

TEST_F(PausePoint, StepsThatTheVariableDoesNotNameGoThrough) {
    const struct {
        const char* pause_at;  // nullptr: unset
        const char* step;
    } cases[] = {
        {nullptr, "some-step"},
        {"other-step:1", "some-step"},
        {"some-step-longer:1", "some-step"},
        {"some:1", "some-step"},
        {"some-step", "some-step"},
        {"some-step:", "some-step"},
        {"some-step:0", "some-step"},
        {"some-step:1x", "some-step"},
        {"some-step:-1", "some-step"},
        {":1", ""},
    };
    for (const auto& [pause_at, step] : cases) {
        SCOPED_TRACE(pause_at ? pause_at : "(unset)");
        if (pause_at) ::setenv(kPauseAtVariable, pause_at, 1);
        else ::unsetenv(kPauseAtVariable);
        EXPECT_TRUE(goes_through(step));
    }
    // Without a marker to remove, nothing could let it go on: it goes on at once.
    ::setenv(kPauseAtVariable, "unmarked-step:1", 1);
    ::unsetenv(kPauseMarkerVariable);
    EXPECT_TRUE(goes_through("unmarked-step"));
}

TEST_F(PausePoint, AChildProcessHeldAtAStepIsKilledThere) {
    EXPECT_TRUE(killed_at_step("killed-step", 1, [] { pause_point("killed-step"); }));
    EXPECT_FALSE(killed_at_step("killed-step", 2, [] { pause_point("killed-step"); })) << "reached only once";
}

}  // namespace
}  // namespace quillory::app::testing
