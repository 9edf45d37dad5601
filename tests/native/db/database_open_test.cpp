// Opening the database: first start, migration of databases written by earlier versions, and the
// failures of opening.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/generated_views.hpp"
#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

// Checks what open_database() does with the state it finds on disk. The fixture tests begin with a
// store that is already open, change its schema, rows or file mode, then call open_database() for
// a second connection and compare the catalog and rows before and after. The helpers turn schema
// and contents into plain text, so one string comparison covers a whole table. The
// DatabaseOpenFailure tests work without the fixture: they point the environment at a scratch
// folder and compare the error text.
class DatabaseOpenTest : public StoreTest {
protected:
    std::string columns(const std::string& table) const {
        // Each column becomes "name type notnull default", for example "zoom REAL 1 0.7". The
        // coalesce matters: joining a NULL default with || would make the whole entry NULL, and
        // group_concat would silently skip that column. The quotes keep notnull from being read as
        // the SQL keyword.
        return scalar("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                      "coalesce(dflt_value, '-'), ', ') FROM pragma_table_info('" + table + "')");
    }

    // The indexes that the store adds, with their columns in order; the table's own are left out.
    std::string indexes() const {
        // Column order within an index decides which lookups it can serve, hence the inner sort by
        // seqno; the outer sort by name makes the text stable. With no index at all group_concat
        // yields NULL, which arrives here as the text "NULL".
        return scalar("SELECT group_concat(entry, '; ') FROM (SELECT m.name || ' ' || m.tbl_name || '(' || "
                      "(SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(m.name) "
                      "ORDER BY seqno)) || ')' AS entry FROM sqlite_master m WHERE m.type = 'index' AND "
                      "m.name NOT LIKE 'sqlite_%' ORDER BY m.name)");
    }

    // Every row of the three tables of cards, arrows and projects as text, in id order.
    std::string all_rows() const {
        std::string rows;
        for (const char* table : {"projects", "nodes", "relationships"}) {
            // The lambda captures nothing so that it can convert to the C callback sqlite3_exec
            // expects; the string to fill travels through the void pointer instead.
            auto append = [](void* out, int count, char** values, char**) {
                auto& text = *static_cast<std::string*>(out);
                for (int i = 0; i < count; ++i) {
                    // An SQL NULL arrives as a null pointer, which must not be appended to a
                    // std::string.
                    text += values[i] != nullptr ? values[i] : "NULL";
                    text += '|';
                }
                text += '\n';
                // Any value other than 0 would stop the query and make sqlite3_exec return
                // SQLITE_ABORT.
                return 0;
            };
            rows += std::string(table) + ":\n";
            const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY id";
            EXPECT_EQ(sqlite3_exec(db().handle(), sql.c_str(), append, &rows, nullptr), SQLITE_OK);
        }
        return rows;
    }

    // The database as an earlier build leaves it: the current tables without the store's indexes.
    void drop_indexes() const {
        // Without IF EXISTS, a missing index makes the statement fail, so this also relies on the
        // first opening having created all four.
        exec("DROP INDEX relationships_source; DROP INDEX relationships_target; "
             "DROP INDEX relationships_project_tag; DROP INDEX nodes_project_tag;");
        // A failed ASSERT leaves only this helper; the calling test would still go on.
        ASSERT_EQ(indexes(), "NULL");
    }
};

// The entries must stay in name order and in the exact format that indexes() builds.
constexpr const char* kStoreIndexes =
    "nodes_project_tag nodes(project_id,generated_tag); "
    "relationships_project_tag relationships(project_id,generated_tag); "
    "relationships_source relationships(source_id); relationships_target relationships(target_id)";

