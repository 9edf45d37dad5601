// Standard Base64 of test bytes, made by another encoder than the one under test.
#pragma once

#include <sodium.h>

#include <string>

namespace quillory::app {

inline std::string encoded(const std::string& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

}  // namespace quillory::app
