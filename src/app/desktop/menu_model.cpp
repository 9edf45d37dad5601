/*
 * Describes the application menu as a tree of plain entries and translates between its parts and
 * the outside: item ids to event names, and accelerator texts to modifier flags plus a key. The
 * tree is built once, on first use, and is read-only afterwards. Ids tie the two tables together:
 * a custom entry reaches the page only if its id is also in kMenuEvents. Submenus can nest, as
 * Export does inside File, so code that walks the tree must recurse.
 */
#include "app/desktop/menu_model.hpp"

#include <array>
#include <utility>

namespace quillory::app {
namespace {

MenuEntry custom(std::string id, std::string label, std::string accelerator) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Custom;
    entry.id = std::move(id);
    entry.label = std::move(label);
    entry.accelerator = std::move(accelerator);
    return entry;
}

// Sets neither id nor accelerator, so a predefined item has no event name to look up; an empty
// label means that none was given here.
MenuEntry predefined(PredefinedItem item, std::string label = {}) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Predefined;
    entry.predefined = item;
    entry.label = std::move(label);
    return entry;
}

// A separator is simply a default-constructed entry, so changing the defaults of MenuEntry changes
// every separator.
MenuEntry separator() { return MenuEntry{}; }

MenuEntry submenu(std::string title, std::vector<MenuEntry> items) {
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::Submenu;
    entry.label = std::move(title);
    entry.items = std::move(items);
    return entry;
}

std::vector<MenuEntry> build_menu() {
    using P = PredefinedItem;
    std::vector<MenuEntry> menu;
    menu.push_back(submenu("Quillory", {
        predefined(P::About, "Quillory"),
        separator(),
        predefined(P::Services),
        separator(),
        predefined(P::Hide),
        predefined(P::HideOthers),
        predefined(P::ShowAll),
        separator(),
        predefined(P::Quit),
    }));
    menu.push_back(submenu("File", {
        custom("new_project", "New Project", "CmdOrCtrl+N"),
        separator(),
        submenu("Export", {
            custom("export_pdf", "Export as PDF", "CmdOrCtrl+Shift+P"),
            // Ctrl+Alt+P belongs to Toggle Privilege Shield, as in the page's own key map; the report
            // takes Ctrl+Alt+R so that both actions keep a key.
            custom("export_pdf_report", "Export PDF Report", "CmdOrCtrl+Alt+R"),
            custom("export_png", "Export as PNG", "CmdOrCtrl+Shift+N"),
            custom("export_svg", "Export as SVG", "CmdOrCtrl+Shift+V"),
            separator(),
            custom("export_project", "Export Project", "CmdOrCtrl+Shift+E"),
            custom("import_project", "Import Project", "CmdOrCtrl+Shift+I"),
        }),
        separator(),
        custom("search", "Search", "CmdOrCtrl+F"),
    }));
    menu.push_back(submenu("Edit", {
        custom("undo", "Undo", "CmdOrCtrl+Z"),
        custom("redo", "Redo", "CmdOrCtrl+Shift+Z"),
        separator(),
        predefined(P::Cut),
        predefined(P::Copy),
        predefined(P::Paste),
        predefined(P::SelectAll),
    }));
    menu.push_back(submenu("View", {
        custom("select_all", "Select All", "CmdOrCtrl+A"),
        custom("deselect_all", "Deselect All", "Escape"),
        separator(),
        custom("toggle_critical", "Toggle Critical Path", "CmdOrCtrl+Alt+C"),
        custom("toggle_privilege", "Toggle Privilege Shield", "CmdOrCtrl+Alt+P"),
        separator(),
        custom("snap_to_grid", "Snap to Grid", "CmdOrCtrl+Alt+G"),
        custom("toggle_align_guides", "Alignment Guides", "CmdOrCtrl+Shift+G"),
        separator(),
        custom("zoom_in", "Zoom In", "CmdOrCtrl+Plus"),
        custom("zoom_out", "Zoom Out", "CmdOrCtrl+Minus"),
        custom("zoom_fit", "Zoom to Fit", "CmdOrCtrl+0"),
        separator(),
        custom("toggle_sidebar", "Toggle Sidebar", "CmdOrCtrl+Shift+S"),
        custom("toggle_inspector", "Toggle Inspector", "CmdOrCtrl+I"),
    }));
    menu.push_back(submenu("Window", {
        predefined(P::Minimize),
        predefined(P::Maximize),
        separator(),
        predefined(P::CloseWindow),
    }));
    // "?" has no modifier: the parser returns it as the key with all flags unset.
    // "CmdOrCtrl+Shift+/" gives control, shift and the key "/".
    menu.push_back(submenu("Help", {
        custom("shortcuts", "Keyboard Shortcuts", "?"),
        custom("search_help", "Search Help", "CmdOrCtrl+Shift+/"),
    }));
    return menu;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kMenuEvents{{
    {"new_project", "menu://new-project"},
    {"search", "menu://search"},
    {"undo", "menu://undo"},
    {"redo", "menu://redo"},
    {"zoom_in", "menu://zoom-in"},
    {"zoom_out", "menu://zoom-out"},
    {"zoom_fit", "menu://zoom-fit"},
    {"toggle_sidebar", "menu://toggle-sidebar"},
    {"toggle_inspector", "menu://toggle-inspector"},
    {"snap_to_grid", "menu://toggle-snap"},
    {"toggle_align_guides", "menu://toggle-align-guides"},
    {"toggle_critical", "menu://toggle-critical"},
    {"toggle_privilege", "menu://toggle-privilege"},
    {"select_all", "menu://select-all"},
    {"deselect_all", "menu://deselect-all"},
    {"shortcuts", "menu://show-shortcuts"},
    {"search_help", "menu://show-search-help"},
    {"export_pdf", "menu://export-pdf"},
    {"export_pdf_report", "menu://export-pdf-report"},
    {"export_png", "menu://export-png"},
    {"export_svg", "menu://export-svg"},
    {"export_project", "menu://export-project"},
    {"import_project", "menu://import-project"},
}};

}  // namespace

