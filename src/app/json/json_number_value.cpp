#include "app/json/json_number_value.hpp"

#include <locale.h>
#include <stdlib.h>

#include <string>

namespace quillory::app {

double json_number_value(std::string_view text) {
    // strtod rounds correctly and saturates to infinity or zero; the "C" locale keeps "." the
    // decimal point whatever the program's locale is.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string copy(text);
    return ::strtod_l(copy.c_str(), nullptr, c_locale);
}

}  // namespace quillory::app
