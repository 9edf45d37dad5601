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
#include <type_traits>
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

    // Binds the values to ?1, ?2, ... in order: integers as INTEGER, bool as 1 or 0, floats as REAL,
    // strings as TEXT, an empty optional as NULL. Stops at the first failure.
    template <class... Values>
    std::expected<void, std::string> bind_values(const Values&... values) {
        std::expected<void, std::string> bound;
        int index = 0;
        ((bound = bound ? bind_value(++index, values) : bound), ...);
        return bound;
    }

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
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    template <class T>
    std::expected<void, std::string> bind_value(int index, const T& value) {
        if constexpr (IsOptional<T>::value) {
            return value ? bind_value(index, *value) : bind_null(index);
        } else if constexpr (std::is_same_v<T, bool>) {
            return bind_int64(index, value ? 1 : 0);
        } else if constexpr (std::is_integral_v<T>) {
            return bind_int64(index, static_cast<std::int64_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            return bind_double(index, static_cast<double>(value));
        } else {
            return bind_text(index, std::string_view(value));
        }
    }

    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    std::string read_error(int column, std::string_view wanted) const;
    std::expected<void, std::string> check_bind(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// Moves a read value into `out`, or its read error into `error`; false on error. Lets a row mapper
// read its columns in one chain that stops at the first failure.
template <class T, class Out>
bool read_into(std::expected<T, std::string>&& read, Out& out, std::string& error) {
    if (!read) {
        error = std::move(read.error());
        return false;
    }
    out = std::move(*read);
    return true;
}

}  // namespace quillory::db
