/*
 * Decodes command arguments from JSON with one constant table per record, whose rows tie a key to
 * a function that converts a value and stores it. The public decoders hand their table to
 * decode_record, which matches an object by key and an array by position. The first failure ends
 * the decoding and its reason is returned in place of the record. A list of nodes runs the same
 * path again for each element, through decode_new_node_payload.
 */
#include "app/records/request_records.hpp"

#include <array>
#include <span>
#include <string_view>

namespace quillory::app {

namespace {

// One table row. The assign member is a plain function pointer, which lets the tables be
// constexpr.
template <typename Record>
struct Field {
    std::string_view key;
    std::string_view alias;  // empty when the field has none
    // Read only by decode_object; the array form needs a value at every position, optional or not.
    bool required;
    // Converts the value into its member; the error is the conversion's reason.
    std::optional<std::string> (*assign)(Record& record, const Json& value);
};

// Member and Convert are template arguments, so each pair becomes a separate function with the one
// signature that Field::assign needs. An empty result means success.
template <auto Member, auto Convert, typename Record>
std::optional<std::string> assign_member(Record& record, const Json& value) {
    auto converted = Convert(value);
    if (!converted) {
        return std::move(converted.error());
    }
    record.*Member = std::move(*converted);
    return std::nullopt;
}

// Binds to_text into to_optional, giving the one-argument converter that assign_member calls.
Converted<std::optional<std::string>> to_optional_text(const Json& value) {
    return to_optional(value, to_text);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    std::string message = "invalid length " + std::to_string(length) + ", expected ";
    message.append(expected);
    return message;
}

// Looks up each key of the object in the table. With both panX and pan_x present, panX comes first
// in byte order and is stored, then pan_x finds the same row taken and the error is "duplicate
// field `panX`".
template <typename Record>
Converted<Record> decode_object(const Json& object, std::span<const Field<Record>> fields) {
    Record record{};
    // Indexed by row, not by key, so a name and its alias share one slot. The static_assert in
    // decode_record keeps the index below 8.
    std::array<bool, 8> seen{};
    // The parsed object keeps its keys in byte order, so this visits them in that order.
    for (const auto& [key, value] : object.items()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field<Record>& field = fields[i];
            // Without the empty test, a key that is an empty string would match a row that has no
            // alias.
            if (key != field.key && (field.alias.empty() || key != field.alias)) {
                continue;
            }
            if (seen[i]) {
                return std::unexpected("duplicate field `" + std::string(field.key) + "`");
            }
            seen[i] = true;
            if (auto reason = field.assign(record, value)) {
                return std::unexpected(std::move(*reason));
            }
            break;
        }
    }
    // Runs after all values are converted, so a bad value is reported ahead of a missing field.
    // Among missing fields the first in table order is named: an empty object for a viewport gives
    // "missing field `id`".
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required && !seen[i]) {
            return std::unexpected("missing field `" + std::string(fields[i].key) + "`");
        }
    }
    return record;
}

// Takes values by position, in table order. A project given as an array of one text converts the
// name, then fails at the second row with "invalid length 1, expected struct ProjectPayload with 2
// elements", although description is optional in an object.
template <typename Record>
Converted<Record> decode_array(const Json& array, std::string_view struct_name,
                               std::span<const Field<Record>> fields) {
    Record record{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i >= array.size()) {
            return std::unexpected(invalid_length(
                array.size(), std::string(struct_name) + " with " + std::to_string(fields.size()) + " elements"));
        }
        if (auto reason = fields[i].assign(record, array[i])) {
            return std::unexpected(std::move(*reason));
        }
    }
    // Surplus elements are noticed only once the leading ones have converted, so a bad value among
    // those is reported first.
    if (array.size() > fields.size()) {
        return std::unexpected(invalid_length(array.size(), "fewer elements in array"));
    }
    return record;
}

template <typename Record, std::size_t N>
Converted<Record> decode_record(const Json& value, std::string_view struct_name,
                                const std::array<Field<Record>, N>& fields) {
    static_assert(N <= 8, "decode_object tracks at most eight fields");
    if (value.is_object()) {
        // Record is named explicitly because it could not be deduced through the conversion from
        // std::array to std::span.
        return decode_object<Record>(value, fields);
    }
    if (value.is_array()) {
        return decode_array<Record>(value, struct_name, fields);
    }
    return std::unexpected(invalid_type(value, struct_name));
}

