// A write transaction that rolls back unless committed. It is a savepoint, so it also nests inside a
// transaction that the caller already holds.
#pragma once

#include <expected>
#include <string>

#include "db/connection.hpp"

namespace quillory::db {

class Transaction {
public:
    // Errors are SQLite's message.
    static std::expected<Transaction, std::string> begin(const Connection& db);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    std::expected<void, std::string> commit();

private:
    explicit Transaction(const Connection* db) : db_(db) {}
    void roll_back();
    const Connection* db_ = nullptr;  // null once committed, rolled back or moved from
};

}  // namespace quillory::db
