/*
 * Builds one GTK window around a web view, runs its event loop, and carries calls from the page to
 * native handlers and events back to the page. A page message becomes a JSON call with a reply
 * object, which goes to the command handler or, after a permission check, to the extension its
 * name points at. Events travel the other way as scripts, and just for names the page has
 * subscribed to. The setup callback must be set before run, which calls it once the widgets exist
 * and before the window shows. Exit requests may first wait for the page, and then the end of the
 * loop lets run return the exit code.
 */
#include "host/host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "app/config/app_config.hpp"
#include "app/commands/dispatcher.hpp"
#include "app/desktop/exit_request.hpp"
#include "app/json/json_text_reader.hpp"
#include "app/json/json_writer.hpp"
#include "app/config/permission_table.hpp"
#include "host/builtin_scheme.hpp"
#include "host/context_menu.hpp"
#include "host/desktop_identity.hpp"
#include "host/file_drop.hpp"
#include "host/first_paint_report.hpp"
#include "host/page_scripts.hpp"
#include "host/page_wait.hpp"
#include "host/palette_follower.hpp"
#include "host/painting_mode.hpp"
#include "host/session_bus.hpp"

namespace quillory::host {

// These pointers are null until run fills them, which is why emit and request_exit test the view.
// They hold no references of their own: the window keeps the box and the accelerator group alive,
// and the box keeps the view.
struct Host::Gtk {
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
    WebKitWebView* view = nullptr;
    GtkAccelGroup* accelerators = nullptr;
    bool automation = false;
};

namespace {

std::string builtin_page_uri(std::string_view page) { return std::string(kBuiltinOrigin) + std::string(page); }

// The source is copied because WebKit wants a terminated string and a view need not be one.
// Injection at document start puts the script in place before the page's own code runs. The
// manager takes its own reference, so this one is released.
void add_script(WebKitUserContentManager* manager, std::string_view source) {
    const std::string text(source);
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// Each path either rejects the reply or hands it on, and returns TRUE to tell WebKit that the
// answer is taken care of here.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* raw_reply, gpointer data) {
    auto* host = static_cast<Host*>(data);
    Reply reply(raw_reply, jsc_value_get_context(message));
    nlohmann::json call;
    // A message that is not a string leaves the call null, and the shape check below then rejects
    // it like any other malformed call.
    if (jsc_value_is_string(message)) {
        char* text = jsc_value_to_string(message);
        call = app::read_json_text(text);
        g_free(text);
    }
    if (!call.is_object() || !call.contains("name") || !call["name"].is_string()) {
        reply.reject("A call needs a command name");
        return TRUE;
    }
    auto name = std::move(call["name"].get_ref<std::string&>());
    // Only the built-in pages may reach the native side; the view never shows anything else, but a
    // call is refused outright should another page ever be loaded.
    const char* uri = webkit_web_view_get_uri(host->web_view());
    if (uri == nullptr || !is_builtin_uri(uri)) {
        reply.reject(app::not_allowed_message(name));
        return TRUE;
    }
    // Moved, not copied: the arguments may hold a string of hundreds of megabytes.
    auto found = call.find("args");
    // Missing arguments, or ones that are not an object, become an empty object, so handlers can
    // look up keys without testing the type first.
    nlohmann::json args = found != call.end() && found->is_object() ? std::move(*found) : nlohmann::json::object();
    host->handle_call(std::move(name), std::move(args), std::move(reply));
    return TRUE;
}

// The opener's rules decide first, and a refused address is dropped silently. A failed launch is
// just logged, as no caller waits for a result.
void open_outside(const char* uri) {
    if (!app::opener_may_open_url(uri)) return;
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        g_warning("cannot open %s: %s", uri, error->message);
        g_error_free(error);
    }
}

// Keeps the view on the built-in pages: other addresses open outside through the opener's rules.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Response decisions are left to WebKit's default handling. They are also not navigation
    // decisions, so the cast below would be wrong for them.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && (is_builtin_uri(uri) || std::string_view(uri) == "about:blank")) {
        // Built-in addresses load just as ordinary navigations. One that asks for a new window
        // falls through and is ignored like an outside address.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    webkit_policy_decision_ignore(decision);
    // An outside address opens just when the user acted, by a click for example. A navigation
    // started by a script alone is dropped.
    if (uri != nullptr && webkit_navigation_action_is_user_gesture(action)) open_outside(uri);
    return TRUE;
}

