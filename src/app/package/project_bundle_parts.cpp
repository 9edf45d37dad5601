/*
 * Gathers what a package needs before any of it is written: the project, its nodes and
 * relationships from the database, then the state of each linked path on disk. The first database
 * failure ends the gathering with its error, while a path that cannot be examined only leaves an
 * empty slot in the facts.
 */
#include "app/package/project_bundle_parts.hpp"

#include <sys/stat.h>

#include "db/clock.hpp"
#include "db/database.hpp"

namespace quillory::app::bundle_parts {

namespace {

std::optional<std::int64_t> last_write_ms(const timespec& time) {
    if (time.tv_sec < 0) {
        return std::nullopt;
    }
    return db::epoch_ms(time.tv_sec, time.tv_nsec);
}

PathFacts facts_of(const struct stat& info) {
    return PathFacts{
        .is_dir = S_ISDIR(info.st_mode),
        .is_regular = S_ISREG(info.st_mode),
        .size = static_cast<std::int64_t>(info.st_size),
        .modified_at = last_write_ms(info.st_mtim),
    };
}

}  // namespace

// A path with an embedded NUL cannot be examined: the system would be handed a shorter path that
// names another entry.
std::optional<PathFacts> examine(const std::string& path) {
    struct stat info{};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return facts_of(info);
}

// The empty test guards front(): "" and "a.txt" have an entry, ".env" has none.
bool has_file_entry(const db::Node& node) { return node.fileName.empty() || node.fileName.front() != '.'; }

std::expected<ProjectRecords, std::string> read_project_records(std::int64_t project_id) {
    auto db = db::open_database();
    if (!db) {
        return std::unexpected(std::move(db.error()));
    }
    auto fetched = db::db_fetch_project(*db, project_id);
    if (!fetched) {
        return std::unexpected(std::move(fetched.error()));
    }
    // Two layers: the outer one holds a database error, the inner one is empty when the query
    // worked but found no project.
    if (!*fetched) {
        return std::unexpected("Project not found");
    }
    auto nodes = db::db_list_nodes(*db, project_id);
    if (!nodes) {
        return std::unexpected(std::move(nodes.error()));
    }
    auto relationships = db::db_list_relationships(*db, project_id);
    if (!relationships) {
        return std::unexpected(std::move(relationships.error()));
    }
    // Indexed like `nodes`, so hidden nodes keep an empty slot; has_file_entry tells that apart
    // from a path that could not be examined.
    std::vector<std::optional<PathFacts>> facts(nodes->size());
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        if (has_file_entry((*nodes)[i])) {
            facts[i] = examine((*nodes)[i].filePath);
        }
    }
    return ProjectRecords{std::move(**fetched), std::move(*nodes), std::move(*relationships), std::move(facts)};
}

}  // namespace quillory::app::bundle_parts
