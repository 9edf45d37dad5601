#include "db/schema.hpp"

#include <sqlite3.h>

#include <array>
#include <string_view>

#include "db/failure.hpp"
#include "db/statement.hpp"

namespace quillory::db {
namespace {

constexpr std::string_view kConfigure = "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;";

#define QUILLORY_NODES_COLUMNS                                                                              \
    "id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, display_name TEXT, "                \
    "file_name TEXT NOT NULL, file_path TEXT NOT NULL, file_type TEXT, file_size INTEGER, "                 \
    "modified_at INTEGER, parent_folder TEXT, bookmark BLOB, notes TEXT, tags TEXT, generated_tag TEXT, "   \
    "pos_x REAL NOT NULL DEFAULT 0, pos_y REAL NOT NULL DEFAULT 0, rotation REAL NOT NULL DEFAULT 0, "      \
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "                                            \
    "FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE"

#define QUILLORY_RELATIONSHIPS_COLUMNS                                                                      \
    "id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, source_id INTEGER NOT NULL, "       \
    "target_id INTEGER NOT NULL, type TEXT NOT NULL, bidirectional INTEGER NOT NULL DEFAULT 0, "            \
    "control_x REAL NOT NULL DEFAULT 0, control_y REAL NOT NULL DEFAULT 0, "                                \
    "start_dx REAL NOT NULL DEFAULT 0, start_dy REAL NOT NULL DEFAULT 0, "                                  \
    "end_dx REAL NOT NULL DEFAULT 0, end_dy REAL NOT NULL DEFAULT 0, generated_tag TEXT, "                  \
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "                                            \
    "FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE, "                                   \
    "FOREIGN KEY(source_id) REFERENCES nodes(id) ON DELETE CASCADE, "                                       \
    "FOREIGN KEY(target_id) REFERENCES nodes(id) ON DELETE CASCADE"

constexpr std::string_view kCreateTables =
    "CREATE TABLE IF NOT EXISTS projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "description TEXT, notes TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
    "zoom REAL NOT NULL DEFAULT 0.7, pan_x REAL NOT NULL DEFAULT 0, pan_y REAL NOT NULL DEFAULT 0, "
    "grid_visible INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS nodes (" QUILLORY_NODES_COLUMNS ");";

constexpr std::string_view kNodesCheck = "SELECT 1 FROM sqlite_master WHERE type='table' AND name='nodes' LIMIT 1;";
constexpr std::string_view kNodesCreate = "CREATE TABLE nodes (" QUILLORY_NODES_COLUMNS ");";
constexpr std::string_view kRelationshipsCheck =
    "SELECT 1 FROM sqlite_master WHERE type='table' AND name='relationships' LIMIT 1;";
constexpr std::string_view kRelationshipsCreate = "CREATE TABLE relationships (" QUILLORY_RELATIONSHIPS_COLUMNS ");";

#undef QUILLORY_NODES_COLUMNS
#undef QUILLORY_RELATIONSHIPS_COLUMNS

struct Migration {
    std::string_view statement;
    std::string_view failure_prefix;  // followed by the error text
};

constexpr Migration kGridColumn{"ALTER TABLE projects ADD COLUMN grid_visible INTEGER NOT NULL DEFAULT 1",
                                "Failed to add grid column: "};

constexpr std::array kLaterMigrations{
    Migration{"ALTER TABLE relationships ADD COLUMN start_dx REAL NOT NULL DEFAULT 0", "Failed to add start_dx column: "},
    Migration{"ALTER TABLE relationships ADD COLUMN start_dy REAL NOT NULL DEFAULT 0", "Failed to add start_dy column: "},
    Migration{"ALTER TABLE relationships ADD COLUMN end_dx REAL NOT NULL DEFAULT 0", "Failed to add end_dx column: "},
    Migration{"ALTER TABLE relationships ADD COLUMN end_dy REAL NOT NULL DEFAULT 0", "Failed to add end_dy column: "},
    Migration{"ALTER TABLE nodes ADD COLUMN rotation REAL NOT NULL DEFAULT 0", "Failed to add rotation column: "},
    Migration{"ALTER TABLE nodes ADD COLUMN generated_tag TEXT", "Failed to add generated_tag to nodes: "},
    Migration{"ALTER TABLE relationships ADD COLUMN generated_tag TEXT", "Failed to add generated_tag to relationships: "},
    Migration{"ALTER TABLE nodes ADD COLUMN notes TEXT", "Failed to add notes to nodes: "},
    Migration{"ALTER TABLE nodes ADD COLUMN tags TEXT", "Failed to add tags to nodes: "},
    Migration{"ALTER TABLE projects ADD COLUMN notes TEXT", "Failed to add notes to projects: "},
};

// A column that already exists fails with the plain SQLITE_ERROR code and is passed over.
std::expected<void, std::string> migrate(const Connection& db, const Migration& migration) {
    auto done = db.execute(migration.statement);
    if (done || db.extended_error_code() == SQLITE_ERROR) {
        return {};
    }
    return std::unexpected(std::string(migration.failure_prefix) + done.error());
}

// Creates a table unless the check finds it.
std::expected<void, std::string> ensure_table(const Connection& db, std::string_view check, std::string_view check_label,
                                              std::string_view create, std::string_view create_label) {
    bool exists = false;
    {
        auto statement = Statement::prepare(db, check);
        if (!statement) {
            return std::unexpected(failed_to(check_label, statement.error()));
        }
        auto row = statement->step();
        if (!row) {
            return std::unexpected(failed_to(check_label, row.error()));
        }
        exists = *row;
    }
    if (!exists) {
        if (auto created = db.execute(create); !created) {
            return std::unexpected(failed_to(create_label, created.error()));
        }
    }
    return {};
}

}  // namespace

std::expected<void, std::string> prepare_schema(const Connection& db) {
    if (auto configured = db.execute(kConfigure); !configured) {
        return std::unexpected(failed_to("configure database", configured.error()));
    }
    if (auto created = db.execute(kCreateTables); !created) {
        return std::unexpected(failed_to("initialize schema", created.error()));
    }
    if (auto grid = migrate(db, kGridColumn); !grid) {
        return grid;
    }
    if (auto nodes = ensure_table(db, kNodesCheck, "check nodes table", kNodesCreate, "initialize nodes table"); !nodes) {
        return nodes;
    }
    if (auto relationships = ensure_table(db, kRelationshipsCheck, "check relationships table", kRelationshipsCreate,
                                          "initialize relationships table");
        !relationships) {
        return relationships;
    }
    for (const Migration& migration : kLaterMigrations) {
        if (auto migrated = migrate(db, migration); !migrated) {
            return migrated;
        }
    }
    return {};
}

}  // namespace quillory::db