// A script that hands the event to the page's listeners; its value is a promise that settles once
// every listener's answer has.
std::string delivery_script(std::string_view event, std::string_view payload_json) {
    // For the event saved and the payload {"x":1} the call reads __quilloryDeliver("saved",
    // {"x":1}). The name is escaped, but the payload is pasted in as it stands, so it must already
    // be valid JSON. The leading return means the text has to run as a function body.
    std::string script = "return window.__quilloryDeliver && window.__quilloryDeliver(\"";
    app::append_escaped(script, event);
    script += "\", ";
    script.append(payload_json);
    script += ");";
    return script;
}

void set_default_icon(std::span<const unsigned char> png) {
    if (png.empty()) return;
    // The stream reads the caller's bytes in place without copying them, so they must outlive it.
    // An image that cannot be decoded leaves the default icon unchanged.
    GInputStream* stream = g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr);
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr)) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
    g_object_unref(stream);
}

#ifdef QUILLORY_AUTOMATION
// The driver is given the window's existing view instead of a new one, so it works on the same
// page the user would see.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Host*>(data)->web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quillory");
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}
#endif

}  // namespace

Host::Host() : gtk_(std::make_unique<Gtk>()) {}
// Defined here because destroying the unique_ptr needs the full definition of Gtk.
Host::~Host() = default;

// Ids should be unique: handle_call stops at the first extension with a matching id, so a later
// one under the same id is not reached.
void Host::add_extension(std::unique_ptr<Extension> extension) { extensions_.push_back(std::move(extension)); }
void Host::set_setup(std::function<std::expected<void, std::string>(Host&)> setup) { setup_ = std::move(setup); }
void Host::set_menu_listener(std::function<void(Host&, std::string_view)> listener) { menu_listener_ = std::move(listener); }
void Host::set_window_listener(std::function<void(Host&, const FileDragEvent&)> listener) {
    window_listener_ = std::move(listener);
}
void Host::set_command_handler(std::function<void(Host&, CommandRequest)> handler) {
    command_handler_ = std::move(handler);
}

GtkWindow* Host::window() const { return GTK_WINDOW(gtk_->window); }
WebKitWebView* Host::web_view() const { return gtk_->view; }
GtkAccelGroup* Host::accelerators() const { return gtk_->accelerators; }

// Needs the box, so it can be called from the setup callback at the earliest. The view is packed
// from the end and takes the spare height; position 0 puts the bar above anything else packed from
// the start.
void Host::set_menu_bar(GtkWidget* menu_bar) {
    gtk_box_pack_start(GTK_BOX(gtk_->box), menu_bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(gtk_->box), menu_bar, 0);
}