// One bad element fails the whole list, and its reason is passed on without the element's index.
// An empty array gives an empty list.
Converted<std::vector<db::NewNodePayload>> to_new_node_list(const Json& value) {
    if (!value.is_array()) {
        return std::unexpected(invalid_type(value, "a sequence"));
    }
    std::vector<db::NewNodePayload> nodes;
    nodes.reserve(value.size());
    for (const Json& element : value) {
        auto node = decode_new_node_payload(element);
        if (!node) {
            return std::unexpected(std::move(node.error()));
        }
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

using db::NewNodePayload;

// Row order is part of the input format, since it sets the positions in the array form; here name
// comes before description.
constexpr std::array<Field<ProjectPayload>, 2> project_payload_fields{{
    {"name", "", true, assign_member<&ProjectPayload::name, to_text>},
    {"description", "", false, assign_member<&ProjectPayload::description, to_optional_text>},
}};

// The one table with aliases. Errors about a missing or duplicate field use the first spelling,
// even if the input used the alias.
constexpr std::array<Field<ViewportPayload>, 5> viewport_payload_fields{{
    {"id", "", true, assign_member<&ViewportPayload::id, to_i64>},
    {"zoom", "", true, assign_member<&ViewportPayload::zoom, to_f64>},
    {"panX", "pan_x", true, assign_member<&ViewportPayload::panX, to_f64>},
    {"panY", "pan_y", true, assign_member<&ViewportPayload::panY, to_f64>},
    {"gridVisible", "grid_visible", true, assign_member<&ViewportPayload::gridVisible, to_bool>},
}};

constexpr std::array<Field<NodesPayload>, 2> nodes_payload_fields{{
    {"projectId", "", true, assign_member<&NodesPayload::projectId, to_i64>},
    {"nodes", "", true, assign_member<&NodesPayload::nodes, to_new_node_list>},
}};

// These rows have no aliases, so pos_x is ignored as an unknown key and posX is then reported
// missing.
constexpr std::array<Field<NewNodePayload>, 7> new_node_payload_fields{{
    {"path", "", true, assign_member<&NewNodePayload::path, to_text>},
    {"displayName", "", false, assign_member<&NewNodePayload::displayName, to_optional_text>},
    {"posX", "", true, assign_member<&NewNodePayload::posX, to_f64>},
    {"posY", "", true, assign_member<&NewNodePayload::posY, to_f64>},
    {"generatedTag", "", false, assign_member<&NewNodePayload::generatedTag, to_optional_text>},
    {"notes", "", false, assign_member<&NewNodePayload::notes, to_optional_text>},
    {"tags", "", false, assign_member<&NewNodePayload::tags, to_optional_text>},
}};

// Both ids have the same type, so swapping their rows would still compile but would exchange them
// in the array form.
constexpr std::array<Field<TreeRequest>, 3> tree_request_fields{{
    {"projectId", "", true, assign_member<&TreeRequest::projectId, to_i64>},
    {"rootNodeId", "", true, assign_member<&TreeRequest::rootNodeId, to_i64>},
    {"direction", "", true, assign_member<&TreeRequest::direction, to_text>},
}};

constexpr std::array<Field<TimelineRequest>, 4> timeline_request_fields{{
    {"projectId", "", true, assign_member<&TimelineRequest::projectId, to_i64>},
    {"rootNodeId", "", true, assign_member<&TimelineRequest::rootNodeId, to_i64>},
    {"sortBy", "", true, assign_member<&TimelineRequest::sortBy, to_text>},
    {"direction", "", true, assign_member<&TimelineRequest::direction, to_text>},
}};

}  // namespace

// The struct name passed here appears in the error for a value of the wrong type or a short array.
Converted<ProjectPayload> decode_project_payload(const Json& value) {
    return decode_record(value, "struct ProjectPayload", project_payload_fields);
}

Converted<ViewportPayload> decode_viewport_payload(const Json& value) {
    return decode_record(value, "struct ViewportPayload", viewport_payload_fields);
}

Converted<NodesPayload> decode_nodes_payload(const Json& value) {
    return decode_record(value, "struct NodesPayload", nodes_payload_fields);
}

Converted<db::NewNodePayload> decode_new_node_payload(const Json& value) {
    return decode_record(value, "struct NewNodePayload", new_node_payload_fields);
}

Converted<TreeRequest> decode_tree_request(const Json& value) {
    return decode_record(value, "struct TreeRequest", tree_request_fields);
}

Converted<TimelineRequest> decode_timeline_request(const Json& value) {
    return decode_record(value, "struct TimelineRequest", timeline_request_fields);
}

}  // namespace quillory::app
