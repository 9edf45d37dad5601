/*
 * Builds compact JSON by appending to one string, placing commas from a single flag rather than a
 * stack of open containers. Values and keys first go through separate, which adds a comma unless
 * the flag says that none is due; opening a container or writing a key sets the flag, closing a
 * container clears it. The caller must pair begin and end calls and put a key before each object
 * value, since nothing here checks it. Doubles are split into digits and exponent before they are
 * laid out.
 */
#include "app/json/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <sodium.h>

namespace quillory::app {

namespace {

constexpr std::size_t initial_capacity = 128;

// Appends the shortest digits that read back as the same double, laid out as a plain decimal for
// magnitudes from 1e-5 up to (not including) 1e16, with ".0" on whole values (0.00001, 100.0), and in
// exponent form outside that range, without "+" or leading zeros in the exponent (1e-7, 1e16).
void append_double(std::string& out, double value) {
    const auto [negative, digits, exponent] = shortest_digits(value);
    if (negative) {
        out.push_back('-');
    }
    // The exponent belongs to the first digit: 1e16 has 16 and leaves the plain form, 1234.5 has 3
    // and stays in it.
    if (value != 0 && (exponent < -5 || exponent >= 16)) {
        out.push_back(digits.front());
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.append(std::to_string(exponent));
        return;
    }
    // Digits before the point; zero or less puts zeros between the point and the digits.
    const int whole = exponent + 1;
    const auto count = static_cast<int>(digits.size());
    // 0.00123 has digits 123 and exponent -3, so whole is -2 and two zeros go before the digits.
    if (whole <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-whole), '0');
        out.append(digits);
    } else if (whole >= count) {
        // 1500 has digits 15 and whole 4, so two zeros are added before ".0".
        out.append(digits);
        out.append(static_cast<std::size_t>(whole - count), '0');
        out.append(".0");
    } else {
        // 12.5 has digits 125 and whole 2, so the point falls after 12.
        out.append(digits, 0, static_cast<std::size_t>(whole));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(whole));
    }
}

}  // namespace

// Takes apart the scientific text of std::to_chars: -1250 gives "-1.25e+03", hence negative,
// digits 125 and exponent 3. The value must be finite, because the split relies on an 'e' in the
// text.
ShortestDigits shortest_digits(double value) {
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    (void)ec;  // 32 characters hold every double in its shortest form
    // "-d.ddde-07": an optional sign, the digits with a point after the first, the decimal exponent.
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    std::string_view exponent_text = text.substr(e + 1);
    // std::from_chars accepts a leading minus but not a plus.
    if (exponent_text.front() == '+') {
        exponent_text.remove_prefix(1);
    }
    ShortestDigits shortest;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), shortest.exponent);
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '-') {
        shortest.negative = true;
        mantissa.remove_prefix(1);
    }
    shortest.digits.assign(mantissa.substr(0, 1));
    // A one-digit mantissa such as "7" has no point; otherwise the remaining digits start at index
    // 2.
    if (mantissa.size() > 2) {
        shortest.digits.append(mantissa.substr(2));
    }
    return shortest;
}

void append_escaped(std::string& out, std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    // Marks the first byte not yet written, so that runs needing no escape are copied whole.
    std::size_t plain_start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up cannot compare as negative and be taken for
        // control characters.
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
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
    out.append(value.substr(plain_start));
}

std::string format_double(double value) {
    std::string text;
    append_double(text, value);
    return text;
}

JsonWriter::JsonWriter() { out_.reserve(initial_capacity); }

void JsonWriter::separate() {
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
    // The closed container is itself an element of its parent, so whatever follows it needs a
    // comma, even if it was empty.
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
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;
    out_.append(buffer.data(), end);
}

void JsonWriter::number(double value) {
    // JSON has no infinity or NaN. null() adds the comma itself, so this test comes before
    // separate.
    if (!std::isfinite(value)) {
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
    // No value gives null, while an empty vector gives [].
    if (!value) {
        null();
        return;
    }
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
    // Room for the text and both quotes at once, so a large payload causes at most one
    // reallocation here.
    reserve_more(encoded_with_nul + 2);
    out_.push_back('"');
    const std::size_t start = out_.size();
    // Three bytes encode to four characters plus the NUL, so encoded_with_nul is 5 and the
    // callback returns start + 4 as the new size. Its pointer is to the beginning of the whole
    // string, hence the offset past the earlier text.
    out_.resize_and_overwrite(start + encoded_with_nul, [&](char* buffer, std::size_t) {
        sodium_bin2base64(buffer + start, encoded_with_nul, data.data(), data.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        return start + encoded_with_nul - 1;
    });
    out_.push_back('"');
}

// The replacement goes in raw, without escaping or a comma. A different length shifts the text
// behind it, so offsets noted further on no longer hold. The range must lie within the text, as
// the equal-length copy checks no bounds.
void JsonWriter::overwrite(std::size_t offset, std::size_t length, std::string_view replacement) {
    if (replacement.size() == length) {
        replacement.copy(out_.data() + offset, length);
    } else {
        out_.replace(offset, length, replacement);
    }
}

void JsonWriter::reserve_more(std::size_t extra) {
    if (out_.capacity() - out_.size() < extra) {
        out_.reserve(out_.size() + extra);
    }
}

}  // namespace quillory::app
