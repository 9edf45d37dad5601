/*
 * Pins down how the dispatcher picks a command by name and decodes its arguments, largely through
 * the exact text of its errors. The first three tests send calls that must be left unhandled or
 * refused before the database is touched, and each ends by checking that no data folder has
 * appeared. The others let calls through to show what decoding accepts, such as ignored bodies,
 * whole numbers for floats and negative ids, and how stored text comes back as JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../command_test_support.hpp"

namespace quillory::app::testing {
namespace {

class DispatcherTest : public CommandTest {};

TEST_F(DispatcherTest, MatchesNamesExactlyAndLeavesOthersToTheHost) {
    // Near misses of list_projects: other case, a blank at either end, one letter short, and a
    // longer name that begins with it. None may be trimmed or matched by prefix.
    for (const char* name : {"List_projects", "list_projects ", " list_projects", "list_project", "list_projects_all",
                             "", "plugin:dialog|open"}) {
        DispatchResult result = invoke(name);
        // NotHandled is kept apart from Error so that the caller can tell an unknown name from a
        // command that failed.
        EXPECT_EQ(result.status, DispatchStatus::NotHandled) << '"' << name << '"';
    }
    EXPECT_EQ(command_not_found_message("List_projects"), "Command List_projects not found");
    // The name goes into the message as sent, so its trailing blank and the message's own give two
    // spaces.
    EXPECT_EQ(command_not_found_message("list_projects "), "Command list_projects  not found");
    EXPECT_FALSE(std::filesystem::exists(data_folder())) << "an unknown name opened the database";
}

// A bad direct argument is reported under its own key, but a bad field inside a payload is
// reported under `payload`, with the field named only in the reason.
TEST_F(DispatcherTest, RejectsArgumentsWithTheKeyCommandAndReason) {
    struct Case {
        const char* command;
        Json args;
        const char* message;
    };
    // For an i64, 7.0 is a type error although it is whole, while 9223372036854775808, one above
    // the largest i64, is a value error. The row with panX and pan_x counts as a duplicate because
    // both spell the same field. Optional arguments may be absent, but a value of the wrong type,
    // such as notes given as 5, still fails.
    const Case cases[] = {
        {"delete_node", Json::object(),
         "invalid args `id` for command `delete_node`: command delete_node missing required key id"},
        {"delete_node", {{"id", nullptr}}, "invalid args `id` for command `delete_node`: invalid type: null, expected i64"},
        {"delete_node", {{"id", "7"}},
         "invalid args `id` for command `delete_node`: invalid type: string \"7\", expected i64"},
        {"delete_node", Json::parse(R"({"id":7.0})"),
         "invalid args `id` for command `delete_node`: invalid type: floating point `7.0`, expected i64"},
        {"delete_node", Json::parse(R"({"id":9223372036854775808})"),
         "invalid args `id` for command `delete_node`: invalid value: integer `9223372036854775808`, expected i64"},
        {"create_relationship", {{"projectId", 1}, {"targetId", 2}},
         "invalid args `sourceId` for command `create_relationship`: command create_relationship missing required key "
         "sourceId"},
        {"export_project_bundle", {{"projectId", 1}, {"includeLabels", true}, {"includeTags", 1}},
         "invalid args `includeTags` for command `export_project_bundle`: invalid type: integer `1`, expected a "
         "boolean"},
        {"rename_project", {{"id", 1}}, "invalid args `name` for command `rename_project`: command rename_project "
                                        "missing required key name"},
        {"update_relationship", {{"id", 1}, {"bidirectional", "yes"}},
         "invalid args `bidirectional` for command `update_relationship`: invalid type: string \"yes\", expected a "
         "boolean"},
        {"update_node_notes_tags", {{"id", 1}, {"notes", 5}},
         "invalid args `notes` for command `update_node_notes_tags`: invalid type: integer `5`, expected a string"},
        {"update_node_position", {{"id", 1}, {"x", "1"}, {"y", 2}},
         "invalid args `x` for command `update_node_position`: invalid type: string \"1\", expected f64"},
        {"create_project", Json::object(),
         "invalid args `payload` for command `create_project`: command create_project missing required key payload"},
        {"create_project", {{"payload", Json::object()}},
         "invalid args `payload` for command `create_project`: missing field `name`"},
        {"generate_timeline_view", {{"payload", nullptr}},
         "invalid args `payload` for command `generate_timeline_view`: invalid type: null, expected struct "
         "TimelineRequest"},
        {"update_project_viewport", {{"payload", Json::parse(R"({"id":1,"zoom":1,"panX":0,"pan_x":0})")}},
         "invalid args `payload` for command `update_project_viewport`: duplicate field `panX`"},
        // A body that is not an object has no keys.
        {"list_nodes", Json::array({1}),
         "invalid args `projectId` for command `list_nodes`: command list_nodes missing required key projectId"},
        {"get_app_preference", "key",
         "invalid args `key` for command `get_app_preference`: command get_app_preference missing required key key"},
        {"update_node_notes_tags", nullptr,
         "invalid args `id` for command `update_node_notes_tags`: command update_node_notes_tags missing required key "
         "id"},
        // A body of raw bytes fails at the first argument, an optional one too.
        {"set_app_preference", Json::binary({1, 2}),
         "invalid args `key` for command `set_app_preference`: command set_app_preference expected a value for key key "
         "but the IPC call used a bytes payload"},
    };
    for (const Case& c : cases) {
        // Several rows share a command, so the arguments are printed as well to tell which one
        // failed.
        EXPECT_EQ(error(c.command, c.args), c.message) << c.command << " " << c.args.dump();
    }
    EXPECT_FALSE(std::filesystem::exists(data_folder())) << "a rejected call opened the database";
}

TEST_F(DispatcherTest, AnArrayBodyFailsEveryCommandAtItsFirstArgument) {
    // Pairs each command with the argument it decodes first. The order matters: rename_project
    // lacks both id and name here and must complain about id. Nothing detects a command that has
    // no row, so a new one with arguments is covered only once it is added.
    const std::pair<const char*, const char*> first_keys[] = {
        {"create_project", "payload"},        {"rename_project", "id"},
        {"delete_project", "id"},             {"update_project_viewport", "payload"},
        {"update_project_notes", "id"},       {"list_nodes", "projectId"},
        {"add_nodes", "payload"},             {"rename_node", "id"},
        {"delete_node", "id"},                {"update_node_position", "id"},
        {"update_node_notes_tags", "id"},     {"list_relationships", "projectId"},
        {"create_relationship", "projectId"}, {"update_relationship", "id"},
        {"delete_relationship", "id"},        {"generate_tree_view", "payload"},
        {"clear_tree_view", "projectId"},     {"generate_timeline_view", "payload"},
        {"clear_timeline_view", "projectId"}, {"export_project_bundle", "projectId"},
        {"get_app_preference", "key"},        {"set_app_preference", "key"},
    };
    for (const auto& [command, key] : first_keys) {
        // The two array elements are not matched to arguments by position, unlike a payload given
        // as an array; the body itself is read by key alone.
        EXPECT_EQ(error(command, Json::array({1, "a"})), std::string("invalid args `") + key + "` for command `" +
                                                             command + "`: command " + command +
                                                             " missing required key " + key);
    }
    EXPECT_FALSE(std::filesystem::exists(data_folder()));
}

TEST_F(DispatcherTest, CommandsWithoutArgumentsIgnoreTheirBody) {
    for (const Json& body : {Json::array({1, 2}), Json(nullptr), Json::binary({1}), Json{{"anything", {1, 2}}}}) {
        // The list is empty because the fixture's data folder is new, and the answer must not vary
        // with the body.
        EXPECT_EQ(ok("list_projects", body), Json::array());
    }
    // Raw bytes are refused only when an argument is read from them, and quit_app reads none.
    EXPECT_EQ(ok("quit_app", Json::binary({1})), Json(nullptr));
    EXPECT_EQ(exit_.codes, std::vector<int>{0});
}

TEST_F(DispatcherTest, AcceptsIntegersAsFloatsNegativeIdsAndIgnoresUnknownKeys) {
    const std::int64_t project = create_project();
    const Json added = add_nodes(project, {write_file("a.txt", "abc")});
    const std::int64_t node = added[0]["id"].get<std::int64_t>();

    // Integers are accepted where floats are expected, though the reverse is refused for ids. The
    // unknown key is skipped even though its value is a nested object.
    EXPECT_EQ(ok("update_node_position", {{"id", node}, {"x", 10}, {"y", -3}, {"extra", {{"x", "y"}}}}), Json(nullptr));
    const Json listed = ok("list_nodes", {{"projectId", project}});
    EXPECT_EQ(listed[0]["posX"], 10.0);
    EXPECT_EQ(listed[0]["posY"], -3.0);

    // -7 decodes and reaches the body, where deleting an unknown id succeeds.
    EXPECT_EQ(ok("delete_node", {{"id", -7}}), Json(nullptr));
    // This message comes from the lookup and not from argument decoding, so -7 was accepted as an
    // id. Unlike a deletion, a rename needs the node to exist.
    EXPECT_EQ(error("rename_node", {{"id", -7}, {"displayName", "x"}}), "Node not found");
}

TEST_F(DispatcherTest, AnswersPreferencesAsStringOrNull) {
    // These calls use invoke and compare the raw text, because the JSON encoding of the answer is
    // what is being tested. A key that was never set is a success with null, not an error.
    const DispatchResult never_set = invoke("get_app_preference", {{"key", "theme"}});
    EXPECT_EQ(never_set.status, DispatchStatus::Ok);
    EXPECT_EQ(never_set.text, "null");
    EXPECT_EQ(invoke("set_app_preference", {{"key", "theme"}, {"value", ""}}).text, "null");
    // A stored empty string comes back as two quotes, which keeps it distinct from a preference
    // that was never set.
    EXPECT_EQ(invoke("get_app_preference", {{"key", "theme"}}).text, "\"\"");
    EXPECT_EQ(invoke("set_app_preference", {{"key", "theme"}, {"value", "dark \"x\"\n"}}).text, "null");
    // The second write replaced the first, and the quotes and line break in the value return
    // escaped.
    EXPECT_EQ(invoke("get_app_preference", {{"key", "theme"}}).text, R"("dark \"x\"\n")");
    // Keys are case-sensitive, so "Theme" is still unset after "theme" was stored.
    EXPECT_EQ(invoke("get_app_preference", {{"key", "Theme"}}).text, "null");
}

}  // namespace
}  // namespace quillory::app::testing
