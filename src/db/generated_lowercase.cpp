#include "db/generated_lowercase.hpp"

#include <memory>

#include <unicode/ucasemap.h>

namespace quillory::db {

namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

}  // namespace

std::string unicode_lower_case(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale ("") gives the language-independent mapping.
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const auto length = static_cast<int32_t>(text.size());
    std::string lowered(text.size() + 8, '\0');
    int32_t needed = ucasemap_utf8ToLower(map.get(), lowered.data(), static_cast<int32_t>(lowered.size()),
                                          text.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.assign(static_cast<std::size_t>(needed), '\0');
        status = U_ZERO_ERROR;
        needed = ucasemap_utf8ToLower(map.get(), lowered.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    lowered.resize(static_cast<std::size_t>(needed));
    return lowered;
}

}  // namespace quillory::db