std::expected<int, std::string> Host::run(AppContext context, RunOptions options) {
    context_ = context;
    prefer_cpu_painting_without_gpu();
    export_session_bus_address();
    // Unlike gtk_init, this returns when there is no display instead of ending the process, so the
    // caller gets a message.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("cannot open the display");
    apply_desktop_identity();
    const auto& config = app::main_window_config();
    set_default_icon(context_.window_icon_png);

    WebKitWebContext* web_context = webkit_web_context_get_default();
    register_builtin_scheme(web_context, context_.files);
    gtk_->automation = options.automation;
#ifdef QUILLORY_AUTOMATION
    if (options.automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
#endif

    // Scripts and handlers are added before the view is created and its first load begins, so that
    // the first document already has them.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_script(content, bridge_script());
    add_script(content, link_interception_script());
    add_script(content, dialog_script());
    follow_page_palette(content);
    const std::string handler_name(kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name.c_str(), nullptr);
    // The handler's name is the signal's detail, so on_message gets the messages of this handler
    // alone and not those of the first-paint report.
    g_signal_connect(content, ("script-message-with-reply-received::" + handler_name).c_str(), G_CALLBACK(on_message), this);
#ifdef QUILLORY_AUTOMATION
    if (options.automation) attach_first_paint_report(content);
#endif

    // WebKit accepts these properties just at construction, hence g_object_new instead of setters
    // afterwards. The view takes its own reference to the manager, so the one held here can go.
    gtk_->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                              content, "is-controlled-by-automation", options.automation, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(gtk_->view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    g_signal_connect(gtk_->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    bool report_context_menus = false;
#ifdef QUILLORY_AUTOMATION
    report_context_menus = options.automation;
#endif
    attach_context_menu_filter(gtk_->view, report_context_menus);
    reset_palette_on_new_documents(gtk_->view);
    g_signal_connect(gtk_->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         // Commit is the moment the new document replaces the old. Clearing at an
                         // earlier load event would cut off a page that is still showing. The
                         // reload after a lost web process passes through here too.
                         if (event != WEBKIT_LOAD_COMMITTED) return;
                         // A new document starts without subscriptions, and with nothing the one before held.
                         auto* host = static_cast<Host*>(data);
                         host->listened_events_.clear();
                         for (auto& extension : host->extensions_) extension->new_document();
                     }),
                     this);
    g_signal_connect(gtk_->view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
                         // Show the page again rather than leave a blank window.
                         webkit_web_view_reload(view);
                     }),
                     nullptr);
    // The page opens no windows of its own; links meant for one go through the opener.
    // The web process starts with the first load; starting it now overlaps its launch with the
    // building of the window and the menu.
    webkit_web_view_load_uri(gtk_->view, builtin_page_uri(config.page).c_str());
    // Null tells WebKit that no new view is made; by then the address has gone to the opener.
    g_signal_connect(gtk_->view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer) -> GtkWidget* {
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         if (uri != nullptr) open_outside(uri);
                         return nullptr;
                     }),
                     nullptr);

    gtk_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(gtk_->window), std::string(config.title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(gtk_->window), config.width, config.height);
    GdkGeometry limits{};
    limits.min_width = config.min_width;
    limits.min_height = config.min_height;
    // The flag names the minimum size alone, so GTK ignores the other fields of the struct.
    gtk_window_set_geometry_hints(GTK_WINDOW(gtk_->window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(gtk_->window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(gtk_->window), config.decorations);
    if (config.maximized) gtk_window_maximize(GTK_WINDOW(gtk_->window));
    gtk_->accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(gtk_->window), gtk_->accelerators);
    // The window holds its own reference by now, so the stored pointer stays valid for as long as
    // the window lives.
    g_object_unref(gtk_->accelerators);
    gtk_->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(gtk_->box), GTK_WIDGET(gtk_->view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_->window), gtk_->box);
    g_signal_connect(gtk_->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    // The close button (and Window > Close) ends the program the same way Quit does, after the
    // page's saves; the window stays until then.
    g_signal_connect(gtk_->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         static_cast<Host*>(data)->request_exit(0);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(gtk_->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                         gtk_widget_destroy(GTK_WIDGET(window));
                     }),
                     gtk_->window);
    if (config.file_drop) attach_file_drag_handlers(*this, GTK_WIDGET(gtk_->view));

    // Setup runs here because the window, box, view and accelerator group all exist, so it can add
    // a menu bar that show_all then displays. If it fails, run returns its message without
    // entering the loop.
    if (setup_) {
        if (auto ready = setup_(*this); !ready) {
            gtk_widget_destroy(gtk_->window);
            return std::unexpected(ready.error());
        }
    }
    gtk_widget_show_all(gtk_->window);
    gtk_widget_grab_focus(GTK_WIDGET(gtk_->view));
    // Blocks until the loop is told to quit. The code returned afterwards is the one that
    // request_exit stored.
    gtk_main();
    return exit_code_;
}

