// Checking that bytes are well-formed UTF-8.
#pragma once

#include <string_view>

namespace quillory::db {

bool is_well_formed_utf8(std::string_view bytes);

}  // namespace quillory::db
