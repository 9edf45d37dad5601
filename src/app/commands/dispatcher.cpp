/*
 * Turns a command name and a JSON body into a call and its outcome into a status with text.
 * dispatch() finds the name in a fixed table and wraps the body in CommandArguments, and the
 * handler takes out the arguments one by one. If a key failed, the handler returns that rejection;
 * otherwise it runs the command and passes the result to an answer() overload, which picks the
 * JSON form. State lives in the CommandArguments of a single call, so handlers share nothing
 * between calls.
 */
#include "app/commands/dispatcher.hpp"

#include <array>
#include <utility>

#include "app/commands/command_arguments.hpp"
#include "app/commands/commands.hpp"
#include "app/package/project_bundle.hpp"
#include "app/records/record_json.hpp"
#include "app/records/request_records.hpp"

namespace quillory::app {

namespace {

DispatchResult rejected(std::string message) { return {DispatchStatus::Error, std::move(message)}; }

// The text must already be JSON, because it is passed on without quoting or escaping.
DispatchResult answered(std::string json_text) { return {DispatchStatus::Ok, std::move(json_text)}; }

// A command with nothing to return still answers with valid JSON, the literal null.
DispatchResult answer(CommandResult<void> result) {
    return result ? answered("null") : rejected(std::move(result.error()));
}

// As a non-template this overload wins over the Record template below for an optional string. The
// optional itself is given to the writer, so a missing preference is a success and not an error.
DispatchResult answer(CommandResult<std::optional<std::string>> result) {
    if (!result) {
        return rejected(std::move(result.error()));
    }
    JsonWriter writer;
    writer.string(*result);
    return answered(writer.take());
}

// JsonText already holds finished JSON, so its text is moved out as it is. Sent through the
// template below, it would need a to_json_text() of its own.
DispatchResult answer(std::expected<JsonText, std::string> result) {
    return result ? answered(std::move(result->text)) : rejected(std::move(result.error()));
}

// Handles the remaining result types. A new command whose record has no to_json_text() overload
// fails to compile here.
template <typename Record>
DispatchResult answer(CommandResult<Record> result) {
    return result ? answered(to_json_text(*result)) : rejected(std::move(result.error()));
}

using Handler = DispatchResult (*)(CommandArguments& args, ExitRequester& exit);

// Each handler takes its arguments in the order of the command's table; the body runs only when all of
// them decoded.

DispatchResult handle_list_projects(CommandArguments&, ExitRequester&) { return answer(list_projects()); }

// The pattern of the handlers below: required() returns a default value on failure, so failed()
// must be tested before the payload is used. Without the test, a bad request would create a
// project from an empty payload.
DispatchResult handle_create_project(CommandArguments& args, ExitRequester&) {
    auto payload = args.required("payload", decode_project_payload);
    return args.failed() ? rejected(args.message()) : answer(create_project(payload));
}

// If id is text and name is missing, the message names id alone: the first failure makes the later
// requests return at once.
DispatchResult handle_rename_project(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    auto name = args.required("name", to_text);
    // An absent key and an explicit null both arrive as none, and rename_project() passes that on
    // as the new description.
    auto description = args.optional("description", to_text);
    return args.failed() ? rejected(args.message()) : answer(rename_project(id, name, description));
}

DispatchResult handle_delete_project(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    return args.failed() ? rejected(args.message()) : answer(delete_project(id));
}

DispatchResult handle_update_project_viewport(CommandArguments& args, ExitRequester&) {
    auto payload = args.required("payload", decode_viewport_payload);
    return args.failed() ? rejected(args.message()) : answer(update_project_viewport(payload));
}

DispatchResult handle_update_project_notes(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    // Leaving the key out has the same effect as sending null: update_project_notes() receives
    // none as the new notes.
    auto notes = args.optional("notes", to_text);
    return args.failed() ? rejected(args.message()) : answer(update_project_notes(id, notes));
}

DispatchResult handle_list_nodes(CommandArguments& args, ExitRequester&) {
    auto project_id = args.required("projectId", to_i64);
    return args.failed() ? rejected(args.message()) : answer(list_nodes(project_id));
}

DispatchResult handle_add_nodes(CommandArguments& args, ExitRequester&) {
    auto payload = args.required("payload", decode_nodes_payload);
    return args.failed() ? rejected(args.message()) : answer(add_nodes(payload));
}

DispatchResult handle_rename_node(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    // The key is spelled in camel case, as the body sends it, while command names use underscores.
    // Key lookup is exact, so display_name would count as missing.
    auto display_name = args.required("displayName", to_text);
    return args.failed() ? rejected(args.message()) : answer(rename_node(id, display_name));
}

DispatchResult handle_delete_node(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    return args.failed() ? rejected(args.message()) : answer(delete_node(id));
}

DispatchResult handle_update_node_position(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    auto x = args.required("x", to_f64);
    auto y = args.required("y", to_f64);
    return args.failed() ? rejected(args.message()) : answer(update_node_position(id, x, y));
}

DispatchResult handle_update_node_notes_tags(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    // Both values are optional, so a body with just an id is accepted and hands on none for notes
    // and tags.
    auto notes = args.optional("notes", to_text);
    auto tags = args.optional("tags", to_text);
    return args.failed() ? rejected(args.message()) : answer(update_node_notes_tags(id, notes, tags));
}

DispatchResult handle_list_relationships(CommandArguments& args, ExitRequester&) {
    auto project_id = args.required("projectId", to_i64);
    return args.failed() ? rejected(args.message()) : answer(list_relationships(project_id));
}

// The order of these requests decides which error is reported. A body lacking both sourceId and
// type is rejected for sourceId, so moving lines changes the messages.
DispatchResult handle_create_relationship(CommandArguments& args, ExitRequester&) {
    NewRelationshipArguments a;
    a.projectId = args.required("projectId", to_i64);
    a.sourceId = args.required("sourceId", to_i64);
    a.targetId = args.required("targetId", to_i64);
    a.type = args.required("type", to_text);
    a.bidirectional = args.required("bidirectional", to_bool);
    a.controlX = args.required("controlX", to_f64);
    a.controlY = args.required("controlY", to_f64);
    a.startDx = args.required("startDx", to_f64);
    a.startDy = args.required("startDy", to_f64);
    a.endDx = args.required("endDx", to_f64);
    a.endDy = args.required("endDy", to_f64);
    // The one key that may be left out; the others have no default in a request, even though the
    // struct gives them one.
    a.generatedTag = args.optional("generatedTag", to_text);
    return args.failed() ? rejected(args.message()) : answer(create_relationship(a));
}

// Only id must be present. A body of id 5 and controlX 10 yields changes with controlX set to 10
// and the other seven fields none. A key of the wrong type is still a rejection and is not treated
// as absent.
DispatchResult handle_update_relationship(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    RelationshipChanges c;
    c.type = args.optional("type", to_text);
    c.bidirectional = args.optional("bidirectional", to_bool);
    c.controlX = args.optional("controlX", to_f64);
    c.controlY = args.optional("controlY", to_f64);
    c.startDx = args.optional("startDx", to_f64);
    c.startDy = args.optional("startDy", to_f64);
    c.endDx = args.optional("endDx", to_f64);
    c.endDy = args.optional("endDy", to_f64);
    return args.failed() ? rejected(args.message()) : answer(update_relationship(id, c));
}

DispatchResult handle_delete_relationship(CommandArguments& args, ExitRequester&) {
    auto id = args.required("id", to_i64);
    return args.failed() ? rejected(args.message()) : answer(delete_relationship(id));
}

// The arguments sit together under the single key payload, so a decoding problem inside it is
// reported against payload.
DispatchResult handle_generate_tree_view(CommandArguments& args, ExitRequester&) {
    auto request = args.required("payload", decode_tree_request);
    return args.failed() ? rejected(args.message()) : answer(generate_tree_view(request));
}

// Unlike the generating command, this one reads its two ids straight from the top level of the
// body.
DispatchResult handle_clear_tree_view(CommandArguments& args, ExitRequester&) {
    auto project_id = args.required("projectId", to_i64);
    auto root_node_id = args.required("rootNodeId", to_i64);
    return args.failed() ? rejected(args.message()) : answer(clear_tree_view(project_id, root_node_id));
}

DispatchResult handle_generate_timeline_view(CommandArguments& args, ExitRequester&) {
    auto request = args.required("payload", decode_timeline_request);
    return args.failed() ? rejected(args.message()) : answer(generate_timeline_view(request));
}

DispatchResult handle_clear_timeline_view(CommandArguments& args, ExitRequester&) {
    auto project_id = args.required("projectId", to_i64);
    auto root_node_id = args.required("rootNodeId", to_i64);
    return args.failed() ? rejected(args.message()) : answer(clear_timeline_view(project_id, root_node_id));
}

DispatchResult handle_export_project_bundle(CommandArguments& args, ExitRequester&) {
    auto project_id = args.required("projectId", to_i64);
    // The switches have no default for callers: leaving one out rejects the request, so an export
    // never runs with a choice nobody made.
    BundleSwitches switches;
    switches.includeLabels = args.required("includeLabels", to_bool);
    switches.includeTags = args.required("includeTags", to_bool);
    switches.includeNotes = args.required("includeNotes", to_bool);
    return args.failed() ? rejected(args.message()) : answer(export_project_bundle(project_id, switches));
}

DispatchResult handle_get_app_preference(CommandArguments& args, ExitRequester&) {
    auto key = args.required("key", to_text);
    return args.failed() ? rejected(args.message()) : answer(get_app_preference(key));
}

// The value has to be text; a null is not taken as a wish to remove the preference, since
// required() does not treat null as absent.
DispatchResult handle_set_app_preference(CommandArguments& args, ExitRequester&) {
    auto key = args.required("key", to_text);
    auto value = args.required("value", to_text);
    return args.failed() ? rejected(args.message()) : answer(set_app_preference(key, value));
}

// No key is requested, so the body is never looked at and even a bytes payload is accepted. The
// exit is requested before the answer is built, so the answer depends on request_exit() returning.
DispatchResult handle_quit_app(CommandArguments&, ExitRequester& exit) {
    quit_app(exit);
    return answered("null");
}

// The name views a string literal, which lives as long as the program, so entries can be referred
// to from anywhere.
struct Command {
    std::string_view name;
    Handler handler;
};

// The size must match the number of entries. One entry too many fails to compile, but one too few
// leaves a last element with an empty name and a null handler, which an empty command name would
// match.
constexpr std::array<Command, 24> commands{{
    {"list_projects", handle_list_projects},
    {"create_project", handle_create_project},
    {"rename_project", handle_rename_project},
    {"delete_project", handle_delete_project},
    {"update_project_viewport", handle_update_project_viewport},
    {"update_project_notes", handle_update_project_notes},
    {"list_nodes", handle_list_nodes},
    {"add_nodes", handle_add_nodes},
    {"rename_node", handle_rename_node},
    {"delete_node", handle_delete_node},
    {"update_node_position", handle_update_node_position},
    {"update_node_notes_tags", handle_update_node_notes_tags},
    {"list_relationships", handle_list_relationships},
    {"create_relationship", handle_create_relationship},
    {"update_relationship", handle_update_relationship},
    {"delete_relationship", handle_delete_relationship},
    {"generate_tree_view", handle_generate_tree_view},
    {"clear_tree_view", handle_clear_tree_view},
    {"generate_timeline_view", handle_generate_timeline_view},
    {"clear_timeline_view", handle_clear_timeline_view},
    {"export_project_bundle", handle_export_project_bundle},
    {"get_app_preference", handle_get_app_preference},
    {"set_app_preference", handle_set_app_preference},
    {"quit_app", handle_quit_app},
}};

}  // namespace

// The names are compared exactly and in table order, so a duplicate name would never reach its
// second handler. The body is held by reference and must stay alive until the handler returns.
DispatchResult dispatch(std::string_view command, const nlohmann::json& args, ExitRequester& exit) {
    for (const Command& entry : commands) {
        if (entry.name == command) {
            // Passes the table's name and not the caller's view: the text is equal, but this one
            // cannot expire.
            CommandArguments arguments(args, entry.name);
            return entry.handler(arguments, exit);
        }
    }
    // An unknown name has its own status, so a caller can tell it from a command that ran and
    // failed. The text stays empty; command_not_found_message() supplies the wording.
    return {DispatchStatus::NotHandled, {}};
}

// For the name "foo" the result is "Command foo not found"; the name is inserted without quoting
// or checking.
std::string command_not_found_message(std::string_view name) {
    std::string message = "Command ";
    message.append(name);
    message.append(" not found");
    return message;
}

}  // namespace quillory::app
