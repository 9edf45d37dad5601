// The write transaction: kept when committed, undone otherwise, and usable inside a caller's own.
#include <gtest/gtest.h>

#include "db/transaction.hpp"
#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

using TransactionTest = StoreTest;

TEST_F(TransactionTest, CommittedWritesStayAndOthersAreRolledBack) {
    {
        auto kept = Transaction::begin(db());
        ASSERT_TRUE(kept) << kept.error();
        ASSERT_TRUE(db_set_preference(db(), "kept", "1"));
        ASSERT_TRUE(kept->commit());
    }
    {
        auto dropped = Transaction::begin(db());
        ASSERT_TRUE(dropped) << dropped.error();
        ASSERT_TRUE(db_set_preference(db(), "dropped", "1"));
    }
    EXPECT_EQ(scalar("SELECT group_concat(key) FROM preferences"), "kept");
    EXPECT_EQ(sqlite3_get_autocommit(db().handle()), 1);
}

TEST_F(TransactionTest, NestsInsideTheCallersTransaction) {
    const auto project = make_project();
    {
        auto outer = Transaction::begin(db());
        ASSERT_TRUE(outer) << outer.error();
        auto added = db_insert_nodes(db(), project, {payload(files().file("a.txt"))});
        ASSERT_TRUE(added) << added.error();
        EXPECT_EQ(scalar("SELECT count(*) FROM nodes"), "1");
        auto failed = db_insert_nodes(db(), project, {payload(files().at("missing"))});
        ASSERT_FALSE(failed);
        EXPECT_EQ(scalar("SELECT count(*) FROM nodes"), "1");  // only the failed call's rows went
    }  // the caller gives up without committing
    EXPECT_EQ(scalar("SELECT count(*) FROM nodes"), "0");
}

}  // namespace
}  // namespace quillory::db::testing
