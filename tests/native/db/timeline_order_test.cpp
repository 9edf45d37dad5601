/*
 * Checks the in-memory steps that turn listed entries into a timeline: reading the sort and
 * direction words, deriving a time key, sorting by it, and placing the sorted entries as cards.
 * The entries are built by hand, so neither disk nor database is touched. Sorting has to come
 * before placement, since a card's position depends solely on its index in the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/timeline_order.hpp"

namespace quillory::db {
namespace {

// The key expected for an entry with neither time. Being the largest 64-bit value, it puts such
// entries after those with an ordinary time in an ascending sort.
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::max();
using Time = std::optional<std::int64_t>;

// Builds an entry with just its times and path; the status is left at its default because sorting
// doesn't need it.
TimelineEntry timed(Time created, Time modified, const std::string& path) {
    TimelineEntry entry;
    entry.created = created;
    entry.modified = modified;
    entry.path = path;
    return entry;
}

TEST(TimelineOrder, TimeKeyFallsBackToTheOtherTimeThenToTheEnd) {
    struct Case { Time created; Time modified; std::int64_t by_created; std::int64_t by_modified; };
    // With only a modified time of 9, both sort modes give 9; with only a created time of 5, both
    // give 5. The last case shows that 0 is a real time and not a missing one.
    for (const Case& c : std::vector<Case>{{5, 9, 5, 9}, {std::nullopt, 9, 9, 9}, {5, std::nullopt, 5, 5},
                                           {std::nullopt, std::nullopt, kNoTime, kNoTime}, {0, 0, 0, 0}}) {
        const TimelineEntry entry = timed(c.created, c.modified, "/p");
        EXPECT_EQ(timeline_time_key(entry, TimelineSortBy::Created), c.by_created);
        EXPECT_EQ(timeline_time_key(entry, TimelineSortBy::Modified), c.by_modified);
    }
}

TEST(TimelineOrder, SortByIsCreatedOnlyForTheWordCreatedInAnyCase) {
    for (const char* created : {"created", "CREATED", "Created"}) {
        EXPECT_EQ(parse_timeline_sort_by(created), TimelineSortBy::Created) << created;
    }
    // Nothing is trimmed and no error is raised: " created" with its leading space falls back to
    // Modified, just like an empty word.
    for (const char* other : {"modified", "", " created", "created ", "creation"}) {
        EXPECT_EQ(parse_timeline_sort_by(other), TimelineSortBy::Modified) << other;
    }
}

// Takes the list by value, so one constant input can be sorted in both modes without the first
// sort affecting the second.
std::vector<std::string> sorted_paths(std::vector<TimelineEntry> entries, TimelineSortBy sort_by) {
    sort_timeline_entries(entries, sort_by);
    std::vector<std::string> paths;
    for (const TimelineEntry& entry : entries) paths.push_back(entry.path);
    return paths;
}

TEST(TimelineOrder, SortsByKeyThenPathsInNameOrderWithTimelessEntriesLast) {
    const std::vector<TimelineEntry> entries = {
        timed(std::nullopt, std::nullopt, "/r/z-timeless"),
        timed(100, 3000, "/r/a"),
        timed(300, 1000, "/r/b"),
        timed(200, 2000, "/r/sub"),
        timed(50, 2000, "/r/sub/c"),      // same modified time as /r/sub: a folder before its contents
        timed(10, 2000, "/r/sub-2"),      // after sub/c, though "-" is a smaller byte than "/"
        timed(std::nullopt, std::nullopt, "/r/a-timeless"),
        timed(400, 2000, "/r/B"),         // "B" goes after "a-same" whatever its case, before "sub"
        timed(10, 2000, "/r/a-same"),
        timed(250, 2000, "/r/\xC3\xA9"),  // "é" folds to itself and goes after every ASCII name
    };
    // Six entries share the modified time 2000 and are ordered by path alone: a-same, B, sub,
    // sub/c, sub-2, é. The entries at 1000 and 3000 stand on either side of that group.
    EXPECT_EQ(sorted_paths(entries, TimelineSortBy::Modified),
              (std::vector<std::string>{"/r/b", "/r/a-same", "/r/B", "/r/sub", "/r/sub/c", "/r/sub-2",
                                        "/r/\xC3\xA9", "/r/a", "/r/a-timeless", "/r/z-timeless"}));
    // The time key outranks the folder-first rule: sub/c, created at 50, comes before its folder
    // sub, created at 200. The rule decides only between equal keys.
    EXPECT_EQ(sorted_paths(entries, TimelineSortBy::Created),
              (std::vector<std::string>{"/r/a-same", "/r/sub-2", "/r/sub/c", "/r/a", "/r/sub", "/r/\xC3\xA9",
                                        "/r/b", "/r/B", "/r/a-timeless", "/r/z-timeless"}));
}

// The sort must be stable. All keys are 7 and all paths are equal, so the created times 2, 1, 3
// stay in input order, which also shows that the other time is not used as a tie-break.
TEST(TimelineOrder, EqualKeyAndPathKeepTheirListingOrder) {
    std::vector<TimelineEntry> entries = {timed(2, 7, "/r/same"), timed(1, 7, "/r/same"), timed(3, 7, "/r/same")};
    sort_timeline_entries(entries, TimelineSortBy::Modified);
    EXPECT_EQ(entries[0].created, 2);
    EXPECT_EQ(entries[1].created, 1);
    EXPECT_EQ(entries[2].created, 3);
}

TEST(TimelinePlacement, PlacesEntriesEvery240UnitsFromTheRootCorner) {
    // Only the first entry carries a status, so the loop below can tell whether a status, or its
    // absence, reaches the right card. The paths are out of name order to show that placement does
    // not sort again.
    const std::vector<TimelineEntry> sorted = {
        {1, 1, "/r/b", ListedStatus{false, 7, 1, 1}}, {2, 2, "/r/a", std::nullopt}, {3, 3, "/r/c", std::nullopt}};
    struct Case { std::string direction; double dx; double dy; };
    for (const Case& c : std::vector<Case>{{"right", 1, 0}, {"down", 0, 1}, {"left", -1, 0}, {"Up", 0, -1}}) {
        SCOPED_TRACE(c.direction);
        auto direction = parse_timeline_direction(c.direction);
        ASSERT_TRUE(direction.has_value());
        // A copy is passed so that the original list remains available for comparison with the
        // cards.
        const std::vector<GeneratedCard> cards =
            place_timeline_entries(std::vector<TimelineEntry>(sorted), 10.0, -20.0, *direction, "timeline://1::/r");
        ASSERT_EQ(cards.size(), 3u);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Counting starts at 1 because step 0 is the root's own corner. For "left", the third
            // card lands at x = 10 - 720 = -710 with y still -20; for "Up" it lands at y = -20 -
            // 720 = -740 with x still 10.
            const double k = static_cast<double>(i + 1);
            const NewNodePayload& payload = cards[i].payload;
            EXPECT_EQ(payload.path, sorted[i].path);
            EXPECT_DOUBLE_EQ(payload.posX, 10.0 + k * 240.0 * c.dx);
            EXPECT_DOUBLE_EQ(payload.posY, -20.0 + k * 240.0 * c.dy);
            EXPECT_EQ(payload.generatedTag, "timeline://1::/r");
            EXPECT_FALSE(payload.displayName.has_value());
            EXPECT_FALSE(payload.notes.has_value());
            EXPECT_FALSE(payload.tags.has_value());
            EXPECT_EQ(cards[i].listed.has_value(), sorted[i].status.has_value());
        }
    }
}

// Case is ignored, as "Up" above shows, but surrounding white space is not. Unlike the sort word,
// an unknown direction has no default and gives an error.
TEST(TimelinePlacement, DirectionsOutsideTheFourAreRefused) {
    for (const std::string bad : {" up", "up\n", "", "north"}) {
        auto direction = parse_timeline_direction(bad);
        ASSERT_FALSE(direction.has_value()) << bad;
        EXPECT_EQ(direction.error(), "Invalid direction for timeline view");
    }
}

}  // namespace
}  // namespace quillory::db
