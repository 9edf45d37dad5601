// The bodies of the application's commands. Each one that touches data opens its own database
// connection, runs the store operations in order and returns the first failure message unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/dispatcher.hpp"
#include "app/records/request_records.hpp"
#include "db/records.hpp"

namespace quillory::app {

template <typename T>
using CommandResult = std::expected<T, std::string>;

// The arguments of create_relationship after `projectId`, `sourceId` and `targetId`.
struct NewRelationshipArguments {
    std::int64_t projectId = 0;
    std::int64_t sourceId = 0;
    std::int64_t targetId = 0;
    std::string type;
    bool bidirectional = false;
    double controlX = 0.0;
    double controlY = 0.0;
    double startDx = 0.0;
    double startDy = 0.0;
    double endDx = 0.0;
    double endDy = 0.0;
    // Arrows the user draws carry none; an arrow of a generated view taken back by an undo or read from
    // a package carries its view's tag again.
    std::optional<std::string> generatedTag;
};

// The optional values of update_relationship; none keeps the stored value.
struct RelationshipChanges {
    std::optional<std::string> type;
    std::optional<bool> bidirectional;
    std::optional<double> controlX;
    std::optional<double> controlY;
    std::optional<double> startDx;
    std::optional<double> startDy;
    std::optional<double> endDx;
    std::optional<double> endDy;
};

CommandResult<std::vector<db::Project>> list_projects();
CommandResult<db::Project> create_project(const ProjectPayload& payload);
CommandResult<db::Project> rename_project(std::int64_t id, const std::string& name,
                                          const std::optional<std::string>& description);
CommandResult<void> delete_project(std::int64_t id);
CommandResult<db::Project> update_project_viewport(const ViewportPayload& payload);
CommandResult<db::Project> update_project_notes(std::int64_t id, const std::optional<std::string>& notes);

CommandResult<std::vector<db::Node>> list_nodes(std::int64_t project_id);
CommandResult<std::vector<db::Node>> add_nodes(const NodesPayload& payload);
CommandResult<db::Node> rename_node(std::int64_t id, const std::string& display_name);
CommandResult<void> delete_node(std::int64_t id);
CommandResult<void> update_node_position(std::int64_t id, double x, double y);
CommandResult<db::Node> update_node_notes_tags(std::int64_t id, const std::optional<std::string>& notes,
                                               const std::optional<std::string>& tags);

CommandResult<std::vector<db::Relationship>> list_relationships(std::int64_t project_id);
CommandResult<db::Relationship> create_relationship(const NewRelationshipArguments& arguments);
CommandResult<db::Relationship> update_relationship(std::int64_t id, const RelationshipChanges& changes);
CommandResult<void> delete_relationship(std::int64_t id);

CommandResult<db::GeneratedView> generate_tree_view(const TreeRequest& request);
CommandResult<db::ClearedView> clear_tree_view(std::int64_t project_id, std::int64_t root_node_id);
CommandResult<db::GeneratedView> generate_timeline_view(const TimelineRequest& request);
CommandResult<db::ClearedView> clear_timeline_view(std::int64_t project_id, std::int64_t root_node_id);

CommandResult<std::optional<std::string>> get_app_preference(const std::string& key);
CommandResult<void> set_app_preference(const std::string& key, const std::string& value);

// Asks the host to end the program with exit code 0; touches no data.
void quit_app(ExitRequester& exit);

}  // namespace quillory::app
