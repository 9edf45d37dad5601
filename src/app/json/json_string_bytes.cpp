#include "app/json/json_string_bytes.hpp"

#include <cstdint>
#include <cstring>

namespace quillory::app {

namespace {

// Sixteen bytes at a time, as a vector of the compiler's (plain SSE2 on x86-64).
using Bytes = unsigned char __attribute__((vector_size(16)));

// Non-zero in each lane that ends a plain run.
Bytes stops(Bytes c) { return (c < 0x20) | (c >= 0x80) | (c == '"') | (c == '\\'); }

bool stops(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }

}  // namespace

std::size_t plain_ascii_run(std::string_view text) {
    const char* in = text.data();
    std::size_t i = 0;
    for (; i + sizeof(Bytes) <= text.size(); i += sizeof(Bytes)) {
        Bytes c;
        std::memcpy(&c, in + i, sizeof c);
        const Bytes found = stops(c);
        std::uint64_t halves[2];
        std::memcpy(halves, &found, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
    }
    while (i < text.size() && !stops(static_cast<unsigned char>(in[i]))) ++i;
    return i;
}

bool Utf8Sequence::take(unsigned char byte) {
    if (remaining_ > 0) {
        if (byte < low_ || byte > high_) return false;
        --remaining_;
        low_ = 0x80;
        high_ = 0xBF;
        return true;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        remaining_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        remaining_ = 2;
        if (byte == 0xE0) low_ = 0xA0;   // overlong
        if (byte == 0xED) high_ = 0x9F;  // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        remaining_ = 3;
        if (byte == 0xF0) low_ = 0x90;   // overlong
        if (byte == 0xF4) high_ = 0x8F;  // above U+10FFFF
    } else {
        return false;
    }
    return true;
}

}  // namespace quillory::app
