// The schema of the project database: creating the tables, the ordered column migrations and the
// indexes.
#pragma once

#include <expected>
#include <string>

#include "db/connection.hpp"

namespace quillory::db {

// Runs the configuration batch (WAL journal, foreign keys on), creates missing tables, adds missing
// columns, then the missing indexes that the store's statements search by. A migration whose column
// already exists is passed over, and so is an index that a read-only database lacks or whose column its
// table lacks; any other failure ends with its message and leaves the earlier steps applied.
std::expected<void, std::string> prepare_schema(const Connection& db);

}  // namespace quillory::db
