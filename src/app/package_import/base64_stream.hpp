// Decoding strict standard Base64 that arrives in pieces of any length, in blocks of a few MiB.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

class Base64Stream {
public:
    // Receives decoded bytes; false stops the decoding. With an empty sink the text is only checked.
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;

    // Starts a new text.
    void reset();
    // Takes the next piece of the text; false when it cannot be strict Base64 or `sink` refused.
    bool feed(std::string_view piece, const Sink& sink);
    // Ends the text: its length must be a multiple of four, padding only at its end and no bits set
    // after the last byte.
    bool finish(const Sink& sink);

private:
    bool decode(std::string_view text, const Sink& sink);
    bool decode_inner(std::string_view text, const Sink& sink);

    std::string pending_;  // the held-back group, or less than one
    std::vector<std::uint8_t> scratch_;
};

}  // namespace quillory::app