const std::vector<MenuEntry>& app_menu() {
    // Initialized on the first call, and only once even if threads race; the reference stays valid
    // until the program's statics are destroyed.
    static const std::vector<MenuEntry> menu = build_menu();
    return menu;
}

// An unknown id gives nullopt, not an error. The returned view points at a literal and may be
// kept.
std::optional<std::string_view> menu_event_name(std::string_view id) {
    for (const auto& [item_id, event] : kMenuEvents) {
        if (item_id == id) return event;
    }
    return std::nullopt;
}

// Takes modifiers off the front until no "+" remains; the rest is the key. "CmdOrCtrl+Shift+P"
// sets control, then shift, and leaves "P". Modifiers may come in any order, repeats do no harm,
// and names are case-sensitive, so "ctrl+P" is rejected.
std::optional<Accelerator> parse_accelerator(std::string_view text) {
    Accelerator accelerator;
    // The key itself may be "+" only as the word "Plus", so every "+" separates parts.
    while (true) {
        const auto plus = text.find('+');
        if (plus == std::string_view::npos) break;
        const auto modifier = text.substr(0, plus);
        if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
            modifier == "Control") {
            accelerator.control = true;
        } else if (modifier == "Shift") {
            accelerator.shift = true;
        } else if (modifier == "Alt" || modifier == "Option") {
            accelerator.alt = true;
        } else {
            // One unknown modifier rejects the whole text. "Ctrl++" ends here too, because the
            // part before its second "+" is empty.
            return std::nullopt;
        }
        text.remove_prefix(plus + 1);
    }
    // Catches both an empty text and one that ends in a separator, such as "Ctrl+".
    if (text.empty()) return std::nullopt;
    // The key is copied as written and not checked, so "Plus" stays a word that the user of the
    // result must map to the actual key.
    accelerator.key = std::string(text);
    return accelerator;
}

}  // namespace quillory::app
