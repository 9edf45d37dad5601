/*
 * Turns seconds and nanoseconds into whole milliseconds, both for the system clock and for times
 * passed in.
 */
#include "db/clock.hpp"

#include <ctime>

namespace quillory::db {

std::int64_t epoch_ms(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds < 0) {
        return 0;
    }
    // 1 s and 2,999,999 ns give 1002.
    return seconds * 1000 + nanoseconds / 1'000'000;
}

std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return epoch_ms(now.tv_sec, now.tv_nsec);
}

}  // namespace quillory::db
