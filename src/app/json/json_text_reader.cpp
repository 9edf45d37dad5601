/*
 * Parses JSON text with a fast recursive scanner and falls back to nlohmann's parser for whatever
 * the scanner refuses. The scanner moves one pointer, at_, forward through the text; each read
 * method starts at it, builds its value and leaves it just past what it read, or returns false. A
 * false climbs straight up and the partial value is dropped, so no method restores at_. A refusal
 * does not mean bad JSON: read_json_text then parses the whole text again, and that parser gives
 * the verdict. The scanner must therefore never accept a text that nlohmann would reject.
 */
#include "app/json/json_text_reader.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace quillory::app {
namespace {

using Json = nlohmann::json;

// Nesting deeper than this is left to nlohmann's parser, which keeps its own stack.
constexpr int kMaxDepth = 256;

// Bytes that end a run of string characters copied as they stand: the quote, the backslash,
// control characters (an error in JSON) and the lead bytes of multi-byte UTF-8 sequences.
constexpr std::array<bool, 256> kStopsRun = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// Eight bytes at a time: whether a word may hold a byte that ends a run (exact when it holds none,
// which is all the skipping below relies on).
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Non-zero exactly when some byte is zero: 0x00 minus 1 borrows and sets its high bit, while ~word
// rules out bytes whose high bit was already set. A borrow may also mark the byte above a zero
// one, so the result tells whether, not where.
constexpr std::uint64_t zero_byte_in(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

std::uint64_t load_word(const char* at) {
    std::uint64_t word;
    // memcpy reads from any alignment; byte order does not matter, as callers ask only about the
    // word as a whole.
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool may_hold_quote_or_backslash(std::uint64_t word) {
    // XOR with eight copies of a character turns its occurrences into zero bytes.
    return (zero_byte_in(word ^ (kOnes * '"')) | zero_byte_in(word ^ (kOnes * '\\'))) != 0;
}

bool may_stop_run(std::uint64_t word) {
    // Subtracting 0x20 sets the high bit of a byte below 0x20: 0x1F becomes 0xFF, while 0x20
    // becomes 0. Bytes from 0x80 up are masked out here and caught by the last term below.
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
    return (may_hold_quote_or_backslash(word) ? 1 : 0) | control | (word & kHighs);
}

class Scanner {
public:
    // Keeps pointers into the text, which must outlive the scanner.
    explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    std::optional<Json> document() {
        Json value;
        if (!read_value(value, 0)) return std::nullopt;
        skip_space();
        if (at_ != end_) return std::nullopt;
        return value;
    }

private:
    void skip_space() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
    }

    // What follows the word is not looked at: for truex the word matches, and the caller then
    // refuses the x.
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // depth counts the containers around the value, so the outermost object or array gets 1 and
    // the 257th nested one is refused.
    bool read_value(Json& out, int depth) {
        skip_space();
        if (at_ == end_) return false;
        switch (*at_) {
        case '{': return read_object(out, depth + 1);
        case '[': return read_array(out, depth + 1);
        case '"': {
            std::string text;
            if (!read_string(text)) return false;
            out = std::move(text);
            return true;
        }
        case 't': out = true; return literal("true");
        case 'f': out = false; return literal("false");
        case 'n': out = nullptr; return literal("null");
        // Any other character lands here, also a ] after a comma, and read_number refuses what
        // does not start with a digit or a minus sign.
        default: return read_number(out);
        }
    }

    bool read_object(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++at_;
        out = Json::object();
        skip_space();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        auto& members = out.get_ref<Json::object_t&>();
        for (;;) {
            // Only a key may follow at this point, so the closing brace in {"a":1,} is refused.
            skip_space();
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!read_string(key)) return false;
            skip_space();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            Json value;
            if (!read_value(value, depth)) return false;
            // As in nlohmann's parser, a repeated key keeps its last value.
            members[std::move(key)] = std::move(value);
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != '}') return false;
            ++at_;
            return true;
        }
    }

