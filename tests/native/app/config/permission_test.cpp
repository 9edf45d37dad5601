/*
 * Checks the three gates between a page and the machine. The permission table must hold an exact
 * set of command keys and grant them to built-in pages of the main window; the file grants must
 * open just what was picked; the opener scope must limit paths to the home folder and links to a
 * few schemes. The table and opener tests work on plain strings, while the grants test needs real
 * folders and a symbolic link, which its fixture builds and removes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/config/permission_scope.hpp"
#include "app/config/permission_table.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

TEST(PermissionTable, HoldsTheInterfacesKeysPerExtension) {
    // The counts per extension below add up to this 124, so a new key changes two numbers in this
    // test.
    EXPECT_EQ(permission_keys().size(), 124u);
    std::map<std::string, int> per_extension;
    for (auto key : permission_keys()) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        const auto bar = key.find('|');
        ASSERT_NE(bar, std::string_view::npos) << key;
        // Seven is the length of "plugin:". In "plugin:fs|write_text_file" the bar stands at 9, so
        // the two characters from 7 on give "fs".
        ++per_extension[std::string(key.substr(7, bar - 7))];
    }
    EXPECT_EQ(per_extension, (std::map<std::string, int>{{"app", 7}, {"dialog", 5}, {"event", 4}, {"export_file", 5}, {"fs", 13},
                                                         {"image", 5}, {"menu", 22}, {"opener", 3}, {"package", 4}, {"path", 8},
                                                         {"process", 2}, {"resources", 1}, {"tray", 11},
                                                         {"updater", 4}, {"webview", 4}, {"window", 26}}));
}

TEST(PermissionTable, AllowsListedKeysOnlyToTheBuiltinPagesOfMain) {
    EXPECT_TRUE(check_permission("plugin:fs|write_text_file", "main", true));
    EXPECT_TRUE(check_permission("plugin:dialog|save", "main", true));
    const struct {
        const char* key;
        const char* window;
        bool builtin;
    } refused[] = {
        {"plugin:window|create", "main", true},        // not in the table
        {"plugin:webview|create_webview", "main", true},
        {"plugin:fs|remove", "main", true},
        {"plugin:FS|write_file", "main", true},        // keys are exact
        {"plugin:fs|write_file", "other", true},       // another window
        {"plugin:fs|write_file", "main", false},       // a page from elsewhere
    };
    for (const auto& c : refused) {
        const auto answer = check_permission(c.key, c.window, c.builtin);
        ASSERT_FALSE(answer) << c.key;
        EXPECT_EQ(answer.error(), "Command " + std::string(c.key) + " not allowed by ACL");
    }
}

// Builds a small folder tree before the test and removes it afterwards. The process id in its name
// keeps test processes that run at once apart, and clearing the folder first drops what an earlier
// process with the same id may have left.
class FileGrants : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quillory-grants-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "picked" / "sub");
        fs::create_directories(root_ / "elsewhere");
        std::ofstream(root_ / "picked-file.quillory") << "{}";
        std::ofstream(root_ / "elsewhere" / "secret.txt") << "x";
        // The first argument is the target: `picked/link-out` leads to `elsewhere`, so a path can
        // begin inside the picked folder and still end outside it.
        fs::create_directory_symlink(root_ / "elsewhere", root_ / "picked" / "link-out");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(FileGrants, OnlyPickedFilesAndTheInsideOfPickedFolders) {
    FileAccessGrants grants;
    EXPECT_FALSE(grants.allows(root_ / "picked-file.quillory"));  // nothing before a dialog
    grants.grant_file(root_ / "picked-file.quillory");
    grants.grant_folder(root_ / "picked");
    // Comparing plain text would let some refused rows through: "picked-other" begins with
    // "picked", and "picked/../elsewhere/secret.txt" begins with the picked folder itself.
    const struct {
        fs::path path;
        bool allowed;
    } cases[] = {
        {root_ / "picked-file.quillory", true},
        {root_ / "picked", true},
        {root_ / "picked" / "new" / "deep" / "file.pdf", true},  // not yet existing
        {root_ / "picked" / "sub" / ".." / "x.txt", true},
        {root_ / "picked" / ".." / "elsewhere" / "secret.txt", false},
        {root_ / "picked" / "link-out" / "secret.txt", false},  // a link inside leads outside
        {root_ / "picked-other", false},                           // a sibling with the same prefix
        {root_ / "picked-file.quillory.bak", false},
        {root_ / "elsewhere" / "secret.txt", false},
        {"picked/relative.txt", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(grants.allows(c.path), c.allowed) << c.path;
}

TEST(OpenerScope, PathsUnderHomeAndWebMailPhoneLinks) {
    // The home folder is handed in as an argument, so the answers do not depend on who runs the
    // test.
    const fs::path home = "/home/ann";
    EXPECT_TRUE(opener_may_open_path("/home/ann/cases/a.pdf", home));
    EXPECT_FALSE(opener_may_open_path("/home/ann/../bob/a.pdf", home));
    // "/home/annex" begins with the text "/home/ann" but is a different folder, so whole path
    // parts must match.
    EXPECT_FALSE(opener_may_open_path("/home/annex/a.pdf", home));
    EXPECT_FALSE(opener_may_open_path("/etc/hosts", home));
    EXPECT_FALSE(opener_may_open_path("cases/a.pdf", home));
    for (const char* url : {"https://example.com/x", "http://example.com", "mailto:a@b.c", "tel:+15551234", "HTTPS://EXAMPLE.COM"}) {
        EXPECT_TRUE(opener_may_open_url(url)) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "https://", "", "quillory://localhost/"}) {
        EXPECT_FALSE(opener_may_open_url(url)) << url;
    }
}

}  // namespace
}  // namespace quillory::app
