// GTK's widgets (the menu bar, native dialogs) take the page's palette: when the page shows its dark
// palette (the class "dark" on its root element, chosen or from the system), GTK shows its theme's
// dark variant, and the theme as the system set it again when the page goes back (a system that
// asks for the dark variant keeps it). A script of the host watches the
// class and reports through a message handler of its own; the interface itself does nothing for it.
#pragma once

#include <optional>
#include <string_view>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace quillory::host {

inline constexpr std::string_view kPaletteHandlerName = "quilloryPalette";

// "dark" or "light" as the script reports it; nothing for any other message.
std::optional<bool> dark_palette_from_report(std::string_view report);

// Adds the watching script and its handler to `content`.
void follow_page_palette(WebKitUserContentManager* content);

// Each new document starts light; GTK follows from there.
void reset_palette_on_new_documents(WebKitWebView* view);

}  // namespace quillory::host