// The first request wins: after request_exit(0), a later request_exit(3) changes nothing. A second
// click on the close button during the wait therefore neither restarts it nor alters the code.
void Host::request_exit(int code) {
    if (exit_requested_) return;
    exit_requested_ = true;
    exit_code_ = code;
    // With no view, or no page listening for the event, there is nothing to wait for and the loop
    // ends at once.
    if (gtk_->view == nullptr || !listened_events_.contains(app::kBeforeExitEvent)) {
        end_event_loop();
        return;
    }
    // Returns immediately. The loop must keep running meanwhile, because the page's answer arrives
    // through it.
    run_in_page_then(gtk_->view, delivery_script(app::kBeforeExitEvent, "null"), app::kBeforeExitWaitMs,
                     [this] { end_event_loop(); });
}

void Host::end_event_loop() {
    // gtk_main_quit requires a running loop, so the level is checked first.
    if (gtk_main_level() > 0) gtk_main_quit();
}

// Counts listeners per event, while ids come from one counter shared by all events. Two listeners
// on one event give a count of 2 and two different ids.
int Host::add_listener(std::string_view event) {
    auto it = listened_events_.find(event);
    if (it == listened_events_.end()) it = listened_events_.emplace(std::string(event), 0).first;
    ++it->second;
    return next_listener_id_++;
}

void Host::remove_listener(std::string_view event) {
    auto it = listened_events_.find(event);
    // The entry is erased at zero because emit and request_exit test just for its presence, not
    // its count. An unknown event is ignored, which covers a removal that arrives after a new
    // document has cleared the table.
    if (it != listened_events_.end() && --it->second <= 0) listened_events_.erase(it);
}

void Host::emit(std::string_view event, std::string_view payload_json) {
    if (gtk_->view == nullptr || !listened_events_.contains(event)) return;
    // The delivery's promise is not waited for here.
    const std::string script = "void (() => {" + delivery_script(event, payload_json) + "})();";
    webkit_web_view_evaluate_javascript(gtk_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void Host::menu_activated(std::string_view id) {
    if (menu_listener_) menu_listener_(*this, id);
}

void Host::file_drag(const FileDragEvent& event) {
    if (window_listener_) window_listener_(*this, event);
}

void Host::handle_call(std::string name, nlohmann::json args, Reply reply) {
    constexpr std::string_view kPluginPrefix = "plugin:";
    if (!name.starts_with(kPluginPrefix)) {
        // Names without the prefix go to the command handler. With none set the call is rejected,
        // so the page's promise does not stay pending.
        if (command_handler_) {
            command_handler_(*this, CommandRequest{std::move(name), std::move(args), std::move(reply)});
        } else {
            reply.reject(app::command_not_found_message(name));
        }
        return;
    }
    // The full name is checked, prefix included, before any extension sees the call.
    if (auto allowed = app::check_permission(name, app::kMainWindowLabel, true); !allowed) {
        reply.reject(allowed.error());
        return;
    }
    const std::string_view key(name);
    const auto bar = key.find('|');
    // For "plugin:fs|read_dir" the prefix is 7 long and the bar is at 9, which gives the id "fs"
    // and the command "read_dir". Both are views into name, so an extension that works on after
    // returning must copy the command, as the fs extension does.
    const auto extension_id = key.substr(kPluginPrefix.size(), bar - kPluginPrefix.size());
    const auto command = key.substr(bar + 1);
    for (auto& extension : extensions_) {
        if (extension->id() == extension_id) {
            // False means the extension does not know the command. It must then have left the
            // reply unused, because the rejection below still needs it.
            if (extension->take_call(*this, command, std::move(args), reply)) return;
            break;
        }
    }
    reply.reject(app::command_not_found_message(name));
}

}  // namespace quillory::host
