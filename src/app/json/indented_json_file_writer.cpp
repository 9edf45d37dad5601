/*
 * Builds indented JSON in a string buffer and writes it to the descriptor whenever about 1 MiB has
 * gathered. Each value or key first calls separate, which uses the stack of member counts to
 * choose comma, line break and indent; after a key it adds nothing. Callers must balance begin and
 * end calls, give each object value a key, and call flush at the end, since destroying the writer
 * writes nothing. Write errors do not stop the calls: the first is kept for error().
 */
#include "app/json/indented_json_file_writer.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>

#include <sodium.h>

#include "app/json/json_writer.hpp"

namespace quillory::app {

namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;

}  // namespace

std::string script_number_text(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return "0";
    const auto [negative, digits, exponent] = shortest_digits(value);
    std::string out(negative ? "-" : "");
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // the value is 0.digits × 10^n
    // Example: 1200 has digits 12 and exponent 3, so k is 2, n is 4 and two zeros follow.
    if (k <= n && n <= 21) {
        out.append(digits);
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 123.45 has n = 3, so the point goes after three of its five digits.
        out.append(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00012 has digits 12 and n = -3: three zeros come between the point and the digits.
        out.append("0.");
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits);
    } else {
        out.push_back(digits.front());
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(n - 1 < 0 ? '-' : '+');
        out.append(std::to_string(std::abs(n - 1)));
    }
    return out;
}

IndentedJsonFileWriter::IndentedJsonFileWriter(int fd) : fd_(fd) { buffer_.reserve(kFlushAt + (kFlushAt >> 2)); }

void IndentedJsonFileWriter::append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) flush();
}

void IndentedJsonFileWriter::flush() {
    std::string_view rest(buffer_);
    // write may take only part of the text, so the rest is offered again. After a failure the loop
    // is skipped and the buffer still cleared, so later text is dropped instead of piling up.
    while (!rest.empty() && error_ == 0) {
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void IndentedJsonFileWriter::newline_and_indent() {
    buffer_.push_back('\n');
    buffer_.append(member_counts_.size() * 2, ' ');
}

// Places what comes next: after a key on the same line, else on a new line of the container, after
// a comma when it is not the container's first member.
void IndentedJsonFileWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (member_counts_.empty()) return;
    // Counts the member and tests the count from before it: in [1,2] the 1 sees 0 and gets no
    // comma, the 2 sees 1 and gets one.
    if (member_counts_.back()++ > 0) buffer_.push_back(',');
    newline_and_indent();
}

void IndentedJsonFileWriter::begin_object() {
    separate();
    append("{");
    member_counts_.push_back(0);
}

void IndentedJsonFileWriter::end_object() { close('}'); }

void IndentedJsonFileWriter::begin_array() {
    separate();
    append("[");
    member_counts_.push_back(0);
}

void IndentedJsonFileWriter::end_array() { close(']'); }

void IndentedJsonFileWriter::close(char bracket) {
    const std::size_t members = member_counts_.back();
    // Popped before the line break, so that the bracket gets the indent of the line that opened
    // the container; an empty container gets no break and stays [] or {}.
    member_counts_.pop_back();
    if (members > 0) newline_and_indent();
    buffer_.push_back(bracket);
}

void IndentedJsonFileWriter::key(std::string_view name) {
    separate();
    buffer_.push_back('"');
    append_escaped(buffer_, name);
    append("\": ");
    after_key_ = true;
}

void IndentedJsonFileWriter::null() {
    separate();
    append("null");
}

void IndentedJsonFileWriter::boolean(bool value) {
    separate();
    append(value ? "true" : "false");
}

void IndentedJsonFileWriter::integer(std::int64_t value) {
    separate();
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot fail.
    std::array<char, 24> chars{};
    auto [end, ec] = std::to_chars(chars.data(), chars.data() + chars.size(), value);
    (void)ec;
    append(std::string_view(chars.data(), static_cast<std::size_t>(end - chars.data())));
}

void IndentedJsonFileWriter::integer(const std::optional<std::int64_t>& value) {
    if (value) {
        integer(*value);
    } else {
        null();
    }
}

void IndentedJsonFileWriter::number(double value) {
    separate();
    append(script_number_text(value));
}

void IndentedJsonFileWriter::string(std::string_view value) {
    separate();
    buffer_.push_back('"');
    append_escaped(buffer_, value);
    append("\"");
}

void IndentedJsonFileWriter::string(const std::optional<std::string>& value) {
    if (value) {
        string(std::string_view(*value));
    } else {
        null();
    }
}

void IndentedJsonFileWriter::begin_base64() {
    separate();
    buffer_.push_back('"');
    carried_ = 0;
}

void IndentedJsonFileWriter::encode_base64(std::span<const std::uint8_t> bytes) {
    // This length counts the NUL that sodium writes: three bytes need 5, of which 4 stay in the
    // buffer.
    const std::size_t encoded = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    const std::size_t held = buffer_.size();
    buffer_.resize_and_overwrite(held + encoded, [&](char* data, std::size_t) {
        sodium_bin2base64(data + held, encoded, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
        return held + encoded - 1;  // without the terminating NUL
    });
    if (buffer_.size() >= kFlushAt) flush();
}

// Only whole groups of three bytes are encoded as they come, so that padding appears only at the end.
void IndentedJsonFileWriter::base64_bytes(std::span<const std::uint8_t> bytes) {
    // Fills up a started group first. With one byte carried and six arriving, two complete the
    // group, three are encoded directly and one is carried again.
    while (carried_ > 0 && carried_ < 3 && !bytes.empty()) {
        carry_[carried_++] = bytes.front();
        bytes = bytes.subspan(1);
    }
    if (carried_ == 3) {
        encode_base64(carry_);
        carried_ = 0;
    } else if (carried_ > 0) {
        return;
    }
    const std::size_t whole = bytes.size() - bytes.size() % 3;
    if (whole > 0) encode_base64(bytes.first(whole));
    for (std::size_t i = whole; i < bytes.size(); ++i) carry_[carried_++] = bytes[i];
}

void IndentedJsonFileWriter::end_base64() {
    if (carried_ > 0) {
        // One or two bytes are left over, and this last group gets the padding.
        encode_base64(std::span<const std::uint8_t>(carry_, carried_));
        carried_ = 0;
    }
    append("\"");
}

}  // namespace quillory::app
