// One open SQLite connection, closed when the object goes away.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

struct sqlite3;

namespace quillory::db {

class Connection {
public:
    // Opens `path` with `flags` (sqlite3_open_v2). The error is SQLite's message.
    static std::expected<Connection, std::string> open(const std::string& path, int flags);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* handle() const { return db_; }

    // Runs one or more statements separated by ";" (rows they return are ignored).
    // The error is SQLite's message; extended_error_code() tells its code.
    std::expected<void, std::string> execute(std::string_view sql) const;

    std::expected<void, std::string> set_busy_timeout(int milliseconds) const;

    std::int64_t last_insert_rowid() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    std::string error_message() const;
    int extended_error_code() const;

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

}  // namespace quillory::db
