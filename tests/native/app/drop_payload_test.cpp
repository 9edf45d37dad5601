/*
 * Compares the JSON text of a file drop, built from paths and a position alone, with exact
 * strings, and checks the event names and the cancel payload.
 */
#include <gtest/gtest.h>

#include "app/drop_payload.hpp"

namespace quillory::app {
namespace {

TEST(DropPayload, PathsFirstThenThePositionAsFloats) {
    // 412 and 300 go in as whole numbers and must come out as 412.0 and 300.0, while 618.5 keeps
    // its fraction.
    EXPECT_EQ(file_drop_payload_json({"/home/ann/a.pdf", "/home/ann/b c.txt"}, 412, 300),
              R"({"paths":["/home/ann/a.pdf","/home/ann/b c.txt"],"position":{"x":412.0,"y":300.0}})");
    EXPECT_EQ(file_drop_payload_json({}, 618.5, 0), R"({"paths":[],"position":{"x":618.5,"y":0.0}})");
}

TEST(DropPayload, PathsAreEscapedAsJsonStrings) {
    EXPECT_EQ(file_drop_payload_json({"/tmp/quote\"back\\slash\nline", "/tmp/\xC3\xBC"}, 1, 2),
              "{\"paths\":[\"/tmp/quote\\\"back\\\\slash\\nline\",\"/tmp/\xC3\xBC\"],\"position\":{\"x\":1.0,\"y\":2.0}}");
}

TEST(DropPayload, CancelCarriesAnEmptyObject) {
    EXPECT_EQ(kFileDropCancelledPayload, "{}");
    EXPECT_EQ(kFileDropHoverEvent, "app://file-drop-hover");
    EXPECT_EQ(kFileDropEvent, "app://file-drop");
    EXPECT_EQ(kFileDropCancelledEvent, "app://file-drop-cancelled");
}

}  // namespace
}  // namespace quillory::app
