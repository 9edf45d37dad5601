/*
 * Checks two readers of JSON text against nlohmann's parser. read_plain_json_text gives a value or
 * nothing, and read_json_text must match nlohmann on every text tried here. For ordinary texts
 * both have to give the value that Json::parse gives. For broken, unusual or very deep ones the
 * plain reader has to give nothing, while read_json_text still agrees with nlohmann on whether the
 * text is valid and what it holds. Most comparisons go through same_value, which also tells number
 * kinds apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>

#include "app/json/json_text_reader.hpp"

namespace quillory::app {
namespace {

using Json = nlohmann::json;

// Same kinds all the way down (nlohmann's == treats 1, 1u and 1.0 as equal) and the same values.
::testing::AssertionResult same_value(const Json& a, const Json& b, const std::string& where = "$") {
    // The kinds are compared first, so the branches below need to ask only a for its kind. An
    // unsigned 1 against a signed 1 already fails here.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure() << where << ": " << a.type_name() << " (" << static_cast<int>(a.type())
                                             << ") against " << b.type_name() << " (" << static_cast<int>(b.type()) << ")";
    }
    if (a.is_object()) {
        // Keys are unique within an object, so equal sizes and every key of a found in b mean the
        // same set of keys; b need not be walked as well.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": member counts differ";
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return ::testing::AssertionFailure() << where << ": no member " << it.key();
            // The path grows with each level, so a difference in the second element of
            // {"a":{"b":[1,2]}} is reported at $.a.b[1].
            if (auto same = same_value(*it, b.at(it.key()), where + "." + it.key()); !same) return same;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << where << ": lengths differ";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (auto same = same_value(a[i], b[i], where + "[" + std::to_string(i) + "]"); !same) return same;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        // Bit for bit, so that -0.0 and 0.0 differ.
        if (std::signbit(a.get<double>()) != std::signbit(b.get<double>()) || a.get<double>() != b.get<double>()) {
            return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
        }
        return ::testing::AssertionSuccess();
    }
    // Strings, booleans, null and integers end up here; with the kinds already equal, nlohmann's
    // own comparison is exact enough.
    if (a != b) return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

TEST(JsonTextReaderTest, ReadsPlainTextsAsNlohmannDoes) {
    // The long integers sit on the edges of 64 bits: 9223372036854775808 fits only an unsigned
    // integer, while 18446744073709551616 and -9223372036854775809 fit neither kind and become
    // floating point.
    const char* texts[] = {
        // The form the page sends: a call with nested arguments.
        R"({"name":"plugin:fs|write_text_file","args":{"path":"/tmp/a b.quillory","contents":"{\n  \"x\": 1\n}"}})",
        R"({"a":{"b":{"c":[1,[2,[3,{}]],[]]}},"d":[]})",
        " \t\r\n[ 1 , 2 ]\n ",
        R"(["plain","caf\u00e9","café","日本","😀","\ud83d\ude00","\uD83D\uDE00","\u0000","\"\\\/\b\f\n\r\t"])",
        R"(["\u00e9\u0041", "a\u12ABb", "ÿ€𐍈", ""])",
        // Numbers: integers stay integers, unsigned while not negative; everything else floating point.
        "[0,-0,1,-1,42,123456789012345678,-123456789012345678,9223372036854775807,9223372036854775808,"
        "18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
        "[0.0,-0.0,1.5,-2.25,1e3,1E3,1e+3,1e-3,-1.5e-7,2.5E+300,4.9e-324,0.30000000000000004,"
        "9007199254740993,100000000000000000000,1e21]",
        "[true,false,null,[null],{\"k\":null}]",
        // A repeated key keeps its last value.
        R"({"k":1,"k":"two","j":[1],"j":{"x":true}})",
        "\"top-level string\"", "17", "-3.5", "true", "null", "{}", "[]",
    };
    for (const char* text : texts) {
        const auto expected = Json::parse(text);
        const auto scanned = read_plain_json_text(text);
        // This has to stop the test, since the next line reads the value out of the optional.
        ASSERT_TRUE(scanned.has_value()) << text;
        EXPECT_TRUE(same_value(*scanned, expected)) << text;
        EXPECT_TRUE(same_value(read_json_text(text), expected)) << text;
    }
}

TEST(JsonTextReaderTest, LeavesUnusualTextsToNlohmannWithTheSameAnswer) {
    const std::string bad_utf8[] = {"[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xE2\x82\"]",
                                    "[\"\x80\"]", "[\"\xFF\"]"};
    std::string texts[] = {
        // Lone surrogates, bad escapes, control characters, byte order mark, bad UTF-8 are not JSON to
        // nlohmann's parser, or are read by it alone.
        R"(["\ud800"])", R"(["\udc00"])", R"(["\ud800\u0041"])", R"(["\ud800x"])", R"(["\x"])", R"(["\u12G4"])",
        "[\"a\nb\"]", "[\"tab\there\"]", "\xEF\xBB\xBF[1]", bad_utf8[0], bad_utf8[1], bad_utf8[2], bad_utf8[3],
        bad_utf8[4], bad_utf8[5],
        // The same inside long runs of plain characters.
        "[\"" + std::string(21, 'a') + "\x1f" + std::string(21, 'a') + "\"]",
        "[\"" + std::string(21, 'a') + "\xC0\xAF" + std::string(21, 'a') + "\"]",
        // Grammar errors.
        "", " ", "[1,]", "{,}", "[01]", "[-]", "[1.]", "[.5]", "[1e]", "[+1]", "{\"a\"1}", "{\"a\":}", "{1:2}",
        "[1] x", "[1e400]", "[-1e400]", "[1", "{\"a\":1", "\"open", "tru", "nul", "[NaN]", "[Infinity]", "'x'",
    };
    for (const auto& text : texts) {
        EXPECT_FALSE(read_plain_json_text(text).has_value()) << text;
        // With exceptions off, nlohmann returns a discarded value for a text it rejects, which
        // lets both outcomes be compared without a try block.
        const auto expected = Json::parse(text, nullptr, false);
        const auto read = read_json_text(text);
        EXPECT_EQ(read.is_discarded(), expected.is_discarded()) << text;
        // Only a text that nlohmann accepts has a value to compare, such as the [1] behind a byte
        // order mark, which its parser skips.
        if (!expected.is_discarded()) EXPECT_TRUE(same_value(read, expected)) << text;
    }
}

TEST(JsonTextReaderTest, ReadsStringsOfEveryMixAsNlohmannDoes) {
    // Runs of plain characters of every length around the eight-byte steps, broken by quotes,
    // backslashes, control characters, multi-byte characters and escapes, both written by nlohmann
    // and with \u escapes for everything that is not ASCII.
    const std::string pieces[] = {"\"", "\\", "\n", "\x01", "é", "日", "😀", "/", "\x7f"};
    // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string value;
        const int parts = static_cast<int>(random() % 12);
        for (int i = 0; i < parts; ++i) {
            // A run has 0 to 19 letters, so the piece after it can fall at any position within an
            // eight-byte step, and an empty run puts two pieces side by side.
            value.append(random() % 20, static_cast<char>('a' + random() % 26));
            value += pieces[random() % std::size(pieces)];
        }
        for (const bool ascii : {false, true}) {
            // The string is placed both as an array element and as a member's value. The -1 asks
            // for compact output.
            const std::string text = Json::array({value, {{"k", value}}}).dump(-1, ' ', ascii);
            const auto scanned = read_plain_json_text(text);
            ASSERT_TRUE(scanned.has_value()) << text;
            EXPECT_TRUE(same_value(*scanned, Json::parse(text))) << text;
        }
    }
}

TEST(JsonTextReaderTest, DeepNestingIsReadByNlohmannAlone) {
    // The plain reader's depth limit lies somewhere from 200 levels, which it must still read, to
    // below 2000, which it must refuse.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    EXPECT_FALSE(read_plain_json_text(deep).has_value());
    const auto read = read_json_text(deep);
    ASSERT_TRUE(read.is_array());
    // Compact output of nested empty arrays is the same run of brackets, so comparing the text
    // checks that no level was lost.
    EXPECT_EQ(read.dump(), deep);
    const std::string shallow = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(read_plain_json_text(shallow).has_value());
}

TEST(JsonTextReaderTest, ReadsLongStringsWithEscapesWhole) {
    std::string body;
    // This builds over a megabyte of text. Each line has two quotes, a backslash and a newline to
    // escape, so the reader meets 200000 escapes in a single string.
    for (int i = 0; i < 50000; ++i) body += "line " + std::to_string(i) + " \"quoted\" \\ é\n";
    const std::string text = Json{{"contents", body}}.dump();
    const auto scanned = read_plain_json_text(text);
    ASSERT_TRUE(scanned.has_value());
    // The result is held against the original string rather than nlohmann's reading, so an error
    // shared by both parsers would show too.
    EXPECT_EQ(scanned->at("contents").get_ref<const std::string&>(), body);
}

}  // namespace
}  // namespace quillory::app
