#include <gtest/gtest.h>

#include "host/picked_paths.hpp"

namespace quillory::host {
namespace {

TEST(PickedPaths, AcceptsValidUtf8AndRefusesAnyOtherNamingEachWithReplacementCharacters) {
    const struct {
        std::vector<std::string> picked;
        std::optional<std::string> message;
    } cases[] = {
        {{}, std::nullopt},
        {{"/home/u/caf\xC3\xA9.png", "/home/u/\xE6\xA1\x88\xE4\xBB\xB6/a b.txt", "/srv/plain"}, std::nullopt},
        // Latin-1 é, a lone continuation byte, a cut sequence at the end, an overlong '/' and a surrogate.
        {{"/home/u/caf\xE9.png"},
         "The name of \u201C/home/u/caf\uFFFD.png\u201D is not valid UTF-8 text, so it cannot be used. Please rename it or pick another."},
        {{"/ok/a.txt", "/x/\x80y", "/x/z\xE6\xA1", "/x/\xC0\xAF", "/x/\xED\xA0\x80.txt"},
         "These names are not valid UTF-8 text, so they cannot be used. Please rename them or pick others:\n"
         "/x/\uFFFDy\n/x/z\uFFFD\uFFFD\n/x/\uFFFD\uFFFD\n/x/\uFFFD\uFFFD\uFFFD.txt"},
        // A folder with such a name refuses every path below it.
        {{"/cases/\xFF/notes.txt"},
         "The name of \u201C/cases/\uFFFD/notes.txt\u201D is not valid UTF-8 text, so it cannot be used. Please rename it or pick another."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.picked));
        EXPECT_EQ(unusable_pick_message(c.picked), c.message);
    }
}

}  // namespace
}  // namespace quillory::host
