// The store's clock.
#pragma once

#include <cstdint>

namespace quillory::db {

// Wall-clock milliseconds since 1970-01-01 00:00:00 UTC (whole seconds × 1000 plus the sub-second
// nanoseconds ÷ 1,000,000, rounded down); 0 when the clock reads a time before 1970.
// An operation reads it once, so all rows it writes carry the same time.
std::int64_t now_ms();

// The same conversion for a time read from the file system.
std::int64_t epoch_ms(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace quillory::db
