/*
 * Reads command arguments out of JSON without throwing on a missing or mistyped value. The
 * required readers return either the value or a finished error message that can be passed straight
 * to a reply, while the optional ones treat a wrong type like a missing key. Arguments that are
 * not a JSON object behave as if every key were missing, because find then returns end().
 */
#include "host/extension_args.hpp"

#include <limits>

namespace quillory::host {

std::string invalid_args_message(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::expected<std::string_view, std::string> required_string_view(const nlohmann::json& args, std::string_view key,
                                                                  std::string_view command) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        // For key "path" of command "mkdir" the whole text reads: invalid args `path` for command
        // `mkdir`: command mkdir missing required key path.
        return std::unexpected(invalid_args_message(key, command, "command " + std::string(command) +
                                                                     " missing required key " + std::string(key)));
    }
    if (!it->is_string()) return std::unexpected(invalid_args_message(key, command, "expected a string"));
    return std::string_view(it->get_ref<const std::string&>());
}

std::expected<std::string, std::string> required_string(const nlohmann::json& args, std::string_view key,
                                                        std::string_view command) {
    auto text = required_string_view(args, key, command);
    if (!text) return std::unexpected(text.error());
    return std::string(*text);
}

std::expected<std::int64_t, std::string> required_integer(const nlohmann::json& args, std::string_view key,
                                                         std::string_view command) {
    const auto it = args.find(key);
    // Unsigned values above the signed maximum are refused, since the conversion below would turn
    // them negative: 9223372036854775807 passes, 9223372036854775808 does not. A number written as
    // 3.0 is a float and is refused too.
    if (it == args.end() || !it->is_number_integer() ||
        (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        return std::unexpected(invalid_args_message(key, command, "expected an integer"));
    }
    return it->get<std::int64_t>();
}

std::optional<std::string> optional_string(const nlohmann::json& args, std::string_view key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool optional_bool(const nlohmann::json& args, std::string_view key, bool fallback) {
    const auto it = args.find(key);
    // Only a real JSON boolean counts; 1 or "true" gives the fallback.
    return it != args.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The result refers into `args`, so it must not be used after `args` is gone.
const nlohmann::json& options_of(const nlohmann::json& args) {
    const auto it = args.find("options");
    return it != args.end() && it->is_object() ? *it : args;
}

}  // namespace quillory::host
