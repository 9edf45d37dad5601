/*
 * Keeps one line of jobs per key. submit joins the line of each key, start_if_first starts a job
 * once it heads them all, and finish leaves the lines and offers a start to the new heads.
 */
#include "app/export_file/keyed_serial_queue.hpp"

#include <algorithm>
#include <utility>

namespace quillory::app {

void KeyedSerialQueue::submit(std::vector<std::int64_t> keys, Start start) {
    std::ranges::sort(keys);
    keys.erase(std::ranges::unique(keys).begin(), keys.end());
    auto job = std::make_shared<Job>(Job{std::move(keys), std::move(start)});
    for (const auto key : job->keys) lines_[key].push_back(job);
    ++pending_;
    start_if_first(job);
}

void KeyedSerialQueue::start_if_first(const std::shared_ptr<Job>& job) {
    // finish offers a job twice when it shares two keys with the finished one; the flag stops a
    // second start.
    if (job->started) return;
    for (const auto key : job->keys) {
        if (lines_.at(key).front() != job) return;
    }
    job->started = true;
    // What the start holds goes with it; `done` may be called before it returns.
    auto start = std::move(job->start);
    start([this, job] { finish(job); });
}

void KeyedSerialQueue::finish(const std::shared_ptr<Job>& job) {
    if (job->finished) return;
    job->finished = true;
    --pending_;
    std::vector<std::shared_ptr<Job>> next;
    for (const auto key : job->keys) {
        auto line = lines_.find(key);
        line->second.pop_front();
        if (line->second.empty()) {
            lines_.erase(line);
        } else {
            next.push_back(line->second.front());
        }
    }
    // Runs only after every line is updated, since a start may call `done` at once and re-enter
    // finish.
    for (const auto& waiting : next) start_if_first(waiting);
}

}  // namespace quillory::app
