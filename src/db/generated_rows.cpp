// The generated tag and the removal of a generated view's rows.
#include <string>

#include "db/generated_views.hpp"
#include "db/row_queries.hpp"
#include "db/transaction.hpp"

namespace quillory::db {

namespace {

std::string view_tag(std::string_view kind, std::int64_t project_id, std::string_view root_path) {
    std::string tag(kind);
    tag += std::to_string(project_id);
    tag += "::";
    tag += root_path;
    return tag;
}

// Both id queries below select one column, so the id is at index 0.
std::expected<std::int64_t, std::string> read_id(const Statement& row) { return row.read_int64(0); }

}  // namespace

std::string tree_view_tag(std::int64_t project_id, std::string_view root_path) {
    return view_tag("tree://", project_id, root_path);
}

std::string timeline_view_tag(std::int64_t project_id, std::string_view root_path) {
    return view_tag("timeline://", project_id, root_path);
}

// Every early return leaves the transaction uncommitted, which undoes a removal of arrows when the
// removal of cards fails.
std::expected<ClearedView, std::string> delete_generated_rows(const Connection& db, std::int64_t project_id,
                                                              std::string_view tag) {
    // When replace_generated_view calls this function, its own transaction is already open here.
    auto transaction = Transaction::begin(db);
    if (!transaction) {
        return std::unexpected(failed_to("begin removal of generated rows", transaction.error()));
    }
    // The ids are collected before the deletes, because afterwards no row is left to read them
    // from.
    auto relationship_ids =
        collect_rows(db, "SELECT id FROM relationships WHERE project_id = ?1 AND generated_tag = ?2",
                     ListLabels{"prepare select relationships by tag", "query relationships by tag",
                                "collect relationships by tag"},
                     read_id, project_id, tag);
    if (!relationship_ids) {
        return std::unexpected(std::move(relationship_ids.error()));
    }
    auto node_ids = collect_rows(db, "SELECT id FROM nodes WHERE project_id = ?1 AND generated_tag = ?2",
                                 ListLabels{"prepare select nodes by tag", "query nodes by tag", "collect nodes by tag"},
                                 read_id, project_id, tag);
    if (!node_ids) {
        return std::unexpected(std::move(node_ids.error()));
    }
    // Arrows go by their own tag, so one that carries it is removed even if neither of its cards
    // does.
    if (auto deleted = run_write(db, "DELETE FROM relationships WHERE project_id = ?1 AND generated_tag = ?2",
                                 "delete relationships by tag", project_id, tag);
        !deleted) {
        return std::unexpected(std::move(deleted.error()));
    }
    // The cascade takes every arrow that touches one of these cards along, drawn by the user or not.
    if (auto deleted = run_write(db, "DELETE FROM nodes WHERE project_id = ?1 AND generated_tag = ?2",
                                 "delete nodes by tag", project_id, tag);
        !deleted) {
        return std::unexpected(std::move(deleted.error()));
    }
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(failed_to("commit removal of generated rows", committed.error()));
    }
    // The id lists are handed over only after the commit, so a caller never receives ids of rows
    // that are still stored.
    return ClearedView{std::string(tag), std::move(*node_ids), std::move(*relationship_ids)};
}

}  // namespace quillory::db
