/*
 * Runs the project, node, relationship and generated-view commands through the dispatcher against
 * a fresh temporary data folder and compares their JSON answers with what was sent or stored. Most
 * ids are read from the answers of the creating calls, so the later steps of a test depend on its
 * earlier ones. The first test stands apart: it calls the trimming function directly and needs no
 * data folder. Where a command must finish without the database, the test checks that the data
 * folder was never created.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands/project_name.hpp"
#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

class CommandsTest : public CommandTest {};

// White space inside a name must survive: the third row has a run of it between A and B and comes
// back unchanged. A name made of nothing else shrinks to the empty string.
TEST(ProjectNameTest, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
    struct Case {
        const char* name;
        const char* trimmed;
    };
    // Some literals are split right after a hex escape because C++ lets such an escape take in
    // every hex digit that follows, and the C of "Case" or the A of "A B" would be read as one.
    const Case cases[] = {
        {" \t\xe3\x80\x80" "Case\xe3\x80\x80 \n", "Case"},
        {"\xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\x9f" "A B"
         "\x0b\x0c\r",
         "A B"},
        {"A \xe3\x80\x80 B", "A \xe3\x80\x80 B"},
        // Zero-width space and the byte-order mark are not White_Space.
        {"\xe2\x80\x8b" "A" "\xef\xbb\xbf", "\xe2\x80\x8b" "A" "\xef\xbb\xbf"},
        {"\xe3\x80\x80 \t\r\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_unicode_white_space(c.name), c.trimmed) << c.name;
    }
}

TEST_F(CommandsTest, CreateProjectStoresTheTrimmedNameAndTheDescriptionAsSent) {
    const Json project =
        ok("create_project", {{"payload", {{"name", " \t\xe3\x80\x80" "Case A\xe3\x80\x80 "}, {"description", "  "}}}});
    EXPECT_EQ(project["name"], "Case A");
    EXPECT_EQ(project["description"], "  ");
    // Notes, zoom and grid visibility were not sent, so these are the values that a new project
    // starts with.
    EXPECT_EQ(project["notes"], nullptr);
    EXPECT_EQ(project["zoom"], 0.7);
    EXPECT_EQ(project["gridVisible"], true);
    EXPECT_EQ(project["createdAt"], project["updatedAt"]);
    // Comparing whole records shows that the answer to the creation and the stored project agree
    // in every field.
    EXPECT_EQ(ok("list_projects"), Json::array({project}));
}

TEST_F(CommandsTest, BlankNamesFailBeforeTheDatabaseIsOpened) {
    EXPECT_EQ(error("create_project", {{"payload", {{"name", " \t\r\n\xe3\x80\x80"}}}}), "Project name is required");
    // No project 999 exists, yet the name error is expected rather than "Project not found", so
    // the name has to be checked before the project is looked up.
    EXPECT_EQ(error("rename_project", {{"id", 999}, {"name", "   "}}), "Project name is required");
    // The fixture only names the data home in the environment and does not create it, so a folder
    // here could come only from a command.
    EXPECT_FALSE(std::filesystem::exists(data_folder()));
}

TEST_F(CommandsTest, RenameKeepsNotesAndReplacesTheDescription) {
    const std::int64_t id =
        ok("create_project", {{"payload", {{"name", "Old"}, {"description", "desc"}}}})["id"].get<std::int64_t>();
    ok("update_project_notes", {{"id", id}, {"notes", "keep me"}});

    // This call leaves out the description, which wipes the stored "desc", while the notes are
    // outside the command's reach. A caller that wants to keep the description has to send it
    // again with every rename.
    const Json renamed = ok("rename_project", {{"id", id}, {"name", "  New  "}});
    EXPECT_EQ(renamed["name"], "New");
    EXPECT_EQ(renamed["notes"], "keep me");
    EXPECT_EQ(renamed["description"], nullptr) << "an absent description clears it";

    const Json described = ok("rename_project", {{"id", id}, {"name", "New"}, {"description", "d2"}});
    EXPECT_EQ(described["description"], "d2");
    // The database began empty and holds one project, so id + 1 belongs to none.
    EXPECT_EQ(error("rename_project", {{"id", id + 1}, {"name", "X"}}), "Project not found");
}

TEST_F(CommandsTest, NotesUpdateClearsWithNullAndKeepsNameAndDescription) {
    const std::int64_t id =
        ok("create_project", {{"payload", {{"name", "P"}, {"description", "d"}}}})["id"].get<std::int64_t>();
    EXPECT_EQ(ok("update_project_notes", {{"id", id}, {"notes", "n"}})["notes"], "n");
    const Json cleared = ok("update_project_notes", {{"id", id}, {"notes", nullptr}});
    EXPECT_EQ(cleared["notes"], nullptr);
    EXPECT_EQ(cleared["name"], "P");
    EXPECT_EQ(cleared["description"], "d");
    // The notes are filled again so that the next call, which leaves them out, has something to
    // clear; after the null above they were already empty.
    EXPECT_EQ(ok("update_project_notes", {{"id", id}, {"notes", "again"}})["notes"], "again");
    EXPECT_EQ(ok("update_project_notes", {{"id", id}})["notes"], nullptr) << "an absent value clears too";

    EXPECT_EQ(error("update_project_notes", {{"id", id + 1}, {"notes", "x"}}), "Project not found");
    // The failed update must not have created a project for the unknown id.
    EXPECT_EQ(ok("list_projects").size(), 1u);
}

TEST_F(CommandsTest, ViewportRoundTripsAndUnknownProjectsFail) {
    const Json created = ok("create_project", {{"payload", {{"name", "P"}}}});
    const std::int64_t id = created["id"].get<std::int64_t>();
    // The keys here are pan_x, pan_y and grid_visible, while the failing call below writes panX,
    // panY and gridVisible. Both spellings have to decode, or that call would stop at its
    // arguments instead of reaching "Project not found".
    const Json saved = ok("update_project_viewport",
                          {{"payload", {{"id", id}, {"zoom", 1}, {"pan_x", -20}, {"pan_y", 5.5}, {"grid_visible", false}}}});
    EXPECT_EQ(saved["zoom"], 1.0);
    EXPECT_EQ(saved["pan"], Json({{"x", -20.0}, {"y", 5.5}}));
    EXPECT_EQ(saved["gridVisible"], false);
    // The two times may be equal, since both calls can fall within one step of the clock.
    EXPECT_GE(saved["updatedAt"].get<std::int64_t>(), created["updatedAt"].get<std::int64_t>());
    EXPECT_EQ(ok("list_projects")[0], saved);

    EXPECT_EQ(error("update_project_viewport",
                    {{"payload", {{"id", id + 1}, {"zoom", 1}, {"panX", 0}, {"panY", 0}, {"gridVisible", true}}}}),
              "Project not found");
}

TEST_F(CommandsTest, NodeCommandsPassValuesThroughUntrimmed) {
    const std::int64_t project = create_project();
    const std::int64_t node = add_nodes(project, {write_file("a.txt", "abc")})[0]["id"].get<std::int64_t>();

    EXPECT_EQ(ok("rename_node", {{"id", node}, {"displayName", "  spaced  "}})["displayName"], "  spaced  ");
    const Json annotated = ok("update_node_notes_tags", {{"id", node}, {"notes", "n"}, {"tags", "a,b"}});
    EXPECT_EQ(annotated["notes"], "n");
    EXPECT_EQ(annotated["tags"], "a,b");
    // Absent and null both arrive as none, which keeps the stored values.
    for (const Json& args : {Json{{"id", node}}, Json{{"id", node}, {"notes", nullptr}, {"tags", nullptr}}}) {
        const Json kept = ok("update_node_notes_tags", args);
        EXPECT_EQ(kept["notes"], "n");
        EXPECT_EQ(kept["tags"], "a,b");
    }
    // An empty string is a value, unlike null, so it replaces "a,b" and is a way to empty the
    // tags.
    EXPECT_EQ(ok("update_node_notes_tags", {{"id", node}, {"tags", ""}})["tags"], "");
    EXPECT_EQ(ok("update_node_position", {{"id", node}, {"x", 1.5}, {"y", 2}}), Json(nullptr));
    EXPECT_EQ(ok("delete_node", {{"id", node}}), Json(nullptr));
    EXPECT_EQ(ok("list_nodes", {{"projectId", project}}), Json::array());
}

TEST_F(CommandsTest, RelationshipsTakeAGeneratedTagOnlyWhenGivenAndDeleteAnswersNull) {
    const std::int64_t project = create_project();
    const Json nodes = add_nodes(project, {write_file("a.txt", "a"), write_file("b.txt", "b")});
    // The shared base request; each variant below changes only its generatedTag.
    const Json drawn = {{"projectId", project}, {"sourceId", nodes[0]["id"]}, {"targetId", nodes[1]["id"]},
                        {"type", "cites"}, {"bidirectional", true}, {"controlX", 1}, {"controlY", 2},
                        {"startDx", 3}, {"startDy", 4}, {"endDx", 5}, {"endDy", 6.5}};
    // What the page sends for an arrow the user draws has no tag; a null tag is none as well.
    Json with_null = drawn;
    with_null["generatedTag"] = nullptr;
    for (const Json& args : {drawn, with_null}) {
        const Json plain = ok("create_relationship", args);
        EXPECT_EQ(plain["generatedTag"], nullptr);
        // Each arrow is deleted again so that the listing further down holds only the tagged one.
        EXPECT_EQ(ok("delete_relationship", {{"id", plain["id"]}}), Json(nullptr));
    }
    Json tagged = drawn;
    tagged["generatedTag"] = "tree://1::/x";
    const Json arrow = ok("create_relationship", tagged);
    EXPECT_EQ(arrow["generatedTag"], "tree://1::/x");
    EXPECT_EQ(arrow["endDy"], 6.5);
    Json wrong = drawn;
    // A value of the wrong type is refused rather than treated as no tag. The check covers the
    // start of the message and leaves the reason open.
    wrong["generatedTag"] = 7;
    EXPECT_TRUE(error("create_relationship", wrong).starts_with("invalid args `generatedTag` for command `create_relationship`"));
    // The two fields behave differently: the empty type is stored as given, while the null
    // controlX keeps the 1 from the creation. The tag is not sent and stays.
    const Json updated = ok("update_relationship", {{"id", arrow["id"]}, {"type", ""}, {"controlX", nullptr}});
    EXPECT_EQ(updated["type"], "");
    EXPECT_EQ(updated["controlX"], 1.0);
    EXPECT_EQ(updated["generatedTag"], "tree://1::/x");
    EXPECT_EQ(ok("list_relationships", {{"projectId", project}}), Json::array({updated}));
    EXPECT_EQ(ok("delete_relationship", {{"id", arrow["id"]}}), Json(nullptr));
    // Deleting the same id a second time succeeds too, so a caller need not know whether the arrow
    // still exists.
    EXPECT_EQ(ok("delete_relationship", {{"id", arrow["id"]}}), Json(nullptr));
    EXPECT_EQ(ok("delete_project", {{"id", project}}), Json(nullptr));
    EXPECT_EQ(ok("list_projects"), Json::array());
}

TEST_F(CommandsTest, GeneratedViewsAnswerTheirRecords) {
    const std::int64_t project = create_project();
    write_file("tree/one.txt", "1");
    write_file("tree/two.txt", "22");
    const std::int64_t root = add_nodes(project, {(files() / "tree").string()})[0]["id"].get<std::int64_t>();
    // The clear commands take these ids as direct arguments, whereas the generate commands expect
    // them inside a payload.
    const Json request = {{"projectId", project}, {"rootNodeId", root}};

    const Json tree = ok("generate_tree_view", {{"payload", {{"projectId", project}, {"rootNodeId", root}, {"direction", "down"}}}});
    // The folder holds one.txt and two.txt, and its own node is not counted among the answered
    // ones.
    EXPECT_EQ(tree["nodes"].size(), 2u);
    EXPECT_EQ(tree["tag"], "tree://" + std::to_string(project) + "::" + (files() / "tree").string());
    // No view was generated before, so there are no older nodes to replace.
    EXPECT_EQ(tree["removedNodeIds"], Json::array());
    const Json cleared = ok("clear_tree_view", request);
    EXPECT_EQ(cleared["tag"], tree["tag"]);
    EXPECT_EQ(cleared["removedNodeIds"].size(), 2u);

    // The payload is an array here, so its fields are taken by position: project, root node, then
    // "modified" and "right".
    const Json timeline = ok("generate_timeline_view",
                             {{"payload", Json::array({project, root, "modified", "right"})}});
    EXPECT_EQ(timeline["nodes"].size(), 2u);
    EXPECT_EQ(ok("clear_timeline_view", request)["removedNodeIds"].size(), 2u);
}

TEST_F(CommandsTest, QuitAppAsksTheHostForExitCodeZero) {
    // The raw text is compared because the answer must be the JSON word null, not an empty string.
    EXPECT_EQ(invoke("quit_app").text, "null");
    EXPECT_EQ(exit_.codes, std::vector<int>{0});
    EXPECT_FALSE(std::filesystem::exists(data_folder()));
}

}  // namespace
}  // namespace quillory::app::testing
