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

void prefer_dark(bool dark) {
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    }
}

void on_palette_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    if (const auto dark = dark_palette_from_report(text)) prefer_dark(*dark);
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
                         if (event == WEBKIT_LOAD_COMMITTED) prefer_dark(false);
                     }),
                     nullptr);
}

}  // namespace quillory::host
