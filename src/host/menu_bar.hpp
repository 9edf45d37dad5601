// The application menu in GTK, built from the menu model, and the hook for its events.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "host/host.hpp"

namespace quillory::host {

// The setup step: builds every submenu and item with its accelerator and sets the menu bar on the
// window. Accelerators with Ctrl or Alt act from anywhere in the window before the page sees the key;
// undo, redo and select all go to the page first and act only when the page leaves the key alone; a
// bare key ("?", Escape) is shown in the menu but left to the page, so that typing in the page's
// fields keeps working.
std::expected<void, std::string> build_app_menu(Host& host);

// The menu-event hook: emits the item's "menu://" event with a null payload; other ids do nothing.
void handle_menu_event(Host& host, std::string_view id);

// The key and modifiers GTK uses for an accelerator text; nothing when the text cannot be read.
struct GtkAccelerator {
    unsigned keyval = 0;
    unsigned modifiers = 0;  // GdkModifierType bits
};
std::expected<GtkAccelerator, std::string> gtk_accelerator_for(std::string_view text);

}  // namespace quillory::host
