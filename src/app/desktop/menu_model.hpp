// The application menu as data: six submenus of custom items, predefined items and separators, and the
// table from custom item ids to the "menu://" events that the interface receives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::app {

// Items that the host's menu layer carries out itself; they never reach the interface.
enum class PredefinedItem {
    About,
    Services,
    Hide,
    HideOthers,
    ShowAll,
    Quit,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Minimize,
    Maximize,
    CloseWindow,
};

struct MenuEntry {
    enum class Kind { Custom, Predefined, Separator, Submenu };

    Kind kind = Kind::Separator;
    std::string id;           // custom items only
    std::string label;        // custom items, submenu titles and the about item
    std::string accelerator;  // host accelerator text such as "CmdOrCtrl+Shift+P"; empty for none
    PredefinedItem predefined = PredefinedItem::About;
    std::vector<MenuEntry> items;  // submenus only
};

// The six submenus in menu-bar order: "Quillory", "File", "Edit", "View", "Window", "Help".
const std::vector<MenuEntry>& app_menu();

// The event name for a custom item's id ("snap_to_grid" -> "menu://toggle-snap"); nothing for ids
// outside the table, such as those of predefined items. Exact, case-sensitive comparison.
std::optional<std::string_view> menu_event_name(std::string_view id);

// An accelerator text read into its parts. "CmdOrCtrl" and "Ctrl" both mean the Control key here.
struct Accelerator {
    bool control = false;
    bool shift = false;
    bool alt = false;
    std::string key;  // the last part as written: "N", "Plus", "/", "?", "Escape", "0"
};

// Reads "Modifier+...+Key"; nothing when a modifier is unknown or the key part is missing.
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace quillory::app
