// What the opener answers when it cannot open something. The page tells a missing path apart from
// every other failure by the first message's wording, so that text stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace quillory::app {

// "Path does not exist: <path>"
std::string missing_path_message(std::string_view path);

// "No application is set to open <name>."
std::string no_application_message(std::string_view name);

// "<name> could not be opened: <reason>"
std::string open_failed_message(std::string_view name, std::string_view reason);

}  // namespace quillory::app
