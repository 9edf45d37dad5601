// A project whose grown tree lost files and folders before it was exported: the package the program
// writes imports again, with what is still there restored and the cards of what was gone named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/package/project_package_writer.hpp"
#include "app/package_import/project_package_reader.hpp"
#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

namespace fs = std::filesystem;

// The folder of the trial: case/a.txt, case/sub/{b,c}.txt, case/gone/d.txt, case/gone/deeper/e.txt.
const std::vector<std::string> kCaseTree = {"case",          "case/a.txt",    "case/gone",
                                            "case/gone/d.txt", "case/gone/deeper", "case/gone/deeper/e.txt",
                                            "case/sub",      "case/sub/b.txt", "case/sub/c.txt"};

// Grows a project from a folder on disk and takes its package back in through import(). Both
// helpers count their calls, so the rounds of one test share neither a project name nor a restore
// folder.
class MissingEntriesRoundTripTest : public CommandTest {
protected:
    // The project of the grown tree of case/, with its cards' ids by path below files().
    std::int64_t grown_case(std::map<std::string, std::int64_t>& ids) {
        // The text of each file is its own name, so contents that changed places in the restore
        // would show.
        for (const std::string& name : {"a.txt", "sub/b.txt", "sub/c.txt", "gone/d.txt", "gone/deeper/e.txt"}) {
            write_file("case/" + std::string(name), name);
        }
        const std::int64_t project = create_project("Case " + std::to_string(++projects_));
        const Json root = add_nodes(project, {(files() / "case").string()})[0];
        const Json tree = ok("generate_tree_view",
                             {{"payload", {{"projectId", project}, {"rootNodeId", root["id"]}, {"direction", "down"}}}});
        // generate_tree_view gives the cards below the root: the nine paths of kCaseTree less case
        // itself make eight.
        EXPECT_EQ(tree["nodes"].size(), kCaseTree.size() - 1) << "every file and folder below case/ has a card";
        ids.clear();
        for (const Json& node : ok("list_nodes", {{"projectId", project}})) {
            ids[fs::relative(node["filePath"].get<std::string>(), files()).string()] = node["id"].get<std::int64_t>();
        }
        // Nine here, as this list holds the root's card too. Two cards with one path would share a
        // key and make the count fall short.
        EXPECT_EQ(ids.size(), kCaseTree.size());
        return project;
    }

    // Checks and restores `package` into a fresh folder; false when either refused it.
    bool import(const fs::path& package, RestoredPackage& restored, fs::path& folder) {
        auto checked = check_project_package(package, {});
        EXPECT_TRUE(checked) << checked.error();
        // gtest's ASSERT macros work in void functions only, so this one leaves by hand before a
        // failed result is dereferenced.
        if (!checked) return false;
        // restore-1, restore-2 and so on: in a fresh parent the name Case is free. In a used one
        // the restore would take another name, and the path given back in `folder` would be the
        // wrong one.
        const fs::path parent = files() / ("restore-" + std::to_string(++imports_));
        fs::create_directories(parent);
        auto done = restore_project_package(*checked, parent, "Case", {});
        EXPECT_TRUE(done) << done.error();
        if (!done) return false;
        restored = *done;
        folder = parent / "Case";
        return true;
    }

private:
    int imports_ = 0;
    int projects_ = 0;
};

