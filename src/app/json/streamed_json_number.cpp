/*
 * Gathers a number into significant digits, a decimal point position and an exponent, then
 * rebuilds a short text from them for json_number_value to convert. An object that has already
 * taken a number needs clear before the next one, because take only adds to the state.
 */
#include "app/json/streamed_json_number.hpp"

#include <algorithm>

#include "app/json/json_number_value.hpp"

namespace quillory::app {

namespace {

constexpr std::size_t kKeptDigits = 800;
constexpr std::int64_t kExponentCeiling = 1000000000;

}  // namespace

void StreamedJsonNumber::clear() {
    part_ = Part::Integer;
    negative_ = exponent_negative_ = dropped_nonzero_ = false;
    digits_.clear();
    point_ = exponent_ = 0;
}

void StreamedJsonNumber::keep_digit(char c) {
    if (digits_.size() < kKeptDigits) {
        digits_.push_back(c);
    } else if (c != '0') {
        dropped_nonzero_ = true;
    }
}

void StreamedJsonNumber::take(char c) {
    if (c == '.') {
        part_ = Part::Fraction;
        return;
    }
    if (c == 'e' || c == 'E') {
        part_ = Part::Exponent;
        return;
    }
    if (c == '-' || c == '+') {
        if (c == '-') (part_ == Part::Exponent ? exponent_negative_ : negative_) = true;
        return;
    }
    switch (part_) {
        case Part::Integer:
            // Zeros before the first significant digit (JSON allows one) say nothing.
            if (digits_.empty() && c == '0') return;
            keep_digit(c);
            // Counts digits that keep_digit drops as well, so the magnitude stays right.
            ++point_;
            return;
        case Part::Fraction:
            if (digits_.empty() && c == '0') {
                // 0.0012e5 leaves digits 12 and point_ -2, so value builds "0.12e3", which is 120.
                --point_;
                return;
            }
            keep_digit(c);
            return;
        case Part::Exponent:
            // Capping at each step keeps the multiplication from overflowing, however many
            // exponent digits arrive.
            exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentCeiling);
            return;
    }
}

double StreamedJsonNumber::value() const {
    if (digits_.empty()) return negative_ ? -0.0 : 0.0;
    std::string text = negative_ ? "-0." : "0.";
    text += digits_;
    // The extra 1 stands for the dropped tail, so a value just above a rounding tie is not taken
    // for the tie itself.
    if (dropped_nonzero_) text.push_back('1');
    text += 'e';
    text += std::to_string(point_ + (exponent_negative_ ? -exponent_ : exponent_));
    return json_number_value(text);
}

}  // namespace quillory::app
