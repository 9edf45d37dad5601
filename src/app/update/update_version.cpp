/*
 * Reads version texts into numbers and pre-release identifiers and orders two of them. The parser
 * cuts the text from the back, first the build part, then the pre-release, and reads the three
 * numbers from what is left. The comparison relies on what the parser has refused, above all
 * leading zeros, so it should be given parsed versions. Text that does not parse is never reported
 * as newer.
 */
#include "app/update/update_version.hpp"

#include <charconv>

namespace quillory::app {
namespace {

bool is_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A numeric part: digits without a leading zero (except "0" itself) that fit in 64 bits.
std::optional<std::uint64_t> numeric_part(std::string_view text) {
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a value above 18446744073709551615 as out of range, so such a version is
    // refused rather than wrapped round.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_identifier_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The flag separates the two users: a pre-release refuses numbers with a leading zero, build
// metadata allows them. "1.0.0-01" therefore fails while "1.0.0+01" is read.
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool numeric_without_leading_zero) {
    std::vector<std::string> parts;
    while (true) {
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        // This catches an empty text as well as a leading, doubled or final dot, as in "rc..1" or
        // "rc.".
        if (part.empty()) return std::nullopt;
        for (char c : part) {
            if (!is_identifier_character(c)) return std::nullopt;
        }
        if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
        parts.emplace_back(part);
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

int compare_identifier(const std::string& a, const std::string& b) {
    const bool a_numeric = is_digits(a);
    const bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros the longer number is the larger one, so "9" orders before "10" by
        // length alone. Numbers of equal length order as text, and no size can overflow.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (a_numeric != b_numeric) return a_numeric ? -1 : 1;  // numeric identifiers order first
    // Text is compared by character code, so capital letters order before small ones.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    // The build part goes first because it may contain hyphens: in "1.0.0+a-b" the hyphen starts
    // no pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        if (!identifiers(text.substr(plus + 1), false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    SemanticVersion version;
    // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-rc-1" has
    // the single identifier "rc-1".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        auto prerelease = identifiers(text.substr(dash + 1), true);
        if (!prerelease) return std::nullopt;
        version.prerelease = std::move(*prerelease);
        text = text.substr(0, dash);
    }
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        const auto value = numeric_part(text.substr(0, dot));
        if (!value) return std::nullopt;
        *fields[i] = *value;
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return version;
}

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    for (auto [x, y] : {std::pair(a.major, b.major), std::pair(a.minor, b.minor), std::pair(a.patch, b.patch)}) {
        if (x != y) return x < y ? -1 : 1;
    }
    // A pre-release orders before the release itself.
    if (a.prerelease.empty() != b.prerelease.empty()) return a.prerelease.empty() ? 1 : -1;
    for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        if (const int order = compare_identifier(a.prerelease[i], b.prerelease[i]); order != 0) return order;
    }
    // When all shared identifiers are equal, the longer list is the newer one: "1.0.0-alpha"
    // orders before "1.0.0-alpha.1".
    if (a.prerelease.size() == b.prerelease.size()) return 0;
    return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = parse_semantic_version(candidate);
    const auto b = parse_semantic_version(current);
    return a && b && compare_versions(*a, *b) > 0;
}

}  // namespace quillory::app
