/*
 * Reads and writes single rows of the `preferences` table, with each failure returned as text
 * under the label of its step.
 */
#include "db/preferences.hpp"

#include "db/failure.hpp"
#include "db/row_queries.hpp"

namespace quillory::db {
namespace {
constexpr std::string_view kGet = "SELECT value FROM preferences WHERE key = ?1";
// `key` is the table's primary key, so OR REPLACE swaps the old row for the new one instead of
// failing on a duplicate.
constexpr std::string_view kSet = "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)";
constexpr std::string_view kGetLabel = "get preference";
}  // namespace

std::expected<std::optional<std::string>, std::string> db_get_preference(const Connection& db, std::string_view key) {
    auto statement = Statement::prepare(db, kGet);
    if (!statement) {
        return std::unexpected(failed_to("prepare get preference", statement.error()));
    }
    if (auto bound = statement->bind_values(key); !bound) {
        return std::unexpected(failed_to(kGetLabel, bound.error()));
    }
    auto row = statement->step();
    if (!row) {
        return std::unexpected(failed_to(kGetLabel, row.error()));
    }
    // No row is a success with an empty optional, so callers can tell a key that was never set
    // from a failure.
    if (!*row) {
        return std::optional<std::string>();
    }
    auto value = statement->read_text(0);
    if (!value) {
        return std::unexpected(failed_to(kGetLabel, value.error()));
    }
    return std::optional<std::string>(std::move(*value));
}

std::expected<void, std::string> db_set_preference(const Connection& db, std::string_view key, std::string_view value) {
    return run_write(db, kSet, "set preference", key, value);
}

}  // namespace quillory::db
