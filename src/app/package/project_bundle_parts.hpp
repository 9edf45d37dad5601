// The parts of a project package that its two writers share: what a linked path showed when it was
// examined, and the records in their order, written through any writer with the JsonWriter calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/package/project_bundle.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"

namespace quillory::app::bundle_parts {

// What the file system reported for a node's path when it could be examined.
struct PathFacts {
    bool is_dir = false;
    bool is_regular = false;
    std::int64_t size = 0;
    std::optional<std::int64_t> modified_at;  // none before 1970
};

// Follows symbolic links, as opening the path would; none when the path cannot be examined.
std::optional<PathFacts> examine(const std::string& path);

// Hidden entries (a name starting with ".") are cards without a file entry.
bool has_file_entry(const db::Node& node);

// The project's records, read together so that both writers fail alike.
struct ProjectRecords {
    db::Project project;
    std::vector<db::Node> nodes;
    std::vector<db::Relationship> relationships;
    std::vector<std::optional<PathFacts>> facts;  // one per node; none for nodes without a file entry
};

// "Project not found" when no project has the id.
std::expected<ProjectRecords, std::string> read_project_records(std::int64_t project_id);

template <typename Writer>
void write_project(Writer& w, const db::Project& project, const BundleSwitches& switches) {
    w.begin_object();
    w.field("name", project.name);
    w.field("description", project.description);
    w.field("notes", switches.includeNotes ? project.notes : std::nullopt);
    w.field("zoom", project.zoom);
    w.key("pan");
    w.begin_object();
    w.field("x", project.pan.x);
    w.field("y", project.pan.y);
    w.end_object();
    w.field("gridVisible", project.gridVisible);
    w.field("createdAt", project.createdAt);
    w.field("updatedAt", project.updatedAt);
    w.end_object();
}

template <typename Writer>
void write_node(Writer& w, const db::Node& node, const BundleSwitches& switches) {
    w.begin_object();
    w.field("id", node.id);
    w.field("displayName", node.displayName);
    w.field("fileName", node.fileName);
    w.field("filePath", node.filePath);
    w.field("fileType", node.fileType);
    w.field("fileSize", node.fileSize);
    w.field("modifiedAt", node.modifiedAt);
    w.field("parentFolder", node.parentFolder);
    w.field("generatedTag", node.generatedTag);
    w.field("posX", node.posX);
    w.field("posY", node.posY);
    w.field("rotation", node.rotation);
    w.field("createdAt", node.createdAt);
    w.field("updatedAt", node.updatedAt);
    w.field("notes", switches.includeNotes ? node.notes : std::nullopt);
    w.field("tags", switches.includeTags ? node.tags : std::nullopt);
    w.field("missing", node.missing);
    w.end_object();
}

template <typename Writer>
void write_relationship(Writer& w, const db::Relationship& relationship, const BundleSwitches& switches) {
    w.begin_object();
    w.field("id", relationship.id);
    w.field("sourceId", relationship.sourceId);
    w.field("targetId", relationship.targetId);
    w.field("type", switches.includeLabels ? std::string_view(relationship.type) : std::string_view());
    w.field("bidirectional", relationship.bidirectional);
    w.field("controlX", relationship.controlX);
    w.field("controlY", relationship.controlY);
    w.field("startDx", relationship.startDx);
    w.field("startDy", relationship.startDy);
    w.field("endDx", relationship.endDx);
    w.field("endDy", relationship.endDy);
    w.field("generatedTag", relationship.generatedTag);
    w.field("createdAt", relationship.createdAt);
    w.field("updatedAt", relationship.updatedAt);
    w.end_object();
}

// The members from "project" to "relationships", in the package's order.
template <typename Writer>
void write_records(Writer& w, const ProjectRecords& records, const BundleSwitches& switches) {
    w.key("project");
    write_project(w, records.project, switches);
    w.key("nodes");
    w.begin_array();
    for (const db::Node& node : records.nodes) write_node(w, node, switches);
    w.end_array();
    w.key("relationships");
    w.begin_array();
    for (const db::Relationship& relationship : records.relationships) write_relationship(w, relationship, switches);
    w.end_array();
}

// The entry of one node's file, from what the path showed when examined. `write_content(w)` writes the
// Base64 string of a regular file's content and answers true, or writes nothing and answers false
// when the file cannot be read: the entry then holds null and is marked missing. Answers whether the
// node's file was left out that way, gone or unreadable (a folder that is there never is).
template <typename Writer, typename ContentWriter>
bool write_file_entry(Writer& w, const db::Node& node, const std::optional<PathFacts>& facts,
                      ContentWriter&& write_content) {
    w.begin_object();
    w.field("nodeId", node.id);
    w.field("path", node.filePath);
    w.field("fileName", node.fileName);
    // A folder that is gone is still written as one, as its card says: entries of its files may follow.
    w.field("isDir", facts ? facts->is_dir : node.fileType == "FOLDER");
    if (!facts) {
        // Gone or out of reach: what the store knew of it.
        w.field("size", node.fileSize);
        w.field("modifiedAt", node.modifiedAt);
        w.key("contentBase64");
        w.null();
        w.field("missing", true);
        w.end_object();
        return true;
    }
    w.field("size", facts->size);
    w.field("modifiedAt", facts->modified_at);
    w.key("contentBase64");
    bool unreadable = false;
    if (facts->is_dir) {
        w.null();
    } else if (!write_content(w)) {
        w.null();
        unreadable = true;
    }
    w.field("missing", unreadable || node.missing);
    w.end_object();
    return unreadable;
}

}  // namespace quillory::app::bundle_parts
