/*
 * Opens a write transaction, or a savepoint inside one already open, and undoes it unless commit()
 * succeeds. begin() records its choice in outermost_, which later selects the matching end
 * statement. A null db_ marks an ended or moved-from object, for which the destructor does
 * nothing; the connection must outlive the object.
 */
#include "db/transaction.hpp"

#include <sqlite3.h>

#include <utility>

namespace quillory::db {
namespace {
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollBack = "ROLLBACK";
constexpr const char* kBeginNested = "SAVEPOINT quillory_write";
constexpr const char* kCommitNested = "RELEASE quillory_write";
// ROLLBACK TO leaves the savepoint open, so RELEASE must follow. Nested levels can share the name
// because SQLite picks the innermost match.
constexpr const char* kRollBackNested = "ROLLBACK TO quillory_write; RELEASE quillory_write";
}  // namespace

std::expected<Transaction, std::string> Transaction::begin(const Connection& db) {
    const bool outermost = sqlite3_get_autocommit(db.handle()) != 0;
    auto started = db.execute(outermost ? kBegin : kBeginNested);
    if (!started) {
        return std::unexpected(std::move(started.error()));
    }
    return Transaction(&db, outermost);
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), outermost_(other.outermost_) {}

Transaction::~Transaction() { roll_back(); }

std::expected<void, std::string> Transaction::commit() {
    if (db_ == nullptr) {
        return std::unexpected(std::string("the transaction has already ended"));
    }
    auto released = db_->execute(outermost_ ? kCommit : kCommitNested);
    if (!released) {
        // A failed COMMIT can leave the transaction open, so it is undone here.
        roll_back();
        return std::unexpected(std::move(released.error()));
    }
    db_ = nullptr;
    return {};
}

void Transaction::roll_back() {
    if (db_ != nullptr) {
        // Nothing to report from a destructor: a failed rollback leaves SQLite to undo the transaction
        // when the connection closes.
        (void)db_->execute(outermost_ ? kRollBack : kRollBackNested);
        db_ = nullptr;
    }
}

}  // namespace quillory::db
