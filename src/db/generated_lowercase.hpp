// Full Unicode case mappings: lower case for the words a generated-view request carries, case folding
// for the order of names in a folder.
#pragma once

#include <string>
#include <string_view>

namespace quillory::db {

// Lower-cases UTF-8 text with the full (not only one-to-one) Unicode mapping, locale-independent.
std::string unicode_lower_case(std::string_view text);

// Full Unicode case folding ("ß" folds to "ss"), locale-independent.
std::string unicode_case_fold(std::string_view text);

}  // namespace quillory::db
