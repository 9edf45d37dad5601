// A write transaction that rolls back unless committed. The outermost one takes the write lock as it
// begins (BEGIN IMMEDIATE), so a write that reads first still waits out another writer through the busy
// timeout: a transaction that upgrades from reading to writing is refused at once instead. Inside a
// transaction that the caller already holds it is a savepoint.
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
    Transaction(const Connection* db, bool outermost) : db_(db), outermost_(outermost) {}
    void roll_back();
    const Connection* db_ = nullptr;  // null once committed, rolled back or moved from
    bool outermost_ = true;
};

}  // namespace quillory::db
