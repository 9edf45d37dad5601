#include "app/package_import/base64_stream.hpp"

#include <array>
#include <cstring>

namespace quillory::app {

namespace {

// Characters decoded at a time: a multiple of four, small enough that the decoded bytes stay in the
// processor's cache until they are used.
constexpr std::size_t kDecodeBlock = std::size_t{256} << 10;

constexpr std::uint8_t kNotBase64 = 0xFF;

// The value of each character of the standard alphabet; kNotBase64 for every other byte.
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotBase64);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

// Decodes `text` (a multiple of four long) into `out`; the bytes written, or -1 when it is not strict.
// A table lookup per character: several times faster than a constant-time decoder, and what is
// decoded here is no secret.
std::ptrdiff_t decode_strict(std::string_view text, std::uint8_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t groups = text.size() / 4;
    std::uint8_t* start = out;
    // Every group but the last has no padding.
    for (std::size_t group = 0; group + 1 < groups; ++group, in += 4) {
        const std::uint32_t a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
        if (((a | b | c | d) & 0xC0) != 0) return -1;  // kNotBase64 has these bits set
        const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(bits >> 16);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
        out[2] = static_cast<std::uint8_t>(bits);
        out += 3;
    }
    if (groups == 0) return 0;
    // The last group: "xxxx", "xxx=" or "xx==", with no bits set after the last byte.
    const std::uint32_t a = kValues[in[0]], b = kValues[in[1]];
    const bool pad3 = in[3] == '=', pad2 = pad3 && in[2] == '=';
    const std::uint32_t c = pad2 ? 0 : kValues[in[2]], d = pad3 ? 0 : kValues[in[3]];
    if (((a | b | c | d) & 0xC0) != 0) return -1;
    const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
    if ((pad2 && (bits & 0xFFFF) != 0) || (pad3 && (bits & 0xFF) != 0)) return -1;
    out[0] = static_cast<std::uint8_t>(bits >> 16);
    if (!pad2) out[1] = static_cast<std::uint8_t>(bits >> 8);
    if (!pad3) out[2] = static_cast<std::uint8_t>(bits);
    return (out - start) + (pad2 ? 1 : pad3 ? 2 : 3);
}

// Sixteen characters at a time, as a vector of the compiler's (plain SSE2 on x86-64).
using Chars = unsigned char __attribute__((vector_size(16)));

// 0 in each lane whose character is of the alphabet, padding excluded.
Chars outside_alphabet(Chars c) {
    const Chars letter = ((c | 0x20) - 'a') < 26;  // unsigned: anything below 'a' wraps far past 26
    const Chars digit = (c - '0') < 10;
    return ~(letter | digit | (c == '+') | (c == '/'));
}

// Whether every character is of the alphabet, padding excluded: a range test per character, sixteen
// characters at once, several times faster than a table lookup each.
bool all_in_alphabet(std::string_view text) {
    const char* in = text.data();
    Chars outside{};
    std::size_t i = 0;
    for (; i + sizeof(Chars) <= text.size(); i += sizeof(Chars)) {
        Chars c;
        std::memcpy(&c, in + i, sizeof c);
        outside |= outside_alphabet(c);
    }
    Chars tail;
    std::memset(&tail, 'A', sizeof tail);
    std::memcpy(&tail, in + i, text.size() - i);
    outside |= outside_alphabet(tail);
    for (std::size_t lane = 0; lane < sizeof(Chars); ++lane) {
        if (outside[lane] != 0) return false;
    }
    return true;
}

}  // namespace

void Base64Stream::reset() { pending_.clear(); }

bool Base64Stream::decode(std::string_view text, const Sink& sink) {
    scratch_.resize(text.size() / 4 * 3);
    const std::ptrdiff_t length = decode_strict(text, scratch_.data());
    if (length < 0) return false;
    return sink(std::span<const std::uint8_t>(scratch_.data(), static_cast<std::size_t>(length)));
}

bool Base64Stream::feed(std::string_view piece, const Sink& sink) {
    // The last group is always held back: only the end of the text may carry padding.
    if (!pending_.empty()) {
        // Complete the held-back characters to whole groups first.
        const std::size_t missing = (4 - pending_.size() % 4) % 4;
        const std::size_t taken = std::min(missing, piece.size());
        pending_.append(piece.substr(0, taken));
        piece.remove_prefix(taken);
        if (piece.empty()) return true;
        if (!decode_inner(pending_, sink)) return false;
        pending_.clear();
    }
    while (piece.size() > 4) {
        const std::size_t whole = std::min(kDecodeBlock, (piece.size() - 1) / 4 * 4);
        if (!decode_inner(piece.substr(0, whole), sink)) return false;
        piece.remove_prefix(whole);
    }
    pending_.append(piece);
    return true;
}

// Groups that more text follows carry no padding.
bool Base64Stream::decode_inner(std::string_view text, const Sink& sink) {
    if (!sink) return all_in_alphabet(text);
    return std::memchr(text.data(), '=', text.size()) == nullptr && decode(text, sink);
}

bool Base64Stream::finish(const Sink& sink) {
    bool done = pending_.size() % 4 == 0;
    if (done && !sink && !pending_.empty()) {
        std::uint8_t last[3];
        const std::string_view text(pending_);
        done = all_in_alphabet(text.substr(0, text.size() - 4)) && decode_strict(text.substr(text.size() - 4), last) >= 0;
    } else if (done && sink) {
        done = decode(pending_, sink);
    }
    pending_.clear();
    return done;
}

}  // namespace quillory::app
