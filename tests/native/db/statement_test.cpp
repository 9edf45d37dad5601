#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string_view>

#include "db/connection.hpp"
#include "db/statement.hpp"

namespace quillory::db {
namespace {

// An empty text must be stored as text, whatever pointer the view carries; a NULL would break
// NOT NULL columns and the empty-text meanings of the store.
TEST(StatementBinding, EmptyTextStaysTextForEveryKindOfEmptyView) {
    auto db = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db) << db.error();
    for (std::string_view empty : {std::string_view(), std::string_view("", 0), std::string_view("abc", 0)}) {
        auto select = Statement::prepare(*db, "SELECT typeof(?1), length(?1)");
        ASSERT_TRUE(select) << select.error();
        ASSERT_TRUE(select->bind_text(1, empty));
        auto row = select->step();
        ASSERT_TRUE(row && *row);
        EXPECT_EQ(select->read_text(0).value_or("?"), "text");
        EXPECT_EQ(select->read_int64(1).value_or(-1), 0);
    }
}

}  // namespace
}  // namespace quillory::db
