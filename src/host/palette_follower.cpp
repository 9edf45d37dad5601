#include "host/palette_follower.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quillory::host {

namespace {

// Reports "dark" or "light" whenever the root element's class list gains or loses "dark". The root
// element may not exist yet at document start.
constexpr std::string_view kPaletteScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.quilloryPalette;
  let dark = false;
  const report = () => {
    const now = document.documentElement.classList.contains("dark");
    if (now === dark) return;
    dark = now;
    handler.postMessage(now ? "dark" : "light");
  };
  const watch = () => {
    new MutationObserver(report).observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    report();
  };
  if (document.documentElement) {
    watch();
  } else {
    const waiting = new MutationObserver(() => {
      if (!document.documentElement) return;
      waiting.disconnect();
      watch();
    });
    waiting.observe(document, { childList: true });
  }
})();)JS";

// The web view reads the page's "system" colour scheme from GTK's settings (the dark-theme preference
// and the theme's name), so those stay as the system set them: the theme's dark variant is layered
// over the theme instead, just above GTK's settings and below the application's and user's own styles.
// When the system already asks for the dark variant, GTK shows it and nothing is layered: the layer
// would be the very provider GTK uses, and taking it away again would take the theme with it.
void show_variant(bool dark) {
    static GtkCssProvider* layered = nullptr;  // owned by GTK, which keeps each named theme
    GdkScreen* screen = gdk_screen_get_default();
    GtkSettings* settings = gtk_settings_get_default();
    if (screen == nullptr || settings == nullptr) return;
    if (layered != nullptr) {
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(layered));
        layered = nullptr;
    }
    gboolean system_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &system_dark, "gtk-theme-name", &theme, nullptr);
    if (dark && !system_dark) {
        layered = gtk_css_provider_get_named(theme != nullptr ? theme : "Adwaita", "dark");
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(layered),
                                                  GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
    }
    g_free(theme);
}

void on_palette_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    if (const auto dark = dark_palette_from_report(text)) show_variant(*dark);
    g_free(text);
}

}  // namespace

std::optional<bool> dark_palette_from_report(std::string_view report) {
    if (report == "dark") return true;
    if (report == "light") return false;
    return std::nullopt;
}

void follow_page_palette(WebKitUserContentManager* content) {
    const std::string name(kPaletteHandlerName);
    webkit_user_content_manager_register_script_message_handler(content, name.c_str());
    g_signal_connect(content, ("script-message-received::" + name).c_str(), G_CALLBACK(on_palette_report), nullptr);
    const std::string source(kPaletteScript);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void reset_palette_on_new_documents(WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_COMMITTED) show_variant(false);
                     }),
                     nullptr);
}

}  // namespace quillory::host
