// The folder card a generated view grows from, checked before anything changes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/records.hpp"

namespace quillory::db {

// The root node, or "Root node not found", or "Folder does not belong to this project".
// A failure to read the node is returned unchanged.
std::expected<Node, std::string> fetch_view_root(const Connection& db, std::int64_t project_id,
                                                 std::int64_t root_node_id);

// As fetch_view_root, and the root must be a folder card (type exactly "FOLDER"), else
// `not_folder_message`.
std::expected<Node, std::string> fetch_folder_view_root(const Connection& db, std::int64_t project_id,
                                                        std::int64_t root_node_id,
                                                        std::string_view not_folder_message);

}  // namespace quillory::db
