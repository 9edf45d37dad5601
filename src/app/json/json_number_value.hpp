// The number that a JSON number text stands for, as the page's script reads it.
#pragma once

#include <string_view>

namespace quillory::app {

// Rounded to the nearest double; a text out of range gives an infinity or zero, as in the page. The
// text must follow the JSON grammar.
double json_number_value(std::string_view text);

}  // namespace quillory::app
