/*
 * Turns listed entries into a straight row of cards. The two parsers map request text to a sort
 * field and a unit direction, the sort orders entries by time and then path, and placement derives
 * positions purely from that order, so sorting has to come first.
 */
#include "db/timeline_order.hpp"

#include <algorithm>
#include <limits>

#include "db/generated_lowercase.hpp"
#include "db/name_order.hpp"

namespace quillory::db {

TimelineSortBy parse_timeline_sort_by(std::string_view sort_by) {
    return unicode_lower_case(sort_by) == "created" ? TimelineSortBy::Created : TimelineSortBy::Modified;
}

// With Created, an entry lacking a creation time but modified at 5000 gets 5000. One with neither
// time gets the maximum and sorts last.
std::int64_t timeline_time_key(const TimelineEntry& entry, TimelineSortBy sort_by) {
    const auto& first = sort_by == TimelineSortBy::Created ? entry.created : entry.modified;
    const auto& second = sort_by == TimelineSortBy::Created ? entry.modified : entry.created;
    return first.value_or(second.value_or(std::numeric_limits<std::int64_t>::max()));
}

bool compare_timeline_entries(const TimelineEntry& a, const TimelineEntry& b, TimelineSortBy sort_by) {
    const std::int64_t key_a = timeline_time_key(a, sort_by);
    const std::int64_t key_b = timeline_time_key(b, sort_by);
    if (key_a != key_b) {
        return key_a < key_b;
    }
    return path_before_in_name_order(a.path, b.path);
}

void sort_timeline_entries(std::vector<TimelineEntry>& entries, TimelineSortBy sort_by) {
    std::stable_sort(entries.begin(), entries.end(), [sort_by](const TimelineEntry& a, const TimelineEntry& b) {
        return compare_timeline_entries(a, b, sort_by);
    });
}

// Unlike the sort field, unknown text is an error here. Y grows downwards, so "up" is negative.
std::expected<TimelineDirection, std::string> parse_timeline_direction(std::string_view direction) {
    const std::string lowered = unicode_lower_case(direction);
    if (lowered == "right") return TimelineDirection{1.0, 0.0};
    if (lowered == "down") return TimelineDirection{0.0, 1.0};
    if (lowered == "left") return TimelineDirection{-1.0, 0.0};
    if (lowered == "up") return TimelineDirection{0.0, -1.0};
    return std::unexpected(std::string("Invalid direction for timeline view"));
}

std::vector<GeneratedCard> place_timeline_entries(std::vector<TimelineEntry>&& sorted, double root_x, double root_y,
                                                  TimelineDirection direction, const std::string& tag) {
    std::vector<GeneratedCard> cards;
    cards.reserve(sorted.size());
    double k = 0.0;
    for (TimelineEntry& entry : sorted) {
        k += 1.0;
        GeneratedCard card;
        card.payload.path = std::move(entry.path);
        // For root_x 100 and direction left, the second card lands at 100 + 2 × 240 × -1 = -380,
        // with posY equal to root_y. Counting from 1 keeps the first card off the root.
        card.payload.posX = root_x + k * kTimelineSpacing * direction.dx;
        card.payload.posY = root_y + k * kTimelineSpacing * direction.dy;
        card.payload.generatedTag = tag;
        card.listed = std::move(entry.status);
        cards.push_back(std::move(card));
    }
    return cards;
}

}  // namespace quillory::db
