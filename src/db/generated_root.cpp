/*
 * The checks build on each other: the node must be readable, present and in the given project
 * before its type is looked at. The first check that fails decides the message.
 */
#include "db/generated_root.hpp"

#include "db/nodes.hpp"

namespace quillory::db {

std::expected<Node, std::string> fetch_view_root(const Connection& db, std::int64_t project_id,
                                                 std::int64_t root_node_id) {
    auto root = db_fetch_node(db, root_node_id);
    if (!root) {
        return std::unexpected(std::move(root.error()));
    }
    // The outer result carries a read error, the inner optional an absent node, and the two are
    // reported differently.
    if (!root->has_value()) {
        return std::unexpected(std::string("Root node not found"));
    }
    if ((*root)->projectId != project_id) {
        return std::unexpected(std::string("Folder does not belong to this project"));
    }
    return std::move(**root);
}

std::expected<Node, std::string> fetch_folder_view_root(const Connection& db, std::int64_t project_id,
                                                        std::int64_t root_node_id,
                                                        std::string_view not_folder_message) {
    auto root = fetch_view_root(db, project_id, root_node_id);
    // Testing root first lets an error from fetch_view_root pass through unchanged. The comparison
    // is case-sensitive, so "folder" is refused.
    if (root && root->fileType != "FOLDER") {
        return std::unexpected(std::string(not_folder_message));
    }
    return root;
}

}  // namespace quillory::db
