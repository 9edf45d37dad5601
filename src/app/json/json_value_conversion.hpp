// Conversion of one parsed JSON value to a native value, with the reasons given when it does not fit.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory::app {

using Json = nlohmann::json;

template <typename T>
using Converted = std::expected<T, std::string>;

// Describes the offending value inside a reason: "null", "boolean `true`", "integer `7`",
// "floating point `2.0`", "string \"x\"", "sequence", "map".
std::string describe_found(const Json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const Json& value, std::string_view expected);

// A number written without fraction or exponent, from -2^63 to 2^63-1.
Converted<std::int64_t> to_i64(const Json& value);
// Any number; integers are converted to the nearest double.
Converted<double> to_f64(const Json& value);
// `true` or `false` only.
Converted<bool> to_bool(const Json& value);
// A string only, taken exactly as sent.
Converted<std::string> to_text(const Json& value);

// null gives none; any other value is converted by `convert`.
template <typename Convert>
auto to_optional(const Json& value, Convert convert)
    -> Converted<std::optional<typename decltype(convert(value))::value_type>> {
    if (value.is_null()) {
        return std::nullopt;
    }
    auto converted = convert(value);
    if (!converted) {
        return std::unexpected(std::move(converted.error()));
    }
    return std::optional{std::move(*converted)};
}

}  // namespace quillory::app
