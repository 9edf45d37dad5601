/*
 * Fixes the exact JSON text that JsonWriter and to_json_text give for numbers, strings, byte lists
 * and database records. The writer tests cover single values, and the record tests then compare
 * whole texts, so a renamed key, a changed key order or another number form makes them fail. The
 * sample functions build records with some fields left unset, and the tests fill in copies to
 * reach the other forms. The text expected for a filled view is put together from the node and
 * relationship texts, which have tests of their own.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <limits>

#include "app/json/json_writer.hpp"
#include "app/records/record_json.hpp"

namespace quillory::app {
namespace {

TEST(JsonWriterTest, WritesFloatsInShortestFormThatReadsBackAsAFloat) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole values keep ".0", so 1.0 does not turn into an integer, and negative zero keeps its
    // sign. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already
    // 9007199254740992 before it is written. 9999999999999998.0 is the last double below 1e16 and
    // stays plain, while 9.999999999999999e-6 lies just under 1e-5 and takes the exponent form.
    // Infinities and NaN become null because JSON has no number for them.
    const Case cases[] = {
        {1.0, "1.0"},
        {0.7, "0.7"},
        {-20.0, "-20.0"},
        {5.5, "5.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        // Plain decimals from 1e-5 up to 1e16, the exponent form outside, without "+" or leading zeros.
        {1e-5, "0.00001"},
        {-1.25e-5, "-0.0000125"},
        {100.0, "100.0"},
        {123456.789, "123456.789"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e16"},
        {-1e16, "-1e16"},
        {1.2345678901234568e20, "1.2345678901234568e20"},
        {18446744073709551616.0, "1.8446744073709552e19"},
        {1e300, "1e300"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {9.999999999999999e-6, "9.999999999999999e-6"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        JsonWriter writer;
        writer.number(c.value);
        EXPECT_EQ(writer.text(), c.text) << c.value;
    }
}

TEST(JsonWriterTest, EveryFloatTextReadsBackAsTheSameValue) {
    // The fixed seed lets a failure come back on the next run of the same build.
    std::mt19937_64 bits(20261217);
    // Odd rounds keep 52 random bits as the fraction, giving a factor from 1 up to but not
    // including 2, and scale it by an exponent from 0 - 20 = -20 to 74 - 20 = 54. Both switches of
    // form lie inside that range, as 1e-5 is about 2^-16.6 and 1e16 about 2^53.2.
    for (int i = 0; i < 100000; ++i) {
        // Any bit pattern, or a value from 2^-20 to 2^54, around the range written as plain decimals.
        const double value = i % 2 == 0 ? std::bit_cast<double>(bits())
                                        : std::ldexp(1.0 + static_cast<double>(bits() >> 12) * 0x1p-52,
                                                     static_cast<int>(bits() % 75) - 20);
        // Random bits can also form an infinity or a NaN. These have no decimal text to read back,
        // and a NaN would not even compare equal to itself.
        if (!std::isfinite(value)) continue;
        const std::string text = format_double(value);
        // The comparison takes 0.0 and -0.0 as equal, so the sign of zero is held only by the
        // table in the test above.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(text.find('+'), std::string::npos) << text;
    }
}

TEST(JsonWriterTest, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string value;
        const char* text;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"a/b", R"("a/b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\x1b[0m", R"("\u001b[0m")"},
        {"Akte \xc3\xa4 \xe3\x80\x80 \xf0\x9f\x93\x81", "\"Akte \xc3\xa4 \xe3\x80\x80 \xf0\x9f\x93\x81\""},
    };
    for (const Case& c : cases) {
        JsonWriter writer;
        writer.string(c.value);
        EXPECT_EQ(writer.text(), c.text);
    }
}

TEST(JsonWriterTest, WritesIntegersBytesAndBase64) {
    JsonWriter writer;
    writer.begin_array();
    // The two ends of the 64-bit range must come out digit for digit; passing through a double
    // would round the largest one up to 2^63.
    writer.integer(std::numeric_limits<std::int64_t>::min());
    writer.integer(std::numeric_limits<std::int64_t>::max());
    writer.bytes(std::vector<std::uint8_t>{0, 255, 16});
    // An absent byte list is null, whereas the present but empty one on the next line is [].
    writer.bytes(std::nullopt);
    writer.bytes(std::vector<std::uint8_t>{});
    const std::uint8_t data[] = {'M', 'a', 'n', 'y'};
    // The lengths cover each kind of padding: no bytes give an empty string, one byte ends in
    // "==", two in "=", and four make a full group of three, "TWFu", followed by "eQ==" for the
    // byte left over.
    writer.base64_string(std::span(data, 0));
    writer.base64_string(std::span(data, 1));
    writer.base64_string(std::span(data, 2));
    writer.base64_string(std::span(data, 4));
    // The bits 11111011 11111111 split into 62, 63 and 60, which are "+", "/" and "8". The first
    // two are where the standard Base64 alphabet differs from the URL one.
    const std::uint8_t high[] = {0xfb, 0xff};
    writer.base64_string(high);
    writer.end_array();
    EXPECT_EQ(writer.text(),
              R"([-9223372036854775808,9223372036854775807,[0,255,16],null,[],"","TQ==","TWE=","TWFueQ==","+/8="])");
}

// Description and notes stay unset so that they are written as null, and the quotes in the name
// need escaping.
db::Project sample_project() {
    db::Project project;
    project.id = 3;
    project.name = "Case \"A\"";
    project.createdAt = 1700000000000;
    project.updatedAt = 1700000000500;
    project.zoom = 1.0;
    project.pan = {-20.0, 5.5};
    project.gridVisible = false;
    return project;
}

TEST(RecordJsonTest, ProjectWritesEveryKeyInOrderWithNullForAbsentValues) {
    EXPECT_EQ(to_json_text(sample_project()),
              R"({"id":3,"name":"Case \"A\"","description":null,"notes":null,"createdAt":1700000000000,)"
              R"("updatedAt":1700000000500,"zoom":1.0,"pan":{"x":-20.0,"y":5.5},"gridVisible":false})");
    db::Project described = sample_project();
    described.description = "d";
    // An empty text is a present value and is written as "", not as the null of an unset one.
    described.notes = "";
    described.zoom = 0.7;
    EXPECT_EQ(to_json_text(std::vector{described}),
              R"([{"id":3,"name":"Case \"A\"","description":"d","notes":"","createdAt":1700000000000,)"
              R"("updatedAt":1700000000500,"zoom":0.7,"pan":{"x":-20.0,"y":5.5},"gridVisible":false}])");
}

db::Node sample_node() {
    db::Node node;
    node.id = 11;
    node.projectId = 3;
    node.fileName = "a.txt";
    node.filePath = "/tmp/a.txt";
    // A whole number put in a floating-point field must still be written as 10.0.
    node.posX = 10;
    node.posY = -3.25;
    node.createdAt = 5;
    node.updatedAt = 6;
    return node;
}

TEST(RecordJsonTest, NodeWritesNullsBookmarkBytesAndMissing) {
    EXPECT_EQ(to_json_text(sample_node()),
              R"({"id":11,"projectId":3,"displayName":null,"fileName":"a.txt","filePath":"/tmp/a.txt",)"
              R"("fileType":null,"fileSize":null,"modifiedAt":null,"parentFolder":null,"bookmark":null,)"
              R"("notes":null,"tags":null,"generatedTag":null,"posX":10.0,"posY":-3.25,"rotation":0.0,)"
              R"("createdAt":5,"updatedAt":6,"missing":false})");
    db::Node full = sample_node();
    full.displayName = "A";
    full.fileType = "TXT";
    // Zero is a known size and must not be taken for an absent one, which is null; the -1 below
    // likewise has to keep its sign.
    full.fileSize = 0;
    full.modifiedAt = -1;
    full.parentFolder = "tmp";
    full.bookmark = std::vector<std::uint8_t>{0, 255, 16};
    full.notes = "line\nbreak";
    full.tags = "x,y";
    full.generatedTag = "tree://3::/tmp";
    full.missing = true;
    EXPECT_EQ(to_json_text(full),
              R"({"id":11,"projectId":3,"displayName":"A","fileName":"a.txt","filePath":"/tmp/a.txt",)"
              R"("fileType":"TXT","fileSize":0,"modifiedAt":-1,"parentFolder":"tmp","bookmark":[0,255,16],)"
              R"("notes":"line\nbreak","tags":"x,y","generatedTag":"tree://3::/tmp","posX":10.0,"posY":-3.25,)"
              R"("rotation":0.0,"createdAt":5,"updatedAt":6,"missing":true})");
}

db::Relationship sample_relationship() {
    db::Relationship relationship;
    relationship.id = 4;
    relationship.projectId = 3;
    relationship.sourceId = 11;
    relationship.targetId = 12;
    relationship.controlX = 0.5;
    relationship.endDy = -1;
    relationship.createdAt = 7;
    relationship.updatedAt = 8;
    return relationship;
}

// The type is a plain string and is written as "" when empty, while the unset generatedTag is
// null.
TEST(RecordJsonTest, RelationshipWritesAnEmptyLabelAsEmptyString) {
    EXPECT_EQ(to_json_text(sample_relationship()),
              R"({"id":4,"projectId":3,"sourceId":11,"targetId":12,"type":"","bidirectional":false,)"
              R"("controlX":0.5,"controlY":0.0,"startDx":0.0,"startDy":0.0,"endDx":0.0,"endDy":-1.0,)"
              R"("generatedTag":null,"createdAt":7,"updatedAt":8})");
}

TEST(RecordJsonTest, ViewsWriteEmptyListsAsEmptyArrays) {
    db::GeneratedView empty;
    empty.tag = "timeline://3::/tmp";
    EXPECT_EQ(to_json_text(empty),
              R"({"nodes":[],"relationships":[],"tag":"timeline://3::/tmp","removedNodeIds":[],"removedRelationshipIds":[]})");

    db::GeneratedView view;
    // The same node goes in twice and is expected twice, so the writer must not merge equal
    // records.
    view.nodes = {sample_node(), sample_node()};
    view.relationships = {sample_relationship()};
    view.tag = "t";
    view.removedNodeIds = {1, 2};
    view.removedRelationshipIds = {9};
    const std::string node = to_json_text(sample_node());
    EXPECT_EQ(to_json_text(view), R"({"nodes":[)" + node + "," + node + R"(],"relationships":[)" +
                                      to_json_text(sample_relationship()) +
                                      R"(],"tag":"t","removedNodeIds":[1,2],"removedRelationshipIds":[9]})");

    // Entries left out for their names are listed after the rest, and only when there are any.
    db::GeneratedView skipping = empty;
    // The expected text for these paths is an ordinary literal, since a raw string would keep \xEF
    // as four characters instead of one byte.
    skipping.skippedPaths = {"/tmp/bad \xEF\xBF\xBD.txt", "/tmp/sub/\xEF\xBF\xBD"};
    EXPECT_EQ(to_json_text(skipping),
              R"({"nodes":[],"relationships":[],"tag":"timeline://3::/tmp","removedNodeIds":[],"removedRelationshipIds":[],)"
              "\"skippedPaths\":[\"/tmp/bad \xEF\xBF\xBD.txt\",\"/tmp/sub/\xEF\xBF\xBD\"]}");

    // A cleared view starts with its tag and has no node or relationship lists, unlike a generated
    // view, where the tag follows them.
    db::ClearedView cleared;
    cleared.tag = "tree://1::/x";
    cleared.removedNodeIds = {5};
    EXPECT_EQ(to_json_text(cleared), R"({"tag":"tree://1::/x","removedNodeIds":[5],"removedRelationshipIds":[]})");
}

}  // namespace
}  // namespace quillory::app
