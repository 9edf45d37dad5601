/*
 * Carries out each command as one short-lived piece of database work. A command passes a lambda to
 * with_database(), which opens a connection, hands it over and returns the lambda's result, so no
 * connection is shared between commands. Project names are checked before that, and changes to
 * part of a project first read the stored record to fill in the rest. Errors travel up as strings
 * inside CommandResult. Quitting is the exception: it goes to the host and opens no database.
 */
#include "app/commands/commands.hpp"

#include "app/commands/project_name.hpp"
#include "db/database.hpp"
#include "db/generated_views.hpp"
#include "db/nodes.hpp"
#include "db/preferences.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"

namespace quillory::app {

namespace {

// Opens the command's connection, runs `work` on it and closes it on return; a failure to open is the
// command's error.
template <typename Work>
auto with_database(Work work) -> decltype(work(std::declval<const db::Connection&>())) {
    auto connection = db::open_database();
    if (!connection) {
        // The error converts to whatever result type `work` has, so a lambda must return an
        // expected whose error can be built from this one.
        return std::unexpected(std::move(connection.error()));
    }
    // The connection is a local that outlives the call to `work`, so the result is complete before
    // it closes. Nothing returned may refer back to the connection.
    return work(*connection);
}

// The stored project, or "Project not found".
CommandResult<db::Project> existing_project(const db::Connection& db, std::int64_t id) {
    auto project = db::db_fetch_project(db, id);
    if (!project) {
        return std::unexpected(std::move(project.error()));
    }
    // There are two layers to test: the outer one says whether the query worked, the inner one
    // whether it found a row. Only the missing row gets the fixed message.
    if (!*project) {
        return std::unexpected("Project not found");
    }
    return std::move(**project);
}

}  // namespace

CommandResult<std::vector<db::Project>> list_projects() {
    return with_database([](const db::Connection& db) { return db::db_list_projects(db); });
}

CommandResult<db::Project> create_project(const ProjectPayload& payload) {
    // The name is checked before a connection is opened, so a rejected name never reaches the
    // database. What is stored is the checked result, not payload.name.
    auto name = checked_project_name(payload.name);
    if (!name) {
        return std::unexpected(std::move(name.error()));
    }
    return with_database(
        [&](const db::Connection& db) { return db::db_insert_project(db, *name, payload.description); });
}

// The description is passed on exactly as given, none included; the stored one is not consulted. A
// caller that wants to keep it must send it again.
CommandResult<db::Project> rename_project(std::int64_t id, const std::string& name,
                                          const std::optional<std::string>& description) {
    auto trimmed = checked_project_name(name);
    if (!trimmed) {
        return std::unexpected(std::move(trimmed.error()));
    }
    return with_database([&](const db::Connection& db) -> CommandResult<db::Project> {
        // The store's update takes name, description and notes together, so the current notes have
        // to be read first and handed back.
        auto stored = existing_project(db, id);
        if (!stored) {
            return stored;
        }
        // Renaming never changes the notes.
        return db::db_update_project(db, id, *trimmed, description, stored->notes);
    });
}

CommandResult<void> delete_project(std::int64_t id) {
    return with_database([&](const db::Connection& db) { return db::db_delete_project(db, id); });
}

CommandResult<db::Project> update_project_viewport(const ViewportPayload& payload) {
    // The return type is spelled out because the lambda returns both a std::unexpected and a
    // CommandResult, and deduction would refuse two different types.
    return with_database([&](const db::Connection& db) -> CommandResult<db::Project> {
        auto updated =
            db::db_update_viewport(db, payload.id, payload.zoom, payload.panX, payload.panY, payload.gridVisible);
        if (!updated) {
            return std::unexpected(std::move(updated.error()));
        }
        // The project is read back on the same connection, so the caller gets the record as stored
        // after the update. An id without a row ends as "Project not found" here even if the
        // update raised no error.
        return existing_project(db, payload.id);
    });
}

// The mirror image of rename_project(): name and description come from the stored record and the
// notes from the caller. None is passed on as the new value and does not fall back to the stored
// notes.
CommandResult<db::Project> update_project_notes(std::int64_t id, const std::optional<std::string>& notes) {
    return with_database([&](const db::Connection& db) -> CommandResult<db::Project> {
        auto stored = existing_project(db, id);
        if (!stored) {
            return stored;
        }
        return db::db_update_project(db, id, stored->name, stored->description, notes);
    });
}

CommandResult<std::vector<db::Node>> list_nodes(std::int64_t project_id) {
    return with_database([&](const db::Connection& db) { return db::db_list_nodes(db, project_id); });
}

// The whole batch goes to the store in one call, so there is one result for the list and no
// per-node error.
CommandResult<std::vector<db::Node>> add_nodes(const NodesPayload& payload) {
    return with_database(
        [&](const db::Connection& db) { return db::db_insert_nodes(db, payload.projectId, payload.nodes); });
}

// The display name goes to the store as received; checked_project_name() is applied to project
// names alone.
CommandResult<db::Node> rename_node(std::int64_t id, const std::string& display_name) {
    return with_database([&](const db::Connection& db) { return db::db_rename_node(db, id, display_name); });
}

CommandResult<void> delete_node(std::int64_t id) {
    return with_database([&](const db::Connection& db) { return db::db_delete_node(db, id); });
}

CommandResult<void> update_node_position(std::int64_t id, double x, double y) {
    return with_database([&](const db::Connection& db) { return db::db_update_node_position(db, id, x, y); });
}

CommandResult<db::Node> update_node_notes_tags(std::int64_t id, const std::optional<std::string>& notes,
                                               const std::optional<std::string>& tags) {
    return with_database(
        [&](const db::Connection& db) { return db::db_update_node_notes_tags(db, id, notes, tags); });
}

CommandResult<std::vector<db::Relationship>> list_relationships(std::int64_t project_id) {
    return with_database([&](const db::Connection& db) { return db::db_list_relationships(db, project_id); });
}

CommandResult<db::Relationship> create_relationship(const NewRelationshipArguments& a) {
    return with_database([&](const db::Connection& db) {
        // The six offsets are passed by position and share one type, so a swapped pair would still
        // compile. Keep the order control, start, end, with x before y in each.
        return db::db_insert_relationship(db, a.projectId, a.sourceId, a.targetId, a.type, a.bidirectional,
                                          a.controlX, a.controlY, a.startDx, a.startDy, a.endDx, a.endDy,
                                          a.generatedTag);
    });
}

CommandResult<db::Relationship> update_relationship(std::int64_t id, const RelationshipChanges& c) {
    return with_database([&](const db::Connection& db) {
        // The optionals are forwarded untouched and no stored record is read here, unlike the
        // project updates, so keeping an omitted value is left to the store.
        return db::db_update_relationship(db, id, c.type, c.bidirectional, c.controlX, c.controlY, c.startDx,
                                          c.startDy, c.endDx, c.endDy);
    });
}

CommandResult<void> delete_relationship(std::int64_t id) {
    return with_database([&](const db::Connection& db) { return db::db_delete_relationship(db, id); });
}

CommandResult<db::GeneratedView> generate_tree_view(const TreeRequest& request) {
    return with_database([&](const db::Connection& db) {
        // The direction is not checked here, so a bad value can be refused only by the store
        // function.
        return db::generate_tree_view_rows(db, request.projectId, request.rootNodeId, request.direction);
    });
}

CommandResult<db::ClearedView> clear_tree_view(std::int64_t project_id, std::int64_t root_node_id) {
    return with_database(
        [&](const db::Connection& db) { return db::clear_tree_view_rows(db, project_id, root_node_id); });
}

CommandResult<db::GeneratedView> generate_timeline_view(const TimelineRequest& request) {
    return with_database([&](const db::Connection& db) {
        // The sort key comes before the direction, as in "modified" followed by "right".
        return db::generate_timeline_view_rows(db, request.projectId, request.rootNodeId, request.sortBy,
                                               request.direction);
    });
}

CommandResult<db::ClearedView> clear_timeline_view(std::int64_t project_id, std::int64_t root_node_id) {
    return with_database(
        [&](const db::Connection& db) { return db::clear_timeline_view_rows(db, project_id, root_node_id); });
}

// The two layers mean different things: an error says the lookup failed, while a success holding
// none says there is no value to give.
CommandResult<std::optional<std::string>> get_app_preference(const std::string& key) {
    return with_database([&](const db::Connection& db) { return db::db_get_preference(db, key); });
}

CommandResult<void> set_app_preference(const std::string& key, const std::string& value) {
    return with_database([&](const db::Connection& db) { return db::db_set_preference(db, key, value); });
}

// There is no result to return, so a caller learns nothing about whether or when the program ends.
void quit_app(ExitRequester& exit) { exit.request_exit(0); }

}  // namespace quillory::app
