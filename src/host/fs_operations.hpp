// The file-system commands of the interface, without their scope check: each takes the command's
// arguments and answers with JSON text or a message. They run on a worker thread.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory::host {

// The path argument of an fs command, or the message for a missing or malformed one.
std::expected<std::filesystem::path, std::string> fs_path_argument(std::string_view command, const nlohmann::json& args);

bool is_fs_command(std::string_view command);

// Runs `command`; nothing when there is no such command.
std::optional<std::expected<std::string, std::string>> run_fs_command(std::string_view command,
                                                                     const nlohmann::json& args);

}  // namespace quillory::host
