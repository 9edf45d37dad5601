/*
 * Steps through the bytes with ICU's U8_NEXT, which advances the offset and yields a negative
 * value for an ill-formed sequence; empty input passes.
 */
#include "db/utf8.hpp"

#include <unicode/utf8.h>

#include <cstdint>

namespace quillory::db {

bool is_well_formed_utf8(std::string_view bytes) {
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(bytes.size());
    while (offset < length) {
        UChar32 code_point = 0;
        U8_NEXT(bytes.data(), offset, length, code_point);
        if (code_point < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace quillory::db
