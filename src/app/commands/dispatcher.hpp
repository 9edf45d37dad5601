// The command dispatcher: the one entry from the page into the application's own commands.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillory::app {

// Ends the event loop with an exit code; the host implements it, tests fake it.
class ExitRequester {
public:
    virtual ~ExitRequester() = default;
    virtual void request_exit(int code) = 0;
};

enum class DispatchStatus {
    Ok,          // text is the result as JSON text
    Error,       // text is the one error message
    NotHandled,  // the name is none of the application's commands
};

struct DispatchResult {
    DispatchStatus status;
    std::string text;
};

// Runs one command: decodes its arguments from `args`, runs its body and answers with JSON text or a
// message. Runs on the caller's thread and opens its own database connection.
DispatchResult dispatch(std::string_view command, const nlohmann::json& args, ExitRequester& exit);

// The rejection for a command name that dispatch does not handle: "Command {name} not found".
std::string command_not_found_message(std::string_view name);

}  // namespace quillory::app
