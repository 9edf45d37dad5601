/*
 * Builds the opener's failure sentences by plain concatenation: path, name and reason go in
 * exactly as given, with no quoting, escaping or shortening.
 */
#include "app/desktop/opener_messages.hpp"

namespace quillory::app {

std::string missing_path_message(std::string_view path) { return "Path does not exist: " + std::string(path); }

std::string no_application_message(std::string_view name) {
    return "No application is set to open " + std::string(name) + ".";
}

std::string open_failed_message(std::string_view name, std::string_view reason) {
    return std::string(name) + " could not be opened: " + std::string(reason);
}

}  // namespace quillory::app
