#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "host/first_paint_report.hpp"

namespace quillory::host {
namespace {

TEST(FirstPaintReport, ProcessStartFromTheStartTicksAfterBoot) {
    // Field 22 (start time) is 250 ticks; at 100 ticks per second that is 2.5 s after boot.
    constexpr std::string_view plain =
        "4242 (quillory) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 5 0 250 123456 789 18446744073709551615";
    // A command name may hold spaces and ") ".
    constexpr std::string_view odd_name =
        "4242 (a) b (c) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 5 0 250 123456 789 18446744073709551615";
    for (const auto text : {plain, odd_name}) {
        const auto start = process_start_ms(text, 100, 1'000'000.0);
        ASSERT_TRUE(start) << text;
        EXPECT_DOUBLE_EQ(*start, 1'002'500.0);
    }
}

TEST(FirstPaintReport, NoStartFromUnreadableText) {
    const struct {
        std::string_view text;
        long ticks;
    } cases[] = {
        {"", 100},
        {"4242 quillory S 1 2 3", 100},               // no command name in parentheses
        {"4242 (quillory) S 1 4242 4242 0 -1", 100},  // cut short before the start time
        {"4242 (quillory) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 5 0 x 1", 100},
        {"4242 (quillory) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 5 0 250 1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(process_start_ms(c.text, c.ticks, 0.0), std::nullopt) << c.text;
}

}  // namespace
}  // namespace quillory::host
