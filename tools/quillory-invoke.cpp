// Runs application commands from standard input against the data folder of the environment, for tests,
// benchmarks and debugging. Each input line is one request, {"cmd": NAME, "args": {...}}; each output
// line is {"ok": RESULT} or {"err": MESSAGE}. quit_app answers and then ends the tool with its code.
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/dispatcher.hpp"
#include "app/json/json_writer.hpp"

namespace {

using quillory::app::DispatchStatus;

class RecordedExit : public quillory::app::ExitRequester {
public:
    void request_exit(int code) override { code_ = code; }
    std::optional<int> code() const { return code_; }

private:
    std::optional<int> code_;
};

void print_error(const std::string& message) {
    quillory::app::JsonWriter text;
    text.string(message);
    std::cout << "{\"err\":" << text.text() << "}\n";
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    RecordedExit exit;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        nlohmann::json request;
        try {
            request = nlohmann::json::parse(line);
        } catch (const nlohmann::json::parse_error& error) {
            print_error(std::string("request is not JSON: ") + error.what());
            continue;
        }
        if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
            print_error("request needs a string \"cmd\"");
            continue;
        }
        const std::string command = request["cmd"].get<std::string>();
        const nlohmann::json args = request.value("args", nlohmann::json::object());

        auto result = quillory::app::dispatch(command, args, exit);
        switch (result.status) {
            case DispatchStatus::Ok:
                std::cout << "{\"ok\":" << result.text << "}\n";
                break;
            case DispatchStatus::Error:
                print_error(result.text);
                break;
            case DispatchStatus::NotHandled:
                print_error(quillory::app::command_not_found_message(command));
                break;
        }
        std::cout.flush();
        if (exit.code()) {
            return *exit.code();
        }
    }
    return 0;
}
