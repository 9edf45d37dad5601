// The schema of the project database: creating the tables and the ordered column migrations.
#pragma once

#include <expected>
#include <string>

#include "db/connection.hpp"

namespace quillory::db {

// Runs the configuration batch (WAL journal, foreign keys on), creates missing tables and adds missing
// columns. A migration whose column already exists is passed over; any other failure ends with its
// message and leaves the earlier steps applied.
std::expected<void, std::string> prepare_schema(const Connection& db);

}  // namespace quillory::db
