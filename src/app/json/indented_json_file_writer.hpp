// A streaming writer of JSON text indented by two spaces into an open file, laid out exactly as the
// interface's JSON.stringify(value, null, 2) lays out the same data read back from compact JSON:
// empty containers as [] and {}, numbers in the script engine's shortest form. The text passes
// through a buffer of about 1 MiB; no document is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

class IndentedJsonFileWriter {
public:
    // `fd` stays open and owned by the caller.
    explicit IndentedJsonFileWriter(int fd);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void number(double value);
    void string(std::string_view value);
    void string(const std::optional<std::string>& value);
    void integer(const std::optional<std::int64_t>& value);
    template <typename Value>
    void field(std::string_view name, const Value& value) {
        key(name);
        write_value(value);
    }

    // A string value holding the standard, padded Base64 of bytes handed over in any number of pieces.
    void begin_base64();
    void base64_bytes(std::span<const std::uint8_t> bytes);
    void end_base64();

    // Writes what the buffer holds; the error of the first failed write, if any, stays reported.
    void flush();
    // errno of the first failed write, 0 while none failed.
    int error() const { return error_; }

private:
    void separate();
    void append(std::string_view text);
    void newline_and_indent();
    void close(char bracket);
    void encode_base64(std::span<const std::uint8_t> bytes);
    void write_value(bool value) { boolean(value); }
    void write_value(std::int64_t value) { integer(value); }
    void write_value(double value) { number(value); }
    void write_value(const std::string& value) { string(std::string_view(value)); }
    void write_value(std::string_view value) { string(value); }
    void write_value(const std::optional<std::string>& value) { string(value); }
    void write_value(const std::optional<std::int64_t>& value) { integer(value); }

    int fd_;
    int error_ = 0;
    std::string buffer_;
    std::vector<std::size_t> member_counts_;  // one per open container
    bool after_key_ = false;
    std::uint8_t carry_[3] = {};  // Base64 input bytes that do not yet fill a group of three
    std::size_t carried_ = 0;
};

// `value` as the script engine's Number to string conversion writes it: "0" for zero of either sign,
// shortest round-trip digits, plain decimals for exponents from -7 up to 20, else "1.5e+21", "1e-7";
// "null" when not finite, as JSON.stringify writes it.
std::string script_number_text(double value);

}  // namespace quillory::app