TEST_F(DatabaseOpenTest, FirstStartCreatesFolderFileAndCurrentTables) {
    EXPECT_TRUE(std::filesystem::is_regular_file(database_path()));
    // SQLite adds sqlite_sequence by itself as soon as a table uses AUTOINCREMENT.
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
                     "ORDER BY name)"),
              "nodes,preferences,projects,relationships,sqlite_sequence");
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    // Unlike WAL mode, which is recorded in the file, foreign key enforcement belongs to a
    // connection and has to be switched on at every opening.
    EXPECT_EQ(scalar("PRAGMA foreign_keys"), "1");
    // This is the column order of a newly created table. A migrated one differs, because ALTER
    // TABLE appends: there notes comes last instead of following description.
    EXPECT_EQ(columns("projects"),
              "id INTEGER 0 -, name TEXT 1 -, description TEXT 0 -, notes TEXT 0 -, created_at INTEGER 1 -, "
              "updated_at INTEGER 1 -, zoom REAL 1 0.7, pan_x REAL 1 0, pan_y REAL 1 0, grid_visible INTEGER 1 1");
    EXPECT_EQ(columns("nodes"),
              "id INTEGER 0 -, project_id INTEGER 1 -, display_name TEXT 0 -, file_name TEXT 1 -, "
              "file_path TEXT 1 -, file_type TEXT 0 -, file_size INTEGER 0 -, modified_at INTEGER 0 -, "
              "parent_folder TEXT 0 -, bookmark BLOB 0 -, notes TEXT 0 -, tags TEXT 0 -, generated_tag TEXT 0 -, "
              "pos_x REAL 1 0, pos_y REAL 1 0, rotation REAL 1 0, created_at INTEGER 1 -, updated_at INTEGER 1 -");
    EXPECT_EQ(columns("relationships"),
              "id INTEGER 0 -, project_id INTEGER 1 -, source_id INTEGER 1 -, target_id INTEGER 1 -, "
              "type TEXT 1 -, bidirectional INTEGER 1 0, control_x REAL 1 0, control_y REAL 1 0, "
              "start_dx REAL 1 0, start_dy REAL 1 0, end_dx REAL 1 0, end_dy REAL 1 0, generated_tag TEXT 0 -, "
              "created_at INTEGER 1 -, updated_at INTEGER 1 -");
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_foreign_key_list('relationships')"), "3");
    EXPECT_EQ(indexes(), kStoreIndexes);

    // Opening a current database again passes over every migration and index: the schema is untouched.
    const std::string schema_version = scalar("PRAGMA schema_version");
    auto again = open_database();
    ASSERT_TRUE(again) << again.error();
    // SQLite raises schema_version with every schema change, so an equal number shows that no
    // table, column or index was written.
    EXPECT_EQ(scalar("PRAGMA schema_version"), schema_version);
}

TEST_F(DatabaseOpenTest, DatabaseOfAnEarlierBuildGetsTheIndexesWithEveryRowUnchanged) {
    drop_indexes();
    // The folder card gets exactly one child on disk, a.txt, which fixes the row counts checked
    // below.
    const std::string folder = files().folder("case");
    const std::int64_t project = make_project("Earlier");
    auto cards = db_insert_nodes(db(), project, {payload(folder, 1, 2), payload(files().file("case/a.txt"), 3, 4)});
    ASSERT_TRUE(cards && cards->size() == 2u);
    // The differing numbers and the tag fill the optional columns with values other than their
    // defaults, so a lost or swapped column would show in the row text.
    ASSERT_TRUE(db_insert_relationship(db(), project, (*cards)[0].id, (*cards)[1].id, "holds", true, 1, 2, 3, 4, 5,
                                       6, std::string("tag")));
    // The view is generated while the indexes are gone, so its tagged rows exist before the index
    // on generated_tag does and must be picked up when it is built.
    auto view = generate_tree_view_rows(db(), project, (*cards)[0].id, "down");
    ASSERT_TRUE(view) << view.error();
    exec("UPDATE nodes SET notes = 'kept', tags = 'a,b', rotation = 12.5 WHERE id = " +
         std::to_string((*cards)[1].id));
    const std::string rows = all_rows();
    // Comparing the CREATE statements catches a changed table definition that the row values alone
    // would not reveal.
    const std::string tables = scalar("SELECT group_concat(sql, ';') FROM sqlite_master WHERE type = 'table'");

    auto reopened = open_database();
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(indexes(), kStoreIndexes);
    EXPECT_EQ(all_rows(), rows);
    EXPECT_EQ(scalar("SELECT group_concat(sql, ';') FROM sqlite_master WHERE type = 'table'"), tables);
    // The integrity check also verifies that every table row has its entry in each index.
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");

    // The store reads through the new indexes what it wrote without them.
    auto listed = db_list_nodes(*reopened, project);
    ASSERT_TRUE(listed) << listed.error();
    // Two inserted cards plus the one generated for a.txt make 3; clearing the view removes the
    // generated one and leaves 2.
    EXPECT_EQ(listed->size(), 3u);
    auto cleared = clear_tree_view_rows(*reopened, project, (*cards)[0].id);
    ASSERT_TRUE(cleared) << cleared.error();
    EXPECT_EQ(cleared->removedNodeIds, std::vector<std::int64_t>{view->nodes.front().id});
    EXPECT_EQ(scalar("SELECT count(*) FROM nodes"), "2");
}

