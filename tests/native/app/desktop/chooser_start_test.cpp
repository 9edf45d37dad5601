#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop/chooser_start.hpp"

namespace quillory::app {
namespace {

namespace fs = std::filesystem;

TEST(ChooserStart, OpensInTheDefaultFolderItsParentOrHome) {
    std::string pattern = (fs::temp_directory_path() / "quillory-chooser-XXXXXX").string();
    const fs::path scratch = mkdtemp(pattern.data());
    const fs::path home = scratch / "home";
    const fs::path downloads = home / "Downloads";
    fs::create_directories(downloads);

    struct Case {
        fs::path default_path;
        bool save;
        fs::path folder;
        std::string file_name;
    };
    for (const Case& c : std::vector<Case>{
             {"", false, home, ""},                                     // no default: home, never "Recent"
             {"", true, home, ""},
             {downloads, false, downloads, ""},                         // a folder
             {downloads / "Case.png", true, downloads, "Case.png"},     // a file to save in the Download folder
             {downloads / "Case.png", false, downloads, ""},            // an open dialog offers no name
             {home / "missing" / "Case.png", true, home, "Case.png"},   // its folder is gone: home, the name kept
             {"Case.png", true, home, "Case.png"},                      // a bare name
         }) {
        const ChooserStart start = chooser_start(c.default_path, c.save, home);
        EXPECT_EQ(start.folder, c.folder) << c.default_path;
        EXPECT_EQ(start.file_name, c.file_name) << c.default_path;
    }
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace quillory::app
