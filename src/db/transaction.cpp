#include "db/transaction.hpp"

#include <utility>

namespace quillory::db {
namespace {
constexpr const char* kBegin = "SAVEPOINT quillory_write";
constexpr const char* kCommit = "RELEASE quillory_write";
constexpr const char* kRollBack = "ROLLBACK TO quillory_write; RELEASE quillory_write";
}  // namespace

std::expected<Transaction, std::string> Transaction::begin(const Connection& db) {
    auto started = db.execute(kBegin);
    if (!started) {
        return std::unexpected(std::move(started.error()));
    }
    return Transaction(&db);
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() { roll_back(); }

std::expected<void, std::string> Transaction::commit() {
    if (db_ == nullptr) {
        return std::unexpected(std::string("the transaction has already ended"));
    }
    auto released = db_->execute(kCommit);
    if (!released) {
        roll_back();
        return std::unexpected(std::move(released.error()));
    }
    db_ = nullptr;
    return {};
}

void Transaction::roll_back() {
    if (db_ != nullptr) {
        // Nothing to report from a destructor: a failed rollback leaves SQLite to undo the savepoint
        // when the connection closes.
        (void)db_->execute(kRollBack);
        db_ = nullptr;
    }
}

}  // namespace quillory::db
