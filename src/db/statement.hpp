// One prepared SQLite statement, finalized when the object goes away, with binding by parameter number
// and the readers of stored values.
//
// Reading rules: a column is read as one kind and a value of another storage class is a read error
// whose text names the column's position, its name and the stored type.
//   64-bit integer: INTEGER only.            32-bit integer: INTEGER within the signed 32-bit range.
//   float: REAL, or INTEGER converted.       text: TEXT that is well-formed UTF-8.
//   optional text / integer: NULL gives no value, anything else is read as above.
//   optional bytes: NULL gives no value, a BLOB its bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quillory::db {

class Statement {
public:
    // Prepares the first statement of `sql`. The error is SQLite's message.
    static std::expected<Statement, std::string> prepare(const Connection& db, std::string_view sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1 (?1, ?2, ...). Errors are SQLite's message.
    std::expected<void, std::string> bind_int64(int index, std::int64_t value);
    std::expected<void, std::string> bind_double(int index, double value);
    std::expected<void, std::string> bind_text(int index, std::string_view value);
    std::expected<void, std::string> bind_null(int index);
    std::expected<void, std::string> bind_optional_text(int index, const std::optional<std::string>& value);
    std::expected<void, std::string> bind_optional_int64(int index, std::optional<std::int64_t> value);
    std::expected<void, std::string> bind_optional_double(int index, std::optional<double> value);

    // Advances to the next row: true when a row is there, false when the statement is done.
    std::expected<bool, std::string> step();
    // Steps until the statement is done (for writes).
    std::expected<void, std::string> run();
    // Makes the statement ready to run again; its bindings stay.
    std::expected<void, std::string> reset();

    // Readers of column `column` (from 0) of the current row.
    std::expected<std::int64_t, std::string> read_int64(int column) const;
    std::expected<std::int32_t, std::string> read_int32(int column) const;
    std::expected<double, std::string> read_double(int column) const;
    std::expected<std::string, std::string> read_text(int column) const;
    std::expected<std::optional<std::string>, std::string> read_optional_text(int column) const;
    std::expected<std::optional<std::int64_t>, std::string> read_optional_int64(int column) const;
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read_optional_bytes(int column) const;

private:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    std::string read_error(int column, std::string_view wanted) const;
    std::expected<void, std::string> check_bind(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quillory::db
