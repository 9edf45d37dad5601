/*
 * Turns database records into JSON by driving a JsonWriter through paired calls, a key followed by
 * its value, between begin_object and end_object. The writer carries all the state, so the order
 * of the calls is the order of the members in the output. A record held inside another goes
 * through the overload for its own type. Keys are literals, so renaming a C++ member leaves the
 * JSON unchanged, while editing a literal changes what readers must look up.
 */
#include "app/record_json.hpp"

namespace quillory::app {

// Writes a bare object and no key, so it fits wherever a value is due; inside a project the caller
// has to write the key first.
void write_json(JsonWriter& writer, const db::PanPoint& pan) {
    writer.begin_object();
    writer.key("x");
    writer.number(pan.x);
    writer.key("y");
    writer.number(pan.y);
    writer.end_object();
}

void write_json(JsonWriter& writer, const db::Project& project) {
    writer.begin_object();
    writer.key("id");
    writer.integer(project.id);
    writer.key("name");
    writer.string(project.name);
    writer.key("description");
    writer.string(project.description);
    writer.key("notes");
    writer.string(project.notes);
    writer.key("createdAt");
    writer.integer(project.createdAt);
    writer.key("updatedAt");
    writer.integer(project.updatedAt);
    writer.key("zoom");
    writer.number(project.zoom);
    writer.key("pan");
    // Must come straight after key("pan"), since this call supplies that key's value. The pan thus
    // becomes a nested object with x and y, not two members of the project.
    write_json(writer, project.pan);
    writer.key("gridVisible");
    writer.boolean(project.gridVisible);
    writer.end_object();
}

// No member is conditional: a node with empty notes or a zero rotation still gets those keys.
void write_json(JsonWriter& writer, const db::Node& node) {
    writer.begin_object();
    writer.key("id");
    writer.integer(node.id);
    writer.key("projectId");
    writer.integer(node.projectId);
    writer.key("displayName");
    writer.string(node.displayName);
    writer.key("fileName");
    writer.string(node.fileName);
    writer.key("filePath");
    writer.string(node.filePath);
    writer.key("fileType");
    writer.string(node.fileType);
    writer.key("fileSize");
    writer.integer(node.fileSize);
    writer.key("modifiedAt");
    writer.integer(node.modifiedAt);
    writer.key("parentFolder");
    writer.string(node.parentFolder);
    writer.key("bookmark");
    // A bookmark is raw bytes that need not be valid text, so it has its own writer call instead
    // of string.
    writer.bytes(node.bookmark);
    writer.key("notes");
    writer.string(node.notes);
    writer.key("tags");
    writer.string(node.tags);
    writer.key("generatedTag");
    writer.string(node.generatedTag);
    writer.key("posX");
    writer.number(node.posX);
    writer.key("posY");
    writer.number(node.posY);
    writer.key("rotation");
    writer.number(node.rotation);
    writer.key("createdAt");
    writer.integer(node.createdAt);
    writer.key("updatedAt");
    writer.integer(node.updatedAt);
    writer.key("missing");
    writer.boolean(node.missing);
    writer.end_object();
}

// The two ends appear only as ids. A relationship with sourceId 3 and targetId 7 carries no node
// data, so a reader has to match those numbers against the id of each node.
void write_json(JsonWriter& writer, const db::Relationship& relationship) {
    writer.begin_object();
    writer.key("id");
    writer.integer(relationship.id);
    writer.key("projectId");
    writer.integer(relationship.projectId);
    writer.key("sourceId");
    writer.integer(relationship.sourceId);
    writer.key("targetId");
    writer.integer(relationship.targetId);
    writer.key("type");
    writer.string(relationship.type);
    writer.key("bidirectional");
    writer.boolean(relationship.bidirectional);
    writer.key("controlX");
    writer.number(relationship.controlX);
    writer.key("controlY");
    writer.number(relationship.controlY);
    writer.key("startDx");
    writer.number(relationship.startDx);
    writer.key("startDy");
    writer.number(relationship.startDy);
    writer.key("endDx");
    writer.number(relationship.endDx);
    writer.key("endDy");
    writer.number(relationship.endDy);
    writer.key("generatedTag");
    writer.string(relationship.generatedTag);
    writer.key("createdAt");
    writer.integer(relationship.createdAt);
    writer.key("updatedAt");
    writer.integer(relationship.updatedAt);
    writer.end_object();
}

namespace {

// Adds two members to an object that the caller has already opened and will close. Both view
// writers call it, which keeps the two keys the same in either result.
void write_removed_ids(JsonWriter& writer, const std::vector<std::int64_t>& node_ids,
                       const std::vector<std::int64_t>& relationship_ids) {
    writer.key("removedNodeIds");
    writer.integers(node_ids);
    writer.key("removedRelationshipIds");
    writer.integers(relationship_ids);
}

}  // namespace

void write_json(JsonWriter& writer, const db::GeneratedView& view) {
    writer.begin_object();
    writer.key("nodes");
    write_json(writer, view.nodes);
    writer.key("relationships");
    write_json(writer, view.relationships);
    writer.key("tag");
    writer.string(view.tag);
    write_removed_ids(writer, view.removedNodeIds, view.removedRelationshipIds);
    writer.end_object();
}

// Carries the tag and the removed ids alone, as a cleared view has no nodes or relationships to
// write.
void write_json(JsonWriter& writer, const db::ClearedView& view) {
    writer.begin_object();
    writer.key("tag");
    writer.string(view.tag);
    write_removed_ids(writer, view.removedNodeIds, view.removedRelationshipIds);
    writer.end_object();
}

}  // namespace quillory::app
