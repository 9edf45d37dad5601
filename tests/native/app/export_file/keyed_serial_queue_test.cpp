/*
 * Tests that a queue runs jobs sharing a key one after another in the order they were submitted,
 * while jobs with other keys run alongside. HeldJobs submits jobs that note their name when they
 * start and hold on to their Done callback, so none of them finishes until a test calls end. The
 * tests then compare the order of starts after each step.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/export_file/keyed_serial_queue.hpp"

namespace quillory::app {
namespace {

// Jobs that stay running until the test ends them, recording which have started.
class HeldJobs {
public:
    void submit(KeyedSerialQueue& queue, const std::string& name, std::vector<std::int64_t> keys) {
        // The job captures this, so the HeldJobs must still exist when the queue starts it, which
        // may be as late as the end of another job.
        queue.submit(std::move(keys), [this, name](KeyedSerialQueue::Done done) {
            started_.push_back(name);
            running_[name] = std::move(done);
        });
    }
    void end(const std::string& name) {
        auto done = running_.at(name);
        // The entry goes before done is called, because done can start the next job at once, and
        // that job adds its own entry to running_ from inside this call.
        running_.erase(name);
        done();
    }
    const std::vector<std::string>& started() const { return started_; }

private:
    std::vector<std::string> started_;
    std::map<std::string, KeyedSerialQueue::Done> running_;
};

using Names = std::vector<std::string>;

TEST(KeyedSerialQueue, RunsTheJobsOfAKeyOneAtATimeInOrderAndOtherKeysAlongside) {
    KeyedSerialQueue queue;
    HeldJobs jobs;
    jobs.submit(queue, "a1", {1});
    jobs.submit(queue, "a2", {1});
    jobs.submit(queue, "b1", {2});
    jobs.submit(queue, "a3", {1});
    jobs.submit(queue, "none", {});
    EXPECT_EQ(jobs.started(), (Names{"a1", "b1", "none"}));
    // Running and waiting jobs both count: a1, b1 and none run, a2 and a3 wait.
    EXPECT_EQ(queue.pending(), 5u);
    jobs.end("a1");
    EXPECT_EQ(jobs.started(), (Names{"a1", "b1", "none", "a2"}));
    jobs.end("b1");
    jobs.end("none");
    EXPECT_EQ(jobs.started().size(), 4u);  // a3 still waits for a2
    jobs.end("a2");
    EXPECT_EQ(jobs.started().back(), "a3");
    jobs.end("a3");
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(KeyedSerialQueue, AJobOfTwoKeysWaitsForBothAndHoldsBackWhatCameAfterOnEither) {
    KeyedSerialQueue queue;
    HeldJobs jobs;
    jobs.submit(queue, "a", {1});
    jobs.submit(queue, "b", {2});
    jobs.submit(queue, "both", {2, 1, 2});  // a key named twice counts once
    jobs.submit(queue, "a-after", {1});
    jobs.submit(queue, "b-after", {2});
    jobs.submit(queue, "c", {3});
    EXPECT_EQ(jobs.started(), (Names{"a", "b", "c"}));
    jobs.end("b");
    EXPECT_EQ(jobs.started(), (Names{"a", "b", "c"}));  // "a" still holds key 1
    jobs.end("a");
    EXPECT_EQ(jobs.started(), (Names{"a", "b", "c", "both"}));
    jobs.end("both");
    EXPECT_EQ(jobs.started(), (Names{"a", "b", "c", "both", "a-after", "b-after"}));
}

TEST(KeyedSerialQueue, JobsThatEndWhileStartingRunInOrderAndASecondDoneChangesNothing) {
    KeyedSerialQueue queue;
    std::vector<int> order;
    HeldJobs held;
    held.submit(queue, "first", {7});
    for (int i = 0; i < 3; ++i) {
        queue.submit({7}, [&order, i](KeyedSerialQueue::Done done) {
            order.push_back(i);
            done();
            done();
        });
    }
    EXPECT_TRUE(order.empty());
    held.submit(queue, "last", {7});
    held.end("first");
    // Each of the three calls done inside its own start, so this one end carries the queue through
    // 0, 1 and 2 to "last", which stays running.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(held.started(), (Names{"first", "last"}));
    EXPECT_EQ(queue.pending(), 1u);
}

}  // namespace
}  // namespace quillory::app
