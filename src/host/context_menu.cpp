/*
 * Cuts WebKit's right-click menu down to its editing items just before it shows. The signal
 * handler copies the menu into plain slots, gets a keep flag for each, may report both lists to
 * the page, and then removes the rest. Slots, flags and menu items are matched by position, so the
 * menu must not change between the copy and the removal. The choice itself looks only at the slots
 * and needs no live menu.
 */
#include "host/context_menu.hpp"

#include <string>
#include <utility>

#include "app/json/json_writer.hpp"

namespace quillory::host {

namespace {

constexpr std::pair<WebKitContextMenuAction, const char*> kActionNames[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "cut"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "copy"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "paste"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "select-all"},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, "spelling-guess"},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "no-guesses-found"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "ignore-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "learn-spelling"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "back"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "forward"},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, "stop"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "reload"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, "inspect"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "delete"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "paste-as-plain-text"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "insert-emoji"},
    {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, "input-methods"},
    {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, "unicode"},
};

std::vector<ContextMenuSlot> slots_of(WebKitContextMenu* menu) {
    std::vector<ContextMenuSlot> slots;
    // The list belongs to the menu and is only walked here, not freed.
    for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        // The action stored for a separator has no meaning; the code that reads slots tests the
        // separator flag first.
        slots.push_back({static_cast<bool>(webkit_context_menu_item_is_separator(entry)),
                         webkit_context_menu_item_get_stock_action(entry)});
    }
    return slots;
}

// ["cut","copy"] for the actions of `slots` (separators left out), where `keep` holds.
std::string action_names_json(const std::vector<ContextMenuSlot>& slots, const std::vector<bool>& keep) {
    std::string json = "[";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].separator || !keep[i]) continue;
        // More than the opening bracket means a name has been written, so skipped slots leave no
        // stray comma.
        if (json.size() > 1) json += ",";
        json += "\"";
        app::append_escaped(json, context_menu_action_name(slots[i].action));
        json += "\"";
    }
    return json + "]";
}

// Flags that are all true make `offered` list every action. For Cut and Reload the page gets
// offered ["cut","reload"] and shown ["cut"].
void report(WebKitWebView* view, const std::vector<ContextMenuSlot>& slots, const std::vector<bool>& keep) {
    const std::string script = "window.__quilloryContextMenu = {offered: " +
                               action_names_json(slots, std::vector<bool>(slots.size(), true)) +
                               ", shown: " + action_names_json(slots, keep) + "};";
    // No callback is given, so the handler does not wait for the script or learn whether it ran.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// The last argument is a flag carried in a pointer: it is compared with null and not dereferenced.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer report_to_page) {
    const std::vector<ContextMenuSlot> slots = slots_of(menu);
    const std::vector<bool> keep = kept_context_menu_slots(slots);
    if (report_to_page != nullptr) report(view, slots, keep);
    // Removed from the end so the positions of the items still to visit stay put.
    bool any_left = false;
    // The test comes before the decrement, so the body sees size - 1 down to 0 without wrapping.
    // An empty menu skips the loop and ends as handled.
    for (std::size_t i = slots.size(); i-- > 0;) {
        if (keep[i]) {
            any_left = true;
            continue;
        }
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(g_list_nth_data(webkit_context_menu_get_items(menu), static_cast<guint>(i)));
        webkit_context_menu_remove(menu, item);
    }
    return any_left ? FALSE : TRUE;  // TRUE: handled, no menu shows
}

}  // namespace

bool is_editing_action(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return true;
    // Actions not listed are dropped, so an item that WebKit adds later stays hidden until it is
    // named above.
    default: return false;
    }
}

// For Back, separator, Cut, separator, Reload, separator, Paste, separator, the slots kept are 2,
// 3 and 6. The leading separator has no kept item before it, the one after Reload finds another
// already pending, and the last is never followed by a kept item.
std::vector<bool> kept_context_menu_slots(const std::vector<ContextMenuSlot>& slots) {
    std::vector<bool> keep(slots.size(), false);
    // slots.size() stands for "none pending", as no slot has that index.
    std::size_t pending_separator = slots.size();  // a separator seen after a kept item, not yet placed
    bool kept_before = false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].separator) {
            if (kept_before && pending_separator == slots.size()) pending_separator = i;
            continue;
        }
        if (!is_editing_action(slots[i].action)) continue;
        // A separator is confirmed only once a kept item follows it, which prevents one at the end
        // of the menu.
        if (pending_separator != slots.size()) keep[pending_separator] = true;
        pending_separator = slots.size();
        keep[i] = true;
        kept_before = true;
    }
    return keep;
}

const char* context_menu_action_name(WebKitContextMenuAction action) {
    for (const auto& [known, name] : kActionNames) {
        if (known == action) return name;
    }
    // Covers actions without an entry in the table, so the result is not null.
    return "other";
}

void attach_context_menu_filter(WebKitWebView* view, bool report_to_page) {
    // The 1 only makes the pointer non-null; the handler's data has no lifetime to manage.
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu),
                     report_to_page ? GINT_TO_POINTER(1) : nullptr);
}

}  // namespace quillory::host
