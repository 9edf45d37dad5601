// The desktop web-view host: GTK window with its WebKit view, the built-in file scheme, the command
// bridge, events to the page, and the extensions. Everything here runs on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/config/permission_scope.hpp"
#include "host/builtin_file_table.hpp"
#include "host/reply.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _WebKitWebView WebKitWebView;

namespace quillory::host {

class Host;

// Everything the host runs with, built once before the window exists.
struct AppContext {
    std::span<const BuiltinFile> files;
    std::span<const unsigned char> window_icon_png;
};

// A file drag over the window, as the drag handlers see it; positions are physical pixels.
struct FileDragEvent {
    enum class Stage { Enter, Over, Drop, Leave };
    Stage stage;
    std::vector<std::string> paths;
    double x = 0.0;
    double y = 0.0;
    // Dragged paths left out of `paths` because they are not valid UTF-8, shown with each invalid
    // byte replaced by U+FFFD.
    std::vector<std::string> skipped = {};
};

// One call of the page that is not an extension's.
struct CommandRequest {
    std::string name;
    nlohmann::json args;
    Reply reply;
};

// A host extension: its commands arrive as "plugin:<id>|<command>" once the permission check passed.
class Extension {
public:
    virtual ~Extension() = default;
    virtual std::string_view id() const = 0;
    // Returns false when the extension has no such command.
    virtual bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) = 0;
    // What the host calls: the arguments are handed over, so that an extension that keeps them for
    // work done later can take them rather than copy them (they may hold hundreds of megabytes).
    virtual bool take_call(Host& host, std::string_view command, nlohmann::json&& args, Reply& reply) {
        return call(host, command, args, reply);
    }
    // A new document replaced the page (a reload, or the page shown again after its web process
    // ended): whatever the extension keeps for the page before it is of no use to anyone now.
    virtual void new_document() {}
};

struct RunOptions {
    bool automation = false;  // let WebKitWebDriver drive the window (test builds only)
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void add_extension(std::unique_ptr<Extension> extension);
    void set_setup(std::function<std::expected<void, std::string>(Host&)> setup);
    void set_menu_listener(std::function<void(Host&, std::string_view id)> listener);
    void set_window_listener(std::function<void(Host&, const FileDragEvent&)> listener);
    void set_command_handler(std::function<void(Host&, CommandRequest)> handler);

    // Builds the application (window, web view, setup step) and runs the event loop. Returns the exit
    // status requested through request_exit (0 when the window closes), or why the host could not run.
    std::expected<int, std::string> run(AppContext context, RunOptions options);

    // Sends an event to the page's listeners of `event`; events nobody listens to are dropped.
    void emit(std::string_view event, std::string_view payload_json);
    // Counts the page's subscriptions, so that emit can skip events nobody listens to.
    int add_listener(std::string_view event);
    void remove_listener(std::string_view event);

    // Every way out of the program comes here (Quit, the window's close button, quit_app, process exit).
    // The page is first asked to finish its pending saves ("app://before-exit"); the event loop ends
    // once it has answered, or after a bounded wait, and run returns `code`. Requests made while the
    // page is being waited for change nothing.
    void request_exit(int code);

    // Called by the menu and drag code.
    void menu_activated(std::string_view id);
    void file_drag(const FileDragEvent& event);

    // The setup step puts the menu bar above the view; its accelerators go into accelerators().
    void set_menu_bar(GtkWidget* menu_bar);
    GtkAccelGroup* accelerators() const;

    GtkWindow* window() const;
    WebKitWebView* web_view() const;
    const AppContext& context() const { return context_; }
    app::FileAccessGrants& file_grants() { return file_grants_; }

    // Routes one call from the page (already checked to come from the built-in origin).
    void handle_call(std::string name, nlohmann::json args, Reply reply);

private:
    void end_event_loop();

    struct Gtk;
    std::unique_ptr<Gtk> gtk_;
    AppContext context_;
    std::vector<std::unique_ptr<Extension>> extensions_;
    std::function<std::expected<void, std::string>(Host&)> setup_;
    std::function<void(Host&, std::string_view)> menu_listener_;
    std::function<void(Host&, const FileDragEvent&)> window_listener_;
    std::function<void(Host&, CommandRequest)> command_handler_;
    std::map<std::string, int, std::less<>> listened_events_;
    int next_listener_id_ = 1;
    int exit_code_ = 0;
    bool exit_requested_ = false;
    app::FileAccessGrants file_grants_;
};

}  // namespace quillory::host
