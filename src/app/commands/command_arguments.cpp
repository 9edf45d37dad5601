/*
 * Looks up keys for the typed getters and records the rejection text that stops further decoding.
 * A null from find() can mean a failure or an absent key, so callers test failed() before they
 * read it as absence.
 */
#include "app/commands/command_arguments.hpp"

namespace quillory::app {

const Json* CommandArguments::find(std::string_view key) {
    if (failed()) {
        return nullptr;
    }
    if (body_.is_binary()) {
        fail(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
        return nullptr;
    }
    if (!body_.is_object()) {
        // An array or null body counts as having no keys: required() then rejects it and
        // optional() gives none.
        return nullptr;
    }
    auto found = body_.find(key);
    return found == body_.end() ? nullptr : &*found;
}

void CommandArguments::fail(std::string_view key, const std::string& reason) {
    std::string message = "invalid args `";
    message.append(key);
    message.append("` for command `");
    message.append(command_);
    message.append("`: ");
    message.append(reason);
    message_ = std::move(message);
}

}  // namespace quillory::app
