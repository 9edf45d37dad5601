// The records that the project store reads and writes. Their JSON forms live in app/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillory::db {

struct PanPoint {
    double x = 0.0;
    double y = 0.0;
};

struct Project {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> notes;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    double zoom = 0.7;
    PanPoint pan;
    bool gridVisible = true;
};

struct Node {
    std::int64_t id = 0;
    std::int64_t projectId = 0;
    std::optional<std::string> displayName;
    std::string fileName;
    std::string filePath;
    std::optional<std::string> fileType;
    std::optional<std::int64_t> fileSize;
    std::optional<std::int64_t> modifiedAt;
    std::optional<std::string> parentFolder;
    std::optional<std::vector<std::uint8_t>> bookmark;
    std::optional<std::string> notes;
    std::optional<std::string> tags;
    std::optional<std::string> generatedTag;
    double posX = 0.0;
    double posY = 0.0;
    double rotation = 0.0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    bool missing = false;  // computed by the listing, never stored
};

// One node to add.
struct NewNodePayload {
    std::string path;
    std::optional<std::string> displayName;
    double posX = 0.0;
    double posY = 0.0;
    std::optional<std::string> generatedTag;
    std::optional<std::string> notes;
    std::optional<std::string> tags;
};

struct Relationship {
    std::int64_t id = 0;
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
    std::optional<std::string> generatedTag;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
};

// The result of generating a tree or timeline view.
struct GeneratedView {
    std::vector<Node> nodes;
    std::vector<Relationship> relationships;
    std::string tag;
    std::vector<std::int64_t> removedNodeIds;
    std::vector<std::int64_t> removedRelationshipIds;
    // Entries of the folder left out because their names are not well-formed UTF-8, as text with each
    // ill-formed sequence shown as U+FFFD, so that the user can be told.
    std::vector<std::string> skippedPaths;
};

// The result of clearing a generated view.
struct ClearedView {
    std::string tag;
    std::vector<std::int64_t> removedNodeIds;
    std::vector<std::int64_t> removedRelationshipIds;
};

}  // namespace quillory::db
