#include "db/schema.hpp"

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <string>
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

constexpr std::string_view kNodesCreate = "CREATE TABLE nodes (" QUILLORY_NODES_COLUMNS ");";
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

// The indexes that the store's statements search by, so that no command reads other projects' rows:
// the arrows that touch a card (the cascades of every card removed), and the rows of one project or of
// one generated view of it (listings, view writers, the cascades of a project removed). Only indexes
// are added: the tables, columns and rows stay as earlier builds wrote and read them. They are created
// after the migrations that add the columns they name.
struct StoreIndex {
    std::string_view name;
    std::string_view create;
};

constexpr std::array kIndexes{
    StoreIndex{"relationships_source",
               "CREATE INDEX IF NOT EXISTS relationships_source ON relationships(source_id)"},
    StoreIndex{"relationships_target",
               "CREATE INDEX IF NOT EXISTS relationships_target ON relationships(target_id)"},
    StoreIndex{"relationships_project_tag",
               "CREATE INDEX IF NOT EXISTS relationships_project_tag ON relationships(project_id, generated_tag)"},
    StoreIndex{"nodes_project_tag", "CREATE INDEX IF NOT EXISTS nodes_project_tag ON nodes(project_id, generated_tag)"},
};

// A column that already exists fails with the plain SQLITE_ERROR code and is passed over.
std::expected<void, std::string> migrate(const Connection& db, const Migration& migration) {
    auto done = db.execute(migration.statement);
    if (done || db.extended_error_code() == SQLITE_ERROR) {
        return {};
    }
    return std::unexpected(std::string(migration.failure_prefix) + done.error());
}

// What the schema table holds of the tables and indexes that an opening may have to add. One read
// answers for all of them, as every connection (one per command) pays for it.
struct SchemaState {
    bool nodes = false;
    bool relationships = false;
    std::size_t indexes = 0;  // how many of kIndexes
};

std::string schema_state_query() {
    std::string query = "SELECT type, name FROM sqlite_master WHERE name IN ('nodes', 'relationships'";
    for (const StoreIndex& index : kIndexes) {
        query.append(", '").append(index.name).append("'");
    }
    return query.append(")");
}

std::expected<SchemaState, std::string> read_schema_state(const Connection& db) {
    static const std::string query = schema_state_query();
    auto statement = Statement::prepare(db, query);
    if (!statement) {
        return std::unexpected(failed_to("check schema", statement.error()));
    }
    SchemaState state;
    for (;;) {
        auto row = statement->step();
        if (!row) {
            return std::unexpected(failed_to("check schema", row.error()));
        }
        if (!*row) {
            return state;
        }
        const auto type = statement->read_text(0);
        const auto name = statement->read_text(1);
        if (!type || !name) {
            continue;
        }
        if (*type == "index") {
            ++state.indexes;
        } else if (*type == "table") {
            state.nodes = state.nodes || *name == "nodes";
            state.relationships = state.relationships || *name == "relationships";
        }
    }
}

std::expected<void, std::string> create_table(const Connection& db, bool exists, std::string_view create,
                                              std::string_view label) {
    if (!exists) {
        if (auto created = db.execute(create); !created) {
            return std::unexpected(failed_to(label, created.error()));
        }
    }
    return {};
}

// An index only saves time, so a database that cannot have it is still opened as an earlier build
// opened it: a read-only one (the next writable open adds the index) and, as for the migrations, one
// whose table lacks a column the index names (the plain SQLITE_ERROR code).
std::expected<void, std::string> create_indexes(const Connection& db) {
    for (const StoreIndex& index : kIndexes) {
        auto done = db.execute(index.create);
        const int code = db.extended_error_code();
        if (!done && code != SQLITE_ERROR && (code & 0xff) != SQLITE_READONLY) {
            return std::unexpected(failed_to("create index", done.error()));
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
    auto state = read_schema_state(db);
    if (!state) {
        return std::unexpected(std::move(state.error()));
    }
    if (auto nodes = create_table(db, state->nodes, kNodesCreate, "initialize nodes table"); !nodes) {
        return nodes;
    }
    if (auto relationships =
            create_table(db, state->relationships, kRelationshipsCreate, "initialize relationships table");
        !relationships) {
        return relationships;
    }
    for (const Migration& migration : kLaterMigrations) {
        if (auto migrated = migrate(db, migration); !migrated) {
            return migrated;
        }
    }
    return state->indexes == kIndexes.size() ? std::expected<void, std::string>() : create_indexes(db);
}

}  // namespace quillory::db
