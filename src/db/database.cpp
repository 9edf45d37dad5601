/*
 * Turns the environment into a ready connection in a fixed order: find the folder, create it, open
 * the file, configure the connection, then prepare the schema. The first step that fails ends the
 * sequence with its message, and a connection already open by then is closed by its destructor.
 */
#include "db/database.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

#include "db/failure.hpp"
#include "db/schema.hpp"

namespace quillory::db {
namespace {

// NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the same
// time.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 5000;

std::optional<std::filesystem::path> absolute_from_environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails the same test, as its first character is the terminating NUL.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> data_directory() {
    std::optional<std::filesystem::path> base = absolute_from_environment("XDG_DATA_HOME");
    if (!base) {
        auto home = absolute_from_environment("HOME");
        if (!home) {
            return std::nullopt;
        }
        base = *home / ".local" / "share";
    }
    return *base / "Quillory" / "Quillory" / "data";
}

std::expected<Connection, std::string> open_database() {
    const auto folder = data_directory();
    if (!folder) {
        return std::unexpected(std::string("Unable to resolve data directory"));
    }
    std::error_code error;
    // A folder that already exists is no error, so the error code is tested and not the returned
    // bool.
    std::filesystem::create_directories(*folder, error);
    if (error) {
        return std::unexpected("Failed to create data directory: " + error.message());
    }

    // The path is always absolute, so SQLite never reads it as a "file:" URI.
    const std::string path = (*folder / kDatabaseFileName).string();
    auto connection = Connection::open(path, kOpenFlags);
    if (!connection) {
        return std::unexpected(failed_to("open database", connection.error() + ": " + path));
    }
    sqlite3_extended_result_codes(connection->handle(), 1);
    // Set before the schema work, so that a lock held by another process is waited for there, up
    // to five seconds.
    if (auto timeout = connection->set_busy_timeout(kBusyTimeoutMs); !timeout) {
        return std::unexpected(failed_to("open database", timeout.error()));
    }
    if (auto schema = prepare_schema(*connection); !schema) {
        return std::unexpected(std::move(schema.error()));
    }
    return connection;
}

}  // namespace quillory::db
