// The order in which the entries of a folder are listed: names compared after Unicode case folding,
// then, for names that fold alike ("a" and "A"), by their bytes. Paths compare name by name, a folder
// before what it holds.
#pragma once

#include <string>
#include <string_view>

namespace quillory::db {

// The name with full Unicode case folding applied; ill-formed UTF-8 sequences fold as U+FFFD.
std::string case_folded_name(std::string_view name_bytes);

// Negative, zero or positive as `a` goes before, with or after `b`, given their folded forms.
int compare_folded_names(std::string_view folded_a, std::string_view a, std::string_view folded_b,
                         std::string_view b);

// Negative, zero or positive as `a` goes before, with or after `b`.
int compare_names(std::string_view a, std::string_view b);

// True when path `a` goes before path `b`: their "/"-separated names compared in turn with
// compare_names; a path that is a leading part of the other goes first.
bool path_before_in_name_order(std::string_view a, std::string_view b);

}  // namespace quillory::db
