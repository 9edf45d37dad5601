/*
 * Names come in as raw bytes, and the functions differ in what they make of ill-formed UTF-8:
 * name_to_text substitutes and reports it, last_path_component_text gives an empty text, and
 * is_dot_name answers false. Plain ASCII skips ICU; other names go to UTF-16 and back.
 */
#include "db/folder_names.hpp"

#include "db/posix_path.hpp"
#include "db/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <unicode/ustring.h>

namespace quillory::db {

namespace {

bool is_ascii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Converts through UTF-16 with ICU, which substitutes U+FFFD for each maximal ill-formed subpart.
NameText convert_with_substitution(std::string_view bytes) {
    const auto length = static_cast<std::int32_t>(bytes.size());
    // One UTF-8 byte yields at most one UTF-16 unit, so the byte count is enough; the extra unit
    // holds the terminator.
    std::vector<UChar> wide(bytes.size() + 1);
    std::int32_t wide_length = 0;
    std::int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<std::int32_t>(wide.size()), &wide_length,
                         bytes.data(), length, 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) {
        return {std::string(bytes), false};
    }
    // A UTF-16 unit needs at most three bytes, and a surrogate pair needs four of its six. The
    // text can outgrow the input: a lone byte 0xFF becomes the three bytes of U+FFFD.
    std::string text(static_cast<std::size_t>(wide_length) * 3 + 1, '\0');
    std::int32_t text_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), static_cast<std::int32_t>(text.size()), &text_length, wide.data(),
                wide_length, &status);
    if (U_FAILURE(status)) {
        return {std::string(bytes), false};
    }
    text.resize(static_cast<std::size_t>(text_length));
    // A U+FFFD already encoded in the input is not a substitution, so such a name stays valid.
    return {std::move(text), substitutions == 0};
}

}  // namespace

NameText name_to_text(std::string_view bytes) {
    if (is_ascii(bytes)) {
        return {std::string(bytes), true};
    }
    return convert_with_substitution(bytes);
}

std::string join_folder_path(std::string_view folder, std::string_view name) {
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    // An empty folder also gets the slash: "" and "a" give "/a".
    if (joined.empty() || joined.back() != '/') {
        joined.push_back('/');
    }
    joined.append(name);
    return joined;
}

std::string last_path_component_text(std::string_view path) {
    std::optional<std::string> name = path_file_name(path);
    return name && is_well_formed_utf8(*name) ? std::move(*name) : std::string();
}

bool is_dot_name(std::string_view name_bytes) {
    // An ill-formed name beginning with "." is not left out by this test, so the tree scan goes on
    // to report it as skipped.
    return name_bytes.starts_with('.') && is_well_formed_utf8(name_bytes);
}

bool is_system_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

}  // namespace quillory::db
