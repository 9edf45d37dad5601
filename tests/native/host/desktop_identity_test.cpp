#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <filesystem>
#include <string>

#include "app/config/app_config.hpp"
#include "host/desktop_identity.hpp"

namespace quillory::host {
namespace {

// One key of the [Desktop Entry] group, or "" when it is missing.
std::string entry_value(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

TEST(DesktopIdentity, ProgramNameAndWindowClassMatchTheDesktopEntry) {
    const auto& identity = app::app_identity();
    const std::string identifier(identity.identifier);
    // The build compiles this file by its full path; icons/ is beside tests/, three folders above this one.
    const auto icons = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "icons";
    const std::string path = (icons / (identifier + ".desktop")).string();
    GKeyFile* entry = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(entry, path.c_str(), G_KEY_FILE_NONE, nullptr)) << path;

    apply_desktop_identity();
    EXPECT_EQ(std::string(g_get_prgname()), identifier);
    EXPECT_EQ(std::string(gdk_get_program_class()), entry_value(entry, "StartupWMClass"));
    EXPECT_EQ(entry_value(entry, "Icon"), identifier);
    EXPECT_EQ(std::string(g_get_application_name()), entry_value(entry, "Name"));
    EXPECT_EQ(entry_value(entry, "Name"), identity.product_name);
    g_key_file_free(entry);
}

}  // namespace
}  // namespace quillory::host
