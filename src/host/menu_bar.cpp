#include "host/menu_bar.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "app/desktop/menu_model.hpp"

namespace quillory::host {
namespace {

using app::MenuEntry;
using app::PredefinedItem;

unsigned keyval_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 6> kNamed{{
        {"Plus", GDK_KEY_plus},
        {"Minus", GDK_KEY_minus},
        {"/", GDK_KEY_slash},
        {"?", GDK_KEY_question},
        {"Escape", GDK_KEY_Escape},
        {"Esc", GDK_KEY_Escape},
    }};
    for (const auto& [name, keyval] : kNamed) {
        if (name == key) return keyval;
    }
    if (key.size() == 1) {
        return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(key[0]))));
    }
    return gdk_keyval_from_name(std::string(key).c_str());
}

struct Binding {
    unsigned keyval;
    GdkModifierType modifiers;
};

struct PredefinedForm {
    const char* label;  // with the GTK mnemonic
    Binding accelerator;
};

// Linux forms of the predefined items; kinds without meaning here have no form.
std::optional<PredefinedForm> linux_form(PredefinedItem item) {
    const auto none = Binding{0, GdkModifierType(0)};
    switch (item) {
    case PredefinedItem::About: return PredefinedForm{"Quillory", none};
    // Ctrl+Q is the desktop's key for Quit.
    case PredefinedItem::Quit: return PredefinedForm{"_Quit", {GDK_KEY_q, GDK_CONTROL_MASK}};
    case PredefinedItem::Cut: return PredefinedForm{"Cu_t", {GDK_KEY_x, GDK_CONTROL_MASK}};
    case PredefinedItem::Copy: return PredefinedForm{"_Copy", {GDK_KEY_c, GDK_CONTROL_MASK}};
    case PredefinedItem::Paste: return PredefinedForm{"_Paste", {GDK_KEY_v, GDK_CONTROL_MASK}};
    // Ctrl+A acts through View > Select All, the board's own action; this item shows no key.
    case PredefinedItem::SelectAll: return PredefinedForm{"Select _All", none};
    case PredefinedItem::Minimize: return PredefinedForm{"_Minimize", {GDK_KEY_m, GDK_CONTROL_MASK}};
    case PredefinedItem::Maximize: return PredefinedForm{"Ma_ximize", none};
    case PredefinedItem::CloseWindow: return PredefinedForm{"Close", {GDK_KEY_F4, GDK_MOD1_MASK}};
    case PredefinedItem::Services:
    case PredefinedItem::Hide:
    case PredefinedItem::HideOthers:
    case PredefinedItem::ShowAll: return std::nullopt;
    }
    return std::nullopt;
}

void show_about(Host& host) {
    GtkWidget* about = gtk_about_dialog_new();
    gtk_window_set_transient_for(GTK_WINDOW(about), host.window());
    gtk_window_set_modal(GTK_WINDOW(about), TRUE);
    g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(about);
}

void run_predefined(Host& host, PredefinedItem item) {
    WebKitWebView* view = host.web_view();
    switch (item) {
    case PredefinedItem::About: show_about(host); break;
    case PredefinedItem::Quit: host.request_exit(0); break;
    case PredefinedItem::Cut: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT); break;
    case PredefinedItem::Copy: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY); break;
    case PredefinedItem::Paste: webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE); break;
    case PredefinedItem::SelectAll:
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case PredefinedItem::Minimize: gtk_window_iconify(host.window()); break;
    case PredefinedItem::Maximize:
        if (gtk_window_is_maximized(host.window())) {
            gtk_window_unmaximize(host.window());
        } else {
            gtk_window_maximize(host.window());
        }
        break;
    case PredefinedItem::CloseWindow: gtk_window_close(host.window()); break;
    default: break;
    }
}

struct ItemAction {
    Host* host;
    std::string id;
    std::optional<PredefinedItem> predefined;
};

void on_activate(GtkMenuItem*, gpointer data) {
    const auto* action = static_cast<const ItemAction*>(data);
    if (action->predefined) {
        run_predefined(*action->host, *action->predefined);
    } else {
        action->host->menu_activated(action->id);
    }
}

