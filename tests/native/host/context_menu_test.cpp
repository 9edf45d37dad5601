/*
 * Feeds lists of menu slots to kept_context_menu_slots and compares the flags it returns, one per
 * slot in the same order. Editing and spelling items stay, navigation, delete, emoji and inspector
 * items go, and a separator survives only between two kept items.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/context_menu.hpp"

namespace quillory::host {
namespace {

// The first field marks a separator; the action is then just a filler.
constexpr ContextMenuSlot kSeparator{true, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION};
ContextMenuSlot item(WebKitContextMenuAction action) { return {false, action}; }

TEST(ContextMenu, KeepsEditingItemsAndOnlyTheSeparatorsBetweenThem) {
    struct Case {
        const char* what;
        std::vector<ContextMenuSlot> slots;
        std::vector<bool> kept;
    };
    const std::vector<Case> cases = {
        {"page: navigation and inspector only",
         {item(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK), item(WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD),
          item(WEBKIT_CONTEXT_MENU_ACTION_STOP), item(WEBKIT_CONTEXT_MENU_ACTION_RELOAD), kSeparator,
          item(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)},
         {false, false, false, false, false, false}},
        {"text field with a misspelt word",
         {item(WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS), kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING),
          item(WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING), kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_CUT),
          item(WEBKIT_CONTEXT_MENU_ACTION_COPY), item(WEBKIT_CONTEXT_MENU_ACTION_PASTE),
          item(WEBKIT_CONTEXT_MENU_ACTION_DELETE), kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL), kSeparator,
          item(WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI), kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)},
         {true, true, true, true, true, true, true, true, false, true, true, false, false, false, false}},
        {"a separator between two removed groups is dropped",
         {item(WEBKIT_CONTEXT_MENU_ACTION_COPY), kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_RELOAD), kSeparator,
          kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL)},
         {true, true, false, false, false, true}},
        {"leading separator", {kSeparator, item(WEBKIT_CONTEXT_MENU_ACTION_PASTE)}, {false, true}},
        {"empty", {}, {}},
    };
    // In the case with two removed groups, the first separator stands for the whole gap between
    // copy and select all, and the two after reload are dropped. In the text field case the
    // separator after select all goes too, because no kept item follows it. The description is
    // printed on failure to tell the cases apart.
    for (const Case& c : cases) {
        EXPECT_EQ(kept_context_menu_slots(c.slots), c.kept) << c.what;
    }
}

}  // namespace
}  // namespace quillory::host
