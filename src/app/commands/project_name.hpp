// The project-name rule shared by creating and renaming a project.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quillory::app {

// `text` without the characters of the Unicode White_Space property at either end.
std::string_view trim_unicode_white_space(std::string_view text);

// The trimmed name, or "Project name is required" when nothing is left.
std::expected<std::string, std::string> checked_project_name(std::string_view name);

}  // namespace quillory::app
