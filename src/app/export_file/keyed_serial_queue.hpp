// Orders jobs by the keys they name: for every key, the jobs that name it run one at a time, in the
// order they were submitted; jobs with no key in common may run at the same time. A job naming
// several keys waits until it is first in line for each of them, and one naming none starts at once.
//
// The queue does no work itself: a job's start hands the work on (to a worker thread, say) and calls
// `done` once it has ended. Everything here, `done` included, is called on one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillory::app {

class KeyedSerialQueue {
public:
    using Done = std::function<void()>;
    using Start = std::move_only_function<void(Done done)>;

    void submit(std::vector<std::int64_t> keys, Start start);

    // Jobs submitted and not yet done, running ones included.
    std::size_t pending() const { return pending_; }

private:
    struct Job {
        std::vector<std::int64_t> keys;
        Start start;
        bool started = false;
        bool finished = false;
    };

    void start_if_first(const std::shared_ptr<Job>& job);
    void finish(const std::shared_ptr<Job>& job);

    std::map<std::int64_t, std::deque<std::shared_ptr<Job>>> lines_;
    std::size_t pending_ = 0;
};

}  // namespace quillory::app
