// The program's entry: finishes or undoes an update that was cut off, registers the host extensions and
// the hooks, builds the application context on its own thread, then runs the window and its event loop.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "app/commands/dispatcher.hpp"
#include "host/app_context.hpp"
#include "host/builtin_file_table.hpp"
#include "host/extensions.hpp"
#include "host/file_drop.hpp"
#include "host/host.hpp"
#include "host/menu_bar.hpp"
#include "host/window_icon.hpp"

namespace {

using namespace quillory;

constexpr int kStartupFailureStatus = 101;

// Lets the application's commands end the event loop (quit_app).
class HostExit final : public app::ExitRequester {
public:
    explicit HostExit(host::Host& host) : host_(host) {}
    void request_exit(int code) override { host_.request_exit(code); }

private:
    host::Host& host_;
};

void invoke_handler(host::Host& host, host::CommandRequest request) {
    HostExit exit(host);
    const auto result = app::dispatch(request.name, request.args, exit);
    switch (result.status) {
    case app::DispatchStatus::Ok: request.reply.resolve(result.text); break;
    case app::DispatchStatus::Error: request.reply.reject(result.text); break;
    case app::DispatchStatus::NotHandled: request.reply.reject(app::command_not_found_message(request.name)); break;
    }
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kStartupFailureStatus);
}

int run(host::RunOptions options, host::UpdaterSettings updater) {
    host::finish_interrupted_updates();
    host::Host host;
    host.add_extension(host::make_opener_extension());
    host.add_extension(host::make_dialog_extension());
    host.add_extension(host::make_fs_extension());
    host.add_extension(host::make_updater_extension(std::move(updater)));
    host.add_extension(host::make_process_extension());
    host.add_extension(host::make_path_extension());
    host.add_extension(host::make_event_extension());
    host.add_extension(host::make_app_extension());
    host.add_extension(host::make_package_extension());
    host.add_extension(host::make_export_file_extension());

    host.set_setup([](host::Host& h) { return host::build_app_menu(h); });
    host.set_menu_listener([](host::Host& h, std::string_view id) { host::handle_menu_event(h, id); });
    host.set_window_listener([](host::Host& h, const host::FileDragEvent& event) { host::handle_file_drop(h, event); });
    host.set_command_handler([](host::Host& h, host::CommandRequest request) { invoke_handler(h, std::move(request)); });

    auto context = host::build_context_on_thread(host::builtin_file_table(), host::window_icon_png());
    if (!context) {
        if (context.error().kind == host::ContextFailure::Kind::ThreadNotCreated) fail(context.error().message);
        fail("the generated application context failed during its creation: " + context.error().message);
    }
    auto status = host.run(*context, options);
    if (!status) fail("error while running the application: " + status.error());
    return *status;
}

}  // namespace

int main(int argc, char** argv) {
    host::RunOptions options;
    auto updater = host::default_updater_settings();
#ifdef QUILLORY_AUTOMATION
    // Test builds take "--automation" (WebKitWebDriver starts the program with it) and may point the
    // updater at a test server: "--update-endpoint URL" and "--update-ca FILE". A driven program
    // without a test server asks no outside host for updates.
    bool endpoint_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--automation") {
            options.automation = true;
        } else if (argument == "--update-endpoint" && i + 1 < argc) {
            updater.endpoints = {argv[++i]};
            endpoint_given = true;
        } else if (argument == "--update-ca" && i + 1 < argc) {
            updater.ca_file = argv[++i];
        }
    }
    if (options.automation && !endpoint_given) updater.endpoints.clear();
#else
    (void)argc;
    (void)argv;
#endif
    return run(options, std::move(updater));
}
