/*
 * Stores and reads the arrows of a project as Relationship records. Both queries share one column
 * list, and one mapper reads it by position. An insert or update is followed by a fetch of the
 * same row, so callers receive the stored state rather than their own arguments. Updates are
 * partial: the SQL itself merges absent values with the stored ones, with no read beforehand.
 */
#include "db/relationships.hpp"

#include "db/clock.hpp"
#include "db/row_queries.hpp"

namespace quillory::db {
namespace {

// A column's position here is its index in relationship_from_row, from id at 0 to updated_at at
// 14. The compiler joins this text with each WHERE clause as adjacent literals, so the space at
// its end must stay.
#define QUILLORY_RELATIONSHIP_SELECT                                                                    \
    "SELECT id, project_id, source_id, target_id, type, bidirectional, control_x, control_y, start_dx, " \
    "start_dy, end_dx, end_dy, generated_tag, created_at, updated_at FROM relationships "

constexpr std::string_view kFetch = QUILLORY_RELATIONSHIP_SELECT "WHERE id = ?1";
// Arrows written together share created_at; among them the oldest row comes first, whichever index
// the project's rows are found through.
constexpr std::string_view kList =
    QUILLORY_RELATIONSHIP_SELECT "WHERE project_id = ?1 ORDER BY created_at ASC, id ASC";
#undef QUILLORY_RELATIONSHIP_SELECT

// Twelve values come first and the time last, as ?13, which fills both created_at and updated_at.
constexpr std::string_view kInsert =
    "INSERT INTO relationships (project_id, source_id, target_id, type, bidirectional, control_x, control_y, "
    "start_dx, start_dy, end_dx, end_dy, generated_tag, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)";
constexpr std::string_view kUpdate =
    "UPDATE relationships SET type = COALESCE(?1, type), bidirectional = COALESCE(?2, bidirectional), "
    "control_x = COALESCE(?3, control_x), control_y = COALESCE(?4, control_y), "
    "start_dx = COALESCE(?5, start_dx), start_dy = COALESCE(?6, start_dy), end_dx = COALESCE(?7, end_dx), "
    "end_dy = COALESCE(?8, end_dy), updated_at = ?9 WHERE id = ?10";
constexpr std::string_view kDelete = "DELETE FROM relationships WHERE id = ?1";

// The four end offsets fall back to 0 when their value cannot be read as a float.
double offset_or_zero(const Statement& row, int column) {
    const auto value = row.read_double(column);
    return value ? *value : 0.0;
}

// An unreadable id, type or control point fails the row, and through append_rows the whole list,
// while an unreadable offset still yields the arrow.
std::expected<Relationship, std::string> relationship_from_row(const Statement& row) {
    Relationship relationship;
    std::int32_t bidirectional = 0;
    std::string error;
    if (!(read_into(row.read_int64(0), relationship.id, error) &&
          read_into(row.read_int64(1), relationship.projectId, error) &&
          read_into(row.read_int64(2), relationship.sourceId, error) &&
          read_into(row.read_int64(3), relationship.targetId, error) &&
          read_into(row.read_text(4), relationship.type, error) &&
          read_into(row.read_int32(5), bidirectional, error) &&
          read_into(row.read_double(6), relationship.controlX, error) &&
          read_into(row.read_double(7), relationship.controlY, error))) {
        return std::unexpected(std::move(error));
    }
    // Any nonzero integer counts as true, so a stored 2 reads as bidirectional.
    relationship.bidirectional = bidirectional != 0;
    relationship.startDx = offset_or_zero(row, 8);
    relationship.startDy = offset_or_zero(row, 9);
    relationship.endDx = offset_or_zero(row, 10);
    relationship.endDy = offset_or_zero(row, 11);
    if (!(read_into(row.read_optional_text(12), relationship.generatedTag, error) &&
          read_into(row.read_int64(13), relationship.createdAt, error) &&
          read_into(row.read_int64(14), relationship.updatedAt, error))) {
        return std::unexpected(std::move(error));
    }
    return relationship;
}

}  // namespace

std::expected<std::vector<Relationship>, std::string> db_list_relationships(const Connection& db,
                                                                            std::int64_t project_id) {
    // The labels stand for preparing, binding, and stepping or reading, so an unreadable row gives
    // "Failed to collect relationships: ...".
    return collect_rows(db, kList, {"prepare list relationships", "query relationships", "collect relationships"},
                        relationship_from_row, project_id);
}

std::expected<std::optional<Relationship>, std::string> db_fetch_relationship(const Connection& db, std::int64_t id) {
    return fetch_row(db, kFetch, "fetch relationship", relationship_from_row, id);
}

// With foreign keys on, the write itself fails when the project or either card does not exist, so
// nothing is looked up beforehand.
std::expected<Relationship, std::string> db_insert_relationship(
    const Connection& db, std::int64_t project_id, std::int64_t source_id, std::int64_t target_id,
    std::string_view type, bool bidirectional, double control_x, double control_y, double start_dx, double start_dy,
    double end_dx, double end_dy, const std::optional<std::string>& generated_tag) {
    const std::int64_t now = now_ms();
    if (auto inserted = run_write(db, kInsert, "insert relationship", project_id, source_id, target_id, type,
                                  bidirectional, control_x, control_y, start_dx, start_dy, end_dx, end_dy,
                                  generated_tag, now);
        !inserted) {
        return std::unexpected(std::move(inserted.error()));
    }
    return require_row(db_fetch_relationship(db, db.last_insert_rowid()), "Failed to fetch created relationship");
}

std::expected<Relationship, std::string> db_update_relationship(
    const Connection& db, std::int64_t id, const std::optional<std::string>& type, std::optional<bool> bidirectional,
    std::optional<double> control_x, std::optional<double> control_y, std::optional<double> start_dx,
    std::optional<double> start_dy, std::optional<double> end_dx, std::optional<double> end_dy) {
    const std::int64_t now = now_ms();
    if (auto updated = run_write(db, kUpdate, "update relationship", type, bidirectional, control_x, control_y,
                                 start_dx, start_dy, end_dx, end_dy, now, id);
        !updated) {
        return std::unexpected(std::move(updated.error()));
    }
    // An UPDATE that matches no row is still a success, so an unknown id shows only here, when the
    // fetch finds nothing.
    return require_row(db_fetch_relationship(db, id), "Relationship not found");
}

// The cards stay: the schema's cascade runs from a card to its arrows, not back.
std::expected<void, std::string> db_delete_relationship(const Connection& db, std::int64_t id) {
    return run_write(db, kDelete, "delete relationship", id);
}

}  // namespace quillory::db
