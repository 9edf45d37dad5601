/*
 * Checks the ordering and the parsing of semantic versions through tables and one worked example.
 * The ordering decides whether an update is offered as newer, so a candidate that does not parse
 * must count as not newer.
 */
#include <gtest/gtest.h>

#include "app/update/update_version.hpp"

namespace quillory::app {
namespace {

TEST(UpdateVersion, NewerFollowsSemanticVersionPrecedence) {
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"0.1.1", "0.1.0", true},
        {"0.2.0", "0.1.9", true},
        {"1.0.0", "0.99.99", true},
        {"0.10.0", "0.9.0", true},  // numbers, not text
        {"v0.1.1", "0.1.0", true},  // one leading "v" is allowed
        {"0.1.0", "0.1.0", false},
        {"0.0.9", "0.1.0", false},
        {"0.1.0+build.7", "0.1.0", false},  // build metadata does not count
        {"0.1.1-beta.1", "0.1.0", true},
        {"0.1.0-rc.1", "0.1.0", false},  // a pre-release comes before its release
        {"0.1.0", "0.1.0-rc.1", true},
        {"1.0.0-rc.10", "1.0.0-rc.9", true},
        {"1.0.0-beta", "1.0.0-alpha", true},
        {"1.0.0-alpha.1", "1.0.0-alpha", true},
        {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},  // text after numbers
        {"", "0.1.0", false},
        {"0.2", "0.1.0", false},
        {"0.2.0.1", "0.1.0", false},
        {"01.2.0", "0.1.0", false},  // leading zero
        {"1.2.x", "0.1.0", false},
        {"1.0.0-", "0.1.0", false},
        {"1.0.0-a..b", "0.1.0", false},
        {"99999999999999999999.0.0", "0.1.0", false},  // does not fit
    };
    // A malformed candidate gives false, the same answer as an older one, so callers need no
    // separate error path.
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    }
}

TEST(UpdateVersion, ReadsTheParts) {
    // The hyphen starts the pre-release, split at its dots into "rc" and "1"; the plus sign ends
    // it, so the build metadata must not show up among those parts.
    const auto version = parse_semantic_version("2.11.3-rc.1+sha.5114f85");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 2u);
    EXPECT_EQ(version->minor, 11u);
    EXPECT_EQ(version->patch, 3u);
    EXPECT_EQ(version->prerelease, (std::vector<std::string>{"rc", "1"}));
}

}  // namespace
}  // namespace quillory::app
