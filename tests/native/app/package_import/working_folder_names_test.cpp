// A package may not bring names that only the program's own working folders bear: a folder restored
// under one would be taken by a later cleanup for the program's leftover and deleted with its files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/package_import/project_package_reader.hpp"
#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

// Writes small packages to disk for check_project_package and makes the parent folder that
// restore_project_package restores into.
class WorkingFolderNamesTest : public CommandTest {
protected:
    // Only the file entries vary between packages; the project and the empty node and relationship
    // lists stay the same. The file name is fixed too, so each package is checked before the next
    // one is written.
    fs::path package_file(const Json& files) {
        const Json package{{"version", 1}, {"project", {{"name", "Case"}}}, {"nodes", Json::array()},
                           {"relationships", Json::array()}, {"files", files}};
        return write_file("package.quillory", package.dump());
    }
    fs::path restore_folder() {
        const fs::path folder = files() / "restore";
        fs::create_directories(folder);
        return folder;
    }
};

// A folder entry carries null as its content, a file entry a short Base64 text.
Json entry(int id, const std::string& path, bool is_dir = false) {
    return {{"nodeId", id}, {"path", path}, {"isDir", is_dir}, {"contentBase64", is_dir ? Json() : Json("aGk=")}};
}

// The first three end in six letters or digits after a fixed prefix; the last is a whole name with
// no variable part.
const char* const kProgramNames[] = {".quillory-import-BBBBBB", ".quillory-export-ABCDEF", ".tmp-updater-Ab12Cd",
                                     ".quillory-working-folder"};

TEST_F(WorkingFolderNamesTest, RefusesEveryEntryThatBearsAWorkingFolderNameAtAnyDepth) {
    // This entry passes on its own in the second test, so a refusal here comes from what a case
    // adds to it.
    const Json good = entry(1, "/srv/case/a.txt");
    for (const std::string name : kProgramNames) {
        const struct {
            const char* where;
            Json files;
        } cases[] = {
            {"a folder at the top with a file in it", {good, entry(2, "/srv/case/" + name + "/evidence.txt")}},
            {"a folder deeper down", {good, entry(2, "/srv/case/sub/more/" + name + "/evidence.txt")}},
            {"a folder entry", {good, entry(2, "/srv/case/sub/" + name, true)}},
            {"a file at the top", {good, entry(2, "/srv/case/" + name)}},
            {"a file deeper down", {good, entry(2, "/srv/case/sub/" + name)}},
            {"the mark beside evidence, as a crafted package holds it",
             {good, entry(2, "/srv/case/" + name + "/.quillory-working-folder"), entry(3, "/srv/case/" + name + "/evidence.txt")}},
            {"a file name without a path", {good, {{"nodeId", 2}, {"fileName", name}, {"contentBase64", ""}}}},
            {"an entry gone when the package was made",
             {good, {{"nodeId", 2}, {"path", "/srv/case/sub/" + name}, {"contentBase64", nullptr}, {"missing", true}}}},
        };
        for (const auto& [where, files] : cases) {
            EXPECT_EQ(check_project_package(package_file(files), {}).error(), kInvalidPackage) << name << ": " << where;
        }
    }

    // Names that only look alike are a user's like any other.
    const Json alike = Json::array({good, entry(2, "/srv/case/.quillory-import-BBBBB/a"), entry(3, "/srv/case/.quillory-import-BBBBBBB/a"),
                                    entry(4, "/srv/case/.quillory-export-ABC_EF/a"), entry(5, "/srv/case/.tmp-updater-notes/a"),
                                    entry(6, "/srv/case/.quillory-working-folder.txt"), entry(7, "/srv/case/quillory-import-BBBBBB/a")});
    // The added names miss by a detail: five or seven characters after the prefix instead of six,
    // an underscore among the six, a longer ending, or no leading dot.
    auto checked = check_project_package(package_file(alike), {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    auto restored = restore_project_package(*checked, parent, "Case", {});
    ASSERT_TRUE(restored) << restored.error();
    // Seven entries went in, so seven paths must come out; an entry dropped without an error would
    // show here.
    EXPECT_EQ(restored->node_paths.size(), alike.size());
}

TEST_F(WorkingFolderNamesTest, RefusesAProjectFolderNamedLikeAWorkingFolder) {
    // The package itself is good and is checked once, so each refusal below is due to the project
    // name given to the restore.
    auto checked = check_project_package(package_file(Json::array({entry(1, "/srv/case/a.txt")})), {});
    ASSERT_TRUE(checked) << checked.error();
    const fs::path parent = restore_folder();
    for (const std::string name : kProgramNames) {
        auto refused = restore_project_package(*checked, parent, name, {});
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.error(), kInvalidPackage) << name;
    }
    // This has to come before the restore that succeeds, since it shows that the refused ones left
    // no partial folder behind.
    EXPECT_TRUE(fs::is_empty(parent)) << "nothing was written";
    // Seven characters follow the prefix here, one more than in the refused
    // ".quillory-export-ABCDEF".
    auto alike = restore_project_package(*checked, parent, ".quillory-export-ABCDEFG", {});
    ASSERT_TRUE(alike) << alike.error();
}

}  // namespace
}  // namespace quillory::app::testing
