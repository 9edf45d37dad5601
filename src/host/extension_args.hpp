// Reading the arguments of an extension command.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory::host {

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_message(std::string_view key, std::string_view command, std::string_view reason);

std::expected<std::string, std::string> required_string(const nlohmann::json& args, std::string_view key,
                                                        std::string_view command);
// The same, without copying the text, which lives as long as `args`.
std::expected<std::string_view, std::string> required_string_view(const nlohmann::json& args, std::string_view key,
                                                                  std::string_view command);
std::expected<std::int64_t, std::string> required_integer(const nlohmann::json& args, std::string_view key,
                                                         std::string_view command);
std::optional<std::string> optional_string(const nlohmann::json& args, std::string_view key);
bool optional_bool(const nlohmann::json& args, std::string_view key, bool fallback);
// The object under "options" when there is one, else the arguments themselves.
const nlohmann::json& options_of(const nlohmann::json& args);

}  // namespace quillory::host
