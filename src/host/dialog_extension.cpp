// The dialog extension: GTK's native file chooser and message dialogs. Each dialog is modal to the
// window and answers its call when the user closes it; the event loop keeps running meanwhile.
#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "app/desktop/chooser_start.hpp"
#include "host/extension_args.hpp"
#include "host/extensions.hpp"
#include "host/picked_paths.hpp"

namespace quillory::host {
namespace {

// Runs the page's file choosers and message boxes without blocking. DialogExtension::call picks
// show_chooser or show_message, which builds the dialog, moves the reply into a heap record and
// returns with the dialog still open. GTK later hands that record to the response handler, which
// answers the page, deletes the record and releases the dialog. The record is the only link
// between the two halves, so whatever the answer depends on must be put in it before the dialog is
// shown.
struct ChooserCall {
    Host* host;
    Reply reply;
    bool directory;
    bool multiple;
    bool save;
};

// Entries of an unexpected shape are skipped rather than reported, so a malformed filter list
// still gives a working chooser.
void add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
    const auto it = options.find("filters");
    if (it == options.end() || !it->is_array()) return;
    for (const auto& filter : *it) {
        if (!filter.is_object()) continue;
        // The new filter has a floating reference, which the chooser takes over when the filter is
        // added, so nothing is released here.
        GtkFileFilter* file_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(file_filter, optional_string(filter, "name").value_or("").c_str());
        if (const auto extensions = filter.find("extensions"); extensions != filter.end() && extensions->is_array()) {
            for (const auto& extension : *extensions) {
                if (!extension.is_string()) continue;
                // Extensions are given without the dot: "md" becomes the pattern "*.md".
                const auto pattern = "*." + extension.get<std::string>();
                gtk_file_filter_add_pattern(file_filter, pattern.c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, file_filter);
    }
}

// chooser_start divides the wanted path into a folder and a suggested file name, with a missing
// path passed as empty text. The name is set only when there is one.
void set_start(GtkFileChooser* chooser, const std::optional<std::string>& default_path, bool save) {
    const app::ChooserStart start = app::chooser_start(default_path.value_or(""), save, g_get_home_dir());
    gtk_file_chooser_set_current_folder(chooser, start.folder.c_str());
    if (!start.file_name.empty()) gtk_file_chooser_set_current_name(chooser, start.file_name.c_str());
}

// The choice decides both which buttons appear and how the answer reads: null for Ok, true or
// false for the other two.
enum class Buttons { Ok, YesNo, OkCancel };

struct MessageCall {
    Reply reply;
    Buttons buttons;
};

// A missing or unknown kind counts as "info", so a misspelt one still shows the message.
GtkMessageType message_type(const nlohmann::json& args) {
    const auto kind = optional_string(args, "kind").value_or("info");
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

// Closing the box without a button also arrives here, with a response code of GTK's own. It counts
// as false for a question and as null for a plain message.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* call = static_cast<MessageCall*>(data);
    if (call->buttons == Buttons::Ok) {
        call->reply.resolve("null");
    } else {
        // One test serves both questions, since YesNo answers with YES and OkCancel with OK.
        const bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
        call->reply.resolve(yes ? "true" : "false");
    }
    delete call;
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A modal message box of `type` over `parent`, with no buttons yet.
GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, const std::string& message, const std::string& title) {
    // The text goes in as an argument of "%s" because GTK expects a printf format here; a message
    // such as "50% done" would otherwise be misread.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

// Shows `message` as an error with an OK button and answers `reply` with null once it is closed,
// as a cancelled chooser would have.
void refuse_pick(GtkWindow* parent, const std::string& message, Reply reply) {
    GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_ERROR, message, "Quillory");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    // The chooser's reply moves on into this second dialog, so the page keeps waiting until the
    // error is closed, and on_message_response then answers it.
    auto* call = new MessageCall{std::move(reply), Buttons::Ok};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), call);
    gtk_widget_show(dialog);
}

// Any response but ACCEPT leaves `picked` empty, and an empty list is what becomes the null answer
// further down.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* call = static_cast<ChooserCall*>(data);
    std::vector<std::string> picked;
    if (response == GTK_RESPONSE_ACCEPT) {
        // GTK hands over both the list and its strings. They are copied into `picked` first, then
        // freed together.
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* item = files; item != nullptr; item = item->next) {
            picked.emplace_back(static_cast<char*>(item->data));
        }
        g_slist_free_full(files, g_free);
    }
    // Nothing of a refused pick is granted.
    if (auto refused = unusable_pick_message(picked)) {
        // The reply must be moved out before the record that holds it is deleted. The return keeps
        // this path from reaching the grants and from answering twice.
        refuse_pick(call->host->window(), *refused, std::move(call->reply));
        delete call;
        g_object_unref(dialog);
        return;
    }
    // What the user picked is what the page may read and write from now on.
    for (const auto& path : picked) {
        // Grants are made before the reply is resolved, so the page can use a path as soon as it
        // learns of it.
        if (call->directory) {
            call->host->file_grants().grant_folder(path);
        } else {
            call->host->file_grants().grant_file(path);
        }
    }
    // The shape follows what was asked for, not how much was picked: one file a.txt is answered as
    // an array of one when `multiple` is set and as a bare string otherwise.
    if (picked.empty()) {
        call->reply.resolve("null");
    } else if (call->multiple) {
        call->reply.resolve(nlohmann::json(picked).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
        call->reply.resolve(nlohmann::json(picked.front()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    delete call;
    // A native chooser is not a widget that gets destroyed; dropping the reference from
    // gtk_file_chooser_native_new is what releases it.
    g_object_unref(dialog);
}

// Saving switches `directory` and `multiple` off whatever the options say, so a save is answered
// with one path or null.
void show_chooser(Host& host, const nlohmann::json& args, Reply& reply, bool save) {
    const auto& options = options_of(args);
    const bool directory = !save && optional_bool(options, "directory", false);
    const bool multiple = !save && optional_bool(options, "multiple", false);
    const auto action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                             : (directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    const auto title = optional_string(options, "title").value_or(save ? "Save File" : (directory ? "Open Folder" : "Open File"));
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), host.window(), action, save ? "_Save" : "_Open", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    // GTK itself asks before an existing file is chosen, so an accepted name has already been
    // confirmed.
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    set_start(chooser, optional_string(options, "defaultPath"), save);
    add_filters(chooser, options);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // `args` and `reply` are references that may end with this call, so the handler gets copies of
    // the flags and the moved reply. The host is kept by address and must outlive the open dialog.
    auto* call = new ChooserCall{&host, std::move(reply), directory, multiple, save};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// `message` is read from the top level of the arguments, while title, kind and labels come from
// "options" when that object exists.
void show_message(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply, Buttons buttons) {
    const auto& options = options_of(args);
    const auto message = required_string(args, "message", command);
    // The check comes before any widget is made, so a rejected call leaves nothing to clean up.
    if (!message) {
        reply.reject(message.error());
        return;
    }
    GtkWidget* dialog =
        message_dialog(host.window(), message_type(options), *message, optional_string(options, "title").value_or("Quillory"));
    // Labels change only the text of a button. The response codes stay fixed, and
    // on_message_response decides by them alone. An underscore marks the letter that works as the
    // keyboard shortcut.
    switch (buttons) {
    case Buttons::Ok:
        gtk_dialog_add_button(GTK_DIALOG(dialog), optional_string(options, "okLabel").value_or("_OK").c_str(), GTK_RESPONSE_OK);
        break;
    case Buttons::YesNo:
        gtk_dialog_add_button(GTK_DIALOG(dialog), optional_string(options, "noLabel").value_or("_No").c_str(), GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(dialog), optional_string(options, "yesLabel").value_or("_Yes").c_str(), GTK_RESPONSE_YES);
        break;
    case Buttons::OkCancel:
        gtk_dialog_add_button(GTK_DIALOG(dialog), optional_string(options, "cancelLabel").value_or("_Cancel").c_str(),
                              GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), optional_string(options, "okLabel").value_or("_OK").c_str(), GTK_RESPONSE_OK);
        break;
    }
    auto* call = new MessageCall{std::move(reply), buttons};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), call);
    gtk_widget_show(dialog);
}

class DialogExtension final : public Extension {
public:
    std::string_view id() const override { return "dialog"; }

    // True means the command was taken, even though its answer may come much later; false leaves
    // the reply untouched for the caller.
    bool call(Host& host, std::string_view command, const nlohmann::json& args, Reply& reply) override {
        if (command == "open" || command == "save") {
            show_chooser(host, args, reply, command == "save");
        } else if (command == "message") {
            show_message(host, command, args, reply, Buttons::Ok);
        } else if (command == "ask") {
            show_message(host, command, args, reply, Buttons::YesNo);
        } else if (command == "confirm") {
            show_message(host, command, args, reply, Buttons::OkCancel);
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Extension> make_dialog_extension() { return std::make_unique<DialogExtension>(); }

}  // namespace quillory::host
