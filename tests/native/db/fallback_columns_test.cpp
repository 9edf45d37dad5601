// The columns that never fail a row: a node's notes and tags (absent), its rotation and an arrow's four
// offsets (0), a project's grid switch (shown), for every kind of value a column can hold. The tables
// here are declared without column types, as another program may have left them, so every storage
// class stays as written (a TEXT column would turn 5 into the text "5").
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

class FallbackColumnsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        exec("PRAGMA foreign_keys = OFF; DROP TABLE relationships; DROP TABLE nodes; DROP TABLE projects;"
             "CREATE TABLE projects (id INTEGER PRIMARY KEY, name, description, notes, created_at, updated_at, zoom,"
             " pan_x, pan_y, grid_visible);"
             "CREATE TABLE nodes (id INTEGER PRIMARY KEY, project_id, display_name, file_name, file_path, file_type,"
             " file_size, modified_at, parent_folder, bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation,"
             " created_at, updated_at);"
             "CREATE TABLE relationships (id INTEGER PRIMARY KEY, project_id, source_id, target_id, type,"
             " bidirectional, control_x, control_y, start_dx, start_dy, end_dx, end_dy, generated_tag, created_at,"
             " updated_at)");
    }
};

TEST_F(FallbackColumnsTest, EveryStoredKindReadsAsTheColumnsValueOrItsFallback) {
    struct Case {
        const char* stored;  // an SQL literal
        std::optional<std::string> text;  // notes and tags
        double number;  // rotation and the offsets
        bool grid_visible;
    };
    const Case cases[] = {
        {"5", std::nullopt, 5.0, true},
        {"0", std::nullopt, 0.0, false},
        {"5.5", std::nullopt, 5.5, true},
        {"0.0", std::nullopt, 0.0, true},
        {"CAST(x'ff61' AS TEXT)", std::nullopt, 0.0, true},  // text that is not valid UTF-8
        {"x'01'", std::nullopt, 0.0, true},
        {"'n'", "n", 0.0, true},
        {"NULL", std::nullopt, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string v = c.stored;
        exec("DELETE FROM projects; DELETE FROM nodes; DELETE FROM relationships;"
             "INSERT INTO projects VALUES (1, 'Case', NULL, NULL, 1, 1, 0.7, 0, 0, " + v + ");"
             "INSERT INTO nodes VALUES (1, 1, NULL, 'a', '/a', NULL, NULL, NULL, NULL, NULL, " + v + ", " + v +
             ", NULL, 0, 0, " + v + ", 1, 1);"
             "INSERT INTO relationships VALUES (1, 1, 1, 1, '', 0, 0, 0, " + v + ", " + v + ", " + v + ", " + v +
             ", NULL, 1, 1)");

        auto node = db_fetch_node(db(), 1);
        ASSERT_TRUE(node && *node) << (node ? "no row" : node.error());
        EXPECT_EQ((*node)->notes, c.text);
        EXPECT_EQ((*node)->tags, c.text);
        EXPECT_EQ((*node)->rotation, c.number);
        auto listed = db_list_nodes(db(), 1);
        ASSERT_TRUE(listed && listed->size() == 1) << (listed ? "not one row" : listed.error());
        EXPECT_EQ(listed->front().notes, c.text);

        auto arrow = db_fetch_relationship(db(), 1);
        ASSERT_TRUE(arrow && *arrow) << (arrow ? "no row" : arrow.error());
        EXPECT_EQ((*arrow)->startDx, c.number);
        EXPECT_EQ((*arrow)->startDy, c.number);
        EXPECT_EQ((*arrow)->endDx, c.number);
        EXPECT_EQ((*arrow)->endDy, c.number);

        auto project = db_fetch_project(db(), 1);
        ASSERT_TRUE(project && *project) << (project ? "no row" : project.error());
        EXPECT_EQ((*project)->gridVisible, c.grid_visible);
    }
}

}  // namespace
}  // namespace quillory::db::testing
