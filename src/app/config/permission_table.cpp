/*
 * Answers whether a page may call an extension command, from a fixed list of keys that is sorted
 * at compile time and searched by halving. check_permission joins that lookup with the window's
 * label and the page's origin, and turns any failure into one message. The list is constant, so
 * nothing here changes at run time and lookups need no locking. Arguments of a command play no
 * part in the decision.
 */
#include "app/config/permission_table.hpp"

#include <algorithm>
#include <array>

namespace quillory::app {
namespace {

// The table of the interface's permissions; `scope-app-index` and `scope-app-recursive` name no command.
constexpr auto kPermissionKeys = [] {
    // The size must equal the number of keys. One key too many does not compile; one too few
    // leaves an empty view at the end, which sorts to the front and makes the empty key count as
    // allowed. Change the number together with the list.
    std::array<std::string_view, 124> keys{
        "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name",
        "plugin:app|register_listener", "plugin:app|remove_listener", "plugin:app|version",
        "plugin:app|host_version",

        "plugin:dialog|ask", "plugin:dialog|confirm", "plugin:dialog|message", "plugin:dialog|open",
        "plugin:dialog|save",

        "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",

        "plugin:export_file|append", "plugin:export_file|append_file", "plugin:export_file|discard",
        "plugin:export_file|open", "plugin:export_file|save",

        "plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|open", "plugin:fs|read_dir",
        "plugin:fs|read_file", "plugin:fs|read_text_file", "plugin:fs|read_text_file_lines",
        "plugin:fs|read_text_file_lines_next", "plugin:fs|write", "plugin:fs|write_file",
        "plugin:fs|write_text_file", "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive",

        "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
        "plugin:image|size",

        "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
        "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
        "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
        "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu",
        "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
        "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
        "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",

        "plugin:package|check", "plugin:package|export", "plugin:package|release",
        "plugin:package|restore",

        "plugin:opener|open_path", "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",

        "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
        "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve",
        "plugin:path|resolve_directory",

        "plugin:process|exit", "plugin:process|restart",

        "plugin:resources|close",

        "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
        "plugin:tray|set_icon_as_template", "plugin:tray|set_menu",
        "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path",
        "plugin:tray|set_title", "plugin:tray|set_tooltip", "plugin:tray|set_visible",

        "plugin:updater|check", "plugin:updater|download", "plugin:updater|download_and_install",
        "plugin:updater|install",

        "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools",
        "plugin:webview|webview_position", "plugin:webview|webview_size",

        "plugin:window|available_monitors", "plugin:window|current_monitor",
        "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
        "plugin:window|inner_size", "plugin:window|internal_toggle_maximize",
        "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
        "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
        "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
        "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
        "plugin:window|monitor_from_point", "plugin:window|outer_position", "plugin:window|outer_size",
        "plugin:window|primary_monitor", "plugin:window|scale_factor", "plugin:window|theme",
        "plugin:window|title",
    };
    // The binary search needs this order. Sorting here lets the keys stay grouped by extension in
    // the source, where the "package" group, for instance, stands before "opener".
    std::ranges::sort(keys);
    return keys;
}();

}  // namespace

// The span refers to static storage, so it stays valid for the whole run, and its order is the
// sorted one, not that of the source.
std::span<const std::string_view> permission_keys() { return kPermissionKeys; }

// Matches the whole key exactly, including case and the "plugin:" prefix; there are no wildcards.
// "plugin:fs|exists" is found, while "plugin:fs" and "fs|exists" are not. With 124 keys the search
// takes about seven steps.
bool permission_table_holds(std::string_view key) {
    return std::ranges::binary_search(kPermissionKeys, key);
}

std::string not_allowed_message(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

// All three conditions must hold, and the message is the same whichever one fails. A listed key
// such as "plugin:fs|open" called from a window labelled "settings" gives "Command plugin:fs|open
// not allowed by ACL", so the text alone does not show whether the key, the window or the page was
// the cause.
std::expected<void, std::string> check_permission(std::string_view key, std::string_view window_label,
                                                  bool from_builtin_page) {
    if (!permission_table_holds(key) || window_label != kMainWindowLabel || !from_builtin_page) {
        return std::unexpected(not_allowed_message(key));
    }
    return {};
}

}  // namespace quillory::app
