/*
 * Compares the JSON text built for a file drop with exact strings, so key order, number form and
 * escaping are all fixed. Paths come first, then the position, then the skipped paths if there are
 * any.
 */
#include <gtest/gtest.h>

#include "app/desktop/drop_payload.hpp"

namespace quillory::app {
namespace {

TEST(DropPayload, PathsFirstThenThePositionAsFloats) {
    EXPECT_EQ(file_drop_payload_json({"/home/ann/a.pdf", "/home/ann/b c.txt"}, 412, 300),
              R"({"paths":["/home/ann/a.pdf","/home/ann/b c.txt"],"position":{"x":412.0,"y":300.0}})");
    EXPECT_EQ(file_drop_payload_json({}, 618.5, 0), R"({"paths":[],"position":{"x":618.5,"y":0.0}})");
}

TEST(DropPayload, PathsAreEscapedAsJsonStrings) {
    // The two bytes C3 BC are one letter in UTF-8 and go through as they are, while the quote, the
    // backslash and the line break are escaped.
    EXPECT_EQ(file_drop_payload_json({"/tmp/quote\"back\\slash\nline", "/tmp/\xC3\xBC"}, 1, 2),
              "{\"paths\":[\"/tmp/quote\\\"back\\\\slash\\nline\",\"/tmp/\xC3\xBC\"],\"position\":{\"x\":1.0,\"y\":2.0}}");
}

TEST(DropPayload, SkippedPathsFollowThePositionOnlyWhenThereAreAny) {
    // An empty list given outright yields the same text as leaving the argument out: no
    // `skippedPaths` key, rather than an empty array.
    EXPECT_EQ(file_drop_payload_json({"/srv/a.txt"}, 1, 2, {}),
              R"({"paths":["/srv/a.txt"],"position":{"x":1.0,"y":2.0}})");
    EXPECT_EQ(file_drop_payload_json({"/srv/a.txt"}, 1, 2, {"/srv/b\xEF\xBF\xBD.txt", "/srv/\"q\""}),
              "{\"paths\":[\"/srv/a.txt\"],\"position\":{\"x\":1.0,\"y\":2.0},"
              "\"skippedPaths\":[\"/srv/b\xEF\xBF\xBD.txt\",\"/srv/\\\"q\\\"\"]}");
    // Every path skipped: the drop is still reported, so the page can say why nothing was added.
    EXPECT_EQ(file_drop_payload_json({}, 0, 0, {"/srv/x"}),
              R"({"paths":[],"position":{"x":0.0,"y":0.0},"skippedPaths":["/srv/x"]})");
}

TEST(DropPayload, CancelCarriesAnEmptyObject) {
    EXPECT_EQ(kFileDropCancelledPayload, "{}");
    EXPECT_EQ(kFileDropHoverEvent, "app://file-drop-hover");
    EXPECT_EQ(kFileDropEvent, "app://file-drop");
    EXPECT_EQ(kFileDropCancelledEvent, "app://file-drop-cancelled");
}

}  // namespace
}  // namespace quillory::app
