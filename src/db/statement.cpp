/*
 * Wraps a SQLite statement from preparation to finalization and turns result codes into expected
 * values. Callers prepare, bind parameters, then step and read the current row, or use run() when
 * rows don't matter; reset() comes before binding again. The readers test the stored type before
 * fetching a value, so SQLite's silent conversions never hide a mismatch. The object owns
 * statement_ and borrows db_ for error messages, so the connection has to outlive it.
 */
#include "db/statement.hpp"

#include <sqlite3.h>

#include <limits>
#include <utility>

#include "db/utf8.hpp"

namespace quillory::db {
namespace {

// Words for read_error(); SQLITE_NULL takes the default branch.
const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        default: return "NULL";
    }
}

}  // namespace

std::expected<Statement, std::string> Statement::prepare(const Connection& db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) {
        // Finalizing a null statement does nothing, so this needs no test of raw.
        sqlite3_finalize(raw);
        return std::unexpected(db.error_message());
    }
    return Statement(db.handle(), raw);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

// The statement held so far is finalized before the other's is taken over. Without the self-check,
// a move onto itself would finalize the statement and keep the dangling pointer.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// Shared ending of the bind methods. The message is copied at once because SQLite may overwrite
// its buffer on the next call on the connection.
std::expected<void, std::string> Statement::check_bind(int rc) const {
    if (rc != SQLITE_OK) {
        return std::unexpected(std::string(sqlite3_errmsg(db_)));
    }
    return {};
}

// Like the other binds, this fails on an index outside the statement's parameters, and on a
// statement that has been stepped and not reset.
std::expected<void, std::string> Statement::bind_int64(int index, std::int64_t value) {
    return check_bind(sqlite3_bind_int64(statement_, index, value));
}

std::expected<void, std::string> Statement::bind_double(int index, double value) {
    return check_bind(sqlite3_bind_double(statement_, index, value));
}

std::expected<void, std::string> Statement::bind_text(int index, std::string_view value) {
    // SQLite binds NULL for a null pointer; an empty view may have one, and empty text must stay text.
    const char* text = value.data() != nullptr ? value.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may refer to a
    // temporary. The explicit size keeps embedded zero bytes and needs no terminator.
    return check_bind(sqlite3_bind_text64(statement_, index, text, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::expected<void, std::string> Statement::bind_null(int index) {
    return check_bind(sqlite3_bind_null(statement_, index));
}

std::expected<void, std::string> Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
    return value ? bind_text(index, *value) : bind_null(index);
}

std::expected<void, std::string> Statement::bind_optional_int64(int index, std::optional<std::int64_t> value) {
    return value ? bind_int64(index, *value) : bind_null(index);
}

std::expected<void, std::string> Statement::bind_optional_double(int index, std::optional<double> value) {
    return value ? bind_double(index, *value) : bind_null(index);
}

// Anything but a row or completion is an error, including SQLITE_BUSY when a lock can't be
// obtained. Values of the previous row must be read before this call.
std::expected<bool, std::string> Statement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    return std::unexpected(std::string(sqlite3_errmsg(db_)));
}

// Rows are stepped over and dropped, so a write that returns rows still runs to its end. The
// statement is not reset here; call reset() before binding new values.
std::expected<void, std::string> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) {
            return std::unexpected(std::move(row.error()));
        }
        if (!*row) {
            return {};
        }
    }
}

std::expected<void, std::string> Statement::reset() {
    // sqlite3_reset repeats the error of a failed last step, so a failure here can describe that
    // step, not the reset itself.
    if (sqlite3_reset(statement_) != SQLITE_OK) {
        return std::unexpected(std::string(sqlite3_errmsg(db_)));
    }
    return {};
}

// Builds text such as "column 2 (title) holds NULL, which cannot be read as text". SQLite may give
// no column name, for instance when out of memory, and "?" then stands in.
std::string Statement::read_error(int column, std::string_view wanted) const {
    const char* name = sqlite3_column_name(statement_, column);
    std::string text = "column ";
    text += std::to_string(column);
    text += " (";
    text += name != nullptr ? name : "?";
    text += ") holds ";
    text += storage_class_name(sqlite3_column_type(statement_, column));
    text += ", which cannot be read as ";
    text.append(wanted);
    return text;
}

std::expected<std::int64_t, std::string> Statement::read_int64(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
        return std::unexpected(read_error(column, "a 64-bit integer"));
    }
    return sqlite3_column_int64(statement_, column);
}

std::expected<std::int32_t, std::string> Statement::read_int32(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
        return std::unexpected(read_error(column, "a 32-bit integer"));
    }
    const std::int64_t value = sqlite3_column_int64(statement_, column);
    // The range is tested on the 64-bit value, before the cast could change it: 2147483647 passes,
    // while 2147483648 gives an error that quotes the number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(read_error(column, "a 32-bit integer (" + std::to_string(value) + " is out of range)"));
    }
    return static_cast<std::int32_t>(value);
}

std::expected<double, std::string> Statement::read_double(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
        // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(statement_, column));
        default: return std::unexpected(read_error(column, "a float"));
    }
}

std::expected<std::string, std::string> Statement::read_text(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) {
        return std::unexpected(read_error(column, "text"));
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, so that it counts the bytes of the UTF-8 form just
    // fetched. The pointer lasts until the next step, reset or finalize, which is why a copy is
    // returned.
    const int length = sqlite3_column_bytes(statement_, column);
    if (!is_well_formed_utf8(std::string_view(bytes, static_cast<std::size_t>(length)))) {
        return std::unexpected(read_error(column, "text (it is not well-formed UTF-8)"));
    }
    return std::string(bytes, static_cast<std::size_t>(length));
}

// NULL is handled first because read_text() would refuse it; empty text stays a present, empty
// string.
std::expected<std::optional<std::string>, std::string> Statement::read_optional_text(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::optional<std::string>();
    }
    auto text = read_text(column);
    if (!text) {
        return std::unexpected(std::move(text.error()));
    }
    return std::optional<std::string>(std::move(*text));
}

std::expected<std::optional<std::int64_t>, std::string> Statement::read_optional_int64(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::optional<std::int64_t>();
    }
    auto value = read_int64(column);
    if (!value) {
        return std::unexpected(std::move(value.error()));
    }
    return std::optional<std::int64_t>(*value);
}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> Statement::read_optional_bytes(int column) const {
    const int type = sqlite3_column_type(statement_, column);
    if (type == SQLITE_NULL) {
        return std::optional<std::vector<std::uint8_t>>();
    }
    if (type != SQLITE_BLOB) {
        return std::unexpected(read_error(column, "bytes"));
    }
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const int length = sqlite3_column_bytes(statement_, column);
    // A zero-length BLOB has a null pointer and length 0, which makes a present but empty vector,
    // distinct from NULL.
    return std::optional<std::vector<std::uint8_t>>(std::in_place, bytes, bytes + length);
}

}  // namespace quillory::db