// Indexes only speed up reading, so failing to create them must not stop the opening. A missing
// column is different: there the opening fails, as the read-only migration test below shows.
TEST_F(DatabaseOpenTest, ReadOnlyDatabaseWithoutTheIndexesStillOpensAndGetsThemWhenWritable) {
    drop_indexes();
    ASSERT_EQ(chmod(database_path().c_str(), 0444), 0);
    {
        // Root would ignore mode 0444 without this. Being declared first, it outlives the
        // connection opened in the same block.
        FileModesEnforced enforced;
        auto reopened = open_database();
        ASSERT_TRUE(reopened) << reopened.error();
        EXPECT_TRUE(db_list_projects(*reopened));
    }
    EXPECT_EQ(indexes(), "NULL");
    ASSERT_EQ(chmod(database_path().c_str(), 0644), 0);
    auto reopened = open_database();
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(indexes(), kStoreIndexes);
}

TEST_F(DatabaseOpenTest, EarlierVersionGetsMissingColumnsWithTheirDefaults) {
    // The arrows go first because the other tables are what they refer to. Dropping an
    // AUTOINCREMENT table also clears its counter, so the inserted rows get id 1, the id that the
    // fetches below use.
    exec("DROP TABLE relationships; DROP TABLE nodes; DROP TABLE projects;"
         "CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, description TEXT, "
         "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, zoom REAL NOT NULL DEFAULT 0.7, "
         "pan_x REAL NOT NULL DEFAULT 0, pan_y REAL NOT NULL DEFAULT 0);"
         "CREATE TABLE nodes (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, "
         "display_name TEXT, file_name TEXT NOT NULL, file_path TEXT NOT NULL, file_type TEXT, file_size INTEGER, "
         "modified_at INTEGER, parent_folder TEXT, bookmark BLOB, pos_x REAL NOT NULL DEFAULT 0, "
         "pos_y REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
         "FOREIGN KEY(project_id) REFERENCES projects(id) ON DELETE CASCADE);"
         "CREATE TABLE relationships (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id INTEGER NOT NULL, "
         "source_id INTEGER NOT NULL, target_id INTEGER NOT NULL, type TEXT NOT NULL, "
         "bidirectional INTEGER NOT NULL DEFAULT 0, control_x REAL NOT NULL DEFAULT 0, "
         "control_y REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
         "INSERT INTO projects (name, created_at, updated_at) VALUES ('Old', 5, 6);"
         "INSERT INTO nodes (project_id, file_name, file_path, created_at, updated_at) "
         "VALUES (1, 'a.txt', '/nowhere/a.txt', 5, 5);"
         "INSERT INTO relationships (project_id, source_id, target_id, type, created_at, updated_at) "
         "VALUES (1, 1, 1, 'x', 5, 5);");

    auto reopened = open_database();
    ASSERT_TRUE(reopened) << reopened.error();

    // Added columns stand in the order the migration adds them, here grid_visible before notes.
    // Column positions therefore differ between a migrated and a new database.
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM pragma_table_info('projects')"),
              "id,name,description,created_at,updated_at,zoom,pan_x,pan_y,grid_visible,notes");
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM pragma_table_info('relationships')"),
              "id,project_id,source_id,target_id,type,bidirectional,control_x,control_y,created_at,updated_at,"
              "start_dx,start_dy,end_dx,end_dy,generated_tag");
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM pragma_table_info('nodes')"),
              "id,project_id,display_name,file_name,file_path,file_type,file_size,modified_at,parent_folder,"
              "bookmark,pos_x,pos_y,created_at,updated_at,rotation,generated_tag,notes,tags");
    // The indexes come after the columns they name.
    EXPECT_EQ(indexes(), kStoreIndexes);

    auto project = db_fetch_project(*reopened, 1);
    // Two checks in one: the call succeeded, and it found a row.
    ASSERT_TRUE(project && *project);
    // The existing row takes the column's default of 1, while notes has no default and stays
    // absent.
    EXPECT_TRUE((*project)->gridVisible);
    EXPECT_FALSE((*project)->notes);

    auto node = db_fetch_node(*reopened, 1);
    ASSERT_TRUE(node && *node) << (node ? "no row" : node.error());
    EXPECT_EQ((*node)->rotation, 0.0);
    EXPECT_FALSE((*node)->generatedTag || (*node)->notes || (*node)->tags);

    auto relationship = db_fetch_relationship(*reopened, 1);
    ASSERT_TRUE(relationship && *relationship);
    EXPECT_EQ((*relationship)->startDx + (*relationship)->startDy + (*relationship)->endDx + (*relationship)->endDy,
              0.0);
    EXPECT_FALSE((*relationship)->generatedTag);
}

