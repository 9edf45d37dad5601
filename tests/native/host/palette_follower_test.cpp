/*
 * Checks that dark_palette_from_report accepts exactly "dark" and "light", case included, and
 * gives no value for other text, which keeps an unreadable report distinct from a light palette.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "host/palette_follower.hpp"

namespace quillory::host {
namespace {

TEST(PaletteFollower, ReadsOnlyTheTwoPaletteWords) {
    const struct {
        std::string_view report;
        std::optional<bool> dark;
    } cases[] = {{"dark", true}, {"light", false}, {"Dark", std::nullopt}, {"", std::nullopt}, {"system", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(dark_palette_from_report(c.report), c.dark) << c.report;
}

}  // namespace
}  // namespace quillory::host
