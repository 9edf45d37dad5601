// The interface's permissions on the host extensions: which "plugin:<extension>|<command>" keys the
// built-in pages of window `main` may call.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quillory::app {

inline constexpr std::string_view kMainWindowLabel = "main";

// Every allowed key, sorted.
std::span<const std::string_view> permission_keys();

bool permission_table_holds(std::string_view key);

// "Command {key} not allowed by ACL"
std::string not_allowed_message(std::string_view key);

// Allows `key` only when the table holds it, the caller is window `main` and the calling page was
// loaded from the built-in files.
std::expected<void, std::string> check_permission(std::string_view key, std::string_view window_label,
                                                  bool from_builtin_page);

}  // namespace quillory::app
