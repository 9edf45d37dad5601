/*
 * Turns one parsed JSON value into a native integer, double, boolean or string, or into a message
 * saying what was found instead. Each conversion tests the stored type and never reads a number
 * out of a string, so "7" in quotes is refused as an integer. Failures come back as the error side
 * of the result, with the found value worded by describe_found.
 */
#include "app/json/json_value_conversion.hpp"

#include <limits>

#include "app/json/json_writer.hpp"

namespace quillory::app {

std::string describe_found(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float:
            return "floating point `" + format_double(value.get<double>()) + "`";
        case Json::value_t::string: {
            std::string text = "string \"";
            // Escaping keeps a quote or line break in the value from breaking the quoted form in
            // the message.
            append_escaped(text, value.get_ref<const std::string&>());
            text.push_back('"');
            return text;
        }
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::binary:
            return "byte array";
        case Json::value_t::discarded:
            break;
    }
    // Reached for a discarded value, which has no content to describe.
    return "unit value";
}

std::string invalid_type(const Json& value, std::string_view expected) {
    std::string message = "invalid type: " + describe_found(value) + ", expected ";
    message.append(expected);
    return message;
}

Converted<std::int64_t> to_i64(const Json& value) {
    // is_number_integer is true for unsigned values too, so this test has to come first; otherwise
    // a large value would skip the range check.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more would turn negative in the cast below.
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::unexpected("invalid value: " + describe_found(value) + ", expected i64");
        }
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::unexpected(invalid_type(value, "i64"));
}

Converted<double> to_f64(const Json& value) {
    if (value.is_number_unsigned()) {
        // Above 2^53 not every integer has its own double: 9007199254740993 becomes
        // 9007199254740992.
        return static_cast<double>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return static_cast<double>(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        return value.get<double>();
    }
    return std::unexpected(invalid_type(value, "f64"));
}

Converted<bool> to_bool(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    return std::unexpected(invalid_type(value, "a boolean"));
}

Converted<std::string> to_text(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return std::unexpected(invalid_type(value, "a string"));
}

}  // namespace quillory::app