void connect_action(GtkWidget* item, ItemAction action) {
    g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new ItemAction(std::move(action)),
                          [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); },
                          GConnectFlags(0));
}

// The symbol that Shift gives on the key that carries `keyval` ("?" for "/" on a US keyboard), or 0.
unsigned shifted_keyval(unsigned keyval) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    unsigned shifted = 0;
    if (keymap != nullptr && gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
        GdkKeymapKey key = keys[0];
        if (key.level == 0) {
            key.level = 1;
            shifted = gdk_keymap_lookup_key(keymap, &key);
        }
    }
    g_free(keys);
    return shifted == keyval ? 0 : shifted;
}

void bind_key(Host& host, GtkWidget* item, Binding binding) {
    if (binding.keyval == 0) return;
    if ((binding.modifiers & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) {
        gtk_widget_add_accelerator(item, "activate", host.accelerators(), binding.keyval, binding.modifiers,
                                   GTK_ACCEL_VISIBLE);
        // With Shift held the key sends its shifted symbol ("Ctrl+Shift+/" arrives as Ctrl+Shift+?),
        // which GTK does not match against the plain one; the shifted form is bound as well.
        const unsigned shifted = (binding.modifiers & GDK_SHIFT_MASK) != 0 && binding.keyval < 0x100
                                     ? shifted_keyval(binding.keyval)
                                     : 0;
        if (shifted != 0 && !g_unichar_isalpha(gdk_keyval_to_unicode(binding.keyval))) {
            gtk_widget_add_accelerator(item, "activate", host.accelerators(), shifted, binding.modifiers, GtkAccelFlags(0));
        }
    } else {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), binding.keyval,
                                  binding.modifiers);
    }
}

// Keys that the page uses for itself: text fields undo, redo and select all; the board zooms about the
// pointer. They go to the page first; only when the page leaves a key unhandled does WebKit hand it
// back and the menu item act. Every other accelerator acts before the page sees the key, except Quit
// (below).
constexpr std::string_view kPageFirstItems[] = {"undo", "redo", "select_all", "zoom_in", "zoom_out"};

struct PageFirstKey {
    unsigned keyval;
    GdkModifierType modifiers;
    GtkWidget* item;
};

std::vector<PageFirstKey>& page_first_keys(Host& host) {
    auto* window = G_OBJECT(host.window());
    auto* keys = static_cast<std::vector<PageFirstKey>*>(g_object_get_data(window, "quillory-page-first-keys"));
    if (keys == nullptr) {
        keys = new std::vector<PageFirstKey>();
        g_object_set_data_full(window, "quillory-page-first-keys", keys,
                               [](gpointer data) { delete static_cast<std::vector<PageFirstKey>*>(data); });
    }
    return *keys;
}

gboolean on_window_key_press(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto& host = *static_cast<Host*>(data);
    const auto modifiers = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    const unsigned keyval = gdk_keyval_to_lower(event->keyval);
    for (const auto& key : page_first_keys(host)) {
        if (key.keyval != keyval || key.modifiers != modifiers) continue;
        // The web view takes the key on its way to the page and answers TRUE; when the page did not
        // handle it, WebKit sends the same key again and the view declines it this time.
        if (gtk_widget_has_focus(GTK_WIDGET(host.web_view())) && gtk_window_propagate_key_event(GTK_WINDOW(window), event)) {
            return TRUE;
        }
        gtk_widget_activate(key.item);
        return TRUE;
    }
    return FALSE;
}

// Shows the key beside the item and lets the page see it first (on_window_key_press).
void bind_page_first(Host& host, GtkWidget* item, Binding binding) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), binding.keyval, binding.modifiers);
    page_first_keys(host).push_back({binding.keyval, binding.modifiers, item});
    // A symbol such as "+" may need Shift to be typed; the key arrives with Shift held.
    if ((binding.modifiers & GDK_SHIFT_MASK) == 0 && !g_unichar_isalpha(gdk_keyval_to_unicode(binding.keyval))) {
        page_first_keys(host).push_back({binding.keyval, GdkModifierType(binding.modifiers | GDK_SHIFT_MASK), item});
    }
}

