// A streaming writer of compact JSON into one growing buffer; no document tree is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

class JsonWriter {
public:
    JsonWriter();

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Writes the key of the next member; the value follows with one of the value calls.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    // Shortest digits that read back as the same double: a plain decimal from 1e-5 up to 1e16 (".0" on
    // whole values), the exponent form outside ("1e-7", "1e16"); null when not finite.
    void number(double value);
    void string(std::string_view value);
    void string(const std::string& value) { string(std::string_view(value)); }
    void string(const char* value) { string(std::string_view(value)); }
    void string(const std::optional<std::string>& value);
    void integer(const std::optional<std::int64_t>& value);
    // Bytes as an array of their decimal values, or null.
    void bytes(const std::optional<std::vector<std::uint8_t>>& value);
    void integers(std::span<const std::int64_t> values);
    // A member: its key, then its value.
    template <typename Value>
    void field(std::string_view name, const Value& value) {
        key(name);
        write_value(value);
    }

    // A JSON string holding the Base64 form (standard alphabet, padded) of `data`, encoded in place.
    void base64_string(std::span<const std::uint8_t> data);

    // Replaces `length` bytes of the text at `offset`, for a value known only after later output.
    void overwrite(std::size_t offset, std::size_t length, std::string_view replacement);
    // Makes room for `extra` more bytes without changing the text.
    void reserve_more(std::size_t extra);
    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void separate();
    void write_value(bool value) { boolean(value); }
    void write_value(std::int64_t value) { integer(value); }
    void write_value(double value) { number(value); }
    void write_value(const std::string& value) { string(value); }
    void write_value(std::string_view value) { string(value); }
    void write_value(const std::optional<std::string>& value) { string(value); }
    void write_value(const std::optional<std::int64_t>& value) { integer(value); }
    void write_value(const std::optional<std::vector<std::uint8_t>>& value) { bytes(value); }
    void write_value(const std::vector<std::int64_t>& values) { integers(values); }

    std::string out_;
    bool first_in_container_ = true;
};

// The shortest decimal digits that read back as the same finite double: the value is
// ±d.ddd × 10^exponent.
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
ShortestDigits shortest_digits(double value);

// The form in which number() writes a finite double.
std::string format_double(double value);

// Appends `value` to `out` as the text between JSON quotes: quote and backslash escaped, control
// characters as \b \t \n \f \r or \u00xx, everything else unchanged.
void append_escaped(std::string& out, std::string_view value);

}  // namespace quillory::app
