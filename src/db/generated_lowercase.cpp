/*
 * Both mappings share one routine and differ in the ICU function passed to it. The routine first
 * tries a buffer slightly larger than the input, and runs the mapping a second time with the
 * reported size when the result does not fit.
 */
#include "db/generated_lowercase.hpp"

#include <memory>

#include <unicode/ucasemap.h>

namespace quillory::db {

namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

using Utf8CaseMapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Runs one of ICU's UTF-8 case mappings; the text is returned unchanged should ICU fail.
std::string map_case(Utf8CaseMapping mapping, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale ("") gives the language-independent mapping.
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const auto length = static_cast<int32_t>(text.size());
    std::string mapped(text.size() + 8, '\0');
    int32_t needed = mapping(map.get(), mapped.data(), static_cast<int32_t>(mapped.size()), text.data(), length, &status);
    // Folding can lengthen text: three U+0390 take 6 bytes and get a buffer of 14, but their
    // folded form needs 18, which the call returns in needed.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        mapped.assign(static_cast<std::size_t>(needed), '\0');
        // ICU functions do nothing when handed a failed status, so it is cleared before the retry.
        status = U_ZERO_ERROR;
        // This buffer has no room for a terminator, which ICU reports as a warning that U_FAILURE
        // does not count.
        needed = mapping(map.get(), mapped.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    mapped.resize(static_cast<std::size_t>(needed));
    return mapped;
}

}  // namespace

std::string unicode_lower_case(std::string_view text) { return map_case(ucasemap_utf8ToLower, text); }

std::string unicode_case_fold(std::string_view text) { return map_case(ucasemap_utf8FoldCase, text); }

}  // namespace quillory::db
