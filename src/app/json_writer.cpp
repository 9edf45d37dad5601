/*
 * Writes JSON text piece by piece into one string, with no record of nesting beyond a flag telling
 * whether the next item goes without a comma. The flag is set after an opening bracket or a key
 * and cleared by separate and by the end calls. Correct output therefore depends on the caller's
 * order of calls: a key before each object value, and an end for each begin. The text helpers
 * escape strings and format doubles, and the member functions add commas and quotes around them.
 */
#include "app/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <sodium.h>

namespace quillory::app {

namespace {

constexpr std::size_t initial_capacity = 128;

// Appends the shortest round-trip text of a finite double, with ".0" when it would read as an integer.
void append_double(std::string& out, double value) {
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // 32 characters hold every double in its shortest form
    std::string_view digits(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    out.append(digits);
    // 2.0 comes out as "2" and gets ".0", while 0.5 and 1e+05 already show a point or an exponent
    // and stay as they are.
    if (digits.find_first_of(".e") == std::string_view::npos) {
        out.append(".0");
    }
}

}  // namespace

void append_escaped(std::string& out, std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t plain_start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        // Flushes the unescaped run before this byte; plain_start then skips the byte, since its
        // escape is written separately.
        out.append(value.substr(plain_start, i - plain_start));
        plain_start = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                out.append("\\u00");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
        }
    }
    // The last run has no escape after it to flush it; it may be empty.
    out.append(value.substr(plain_start));
}

std::string format_double(double value) {
    std::string text;
    append_double(text, value);
    return text;
}

JsonWriter::JsonWriter() { out_.reserve(initial_capacity); }

void JsonWriter::separate() {
    // Inside [1,2] the flag is set for 1 and clear for 2, so only 2 is preceded by a comma.
    if (!first_in_container_) {
        out_.push_back(',');
    }
    first_in_container_ = false;
}

void JsonWriter::begin_object() {
    separate();
    out_.push_back('{');
    first_in_container_ = true;
}

void JsonWriter::end_object() {
    out_.push_back('}');
    // Needed after an empty container, where the flag is still set from the opening bracket and
    // the next sibling would lose its comma.
    first_in_container_ = false;
}

void JsonWriter::begin_array() {
    separate();
    out_.push_back('[');
    first_in_container_ = true;
}

void JsonWriter::end_array() {
    out_.push_back(']');
    first_in_container_ = false;
}

void JsonWriter::key(std::string_view name) {
    separate();
    out_.push_back('"');
    append_escaped(out_, name);
    out_.append("\":");
    // The value that follows takes no comma.
    first_in_container_ = true;
}

void JsonWriter::null() {
    separate();
    out_.append("null");
}

void JsonWriter::boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    // The longest value, -9223372036854775808, takes 20 characters.
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;
    out_.append(buffer.data(), end);
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value)) {
        // null() calls separate itself; calling it here too would write a stray comma.
        null();
        return;
    }
    separate();
    append_double(out_, value);
}

void JsonWriter::string(std::string_view value) {
    separate();
    out_.push_back('"');
    append_escaped(out_, value);
    out_.push_back('"');
}

void JsonWriter::string(const std::optional<std::string>& value) {
    if (value) {
        string(std::string_view(*value));
    } else {
        null();
    }
}

void JsonWriter::integer(const std::optional<std::int64_t>& value) {
    if (value) {
        integer(*value);
    } else {
        null();
    }
}

void JsonWriter::bytes(const std::optional<std::vector<std::uint8_t>>& value) {
    if (!value) {
        null();
        return;
    }
    // The elements pass through integer, which places the commas: bytes 1 and 255 give [1,255].
    begin_array();
    for (std::uint8_t byte : *value) {
        integer(std::int64_t{byte});
    }
    end_array();
}

void JsonWriter::integers(std::span<const std::int64_t> values) {
    begin_array();
    for (std::int64_t value : values) {
        integer(value);
    }
    end_array();
}

void JsonWriter::base64_string(std::span<const std::uint8_t> data) {
    separate();
    // The encoder writes a terminating NUL, which the length below includes and the text drops.
    const std::size_t encoded_with_nul = sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL);
    // Reserving first lets the opening quote, the encoding and the closing quote share a single
    // allocation.
    reserve_more(encoded_with_nul + 2);
    out_.push_back('"');
    // Kept as an index, not a pointer, because resizing may move the buffer.
    const std::size_t start = out_.size();
    out_.resize_and_overwrite(start + encoded_with_nul, [&](char* buffer, std::size_t) {
        sodium_bin2base64(buffer + start, encoded_with_nul, data.data(), data.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        // Returning one less than the room asked for cuts the NUL off the string.
        return start + encoded_with_nul - 1;
    });
    out_.push_back('"');
}

void JsonWriter::overwrite(std::size_t offset, std::size_t length, std::string_view replacement) {
    // With equal lengths nothing behind the range moves; otherwise the tail shifts and later
    // offsets change. The replacement must already be valid JSON text, as it is not escaped.
    if (replacement.size() == length) {
        replacement.copy(out_.data() + offset, length);
    } else {
        out_.replace(offset, length, replacement);
    }
}

void JsonWriter::reserve_more(std::size_t extra) {
    // Capacity is never below size, so the subtraction cannot wrap.
    if (out_.capacity() - out_.size() < extra) {
        out_.reserve(out_.size() + extra);
    }
}

}  // namespace quillory::app
