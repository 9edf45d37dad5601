// Full Unicode lower-case mapping of the words a generated-view request carries.
#pragma once

#include <string>
#include <string_view>

namespace quillory::db {

// Lower-cases UTF-8 text with the full (not only one-to-one) Unicode mapping, locale-independent.
std::string unicode_lower_case(std::string_view text);

}  // namespace quillory::db
