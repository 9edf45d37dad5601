// The web view's own right-click menu: only its editing items are shown (Cut, Copy, Paste, Select All
// and spelling suggestions); navigation (Back, Forward, Stop, Reload) and the inspector never are, as
// Reload would throw the page away with any change not yet stored.
#pragma once

#include <vector>

#include <webkit2/webkit2.h>

namespace quillory::host {

// One item of the menu as WebKit offers it.
struct ContextMenuSlot {
    bool separator = false;
    WebKitContextMenuAction action = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
};

bool is_editing_action(WebKitContextMenuAction action);

// For each slot, whether it stays: editing actions, and a separator only between two groups of
// items that stay.
std::vector<bool> kept_context_menu_slots(const std::vector<ContextMenuSlot>& slots);

// A short name of the action ("cut", "reload", ...), for the test build's report.
const char* context_menu_action_name(WebKitContextMenuAction action);

// Filters every menu the view is about to show; with nothing left, no menu shows. With
// `report_to_page` (test builds), the page gets window.__quilloryContextMenu = {offered, shown}: the
// names of the actions WebKit offered and of those that stayed.
void attach_context_menu_filter(WebKitWebView* view, bool report_to_page);

}  // namespace quillory::host
