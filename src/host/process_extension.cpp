// The process extension: ends the program, or starts it again.
#include <gio/gio.h>

#include <cstring>

#include "host/extensions.hpp"

namespace quillory::host {
namespace {

class ProcessExtension final : public Extension {
public:
    std::string_view id() const override { return "process"; }

    bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        if (command == "exit") {
            const auto code = args.find("code");
            reply.resolve("null");
            host.request_exit(code != args.end() && code->is_number_integer() ? code->get<int>() : 0);
            return true;
        }
        if (command == "restart") {
            gchar* program = g_file_read_link("/proc/self/exe", nullptr);
            // After an update replaced the program file, the link names the old file "<path> (deleted)";
            // the restart runs what is installed at the path now.
            if (program != nullptr && g_str_has_suffix(program, " (deleted)")) {
                program[strlen(program) - strlen(" (deleted)")] = '\0';
            }
            GError* error = nullptr;
            gchar* argv[] = {program, nullptr};
            if (program == nullptr || !g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
                reply.reject(std::string("Failed to restart: ") + (error != nullptr ? error->message : "program not found"));
                g_clear_error(&error);
            } else {
                reply.resolve("null");
                host.request_exit(0);
            }
            g_free(program);
            return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<Extension> make_process_extension() { return std::make_unique<ProcessExtension>(); }

}  // namespace quillory::host
