// A flag that says an operation of its kind is running, taken before the operation's work is handed
// to a worker and let go when the work ends, also when it throws.
#pragma once

#include <atomic>

namespace quillory::host {

// Lets go of `flag` when it goes out of scope.
class BusyFlagRelease {
public:
    explicit BusyFlagRelease(std::atomic<bool>& flag) : flag_(flag) {}
    BusyFlagRelease(const BusyFlagRelease&) = delete;
    BusyFlagRelease& operator=(const BusyFlagRelease&) = delete;
    ~BusyFlagRelease() { flag_ = false; }

private:
    std::atomic<bool>& flag_;
};

}  // namespace quillory::host
