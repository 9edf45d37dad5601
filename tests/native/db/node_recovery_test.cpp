// Listing nodes: the check that each file is still there and the recovery of a file found again in its
// own folder under the same name and size.
#include <gtest/gtest.h>
#include <unistd.h>

#include "db/statement.hpp"
#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

class NodeRecoveryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        project_ = make_project();
        folder_ = files().folder("x");
        files().file("x/a.txt", "hello");
        files().file("x/empty.txt", "");
    }

    // A node row for `path` as an earlier listing left it, with updated_at 1. The path is bound, so it
    // may hold any byte.
    std::int64_t stored_node(const std::string& path, const std::string& size) {
        auto insert = Statement::prepare(
            db(), "INSERT INTO nodes (project_id, file_name, file_path, file_size, parent_folder, created_at, "
                  "updated_at) VALUES (?1, 'n', ?2, " + size + ", 'old', 1, 1)");
        EXPECT_TRUE(insert) << insert.error();
        auto done = insert->bind_values(project_, path);
        if (done) {
            done = insert->run();
        }
        EXPECT_TRUE(done) << done.error();
        return db().last_insert_rowid();
    }

    // The stored path and parent folder of a node, read back byte for byte.
    std::string stored_path_and_parent(std::int64_t id) const {
        auto node = db_fetch_node(db(), id);
        if (!node || !*node) {
            return node ? "no row" : node.error();
        }
        return (*node)->filePath + "|" + (*node)->parentFolder.value_or("NULL");
    }

    std::int64_t project_ = 0;
    std::string folder_;
};

TEST_F(NodeRecoveryTest, ExistingFilesAreLeftAloneInUpdatedOrder) {
    auto added = db_insert_nodes(db(), project_, {payload(folder_ + "/a.txt"), payload(folder_)});
    ASSERT_TRUE(added) << added.error();
    exec("UPDATE nodes SET updated_at = id * 10");
    auto listed = db_list_nodes(db(), project_);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].fileName, "x");
    EXPECT_FALSE((*listed)[0].missing || (*listed)[1].missing);
    EXPECT_EQ(scalar("SELECT group_concat(updated_at) FROM nodes"), "10,20");

    auto other = db_list_nodes(db(), project_ + 1);
    ASSERT_TRUE(other) << other.error();
    EXPECT_TRUE(other->empty());
}

TEST_F(NodeRecoveryTest, FoundOnlyUnderTheSameNameAndSizeInTheSameFolder) {
    struct Case {
        std::string stored_path;
        std::string stored_size;
        std::optional<std::string> recovered;  // none: missing
    };
    const Case cases[] = {
        // Each stored path fails its own lookup while its folder lists the name.
        {folder_ + "/a.txt/", "5", folder_ + "/a.txt"},
        {folder_ + "//a.txt/.", "5", folder_ + "/a.txt"},
        {folder_ + "/empty.txt/", "NULL", folder_ + "/empty.txt"},  // no stored size looks for 0
        {folder_ + "/A.TXT", "5", std::nullopt},                    // names compare byte for byte
        {folder_ + "/a.txt/", "4", std::nullopt},                   // another size
        {folder_ + "/a.txt/..", "5", std::nullopt},                 // no name to look for
        {folder_ + "/gone/a.txt", "5", std::nullopt},               // the folder itself is gone
        {files().at("gone.txt"), "5", std::nullopt},
        // The system would see only the part before the NUL, a folder that lists the name.
        {folder_ + std::string(1, '\0') + "/a.txt", "5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored_path);
        exec("DELETE FROM nodes");
        const std::int64_t id = stored_node(c.stored_path, c.stored_size);
        for (int listing = 0; listing < 2; ++listing) {  // the outcome is the same the second time
            auto listed = db_list_nodes(db(), project_);
            ASSERT_TRUE(listed) << listed.error();
            ASSERT_EQ(listed->size(), 1u);
            const Node& node = (*listed)[0];
            EXPECT_EQ(node.missing, !c.recovered);
            EXPECT_EQ(node.filePath, c.recovered.value_or(c.stored_path));
            EXPECT_EQ(node.parentFolder, c.recovered ? "x" : "old");
            if (listing == 0) {
                EXPECT_EQ(node.updatedAt, 1);  // the record keeps what was read
            }
        }
        EXPECT_EQ(stored_path_and_parent(id), c.recovered ? *c.recovered + "|x" : c.stored_path + "|old");
        EXPECT_EQ(scalar("SELECT updated_at > 1 FROM nodes WHERE id = " + std::to_string(id)), c.recovered ? "1" : "0");
    }
}

TEST_F(NodeRecoveryTest, RewritesOfOneListingLandTogether) {
    const std::int64_t first = stored_node(folder_ + "/a.txt/", "5");
    const std::int64_t second = stored_node(folder_ + "/empty.txt/", "0");
    exec("UPDATE nodes SET updated_at = 0 WHERE id = " + std::to_string(second));  // listed after the first
    exec("CREATE TRIGGER refuse_second BEFORE UPDATE OF file_path ON nodes WHEN NEW.id = " + std::to_string(second) +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");

    auto listed = db_list_nodes(db(), project_);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "Failed to update recovered node: refused");
    EXPECT_EQ(scalar("SELECT file_path || '|' || updated_at FROM nodes WHERE id = " + std::to_string(first)),
              folder_ + "/a.txt/|1");

    exec("DROP TRIGGER refuse_second");
    listed = db_list_nodes(db(), project_);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(scalar("SELECT count(DISTINCT updated_at) || '|' || (min(updated_at) > 1) FROM nodes"), "1|1");
    EXPECT_EQ(scalar("SELECT group_concat(file_path, ',') FROM (SELECT file_path FROM nodes ORDER BY id)"),
              folder_ + "/a.txt," + folder_ + "/empty.txt");
}

}  // namespace
}  // namespace quillory::db::testing
