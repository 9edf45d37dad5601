// The bytes that a JSON string may hold as they are: printable ASCII other than the quotation mark
// and the backslash, and whole UTF-8 sequences; control characters must be escaped.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillory::app {

// How many bytes at the start of `text` are printable ASCII (0x20 to 0x7F) other than '"' and '\'.
std::size_t plain_ascii_run(std::string_view text);

// Follows one UTF-8 sequence a byte at a time, so that a sequence may be cut between two blocks.
// Overlong forms, surrogates and code points above U+10FFFF are refused.
class Utf8Sequence {
public:
    // Takes the next byte: the first of a sequence (0x80 or above) or, while one is open, its next.
    bool take(unsigned char byte);
    bool open() const { return remaining_ > 0; }

private:
    int remaining_ = 0;
    unsigned char low_ = 0x80;   // the range of the next byte
    unsigned char high_ = 0xBF;
};

}  // namespace quillory::app