// Each row deletes one path once the cards exist, which splits the nine cards into gone and left.
// Deleting case/gone/deeper loses two and leaves seven; deleting case loses all nine.
TEST_F(MissingEntriesRoundTripTest, APackageWrittenAfterFilesOrFoldersWereDeletedImportsWhatIsLeft) {
    const struct {
        const char* deleted;  // below files(), removed with all it holds before the export
        std::vector<std::string> gone;  // the cards whose files are then missing
    } cases[] = {
        {nullptr, {}},
        {"case/a.txt", {"case/a.txt"}},
        {"case/sub/b.txt", {"case/sub/b.txt"}},
        {"case/gone/deeper", {"case/gone/deeper", "case/gone/deeper/e.txt"}},
        {"case/gone", {"case/gone", "case/gone/d.txt", "case/gone/deeper", "case/gone/deeper/e.txt"}},
        {"case", kCaseTree},
    };
    for (const auto& [deleted, gone] : cases) {
        SCOPED_TRACE(deleted != nullptr ? deleted : "nothing deleted");
        fs::remove_all(files() / "case");
        std::map<std::string, std::int64_t> ids;
        const std::int64_t project = grown_case(ids);
        // After the cards and before the export: the project still knows the paths, but the disk
        // no longer has them.
        if (deleted != nullptr) fs::remove_all(files() / deleted);
        const fs::path package = files() / "out.quillory";
        const auto written = write_project_package(project, {}, package, {});
        ASSERT_TRUE(written) << written.error();
        // Gone folders count as well as files: for case/gone the number is four, two folders and
        // two files.
        EXPECT_EQ(written->unreadable_files, gone.size());
        // A folder that was gone is written as the folder its card stands for.
        for (const Json& entry : Json::parse(read_all(package))["files"]) {
            const std::string path = fs::relative(entry["path"].get<std::string>(), files()).string();
            // The folders are listed by name because the disk can no longer tell what a deleted
            // path was.
            const bool folder = path == "case" || path == "case/sub" || path == "case/gone" || path == "case/gone/deeper";
            EXPECT_EQ(entry["isDir"], folder) << path;
        }

        RestoredPackage restored;
        fs::path folder;
        ASSERT_TRUE(import(package, restored, folder));
        // Keeps the order of kCaseTree, since the comparison with tree() below is one of vectors
        // and depends on order.
        std::vector<std::string> left;
        for (const std::string& path : kCaseTree) {
            if (std::ranges::find(gone, path) == gone.end()) left.push_back(path);
        }
        // With case deleted nothing is left to restore, so a project folder that is absent counts
        // as an empty tree.
        EXPECT_EQ(fs::exists(folder) ? tree(folder) : std::vector<std::string>{}, left);
        for (const std::string& path : left) {
            if (fs::is_regular_file(folder / path)) EXPECT_EQ(read_all(folder / path), read_all(files() / path)) << path;
        }
        std::set<std::int64_t> missing;
        for (const Json& id : restored.missing_node_ids) missing.insert(id.get<std::int64_t>());
        std::set<std::int64_t> expected_missing;
        for (const std::string& path : gone) expected_missing.insert(ids[path]);
        EXPECT_EQ(missing, expected_missing);
        std::map<std::int64_t, std::string> placed;
        for (const auto& [id, path] : restored.node_paths) placed[id.get<std::int64_t>()] = path;
        // A card is either placed or missing: with case/gone deleted, five are placed and four
        // missing. The count comes before the loop below, because placed[...] adds a key for an id
        // that is absent.
        EXPECT_EQ(placed.size(), left.size());
        for (const std::string& path : left) EXPECT_EQ(placed[ids[path]], (folder / path).string());
    }
}

// These packages are put together by hand, since the writer now gives a gone folder its isDir
// flag, as the test above checks.
TEST_F(MissingEntriesRoundTripTest, APackageThatWroteAGoneFolderAsAFileImportsAsWell) {
    // As packages were written before: a gone folder as a missing file, its files beneath it.
    // A folder that is there is a folder entry; one that was gone, a missing file.
    const auto entry = [](int id, const std::string& path, Json content, bool missing, bool is_dir = false) {
        // In this older form a gone folder looks just like a gone file: content null, missing true
        // and isDir false. What lies beneath it is told by the other entries' paths alone.
        return Json{{"nodeId", id},         {"path", "/home/ann/" + path}, {"fileName", fs::path(path).filename().string()},
                    {"isDir", is_dir},      {"size", 0},                   {"modifiedAt", 1.7e12},
                    {"contentBase64", content}, {"missing", missing}};
    };
    const struct {
        const char* what;
        Json files;
        std::vector<std::string> tree;
        std::vector<int> missing;
    } cases[] = {
        {"a gone folder below a folder that is there",
         {entry(1, "case", nullptr, false, true), entry(2, "case/gone", nullptr, false, true), entry(3, "case/gone/d.txt", "ZA==", false),
          entry(4, "case/gone/deeper", nullptr, true), entry(5, "case/gone/deeper/e.txt", nullptr, true)},
         {"case", "case/gone", "case/gone/d.txt"},
         {4, 5}},
        {"a gone folder at the top with a gone folder in it",
         {entry(1, "case", nullptr, false, true), entry(2, "case/a.txt", "YQ==", false), entry(3, "case/gone", nullptr, true),
          entry(4, "case/gone/d.txt", nullptr, true), entry(5, "case/gone/deeper", nullptr, true),
          entry(6, "case/gone/deeper/e.txt", nullptr, true)},
         {"case", "case/a.txt"},
         {3, 4, 5, 6}},
        {"a file beneath an entry marked missing whose bytes are in the package",
         {entry(1, "case", nullptr, false, true), entry(2, "case/gone", nullptr, true), entry(3, "case/gone/d.txt", "ZA==", false)},
         {"case", "case/gone", "case/gone/d.txt"},
         {2}},
    };
    for (const auto& [what, files, expected_tree, expected_missing] : cases) {
        SCOPED_TRACE(what);
        // The nodes list stays empty though the entries carry node ids: the ids checked below come
        // from the entries.
        const Json package{{"version", 1}, {"project", {{"name", "Case"}}}, {"nodes", Json::array()},
                           {"relationships", Json::array()}, {"files", files}};
        RestoredPackage restored;
        fs::path folder;
        ASSERT_TRUE(import(write_file("old.quillory", package.dump(2)), restored, folder));
        EXPECT_EQ(tree(folder), expected_tree);
        std::vector<int> missing;
        for (const Json& id : restored.missing_node_ids) missing.push_back(id.get<int>());
        EXPECT_EQ(missing, expected_missing);
        // In the last case three entries less one missing leave two placed. The folder case/gone
        // is made because d.txt needs it, yet its own card, 2, still counts as missing.
        EXPECT_EQ(restored.node_paths.size(), files.size() - expected_missing.size());
    }
}

}  // namespace
}  // namespace quillory::app::testing
