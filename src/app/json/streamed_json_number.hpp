// The value of a JSON number read a character at a time, in a fixed amount of memory however long
// its text is. Past the 800th significant digit only whether any further digit is not zero is kept:
// a double needs at most 767 significant digits to be rounded correctly, so the value rounds the
// same. An exponent past a billion saturates, which strtod turns into an infinity or zero anyway.
#pragma once

#include <cstdint>
#include <string>

namespace quillory::app {

class StreamedJsonNumber {
public:
    void clear();
    // The next character of a number text that follows the JSON grammar.
    void take(char c);
    // Rounded to the nearest double, as json_number_value gives it for the whole text.
    double value() const;

private:
    enum class Part : std::uint8_t { Integer, Fraction, Exponent };
    void keep_digit(char c);

    Part part_ = Part::Integer;
    bool negative_ = false;
    bool exponent_negative_ = false;
    bool dropped_nonzero_ = false;  // a significant digit past those kept was not zero
    std::string digits_;            // the significant digits: the value is 0.<digits> × 10^(point_ ± exponent_)
    std::int64_t point_ = 0;
    std::int64_t exponent_ = 0;
};

}  // namespace quillory::app
