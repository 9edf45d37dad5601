/*
 * Turns rows of the `projects` table into Project records and writes changes back. Both SELECT
 * statements feed one mapper that reads columns by position, so their column lists and the
 * mapper's indexes must change together. Inserting a project or updating its texts runs the write
 * first and then reads the row back on the same connection, so the caller gets what the table now
 * holds. Both updates also stamp `updated_at`, the list's sort key.
 */
#include "db/projects.hpp"

#include "db/clock.hpp"
#include "db/row_queries.hpp"

namespace quillory::db {
namespace {

constexpr std::string_view kList =
    "SELECT id, name, description, notes, created_at, updated_at, zoom, pan_x, pan_y, grid_visible FROM projects "
    "ORDER BY updated_at DESC";
constexpr std::string_view kFetch =
    "SELECT id, name, description, notes, created_at, updated_at, zoom, pan_x, pan_y, grid_visible FROM projects "
    "WHERE id = ?1";
// ?3 appears twice, so one bound time fills both created_at and updated_at, and a new project
// starts with the two equal.
constexpr std::string_view kInsert =
    "INSERT INTO projects (name, description, notes, created_at, updated_at, zoom, pan_x, pan_y, grid_visible) "
    "VALUES (?1, ?2, NULL, ?3, ?3, 0.7, 0.0, 0.0, 1)";
constexpr std::string_view kUpdate =
    "UPDATE projects SET name = ?1, description = ?2, notes = ?3, updated_at = ?4 WHERE id = ?5";
// Sets updated_at as well, so a mere pan or zoom moves the project to the front of the list.
constexpr std::string_view kViewport =
    "UPDATE projects SET zoom = ?1, pan_x = ?2, pan_y = ?3, grid_visible = ?4, updated_at = ?5 WHERE id = ?6";
constexpr std::string_view kDelete = "DELETE FROM projects WHERE id = ?1";

constexpr const char* kNotFound = "Project not found";

std::expected<Project, std::string> project_from_row(const Statement& row) {
    Project project;
    // grid_visible is read first and never fails: anything but a stored integer 0 means shown.
    const auto grid = row.read_int64(9);
    project.gridVisible = !grid || *grid != 0;

    std::string error;
    // The chain stops at the first column that cannot be read, and its error text is returned
    // without a step label, which the query helpers add. One such row fails the whole project
    // list, not just its own entry.
    if (read_into(row.read_int64(0), project.id, error) && read_into(row.read_text(1), project.name, error) &&
        read_into(row.read_optional_text(2), project.description, error) &&
        read_into(row.read_optional_text(3), project.notes, error) &&
        read_into(row.read_int64(4), project.createdAt, error) &&
        read_into(row.read_int64(5), project.updatedAt, error) && read_into(row.read_double(6), project.zoom, error) &&
        read_into(row.read_double(7), project.pan.x, error) && read_into(row.read_double(8), project.pan.y, error)) {
        return project;
    }
    return std::unexpected(std::move(error));
}

}  // namespace

std::expected<std::vector<Project>, std::string> db_list_projects(const Connection& db) {
    return collect_rows(db, kList, {"prepare list query", "query projects", "collect projects"}, project_from_row);
}

std::expected<std::optional<Project>, std::string> db_fetch_project(const Connection& db, std::int64_t id) {
    return fetch_row(db, kFetch, "fetch project", project_from_row, id);
}

std::expected<Project, std::string> db_insert_project(const Connection& db, std::string_view name,
                                                      const std::optional<std::string>& description) {
    const std::int64_t now = now_ms();
    if (auto inserted = run_write(db, kInsert, "insert project", name, description, now); !inserted) {
        return std::unexpected(std::move(inserted.error()));
    }
    // The row id is that of the connection's latest insert, so no other insert may run on `db`
    // between the write and this call.
    return require_row(db_fetch_project(db, db.last_insert_rowid()), "Failed to fetch created project");
}

std::expected<Project, std::string> db_update_project(const Connection& db, std::int64_t id, std::string_view name,
                                                      const std::optional<std::string>& description,
                                                      const std::optional<std::string>& notes) {
    const std::int64_t now = now_ms();
    if (auto updated = run_write(db, kUpdate, "update project", name, description, notes, now, id); !updated) {
        return std::unexpected(std::move(updated.error()));
    }
    // SQLite counts the rows that the WHERE clause matched, even when the new values equal the old
    // ones, so 0 means that no row has this id.
    if (db.changes() == 0) {
        return std::unexpected(std::string(kNotFound));
    }
    return require_row(db_fetch_project(db, id), kNotFound);
}

std::expected<void, std::string> db_update_viewport(const Connection& db, std::int64_t id, double zoom, double pan_x,
                                                    double pan_y, bool grid_visible) {
    const std::int64_t now = now_ms();
    if (auto updated = run_write(db, kViewport, "update viewport", zoom, pan_x, pan_y, grid_visible, now, id);
        !updated) {
        return updated;
    }
    if (db.changes() == 0) {
        return std::unexpected(std::string(kNotFound));
    }
    return {};
}

// Nodes and relationships go through ON DELETE CASCADE, which works only while foreign_keys is ON
// for this connection, as prepare_schema sets it.
std::expected<void, std::string> db_delete_project(const Connection& db, std::int64_t id) {
    return run_write(db, kDelete, "delete project", id);
}

}  // namespace quillory::db