// A missing table is created with its full current set of 15 columns, not built up by the steps
// that add single columns.
TEST_F(DatabaseOpenTest, MissingRelationshipsTableIsCreatedWhole) {
    exec("DROP TABLE relationships");
    auto reopened = open_database();
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_table_info('relationships')"), "15");
}

TEST_F(DatabaseOpenTest, MigrationOnReadOnlyDatabaseFailsWithItsMessage) {
    // The copy leaves out grid_visible, so the next opening has a column to add and therefore must
    // write.
    exec("CREATE TABLE old_projects AS SELECT id, name, description, notes, created_at, updated_at, zoom, pan_x, "
         "pan_y FROM projects; DROP TABLE relationships; DROP TABLE nodes; DROP TABLE projects;"
         "ALTER TABLE old_projects RENAME TO projects;"
         "CREATE TABLE nodes (id INTEGER PRIMARY KEY)");
    ASSERT_EQ(chmod(database_path().c_str(), 0444), 0);
    {
        FileModesEnforced enforced;
        auto reopened = open_database();
        ASSERT_FALSE(reopened);
        // The part after the colon is SQLite's own text; the part before it names the step that
        // failed.
        EXPECT_EQ(reopened.error(), "Failed to add grid column: attempt to write a readonly database");
    }
    // Once the file is writable again the next opening carries on from where the last one stopped.
    ASSERT_EQ(chmod(database_path().c_str(), 0644), 0);
    auto reopened = open_database();
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_table_info('projects') WHERE name = 'grid_visible'"), "1");
}

TEST(DatabaseOpenFailure, DataFolderProblemsAreReported) {
    ScratchFolder scratch;
    const std::string blocker = scratch.file("plain-file");
    struct Case {
        // An empty optional means the variable is unset, which differs from being set to an empty
        // text.
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::string message_prefix;
    };
    // With neither variable usable, unset or relative, no folder can be resolved. A plain file as
    // the base does resolve, but no folder can be created beneath it.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Unable to resolve data directory"},
        {"relative/path", "also-relative", "Unable to resolve data directory"},
        {blocker, std::nullopt, "Failed to create data directory: Not a directory"},
        {std::nullopt, blocker, "Failed to create data directory: Not a directory"},
    };
    auto saved = [](const char* name) {
        const char* value = getenv(name);
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto home_before = saved("HOME");
    const auto data_home_before = saved("XDG_DATA_HOME");
    for (const Case& c : cases) {
        c.xdg_data_home ? setenv("XDG_DATA_HOME", c.xdg_data_home->c_str(), 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
        auto opened = open_database();
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), c.message_prefix);
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // last case.
    home_before ? setenv("HOME", home_before->c_str(), 1) : unsetenv("HOME");
    data_home_before ? setenv("XDG_DATA_HOME", data_home_before->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

TEST(DatabaseOpenFailure, FileThatIsNotADatabaseFailsAtConfiguration) {
    ScratchFolder scratch;
    setenv("XDG_DATA_HOME", scratch.path().c_str(), 1);
    // SQLite reads the file header only when the first statement needs it. Opening these 4096
    // bytes of "x" therefore succeeds, and the error appears in the configuration step.
    scratch.file("Quillory/Quillory/data/quillory.db", std::string(4096, 'x'));
    auto opened = open_database();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "Failed to configure database: file is not a database");
}

TEST(DatabaseOpenFailure, UnopenableFileNamesThePath) {
    ScratchFolder scratch;
    setenv("XDG_DATA_HOME", scratch.path().c_str(), 1);
    const std::string path = scratch.folder("Quillory/Quillory/data/quillory.db");  // a folder in the file's place
    auto opened = open_database();
    ASSERT_FALSE(opened);
    // Only the beginning and the end are fixed; the reason between them comes from SQLite.
    EXPECT_TRUE(opened.error().starts_with("Failed to open database: ")) << opened.error();
    EXPECT_TRUE(opened.error().ends_with(": " + path)) << opened.error();
}

}  // namespace
}  // namespace quillory::db::testing