    bool read_array(Json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++at_;
        out = Json::array();
        skip_space();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        auto& items = out.get_ref<Json::array_t&>();
        for (;;) {
            Json value;
            if (!read_value(value, depth)) return false;
            items.push_back(std::move(value));
            skip_space();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != ']') return false;
            ++at_;
            return true;
        }
    }

    // The end of the string that opens at `at_` (the closing quote), found without decoding, so that
    // the decoded text is allocated once.
    const char* closing_quote() const {
        const char* p = at_ + 1;
        while (end_ - p >= 8 && !may_hold_quote_or_backslash(load_word(p))) p += 8;
        while (p != end_) {
            if (*p == '"') return p;
            // The character after a backslash is skipped, so in "a\"b" the escaped quote is passed
            // over and the last one is found.
            if (*p == '\\') {
                if (++p == end_) return nullptr;
            }
            ++p;
            while (end_ - p >= 8 && !may_hold_quote_or_backslash(load_word(p))) p += 8;
        }
        return nullptr;
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads four hex digits; 00E9 gives 14 * 16 + 9 = 233. at_ moves only when all four are valid.
    bool read_hex4(std::uint32_t& unit) {
        if (end_ - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit(at_[i]);
            if (digit < 0) return false;
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        at_ += 4;
        return true;
    }

    // The size of the code picks the number of bytes: 233 is below 0x800, so it becomes 0xC0 | 3 =
    // 0xC3 and 0x80 | 0x29 = 0xA9.
    static void append_utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // A \u escape after its "\u"; surrogate pairs join, a lone surrogate is left to nlohmann.
    bool read_unicode_escape(std::string& out) {
        std::uint32_t unit = 0;
        if (!read_hex4(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            std::uint32_t low = 0;
            if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, unit);
        return true;
    }

    // One UTF-8 sequence of two to four bytes, checked by the same table as nlohmann's lexer.
    bool copy_utf8_sequence(std::string& out) {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(at_[i]); };
        const auto in = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
        const unsigned char lead = byte(0);
        int length = 0;
        // The second byte's range depends on the lead: after 0xE0 and 0xF0 a higher floor keeps
        // out overlong forms, after 0xED a lower ceiling keeps out surrogates, and after 0xF4 one
        // keeps out code points above U+10FFFF.
        unsigned char second_low = 0x80;
        unsigned char second_high = 0xBF;
        if (in(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3, second_low = 0xA0;
        } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
            length = 3;
        } else if (lead == 0xED) {
            length = 3, second_high = 0x9F;
        } else if (lead == 0xF0) {
            length = 4, second_low = 0x90;
        } else if (in(lead, 0xF1, 0xF3)) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4, second_high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so no byte past the end is read. None of the ranges contains
        // a quote, so a sequence cannot run over the closing one.
        if (end_ - at_ < length || !in(byte(1), second_low, second_high)) return false;
        for (int i = 2; i < length; ++i) {
            if (!in(byte(i), 0x80, 0xBF)) return false;
        }
        out.append(at_, static_cast<std::size_t>(length));
        at_ += length;
        return true;
    }

    bool read_string(std::string& out) {
        const char* close = closing_quote();
        if (close == nullptr) return false;
        // Decoding never lengthens the text (\n goes from two bytes to one, a surrogate pair from
        // twelve to four), so this room is enough.
        out.reserve(static_cast<std::size_t>(close - at_ - 1));
        ++at_;
        for (;;) {
            // Plain text is copied as one run: whole words are skipped first, then single bytes up
            // to the exact stop, so a false alarm from may_stop_run costs only time.
            const char* run = at_;
            while (close - at_ >= 8 && !may_stop_run(load_word(at_))) at_ += 8;
            while (at_ != close && !kStopsRun[static_cast<unsigned char>(*at_)]) ++at_;
            out.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == close) {
                ++at_;
                return true;
            }
            const auto c = static_cast<unsigned char>(*at_);
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!copy_utf8_sequence(out)) return false;
                continue;
            }
            // A backslash; `closing_quote` made sure a character follows it.
            ++at_;
            switch (*at_++) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u':
                if (!read_unicode_escape(out)) return false;
                break;
            default: return false;
            }
            // A \u escape may have read past a quote that `closing_quote` took for the end.
            if (at_ > close) return false;
        }
    }

    // JSON's number grammar; short integers are converted here, every other number by nlohmann's
    // parser from its own text, so that integers and floating point numbers come out as before.
    bool read_number(Json& out) {
        const char* start = at_;
        const auto digit = [&] { return at_ != end_ && *at_ >= '0' && *at_ <= '9'; };
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        if (!digit()) return false;
        // A leading zero stands alone: in 01 the 1 stays unread and the caller refuses it.
        if (*at_ == '0') {
            ++at_;
        } else {
            while (digit()) ++at_;
        }
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (!digit()) return false;
            while (digit()) ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digit()) return false;
            while (digit()) ++at_;
        }
        const std::string_view token(start, static_cast<std::size_t>(at_ - start));
        const std::size_t digits = token.size() - (negative ? 1 : 0);
        // Eighteen digits stay below 10^18, well inside a signed 64-bit integer, so neither the
        // sum nor the negation can overflow.
        if (integer && digits <= 18) {
            std::uint64_t magnitude = 0;
            for (const char c : token.substr(negative ? 1 : 0)) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
            if (negative) {
                // Negative integers are stored signed and the others unsigned, as nlohmann's
                // parser does.
                out = -static_cast<std::int64_t>(magnitude);
            } else {
                out = magnitude;
            }
            return true;
        }
        // A number beyond the range of a double, such as 1e999, comes back discarded and counts as
        // a refusal.
        out = Json::parse(token, nullptr, false);
        return !out.is_discarded();
    }

    const char* at_;
    const char* end_;
};

}  // namespace

// An empty result says only that the scanner refused; valid JSON nested 300 deep gives it too.
std::optional<nlohmann::json> read_plain_json_text(std::string_view text) { return Scanner(text).document(); }

nlohmann::json read_json_text(std::string_view text) {
    if (auto value = read_plain_json_text(text)) return std::move(*value);
    // Exceptions are off, so invalid text gives a discarded value, which callers must check for.
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace quillory::app
