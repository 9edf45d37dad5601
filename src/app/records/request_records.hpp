// The records that the interface sends as command arguments, and their decoding from JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/json/json_value_conversion.hpp"
#include "db/records.hpp"

namespace quillory::app {

struct ProjectPayload {
    std::string name;
    std::optional<std::string> description;
};

struct ViewportPayload {
    std::int64_t id = 0;
    double zoom = 0.0;
    double panX = 0.0;
    double panY = 0.0;
    bool gridVisible = true;
};

struct NodesPayload {
    std::int64_t projectId = 0;
    std::vector<db::NewNodePayload> nodes;
};

struct TreeRequest {
    std::int64_t projectId = 0;
    std::int64_t rootNodeId = 0;
    std::string direction;
};

struct TimelineRequest {
    std::int64_t projectId = 0;
    std::int64_t rootNodeId = 0;
    std::string sortBy;
    std::string direction;
};

// Each accepts an object (keys visited in byte order, unknown keys ignored) or an array of the field
// values in declaration order; the error is the reason that goes into the command's argument error.
Converted<ProjectPayload> decode_project_payload(const Json& value);
Converted<ViewportPayload> decode_viewport_payload(const Json& value);
Converted<NodesPayload> decode_nodes_payload(const Json& value);
Converted<db::NewNodePayload> decode_new_node_payload(const Json& value);
Converted<TreeRequest> decode_tree_request(const Json& value);
Converted<TimelineRequest> decode_timeline_request(const Json& value);

}  // namespace quillory::app
