/*
 * Checks the menu as data, without a window: its shape, the table from item ids to event names,
 * and the reader of accelerator texts. The three must agree, so one test walks the whole tree and
 * looks up the event and parses the accelerator of each custom item it finds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/desktop/menu_model.hpp"

namespace quillory::app {
namespace {

// Walks the tree depth first, an entry before its children, and adds to `out` without clearing it.
// The pointers lead into `entries`, so the menu must outlive them.
void collect_custom(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& out) {
    for (const auto& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Custom) out.push_back(&entry);
        collect_custom(entry.items, out);
    }
}

TEST(MenuModel, SixSubmenusInMenuBarOrder) {
    std::vector<std::string> titles;
    for (const auto& submenu : app_menu()) {
        EXPECT_EQ(submenu.kind, MenuEntry::Kind::Submenu);
        titles.push_back(submenu.label);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Quillory", "File", "Edit", "View", "Window", "Help"}));
    const auto& export_menu = app_menu()[1].items[2];
    EXPECT_EQ(export_menu.kind, MenuEntry::Kind::Submenu);
    EXPECT_EQ(export_menu.label, "Export");
    EXPECT_EQ(app_menu()[3].items.size(), 15u);
}

TEST(MenuModel, EveryCustomItemHasAnEventAndAReadableAccelerator) {
    std::vector<const MenuEntry*> custom;
    collect_custom(app_menu(), custom);
    // A custom item added to or taken from any submenu, however deep, changes this count.
    EXPECT_EQ(custom.size(), 23u);
    std::set<std::string> accelerators;
    for (const auto* item : custom) {
        EXPECT_TRUE(menu_event_name(item->id)) << item->id;
        EXPECT_TRUE(parse_accelerator(item->accelerator)) << item->id;
        // No two items share a key.
        EXPECT_TRUE(accelerators.insert(item->accelerator).second) << item->accelerator;
    }
}

TEST(MenuModel, IdsMapToTheirEventsByTheTableNotByARule) {
    // "new_project" merely swaps its underscore for a hyphen, but "snap_to_grid" becomes
    // "toggle-snap" and "shortcuts" gains "show-", which no single rewriting of the id would give.
    const std::pair<const char*, const char*> cases[] = {
        {"new_project", "menu://new-project"},
        {"snap_to_grid", "menu://toggle-snap"},
        {"shortcuts", "menu://show-shortcuts"},
        {"search_help", "menu://show-search-help"},
        {"export_svg", "menu://export-svg"},
        {"toggle_privilege", "menu://toggle-privilege"},
        {"export_pdf_report", "menu://export-pdf-report"},
        {"deselect_all", "menu://deselect-all"},
    };
    for (const auto& [id, event] : cases) EXPECT_EQ(menu_event_name(id), event) << id;
    for (const char* outside : {"copy", "quit", "New_Project", "", "about"}) EXPECT_FALSE(menu_event_name(outside)) << outside;
}

TEST(MenuModel, AcceleratorsParseIntoModifiersAndKey) {
    const auto report = parse_accelerator("CmdOrCtrl+Alt+P");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->control && report->alt && !report->shift);
    EXPECT_EQ(report->key, "P");
    const auto help = parse_accelerator("CmdOrCtrl+Shift+/");
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->control && help->shift);
    EXPECT_EQ(help->key, "/");
    const auto bare = parse_accelerator("?");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->control || bare->shift || bare->alt);
    // "CmdOrCtrl++" fails because a plus parts the pieces and is not taken as the key, and
    // "Super+N" because its modifier is not accepted.
    for (const char* unreadable : {"", "Ctrl+", "Super+N", "CmdOrCtrl++"}) EXPECT_FALSE(parse_accelerator(unreadable)) << unreadable;
}

}  // namespace
}  // namespace quillory::app
