/*
 * Writes each database record as one JSON object, mostly through field, which takes a key and its
 * value in a single call. Nested records and lists instead need key followed by write_json, which
 * lands in another overload here or in the header's list template, and that template calls back
 * into this code for each element. The caller owns the writer and passes it down by reference, so
 * the nested output goes into the same text.
 */
#include "app/records/record_json.hpp"

namespace quillory::app {

void write_json(JsonWriter& writer, const db::PanPoint& pan) {
    writer.begin_object();
    writer.field("x", pan.x);
    writer.field("y", pan.y);
    writer.end_object();
}

void write_json(JsonWriter& writer, const db::Project& project) {
    writer.begin_object();
    writer.field("id", project.id);
    writer.field("name", project.name);
    writer.field("description", project.description);
    writer.field("notes", project.notes);
    writer.field("createdAt", project.createdAt);
    writer.field("updatedAt", project.updatedAt);
    writer.field("zoom", project.zoom);
    writer.key("pan");
    write_json(writer, project.pan);
    writer.field("gridVisible", project.gridVisible);
    writer.end_object();
}

// Which field overload runs depends on the type of the member, so changing a type in the record
// can change its JSON form without any edit here.
void write_json(JsonWriter& writer, const db::Node& node) {
    writer.begin_object();
    writer.field("id", node.id);
    writer.field("projectId", node.projectId);
    writer.field("displayName", node.displayName);
    writer.field("fileName", node.fileName);
    writer.field("filePath", node.filePath);
    writer.field("fileType", node.fileType);
    writer.field("fileSize", node.fileSize);
    writer.field("modifiedAt", node.modifiedAt);
    writer.field("parentFolder", node.parentFolder);
    writer.field("bookmark", node.bookmark);
    writer.field("notes", node.notes);
    writer.field("tags", node.tags);
    writer.field("generatedTag", node.generatedTag);
    writer.field("posX", node.posX);
    writer.field("posY", node.posY);
    writer.field("rotation", node.rotation);
    writer.field("createdAt", node.createdAt);
    writer.field("updatedAt", node.updatedAt);
    writer.field("missing", node.missing);
    writer.end_object();
}

void write_json(JsonWriter& writer, const db::Relationship& relationship) {
    writer.begin_object();
    writer.field("id", relationship.id);
    writer.field("projectId", relationship.projectId);
    writer.field("sourceId", relationship.sourceId);
    writer.field("targetId", relationship.targetId);
    writer.field("type", relationship.type);
    writer.field("bidirectional", relationship.bidirectional);
    writer.field("controlX", relationship.controlX);
    writer.field("controlY", relationship.controlY);
    writer.field("startDx", relationship.startDx);
    writer.field("startDy", relationship.startDy);
    writer.field("endDx", relationship.endDx);
    writer.field("endDy", relationship.endDy);
    writer.field("generatedTag", relationship.generatedTag);
    writer.field("createdAt", relationship.createdAt);
    writer.field("updatedAt", relationship.updatedAt);
    writer.end_object();
}

void write_json(JsonWriter& writer, const db::GeneratedView& view) {
    writer.begin_object();
    writer.key("nodes");
    // The list template writes the brackets and calls the node overload for each element, so a
    // view without nodes gives an empty array, not a missing key.
    write_json(writer, view.nodes);
    writer.key("relationships");
    write_json(writer, view.relationships);
    writer.field("tag", view.tag);
    writer.field("removedNodeIds", view.removedNodeIds);
    writer.field("removedRelationshipIds", view.removedRelationshipIds);
    // Only a view that left something out says so.
    if (!view.skippedPaths.empty()) {
        // Unlike removedNodeIds, which is written even when empty, this key can be absent, and
        // readers have to take its absence as no skipped paths.
        writer.key("skippedPaths");
        // The array is written by hand because the elements are plain strings, for which the
        // header declares no write_json overload.
        writer.begin_array();
        for (const std::string& path : view.skippedPaths) writer.string(path);
        writer.end_array();
    }
    writer.end_object();
}

// Uses the same three keys as a generated view for the tag and the removed ids, so a reader can
// handle that part of both alike.
void write_json(JsonWriter& writer, const db::ClearedView& view) {
    writer.begin_object();
    writer.field("tag", view.tag);
    writer.field("removedNodeIds", view.removedNodeIds);
    writer.field("removedRelationshipIds", view.removedRelationshipIds);
    writer.end_object();
}

}  // namespace quillory::app
