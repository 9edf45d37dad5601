/*
 * Tests the JSON that export_project_bundle returns for a project: its settings, nodes,
 * relationships and the contents of its files in base64. The tests build a project through the
 * other commands, export it and compare the fields. To make the stored records and the disk
 * disagree, they change files after the nodes were added or edit the database directly. File
 * entries are looked up by node id, so these checks do not depend on the order of the entries.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "../command_test_support.hpp"
#include "db/clock.hpp"
#include "db/database.hpp"

namespace quillory::app::testing {
namespace {

class ProjectBundleTest : public CommandTest {
protected:
    // The switches are on by default, so a test names them only to leave something out; their
    // order is labels, tags, notes.
    Json export_bundle(std::int64_t project, bool labels = true, bool tags = true, bool notes = true) {
        return ok("export_project_bundle",
                  {{"projectId", project}, {"includeLabels", labels}, {"includeTags", tags}, {"includeNotes", notes}});
    }

    // The files entry of the node with `node_id`; fails the test when there is not exactly one.
    static Json file_entry(const Json& bundle, const Json& node_id) {
        // This stays null when nothing matches and holds the last match when several do. The count
        // check below records the failure without ending the test, so the caller goes on with that
        // value.
        Json found;
        int count = 0;
        for (const Json& entry : bundle["files"]) {
            if (entry["nodeId"] == node_id) {
                found = entry;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "entries for node " << node_id;
        return found;
    }

    static std::string decoded(const Json& base64) {
        const std::string text = base64.get<std::string>();
        // Base64 turns four characters into at most three bytes, so a buffer as long as the text
        // is large enough. The real length cuts it down afterwards: the 8 characters of "aGVsbG8K"
        // give 6 bytes.
        std::string bytes(text.size(), '\0');
        std::size_t length = 0;
        // No characters are set to be ignored and no end pointer is asked for, so a line break or
        // other stray character anywhere in the text makes the call fail instead of ending the
        // decoding early.
        EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                                    text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
                  0);
        bytes.resize(length);
        return bytes;
    }

    // Runs SQL on the store's database, for states that the commands cannot produce.
    static void exec(const std::string& sql) {
        // The statement gets a database handle of its own, closed when this function returns. A
        // failed ASSERT leaves only this function, so the test carries on after it.
        auto db = db::open_database();
        ASSERT_TRUE(db) << db.error();
        auto done = db->execute(sql);
        ASSERT_TRUE(done) << done.error();
    }
};

TEST_F(ProjectBundleTest, EmptyProjectHasEmptyListsAndAnExportTimeAfterTheStart) {
    const Json project = ok("create_project", {{"payload", {{"name", "Empty"}, {"description", "d"}}}});
    // The clock is read on both sides of the call, so the export time can be checked as a range
    // without knowing it exactly.
    const std::int64_t before = db::now_ms();
    const DispatchResult raw = invoke("export_project_bundle", {{"projectId", project["id"]},
                                                                {"includeLabels", false},
                                                                {"includeTags", false},
                                                                {"includeNotes", false}});
    const std::int64_t after = db::now_ms();
    ASSERT_EQ(raw.status, DispatchStatus::Ok) << raw.text;
    const Json bundle = Json::parse(raw.text);
    // The raw text is compared because a parsed value would hide the order of the keys, the
    // spacing and number forms such as 0.0. The export time cannot be foreseen, so it is taken
    // from the result itself and checked on its own below.
    EXPECT_EQ(raw.text, R"({"version":1,"exportedAt":)" + bundle["exportedAt"].dump() +
                            R"(,"project":{"name":"Empty","description":"d","notes":null,"zoom":0.7,)"
                            R"("pan":{"x":0.0,"y":0.0},"gridVisible":true,"createdAt":)" +
                            project["createdAt"].dump() + R"(,"updatedAt":)" + project["updatedAt"].dump() +
                            R"(},"nodes":[],"relationships":[],"files":[]})");
    EXPECT_GE(bundle["exportedAt"].get<std::int64_t>(), before);
    EXPECT_LE(bundle["exportedAt"].get<std::int64_t>(), after);
}

TEST_F(ProjectBundleTest, SwitchesLeaveOutNotesTagsAndLabelsOnly) {
    const std::int64_t project = create_project();
    ok("update_project_notes", {{"id", project}, {"notes", "project notes"}});
    const Json nodes = add_nodes(project, {write_file("a.txt", "a"), write_file("b.txt", "b")});
    // Renaming the same node afterwards also shows that a display name is not one of the labels
    // that the switch leaves out.
    ok("update_node_notes_tags", {{"id", nodes[0]["id"]}, {"notes", "node notes"}, {"tags", "x,y"}});
    ok("rename_node", {{"id", nodes[0]["id"]}, {"displayName", "Shown"}});
    ok("create_relationship", {{"projectId", project}, {"sourceId", nodes[0]["id"]}, {"targetId", nodes[1]["id"]},
                               {"type", "cites"}, {"bidirectional", false}, {"controlX", 0}, {"controlY", 0},
                               {"startDx", 0}, {"startDy", 0}, {"endDx", 0}, {"endDy", 0}});

    const Json off = export_bundle(project, false, false, false);
    EXPECT_EQ(off["project"]["notes"], nullptr);
    for (const Json& node : off["nodes"]) {
        EXPECT_EQ(node["notes"], nullptr);
        EXPECT_EQ(node["tags"], nullptr);
    }
    // A label left out becomes an empty string, unlike notes and tags, which become null.
    EXPECT_EQ(off["relationships"][0]["type"], "");
    EXPECT_EQ(off["nodes"][0]["displayName"], "Shown") << "the most recently changed node comes first";

    // The same project exported with everything on shows that the switches change only the export
    // and not the stored project.
    const Json on = export_bundle(project);
    EXPECT_EQ(on["project"]["notes"], "project notes");
    EXPECT_EQ(on["nodes"][0]["notes"], "node notes");
    EXPECT_EQ(on["nodes"][0]["tags"], "x,y");
    EXPECT_EQ(on["relationships"][0]["type"], "cites");

    // Every record has exactly the package's keys, in order.
    const auto ordered = nlohmann::ordered_json::parse(invoke("export_project_bundle", {{"projectId", project},
                                                                                         {"includeLabels", true},
                                                                                         {"includeTags", true},
                                                                                         {"includeNotes", true}})
                                                           .text);
    // ordered_json keeps the keys as they stand in the text. Joining them into one string lets a
    // single comparison catch a missing, extra or misplaced key.
    auto keys = [](const nlohmann::ordered_json& object) {
        std::string joined;
        for (const auto& [key, value] : object.items()) {
            joined += key + " ";
        }
        return joined;
    };
    EXPECT_EQ(keys(ordered), "version exportedAt project nodes relationships files ");
    EXPECT_EQ(keys(ordered["project"]), "name description notes zoom pan gridVisible createdAt updatedAt ");
    EXPECT_EQ(keys(ordered["nodes"][0]),
              "id displayName fileName filePath fileType fileSize modifiedAt parentFolder generatedTag posX posY "
              "rotation createdAt updatedAt notes tags missing ");
    EXPECT_EQ(keys(ordered["relationships"][0]),
              "id sourceId targetId type bidirectional controlX controlY startDx startDy endDx endDy generatedTag "
              "createdAt updatedAt ");
    EXPECT_EQ(keys(ordered["files"][0]), "nodeId path fileName isDir size modifiedAt contentBase64 missing ");
}

TEST_F(ProjectBundleTest, FileEntriesFollowWhatIsOnDisk) {
    const std::int64_t project = create_project();
    const std::string text = write_file("notes.txt", "hello\n");
    const std::string empty = write_file("empty.txt", "");
    const std::string hidden = write_file(".hidden", "secret");
    const std::string gone = write_file("gone.txt", "bye");
    // Only the folder itself is added as a node. The count of entries below leaves no room for one
    // for inside.txt.
    write_file("folder/inside.txt", "not packaged");
    const std::string folder = (files() / "folder").string();
    write_file("gone-folder/x", "");
    const std::string gone_folder = (files() / "gone-folder").string();
    const std::string old = write_file("old.txt", "from 1969");
    std::string binary;
    // All 256 byte values, NUL included, show that content is carried as bytes and not as text.
    for (int byte = 0; byte < 256; ++byte) {
        binary.push_back(static_cast<char>(byte));
    }
    const std::string bytes = write_file("bytes.bin", binary);

    const std::string pipe = (files() / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // The checks below pick nodes by their place in this list. The text file takes 0 and 1, and
    // the folder takes 5 and 11, so that one of its two nodes can be given a broken path.
    const Json nodes = add_nodes(project, {text, text, empty, hidden, gone, folder, gone_folder, old, bytes,
                                           "/proc/self/mem", pipe, folder});
    // A path that the system would cut short at its NUL, where it names the folder.
    exec("UPDATE nodes SET file_path = file_path || char(0) || '/inside.txt' WHERE id = " + nodes[11]["id"].dump());
    // One day before the start of 1970, in seconds; the first value sets the access time and the
    // second the modification time.
    const timespec before_1970[2] = {{-86400, 0}, {-86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), before_1970, 0), 0);
    // The files go only after their nodes were added, so the store still has a size and a time for
    // them.
    std::filesystem::remove(gone);
    std::filesystem::remove_all(gone_folder);

    const Json bundle = export_bundle(project);
    ASSERT_EQ(bundle["nodes"].size(), 12u);
    // The hidden file keeps its node, so 12 nodes give 11 entries.
    ASSERT_EQ(bundle["files"].size(), 11u) << "the dot file has no entry";
    for (std::size_t i = 0; i < bundle["files"].size(); ++i) {
        EXPECT_NE(bundle["files"][i]["fileName"], ".hidden");
    }

    const Json first = file_entry(bundle, nodes[0]["id"]);
    const Json second = file_entry(bundle, nodes[1]["id"]);
    EXPECT_EQ(first["contentBase64"], "aGVsbG8K");
    EXPECT_EQ(second["contentBase64"], "aGVsbG8K") << "each node on the same file gets the whole content";
    EXPECT_EQ(first["path"], text);
    EXPECT_EQ(first["fileName"], "notes.txt");
    EXPECT_EQ(first["isDir"], false);
    EXPECT_EQ(first["size"], 6);
    EXPECT_EQ(first["missing"], false);
    struct stat info{};
    ASSERT_EQ(stat(text.c_str(), &info), 0);
    // The expected time comes from the disk through the same conversion the database code offers,
    // so both sides round alike.
    EXPECT_EQ(first["modifiedAt"], db::epoch_ms(info.st_mtim.tv_sec, info.st_mtim.tv_nsec));

    const Json empty_entry = file_entry(bundle, nodes[2]["id"]);
    // An empty file has content of length zero, an empty string; null is kept for entries without
    // content.
    EXPECT_EQ(empty_entry["contentBase64"], "");
    EXPECT_EQ(empty_entry["size"], 0);
    EXPECT_EQ(empty_entry["missing"], false);

    const Json gone_entry = file_entry(bundle, nodes[4]["id"]);
    EXPECT_EQ(gone_entry["missing"], true);
    EXPECT_EQ(gone_entry["isDir"], false);
    EXPECT_EQ(gone_entry["contentBase64"], nullptr);
    // With nothing left on disk to measure, size and time come from the node's stored record.
    EXPECT_EQ(gone_entry["size"], nodes[4]["fileSize"]);
    EXPECT_EQ(gone_entry["modifiedAt"], nodes[4]["modifiedAt"]);

    const Json folder_entry = file_entry(bundle, nodes[5]["id"]);
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(folder_entry["isDir"], true);
    EXPECT_EQ(folder_entry["contentBase64"], nullptr);
    // The size is what the system reports for the directory itself, not the sum of the files
    // inside.
    EXPECT_EQ(folder_entry["size"], static_cast<std::int64_t>(info.st_size));
    EXPECT_EQ(folder_entry["missing"], false);

    // A gone folder is still the folder its card stands for: entries of its files may lie beneath it.
    const Json gone_folder_entry = file_entry(bundle, nodes[6]["id"]);
    EXPECT_EQ(gone_folder_entry["isDir"], true);
    EXPECT_EQ(gone_folder_entry["contentBase64"], nullptr);
    EXPECT_EQ(gone_folder_entry["missing"], true);
    EXPECT_EQ(gone_folder_entry["size"], nodes[6]["fileSize"]);

    const Json old_entry = file_entry(bundle, nodes[7]["id"]);
    // A time before 1970 is given as null, and the file is still packaged with its size and
    // content.
    EXPECT_EQ(old_entry["modifiedAt"], nullptr);
    EXPECT_EQ(old_entry["size"], 9);
    EXPECT_EQ(decoded(old_entry["contentBase64"]), "from 1969");

    EXPECT_EQ(decoded(file_entry(bundle, nodes[8]["id"])["contentBase64"]), binary);

    // A file that can be examined but not read.
    const Json unreadable = file_entry(bundle, nodes[9]["id"]);
    EXPECT_EQ(unreadable["isDir"], false);
    EXPECT_EQ(unreadable["contentBase64"], nullptr);
    // Here missing means that the content could not be had, even though the path exists.
    EXPECT_EQ(unreadable["missing"], true);
    EXPECT_EQ(unreadable["size"], 0);

    // A pipe is not read: it could block the export forever.
    const Json pipe_entry = file_entry(bundle, nodes[10]["id"]);
    EXPECT_EQ(pipe_entry["isDir"], false);
    EXPECT_EQ(pipe_entry["contentBase64"], nullptr);
    EXPECT_EQ(pipe_entry["missing"], true);

    const Json nul_entry = file_entry(bundle, nodes[11]["id"]);
    // The NUL is added as a string of length one, because a plain literal would end there. The
    // exported path must keep it and what follows.
    EXPECT_EQ(nul_entry["path"], folder + std::string(1, '\0') + "/inside.txt");
    EXPECT_EQ(nul_entry["isDir"], true) << "a folder's card";
    EXPECT_EQ(nul_entry["contentBase64"], nullptr);
    // Cut short at the NUL, the path would name a folder that exists, and missing would be false.
    // The stored size in the next check likewise shows that the folder was not examined in its
    // place.
    EXPECT_EQ(nul_entry["missing"], true);
    EXPECT_EQ(nul_entry["size"], nodes[11]["fileSize"]);
}

TEST_F(ProjectBundleTest, MovedFileFoundByTheListingIsExportedFromItsNewPath) {
    const std::int64_t project = create_project();
    const std::string path = write_file("moved.txt", "content");
    const Json node = add_nodes(project, {path})[0];
    // A stored path that no longer resolves but names a file of the same size in the same folder.
    exec("UPDATE nodes SET file_path = '" + path + "/' WHERE id = " + node["id"].dump());

    // The slash at the end makes moved.txt/ fail to resolve, since only a folder may be named that
    // way. The export has to correct the path first and read the file after, so that node and file
    // entry agree on the new path.
    const Json bundle = export_bundle(project);
    EXPECT_EQ(bundle["nodes"][0]["filePath"], path);
    EXPECT_EQ(bundle["nodes"][0]["missing"], false);
    const Json entry = file_entry(bundle, node["id"]);
    EXPECT_EQ(entry["path"], path);
    EXPECT_EQ(entry["missing"], false);
    EXPECT_EQ(decoded(entry["contentBase64"]), "content");
    EXPECT_EQ(ok("list_nodes", {{"projectId", project}})[0]["filePath"], path) << "the store keeps the new path";
}

TEST_F(ProjectBundleTest, UnknownProjectFails) {
    // With one project in the store, the error has to come from the unknown id and not from an
    // empty store.
    create_project();
    EXPECT_EQ(error("export_project_bundle",
                    {{"projectId", 42}, {"includeLabels", true}, {"includeTags", true}, {"includeNotes", true}}),
              "Project not found");
}

}  // namespace
}  // namespace quillory::app::testing
