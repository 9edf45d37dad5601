// Takes a command's arguments out of its body one key at a time, in the order the caller asks for them.
// After the first failure every later request is skipped and message() holds the rejection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/json/json_value_conversion.hpp"

namespace quillory::app {

class CommandArguments {
public:
    CommandArguments(const Json& body, std::string_view command) : body_(body), command_(command) {}

    // A key that must be present; `convert` turns its value into the native value.
    template <typename Convert>
    auto required(std::string_view key, Convert convert) -> typename decltype(convert(std::declval<Json>()))::value_type {
        using Value = typename decltype(convert(std::declval<Json>()))::value_type;
        const Json* value = find(key);
        if (failed()) {
            return Value{};
        }
        if (value == nullptr) {
            fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
            return Value{};
        }
        return take(key, convert(*value));
    }

    // A key that may be absent or null, both meaning none.
    template <typename Convert>
    auto optional(std::string_view key, Convert convert)
        -> std::optional<typename decltype(convert(std::declval<Json>()))::value_type> {
        const Json* value = find(key);
        if (failed() || value == nullptr) {
            return std::nullopt;
        }
        return take(key, to_optional(*value, convert));
    }

    bool failed() const { return message_.has_value(); }
    // "invalid args `{key}` for command `{command}`: {reason}"
    const std::string& message() const { return *message_; }

private:
    // The value under `key`, or null when the body has no such key. A body of raw bytes fails here.
    const Json* find(std::string_view key);
    void fail(std::string_view key, const std::string& reason);

    template <typename Value>
    Value take(std::string_view key, Converted<Value> converted) {
        if (!converted) {
            fail(key, converted.error());
            return Value{};
        }
        return std::move(*converted);
    }

    const Json& body_;
    std::string_view command_;
    std::optional<std::string> message_;
};

}  // namespace quillory::app
