// Writes of several statements beside another writer: while a second connection holds the write lock,
// each of them waits for it (the busy timeout) and then succeeds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "db/generated_views.hpp"
#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

// A second connection that holds the write lock from its construction until `hold` has passed, with
// a write of its own pending, and then commits.
class WriteLockHolder {
public:
    WriteLockHolder(const std::string& database_path, std::chrono::milliseconds hold) {
        EXPECT_EQ(sqlite3_open_v2(database_path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE; INSERT INTO preferences VALUES ('other writer', '1')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
        releaser_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        });
    }
    ~WriteLockHolder() {
        releaser_.join();
        sqlite3_close_v2(db_);
    }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    sqlite3* db_ = nullptr;
    std::thread releaser_;
};

class WriteLockWaitTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        project_ = make_project();
        files().file("case/a.txt", "hello");
        files().file("case/b.txt", "world");
        NewNodePayload folder = payload(files().at("case"));
        auto added = db_insert_nodes(db(), project_, {folder});
        ASSERT_TRUE(added && added->size() == 1);
        folder_node_ = added->front().id;
    }

    std::int64_t project_ = 0;
    std::int64_t folder_node_ = 0;
};

TEST_F(WriteLockWaitTest, EveryWriteOfSeveralStatementsWaitsForAnotherWriterAndSucceeds) {
    struct Case {
        const char* name;
        // Puts rows in place for the write, before the other writer takes the lock.
        std::function<void()> prepare;
        std::function<std::expected<void, std::string>()> write;
        const char* nodes_after;  // how many of the project's nodes carry a generated tag afterwards
    };
    auto ok = [](const auto& result) -> std::expected<void, std::string> {
        if (!result) return std::unexpected(result.error());
        return {};
    };
    const Case cases[] = {
        {"clearing a tree view",
         [this] { ASSERT_TRUE(generate_tree_view_rows(db(), project_, folder_node_, "down")); },
         [this, ok] { return ok(clear_tree_view_rows(db(), project_, folder_node_)); }, "0"},
        {"generating a tree view again",
         [this] { ASSERT_TRUE(generate_tree_view_rows(db(), project_, folder_node_, "down")); },
         [this, ok] { return ok(generate_tree_view_rows(db(), project_, folder_node_, "up")); },
         "2"},
        {"generating a timeline view", [] {},
         [this, ok] {
             return ok(generate_timeline_view_rows(db(), project_, folder_node_, "modified", "right"));
         },
         "2"},
        {"clearing a timeline view",
         [this] {
             ASSERT_TRUE(generate_timeline_view_rows(db(), project_, folder_node_, "modified", "right"));
         },
         [this, ok] { return ok(clear_timeline_view_rows(db(), project_, folder_node_)); }, "0"},
        {"adding several nodes", [] {},
         [this, ok] {
             return ok(db_insert_nodes(db(), project_,
                                       {payload(files().at("case/a.txt")), payload(files().at("case/b.txt"))}));
         },
         "0"},
        {"listing nodes whose paths are recovered",
         [this] {
             // A trailing "/" makes the stored path fail while its folder holds the file.
             exec("INSERT INTO nodes (project_id, file_name, file_path, file_size, created_at, updated_at) VALUES (" +
                    std::to_string(project_) + ", 'a.txt', '" + files().at("case/a.txt/") + "', 5, 1, 1)");
         },
         [this, ok] { return ok(db_list_nodes(db(), project_)); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM nodes WHERE id <> " + std::to_string(folder_node_) + "; DELETE FROM preferences");
        c.prepare();
        std::expected<void, std::string> written;
        {
            WriteLockHolder other(database_path(), std::chrono::milliseconds(300));
            written = c.write();
        }
        EXPECT_TRUE(written) << written.error();
        EXPECT_EQ(scalar("SELECT value FROM preferences WHERE key = 'other writer'"), "1");
        EXPECT_EQ(scalar("SELECT count(generated_tag) FROM nodes"), c.nodes_after);
        EXPECT_EQ(sqlite3_get_autocommit(db().handle()), 1);
    }
}

}  // namespace
}  // namespace quillory::db::testing
