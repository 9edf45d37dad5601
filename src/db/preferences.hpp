// Store operations on the `preferences` table: opaque key/value strings of the interface.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.hpp"

namespace quillory::db {

// The stored value, or no value when the key was never set.
std::expected<std::optional<std::string>, std::string> db_get_preference(const Connection& db, std::string_view key);

// Stores the value under the key, replacing an earlier one.
std::expected<void, std::string> db_set_preference(const Connection& db, std::string_view key, std::string_view value);

}  // namespace quillory::db
