// Generated tree and timeline views of a folder card: every card and arrow such a view creates carries
// the view's generated tag, so generating again or clearing removes the view as a whole.
//
// Generating and clearing are all or nothing: the request is checked and the folder read before any
// row changes, and the removal of the previous view and the insertion of the new one share one
// transaction. On any failure the caller gets the message and the previous view is still there.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/records.hpp"

namespace quillory::db {

// "tree://<project id>::<root file_path>" and "timeline://<project id>::<root file_path>".
std::string tree_view_tag(std::int64_t project_id, std::string_view root_path);
std::string timeline_view_tag(std::int64_t project_id, std::string_view root_path);

// Removes the project's nodes and relationships that carry `tag`; with the nodes goes every arrow that
// touches one of them, though only the tagged arrows are listed as removed.
std::expected<ClearedView, std::string> delete_generated_rows(const Connection& db, std::int64_t project_id,
                                                              std::string_view tag);

// The folder's contents, recursively, as a tree of cards beside the folder card, arrows from each
// folder to its entries. `direction` is "up", "down", "left" or "right" in any letter case.
std::expected<GeneratedView, std::string> generate_tree_view_rows(const Connection& db, std::int64_t project_id,
                                                                  std::int64_t root_node_id,
                                                                  std::string_view direction);

std::expected<ClearedView, std::string> clear_tree_view_rows(const Connection& db, std::int64_t project_id,
                                                             std::int64_t root_node_id);

// Every file and folder below the folder, ordered by time ("created", else modification time) and set
// out in a chained line from the folder card in `direction`.
std::expected<GeneratedView, std::string> generate_timeline_view_rows(const Connection& db,
                                                                      std::int64_t project_id,
                                                                      std::int64_t root_node_id,
                                                                      std::string_view sort_by,
                                                                      std::string_view direction);

std::expected<ClearedView, std::string> clear_timeline_view_rows(const Connection& db, std::int64_t project_id,
                                                                 std::int64_t root_node_id);

}  // namespace quillory::db
