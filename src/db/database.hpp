// Opening the project database for one command.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "db/connection.hpp"

namespace quillory::db {

// The per-user data folder: $XDG_DATA_HOME, else $HOME/.local/share (each only when it is an absolute
// path), joined with Quillory/Quillory/data. No value when neither variable gives one.
std::optional<std::filesystem::path> data_directory();

// The database file inside the data folder.
inline constexpr const char* kDatabaseFileName = "quillory.db";

// Finds and creates the data folder, opens quillory.db in it (creating the file), configures the
// connection and brings the schema up to date. The connection lives for one command.
std::expected<Connection, std::string> open_database();

}  // namespace quillory::db
