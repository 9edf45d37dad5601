// Inputs the host reads from GTK: dragged URIs and menu accelerators.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "host/file_drop.hpp"
#include "host/menu_bar.hpp"

namespace quillory::host {
namespace {

TEST(FileDragPaths, KeepsLocalUtf8PathsInOrderAndNamesTheOnesThatAreNotText) {
    // The list ends with a null pointer, as GLib string arrays do, and that is the only sign of
    // its length.
    const char* uris[] = {
        "file:///home/ann/case%20files/b.pdf",
        "https://example.com/not-a-file",
        "file:///tmp/%C3%BC.txt",
        "file:///tmp/bad-%FF-name.txt",  // not UTF-8: skipped, shown with U+FFFD
        "file:///srv/folder",
        "file:///srv/%E2%82-cut%C3",  // a sequence cut short, and one at the very end
        nullptr,
    };
    const auto dragged = paths_from_uris(uris);
    EXPECT_EQ(dragged.paths,
              (std::vector<std::string>{"/home/ann/case files/b.pdf", "/tmp/\xC3\xBC.txt", "/srv/folder"}));
    // Of the six URIs three give paths and two are skipped by name. The https one is in neither
    // list, since it names no local file.
    ASSERT_EQ(dragged.skipped.size(), 2u);
    EXPECT_EQ(dragged.skipped[0], "/tmp/bad-\xEF\xBF\xBD-name.txt");
    // Skipped names are meant to be shown, so they must be valid UTF-8 even though the originals
    // were not.
    for (const auto& shown : dragged.skipped) EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr)) << shown;
    // "%E2%82" is the start of a three-byte sequence. Only the beginning and the end of the result
    // are checked, which leaves open how many replacement characters stand for the two bytes.
    EXPECT_TRUE(dragged.skipped[1].starts_with("/srv/\xEF\xBF\xBD")) << dragged.skipped[1];
    EXPECT_TRUE(dragged.skipped[1].ends_with("-cut\xEF\xBF\xBD")) << dragged.skipped[1];

    EXPECT_TRUE(paths_from_uris(nullptr).paths.empty());
    EXPECT_TRUE(paths_from_uris(nullptr).skipped.empty());
}

TEST(MenuAccelerators, ReadIntoGtkKeysAndModifiers) {
    const struct {
        const char* text;
        unsigned keyval;
        unsigned modifiers;
    } cases[] = {
        {"CmdOrCtrl+N", GDK_KEY_n, GDK_CONTROL_MASK},
        {"CmdOrCtrl+Shift+P", GDK_KEY_p, GDK_CONTROL_MASK | GDK_SHIFT_MASK},
        {"CmdOrCtrl+Alt+P", GDK_KEY_p, GDK_CONTROL_MASK | GDK_MOD1_MASK},
        {"CmdOrCtrl+Plus", GDK_KEY_plus, GDK_CONTROL_MASK},
        {"CmdOrCtrl+Minus", GDK_KEY_minus, GDK_CONTROL_MASK},
        {"CmdOrCtrl+0", GDK_KEY_0, GDK_CONTROL_MASK},
        {"CmdOrCtrl+Shift+/", GDK_KEY_slash, GDK_CONTROL_MASK | GDK_SHIFT_MASK},
        {"Escape", GDK_KEY_Escape, 0},
        {"?", GDK_KEY_question, 0},
    };
    for (const auto& c : cases) {
        const auto accelerator = gtk_accelerator_for(c.text);
        ASSERT_TRUE(accelerator) << c.text;
        EXPECT_EQ(accelerator->keyval, c.keyval) << c.text;
        EXPECT_EQ(accelerator->modifiers, c.modifiers) << c.text;
    }
    // In turn: no text, a modifier without a key, an unknown modifier and an unknown key. Each is
    // refused as a whole; no partial accelerator comes back.
    for (const char* unreadable : {"", "CmdOrCtrl+", "Hyper+N", "CmdOrCtrl+NoSuchKey"}) {
        EXPECT_FALSE(gtk_accelerator_for(unreadable)) << unreadable;
    }
}

}  // namespace
}  // namespace quillory::host
