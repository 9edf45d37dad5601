// Store operations on the `nodes` table: the cards of a board, each standing for a file or folder.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "db/records.hpp"

namespace quillory::db {

// The project's nodes, most recently changed first. Each node's file is checked: a file that is gone
// from its path but sits in the same folder under the same name with the stored size gets its path
// rewritten; otherwise the node is marked missing.
std::expected<std::vector<Node>, std::string> db_list_nodes(const Connection& db, std::int64_t project_id);

// The node with that id (`missing` false), or no value when there is none.
std::expected<std::optional<Node>, std::string> db_fetch_node(const Connection& db, std::int64_t id);

// Adds one node per payload, in order, from the metadata of its path, and returns the new records.
// All or nothing: when one payload fails, no row of the call stays and the caller gets its message.
// A payload with a generated tag whose path cannot be read is still added, typed "UNREADABLE".
std::expected<std::vector<Node>, std::string> db_insert_nodes(const Connection& db, std::int64_t project_id,
                                                              const std::vector<NewNodePayload>& payloads);

// Sets the display name exactly as given. "Node not found" when no node has that id.
std::expected<Node, std::string> db_rename_node(const Connection& db, std::int64_t id, std::string_view display_name);

// Moves the card. "Node not found" when no node has that id.
std::expected<void, std::string> db_update_node_position(const Connection& db, std::int64_t id, double x, double y);

// An absent value keeps the stored one; a present one (the empty text too) replaces it.
// "Node not found" when no node has that id.
std::expected<Node, std::string> db_update_node_notes_tags(const Connection& db, std::int64_t id,
                                                           const std::optional<std::string>& notes,
                                                           const std::optional<std::string>& tags);

// Deletes the node and, by cascade, every relationship at it; an unknown id is no error.
std::expected<void, std::string> db_delete_node(const Connection& db, std::int64_t id);

}  // namespace quillory::db
