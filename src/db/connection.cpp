/*
 * Wraps one SQLite handle with a single owner: opening creates it, moving hands it on and leaves
 * null behind, and destruction closes it. Error texts and codes, row ids and change counts
 * describe the latest work on the handle, so they have to be read before the next statement runs.
 */
#include "db/connection.hpp"

#include <sqlite3.h>

#include <utility>

namespace quillory::db {

std::expected<Connection, std::string> Connection::open(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection connection(raw);  // closes the handle on every path, also a failed open's
    if (rc != SQLITE_OK) {
        // SQLite normally gives a handle even when opening fails, and it holds the fuller message;
        // without one, only the code can be translated.
        return std::unexpected(raw != nullptr ? std::string(sqlite3_errmsg(raw)) : std::string(sqlite3_errstr(rc)));
    }
    return connection;
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed first, or it would leak.
        if (db_ != nullptr) {
            sqlite3_close_v2(db_);
        }
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

std::expected<void, std::string> Connection::execute(std::string_view sql) const {
    // sqlite3_exec needs zero-terminated text, which a view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) {
        return {};
    }
    // The message is copied before SQLite's own buffer is freed.
    std::string error = message != nullptr ? std::string(message) : std::string(sqlite3_errstr(rc));
    sqlite3_free(message);
    return std::unexpected(std::move(error));
}

std::expected<void, std::string> Connection::set_busy_timeout(int milliseconds) const {
    if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) {
        return std::unexpected(error_message());
    }
    return {};
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::string Connection::error_message() const { return sqlite3_errmsg(db_); }

int Connection::extended_error_code() const { return sqlite3_extended_errcode(db_); }

}  // namespace quillory::db
