// A fresh project database for the generated-view suites, with a project, a folder on disk and
// helpers to add folder cards and read back what the tables hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"
#include "db/statement.hpp"
#include "generated_test_support.hpp"

namespace quillory::db::testing {

// Gives each test its own database in a temporary data folder, with one project already in it.
// SetUp redirects XDG_DATA_HOME before opening the store, and TearDown closes the connection
// before putting the variable back. Tests add cards through the store's own insert function, read
// ids back with plain SQL, and use the free functions below to compare a returned view with the
// stored rows.
class GeneratedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Copied into a string, since the setenv below may invalidate the pointer.
        saved_data_home_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        // This has to precede open_database(), which finds its data folder through the
        // environment.
        setenv("XDG_DATA_HOME", data_home_.path().c_str(), 1);
        auto opened = open_database();
        ASSERT_TRUE(opened.has_value()) << opened.error();
        db_.emplace(std::move(*opened));
        auto project = db_insert_project(*db_, "Case", std::nullopt);
        ASSERT_TRUE(project.has_value()) << project.error();
        project_id_ = project->id;
    }

    void TearDown() override {
        // Closing comes first so that no connection is open when the scratch folder is deleted
        // along with the fixture.
        db_.reset();
        if (saved_data_home_) {
            setenv("XDG_DATA_HOME", saved_data_home_->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    // Valid only between SetUp and TearDown; if SetUp fails fatally, GoogleTest skips the test
    // body.
    const Connection& db() const { return *db_; }

    // A card for `path` at (x, y), as a drop of the folder would add it.
    Node add_card(const std::string& path, double x, double y, std::optional<std::int64_t> project = std::nullopt) {
        NewNodePayload payload;
        payload.path = path;
        payload.posX = x;
        payload.posY = y;
        auto nodes = db_insert_nodes(db(), project.value_or(project_id_), {payload});
        EXPECT_TRUE(nodes.has_value()) << nodes.error();
        // After a failure the caller gets a default Node rather than a read from an empty list;
        // the expectation above has already marked the test as failed.
        return nodes && !nodes->empty() ? nodes->front() : Node{};
    }

    // Ids that `sql` (with ?1 = the project id) selects, in its order.
    std::vector<std::int64_t> ids(const std::string& sql) const {
        std::vector<std::int64_t> found;
        auto statement = Statement::prepare(db(), sql);
        EXPECT_TRUE(statement.has_value());
        // Parameter 1 is always bound, so the SQL passed in has to contain ?1.
        if (!statement || !statement->bind_int64(1, project_id_)) return found;
        while (true) {
            auto row = statement->step();
            // The first test covers a failed step, the second the end of the rows.
            if (!row || !*row) break;
            // An id that cannot be read becomes -1, which keeps the list as long as the result.
            found.push_back(statement->read_int64(0).value_or(-1));
        }
        return found;
    }
    std::vector<std::int64_t> node_ids() const { return ids("SELECT id FROM nodes WHERE project_id = ?1 ORDER BY id"); }
    std::vector<std::int64_t> relationship_ids() const {
        return ids("SELECT id FROM relationships WHERE project_id = ?1 ORDER BY id");
    }

    void run_sql(const std::string& sql) const {
        auto done = db().execute(sql);
        ASSERT_TRUE(done.has_value()) << done.error();
    }

    // Kept apart from the data folder, so the database's own files never turn up in a folder tree
    // under test.
    ScratchFolder files_;
    std::int64_t project_id_ = 0;

private:
    ScratchFolder data_home_;
    std::optional<std::string> saved_data_home_;
    // Filled in SetUp, as a connection exists only once opening succeeds. Members are destroyed in
    // reverse order, so it would also go before data_home_.
    std::optional<Connection> db_;
};

// The records a view returns are those the tables hold.
inline void expect_as_stored(const Connection& db, const GeneratedView& view) {
    // The check runs from the view to the tables: extra rows in the tables go unnoticed here.
    for (const Node& node : view.nodes) {
        auto stored = db_fetch_node(db, node.id);
        ASSERT_TRUE(stored.has_value() && stored->has_value()) << node.filePath;
        const Node& row = **stored;
        EXPECT_EQ(row.projectId, node.projectId);
        EXPECT_EQ(row.displayName, node.displayName);
        EXPECT_EQ(row.fileName, node.fileName);
        EXPECT_EQ(row.filePath, node.filePath);
        EXPECT_EQ(row.fileType, node.fileType);
        EXPECT_EQ(row.fileSize, node.fileSize);
        EXPECT_EQ(row.modifiedAt, node.modifiedAt);
        EXPECT_EQ(row.parentFolder, node.parentFolder);
        EXPECT_EQ(row.bookmark, node.bookmark);
        EXPECT_EQ(row.notes, node.notes);
        EXPECT_EQ(row.tags, node.tags);
        EXPECT_EQ(row.generatedTag, node.generatedTag);
        EXPECT_EQ(row.posX, node.posX);
        EXPECT_EQ(row.posY, node.posY);
        EXPECT_EQ(row.rotation, node.rotation);
        EXPECT_EQ(row.createdAt, node.createdAt);
        EXPECT_EQ(row.updatedAt, node.updatedAt);
        // Checked on the returned record alone: a card just generated from disk must not count as
        // missing.
        EXPECT_FALSE(node.missing);
    }
    for (const Relationship& arrow : view.relationships) {
        auto stored = db_fetch_relationship(db, arrow.id);
        ASSERT_TRUE(stored.has_value() && stored->has_value());
        const Relationship& row = **stored;
        EXPECT_EQ(row.projectId, arrow.projectId);
        EXPECT_EQ(row.sourceId, arrow.sourceId);
        EXPECT_EQ(row.targetId, arrow.targetId);
        EXPECT_EQ(row.type, arrow.type);
        EXPECT_EQ(row.bidirectional, arrow.bidirectional);
        // The first pair is spelled out because the braces after it have no type of their own; it
        // fixes the element type for the whole list.
        for (const auto& [stored_value, returned] :
             {std::pair{row.controlX, arrow.controlX}, {row.controlY, arrow.controlY}, {row.startDx, arrow.startDx},
              {row.startDy, arrow.startDy}, {row.endDx, arrow.endDx}, {row.endDy, arrow.endDy}}) {
            // Exact comparison works because SQLite stores a REAL as the same 8-byte
            // floating-point number.
            EXPECT_EQ(stored_value, returned);
        }
        EXPECT_EQ(row.generatedTag, arrow.generatedTag);
        EXPECT_EQ(row.createdAt, arrow.createdAt);
        EXPECT_EQ(row.updatedAt, arrow.updatedAt);
    }
}

// Works for any record with an id, cards and arrows alike, and keeps the order of the input, so
// the result can be compared with node_ids() or relationship_ids(), which sort by id.
template <class Record>
std::vector<std::int64_t> ids_of(const std::vector<Record>& records) {
    std::vector<std::int64_t> found;
    for (const Record& record : records) found.push_back(record.id);
    return found;
}

}  // namespace quillory::db::testing
