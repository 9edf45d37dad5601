/*
 * Orders names by a folded key first and by raw bytes on a tie, and orders paths by applying that
 * to one component at a time. Two different names therefore never compare equal.
 */
#include "db/name_order.hpp"

#include <algorithm>

#include "db/folder_names.hpp"
#include "db/generated_lowercase.hpp"

namespace quillory::db {

namespace {

bool is_ascii(std::string_view bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string fold_ascii(std::string_view bytes) {
    std::string folded(bytes);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

int three_way(std::string_view a, std::string_view b) {
    const int order = a.compare(b);  // unsigned bytes: char_traits<char>::compare behaves as memcmp
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Cuts the first name off `rest`: "a/b" gives "a" and leaves "b", and a last name leaves nothing.
std::string_view next_component(std::string_view& rest) {
    const auto slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    return component;
}

}  // namespace

std::string case_folded_name(std::string_view name_bytes) {
    // For ASCII, Unicode folding changes only A-Z, so both branches give keys that can be compared
    // with each other.
    if (is_ascii(name_bytes)) return fold_ascii(name_bytes);
    return unicode_case_fold(name_to_text(name_bytes).text);
}

// "B" and "a" fold to "b" and "a", so "a" goes first; "A" and "a" tie, and byte 0x41 puts "A"
// first.
int compare_folded_names(std::string_view folded_a, std::string_view a, std::string_view folded_b,
                         std::string_view b) {
    const int by_fold = three_way(folded_a, folded_b);
    return by_fold != 0 ? by_fold : three_way(a, b);
}

int compare_names(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    return compare_folded_names(case_folded_name(a), a, case_folded_name(b), b);
}

bool path_before_in_name_order(std::string_view a, std::string_view b) {
    std::string_view rest_a = a;
    std::string_view rest_b = b;
    while (!rest_a.empty() && !rest_b.empty()) {
        const std::string_view name_a = next_component(rest_a);
        const std::string_view name_b = next_component(rest_b);
        if (const int order = compare_names(name_a, name_b); order != 0) return order < 0;
    }
    // Equal paths give false, as a sort needs. With "a", "a/b" and "a b", the folder's content
    // stays directly behind it, although a space sorts before "/" as a byte.
    return rest_a.empty() && !rest_b.empty();
}

}  // namespace quillory::db