GtkWidget* build_submenu(Host& host, const MenuEntry& submenu);

// Appends the item's widget, or nothing for a kind without a Linux form.
GtkWidget* build_item(Host& host, const MenuEntry& entry) {
    switch (entry.kind) {
    case MenuEntry::Kind::Separator: return gtk_separator_menu_item_new();
    case MenuEntry::Kind::Submenu: return build_submenu(host, entry);
    case MenuEntry::Kind::Custom: {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
        connect_action(item, {&host, entry.id, std::nullopt});
        // An accelerator that cannot be read leaves the item without one.
        if (auto accelerator = gtk_accelerator_for(entry.accelerator)) {
            const Binding binding{accelerator->keyval, GdkModifierType(accelerator->modifiers)};
            if (std::ranges::find(kPageFirstItems, entry.id) != std::end(kPageFirstItems)) {
                bind_page_first(host, item, binding);
            } else {
                bind_key(host, item, binding);
            }
        }
        return item;
    }
    case MenuEntry::Kind::Predefined: {
        const auto form = linux_form(entry.predefined);
        if (!form) return nullptr;
        const char* label = entry.label.empty() ? form->label : entry.label.c_str();
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
        connect_action(item, {&host, {}, entry.predefined});
        if (entry.predefined == PredefinedItem::Quit) {
            // Keys typed just before Ctrl+Q may still wait in WebKit's queue for the page; going
            // through the page puts Quit behind them, so the page has every typed character when it
            // is asked to finish its saves.
            bind_page_first(host, item, form->accelerator);
        } else {
            bind_key(host, item, form->accelerator);
        }
        return item;
    }
    }
    return nullptr;
}

GtkWidget* build_submenu(Host& host, const MenuEntry& submenu) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), host.accelerators());
    bool last_was_separator = true;  // no separator at the top
    GtkWidget* trailing_separator = nullptr;
    for (const auto& entry : submenu.items) {
        const bool separator = entry.kind == MenuEntry::Kind::Separator;
        // Items left out on Linux would leave two separators in a row.
        if (separator && last_was_separator) continue;
        GtkWidget* item = build_item(host, entry);
        if (item == nullptr) continue;
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        last_was_separator = separator;
        trailing_separator = separator ? item : nullptr;
    }
    if (trailing_separator != nullptr) gtk_widget_destroy(trailing_separator);
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.label.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    return title;
}

}  // namespace

std::expected<GtkAccelerator, std::string> gtk_accelerator_for(std::string_view text) {
    const auto parsed = app::parse_accelerator(text);
    if (!parsed) return std::unexpected("unreadable accelerator \"" + std::string(text) + "\"");
    const unsigned keyval = keyval_for(parsed->key);
    if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) {
        return std::unexpected("unknown key \"" + parsed->key + "\"");
    }
    unsigned modifiers = 0;
    if (parsed->control) modifiers |= GDK_CONTROL_MASK;
    if (parsed->shift) modifiers |= GDK_SHIFT_MASK;
    if (parsed->alt) modifiers |= GDK_MOD1_MASK;
    return GtkAccelerator{keyval, modifiers};
}

std::expected<void, std::string> build_app_menu(Host& host) {
    if (host.window() == nullptr || host.accelerators() == nullptr) {
        return std::unexpected("the window does not exist");
    }
    GtkWidget* bar = gtk_menu_bar_new();
    for (const auto& submenu : app::app_menu()) {
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_submenu(host, submenu));
    }
    host.set_menu_bar(bar);
    g_signal_connect(host.window(), "key-press-event", G_CALLBACK(on_window_key_press), &host);
    return {};
}

void handle_menu_event(Host& host, std::string_view id) {
    if (const auto event = app::menu_event_name(id)) host.emit(*event, "null");
}

}  // namespace quillory::host
