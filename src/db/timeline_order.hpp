// Ordering and placement of the entries of a generated timeline.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "db/generated_row_inserts.hpp"
#include "db/timeline_listing.hpp"

namespace quillory::db {

inline constexpr double kTimelineSpacing = 240.0;  // board units between neighbouring cards

enum class TimelineSortBy { Created, Modified };

// "created" after full Unicode lower-case mapping sorts by creation time; anything else by
// modification time.
TimelineSortBy parse_timeline_sort_by(std::string_view sort_by);

// The entry's time; the other time when it is absent; the largest 64-bit integer when both are.
std::int64_t timeline_time_key(const TimelineEntry& entry, TimelineSortBy sort_by);

// True when `a` goes before `b`: earlier time key, then the paths in name order, the order in which
// the folder listing gives them.
bool compare_timeline_entries(const TimelineEntry& a, const TimelineEntry& b, TimelineSortBy sort_by);

// Stable sort by compare_timeline_entries.
void sort_timeline_entries(std::vector<TimelineEntry>& entries, TimelineSortBy sort_by);

struct TimelineDirection {
    double dx = 0.0;
    double dy = 0.0;
};

// The direction after full Unicode lower-case mapping (no trimming), or
// "Invalid direction for timeline view".
std::expected<TimelineDirection, std::string> parse_timeline_direction(std::string_view direction);

// The k-th entry (from 1) goes to the root card's top-left corner + k × 240 along the direction.
// Takes the entries' paths and statuses over.
std::vector<GeneratedCard> place_timeline_entries(std::vector<TimelineEntry>&& sorted, double root_x, double root_y,
                                                  TimelineDirection direction, const std::string& tag);

}  // namespace quillory::db
