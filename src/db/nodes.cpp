/*
 * Moves cards between SQL rows and Node records, with the disk consulted when listing and
 * inserting. Reads share one column list and one row reader. Listing checks each path and saves
 * the repaired ones before it returns; inserting takes metadata from the path, writes the row and
 * reads it back by id. The updates write first, then ask the connection how many rows changed to
 * detect an unknown id. That count and the last row id describe the latest statement, so they must
 * be read before another write runs.
 */
#include "db/nodes.hpp"

#include <sys/stat.h>

#include "db/clock.hpp"
#include "db/file_metadata.hpp"
#include "db/moved_file_search.hpp"
#include "db/posix_path.hpp"
#include "db/row_queries.hpp"
#include "db/transaction.hpp"
#include "db/utf8.hpp"

namespace quillory::db {
namespace {

// node_from_row reads these columns by position, 0 for id to 17 for updated_at, so a change of
// order here must be made there too. A macro lets the compiler join the text with each WHERE
// clause.
#define QUILLORY_NODE_SELECT                                                                                  \
    "SELECT id, project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "           \
    "parent_folder, bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation, created_at, updated_at FROM " \
    "nodes "

// Cards written together share updated_at; among them the oldest row comes first, whichever index
// the project's rows are found through.
constexpr std::string_view kList = QUILLORY_NODE_SELECT "WHERE project_id = ?1 ORDER BY updated_at DESC, id ASC";
constexpr std::string_view kFetch = QUILLORY_NODE_SELECT "WHERE id = ?1";
#undef QUILLORY_NODE_SELECT

// Only sizes the result list ahead: growing a list of many large records step by step costs more than
// this scan.
constexpr std::string_view kCount = "SELECT count(*) FROM nodes WHERE project_id = ?1";
// file_name is left alone because the search accepts only an entry with the same name.
constexpr std::string_view kRewritePath =
    "UPDATE nodes SET file_path = ?1, parent_folder = ?2, updated_at = ?3 WHERE id = ?4";
// Parameters 1 to 14 follow the column order, and the bind call in db_insert_nodes must keep to
// it. Rotation starts at a literal 0, and ?15 fills both times, so a new card has equal created_at
// and updated_at.
constexpr std::string_view kInsert =
    "INSERT INTO nodes (project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "
    "parent_folder, bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, ?15, ?15)";
constexpr std::string_view kRename = "UPDATE nodes SET display_name = ?1, updated_at = ?2 WHERE id = ?3";
constexpr std::string_view kPosition = "UPDATE nodes SET pos_x = ?1, pos_y = ?2, updated_at = ?3 WHERE id = ?4";
// COALESCE takes the first value that is not NULL: with notes absent and tags "x", the notes stay
// and the tags become "x". Passing an absent value therefore cannot turn a stored one back into
// NULL, and updated_at moves even when both are absent.
constexpr std::string_view kNotesTags =
    "UPDATE nodes SET notes = COALESCE(?1, notes), tags = COALESCE(?2, tags), updated_at = ?3 WHERE id = ?4";
constexpr std::string_view kDelete = "DELETE FROM nodes WHERE id = ?1";

constexpr std::string_view kInsertLabel = "insert node";
constexpr std::string_view kFetchLabel = "fetch node";
constexpr std::string_view kRecoveryLabel = "update recovered node";
// Returned as it stands, without the failed_to wording, so an unknown id reads differently from a
// database error.
constexpr const char* kNotFound = "Node not found";

// notes and tags that cannot be read as text count as absent; a rotation that cannot be read is 0.
std::expected<Node, std::string> node_from_row(const Statement& row) {
    Node node;
    std::string error;
    // The chain stops at the first column that cannot be read, and that column's message becomes
    // the error for the row.
    if (!(read_into(row.read_int64(0), node.id, error) && read_into(row.read_int64(1), node.projectId, error) &&
          read_into(row.read_optional_text(2), node.displayName, error) &&
          read_into(row.read_text(3), node.fileName, error) && read_into(row.read_text(4), node.filePath, error) &&
          read_into(row.read_optional_text(5), node.fileType, error) &&
          read_into(row.read_optional_int64(6), node.fileSize, error) &&
          read_into(row.read_optional_int64(7), node.modifiedAt, error) &&
          read_into(row.read_optional_text(8), node.parentFolder, error) &&
          read_into(row.read_optional_bytes(9), node.bookmark, error))) {
        return std::unexpected(std::move(error));
    }
    // These two bypass `error`: a failed read leaves the field empty instead of failing the row,
    // and with it the whole listing.
    auto notes = row.read_optional_text(10);
    node.notes = notes ? std::move(*notes) : std::nullopt;
    auto tags = row.read_optional_text(11);
    node.tags = tags ? std::move(*tags) : std::nullopt;
    if (!(read_into(row.read_optional_text(12), node.generatedTag, error) &&
          read_into(row.read_double(13), node.posX, error) && read_into(row.read_double(14), node.posY, error))) {
        return std::unexpected(std::move(error));
    }
    const auto rotation = row.read_double(15);
    node.rotation = rotation ? *rotation : 0.0;
    if (!(read_into(row.read_int64(16), node.createdAt, error) &&
          read_into(row.read_int64(17), node.updatedAt, error))) {
        return std::unexpected(std::move(error));
    }
    return node;
}

// The number of the project's nodes; 0 when it cannot be counted (the listing then reports the error).
std::size_t expected_node_count(const Connection& db, std::int64_t project_id) {
    auto count = fetch_row(db, kCount, "count nodes", [](const Statement& row) { return row.read_int64(0); },
                           project_id);
    // Three things must hold: the query worked, it gave a row, and the count is positive. The last
    // check keeps a negative number from turning into a huge size in the cast.
    return count && *count && **count > 0 ? static_cast<std::size_t>(**count) : 0;
}

// False for any failure of stat, not only for a path that is gone. stat follows links, so a link
// whose target is gone counts as absent. The NUL test comes first because c_str() would be read
// only up to the NUL and another path would be checked.
bool file_exists(const std::string& path) {
    struct stat info{};
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

// What one payload stores about its path. With a generated tag an unreadable path is still added.
std::expected<FileMetadata, std::string> metadata_for(const NewNodePayload& payload) {
    auto metadata = read_file_metadata(payload.path);
    // Success is passed on, and so is the error of a payload without a tag; only a tagged payload
    // with an unreadable path goes further.
    if (metadata || !payload.generatedTag) {
        return metadata;
    }
    // Size and modification time are not set here and keep the defaults of FileMetadata.
    FileMetadata unreadable;
    auto name = path_file_name(payload.path);
    // A path ending in ".." has no name, and a name that is not UTF-8 cannot be stored as text;
    // both become "Unknown".
    unreadable.file_name = name && is_well_formed_utf8(*name) ? std::move(*name) : "Unknown";
    unreadable.parent_folder = parent_folder_name(payload.path);
    unreadable.file_type = "UNREADABLE";
    return unreadable;
}

}  // namespace

// Works in three steps: read all rows, check each file and correct the records in memory, then
// store the corrections. A failure in the last step fails the whole listing, although the rows
// were read.
std::expected<std::vector<Node>, std::string> db_list_nodes(const Connection& db, std::int64_t project_id) {
    std::vector<Node> nodes;
    nodes.reserve(expected_node_count(db, project_id));
    if (auto listed = append_rows(nodes, db, kList, {"prepare list nodes", "query nodes", "collect nodes"},
                                  node_from_row, project_id);
        !listed) {
        return std::unexpected(std::move(listed.error()));
    }

    // Pointers into `nodes` stay valid because the list neither grows nor shrinks after this
    // point.
    std::vector<Node*> recovered;
    for (Node& node : nodes) {
        if (file_exists(node.filePath)) {
            continue;
        }
        // A card without a stored size is searched for with 0, which matches a folder or an empty
        // file of that name.
        auto found = find_moved_file(node.filePath, node.fileSize.value_or(0));
        if (!found) {
            node.missing = true;
            continue;
        }
        node.filePath = std::move(found->path);
        node.parentFolder = std::move(found->parent_folder);
        recovered.push_back(&node);
    }
    // Without recovered cards the listing ends here and writes nothing to the database.
    if (recovered.empty()) {
        return nodes;
    }

    // All rewrites of one listing land together or not at all. The records keep the updated_at read.
    const std::int64_t now = now_ms();
    auto transaction = Transaction::begin(db);
    if (!transaction) {
        return std::unexpected(failed_to(kRecoveryLabel, transaction.error()));
    }
    // The rows get the new time while the order of this result is already fixed, so recovered
    // cards move to the front only in the next listing.
    for (const Node* node : recovered) {
        if (auto written = run_write(db, kRewritePath, kRecoveryLabel, node->filePath, node->parentFolder, now, node->id);
            !written) {
            return std::unexpected(std::move(written.error()));
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(failed_to(kRecoveryLabel, committed.error()));
    }
    return nodes;
}

// An error means the query failed; success with an empty optional means no row has that id.
std::expected<std::optional<Node>, std::string> db_fetch_node(const Connection& db, std::int64_t id) {
    return fetch_row(db, kFetch, kFetchLabel, node_from_row, id);
}

std::expected<std::vector<Node>, std::string> db_insert_nodes(const Connection& db, std::int64_t project_id,
                                                              const std::vector<NewNodePayload>& payloads) {
    const std::int64_t now = now_ms();
    // All or nothing: a failing payload rolls back the rows of the earlier ones.
    auto transaction = Transaction::begin(db);
    if (!transaction) {
        return std::unexpected(failed_to(kInsertLabel, transaction.error()));
    }
    // Prepared once and reused for each payload. Both statements are declared after the
    // transaction, so on an early return they are destroyed before it ends.
    auto insert = Statement::prepare(db, kInsert);
    if (!insert) {
        return std::unexpected(failed_to(kInsertLabel, insert.error()));
    }
    // Every new row is read back through this one statement, the node fetch by id.
    auto read_back = Statement::prepare(db, kFetch);
    if (!read_back) {
        return std::unexpected(failed_to(kFetchLabel, read_back.error()));
    }

    std::vector<Node> created;
    created.reserve(payloads.size());
    for (const NewNodePayload& payload : payloads) {
        auto metadata = metadata_for(payload);
        // Only an untagged payload can fail here, and it ends the call for the whole batch.
        if (!metadata) {
            return std::unexpected(std::move(metadata.error()));
        }
        // Refers to the payload or to this round's metadata without copying; both outlive the bind
        // below. An empty display name that is present is kept, not replaced by the file name.
        const std::string& display_name = payload.displayName ? *payload.displayName : metadata->file_name;
        // The empty optional fills the bookmark column, so new cards start without one.
        auto inserted = insert->bind_values(project_id, display_name, metadata->file_name, payload.path,
                                            metadata->file_type, metadata->size, metadata->modified_at,
                                            metadata->parent_folder, std::optional<std::string>(), payload.notes,
                                            payload.tags, payload.generatedTag, payload.posX, payload.posY, now);
        if (inserted) {
            inserted = insert->run();
        }
        // The reset is needed before the next round, since SQLite refuses to bind values to a
        // statement that is still active. Each step runs only if the one before succeeded, so a
        // single check covers all three.
        if (inserted) {
            inserted = insert->reset();
        }
        if (!inserted) {
            return std::unexpected(failed_to(kInsertLabel, inserted.error()));
        }
        // last_insert_rowid names the row just written, so no other insert may run on this
        // connection in between. Reading the row back makes the record show what is stored.
        auto node = fetch_prepared(*read_back, kFetchLabel, node_from_row, db.last_insert_rowid());
        if (!node) {
            return std::unexpected(std::move(node.error()));
        }
        // A row that is not found adds nothing to the result and is no error.
        if (*node) {
            created.push_back(std::move(**node));
        }
    }
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(failed_to(kInsertLabel, committed.error()));
    }
    return created;
}

std::expected<Node, std::string> db_rename_node(const Connection& db, std::int64_t id, std::string_view display_name) {
    const std::int64_t now = now_ms();
    if (auto renamed = run_write(db, kRename, "rename node", display_name, now, id); !renamed) {
        return std::unexpected(std::move(renamed.error()));
    }
    // SQLite counts the rows an UPDATE matched, even if the new value equals the old one, so 0
    // means that the id is unknown. The check comes before the fetch, while the count still
    // belongs to this update.
    if (db.changes() == 0) {
        return std::unexpected(std::string(kNotFound));
    }
    // Fetched again so that the caller gets the whole record, with the new updated_at.
    return require_row(db_fetch_node(db, id), kNotFound);
}

std::expected<void, std::string> db_update_node_position(const Connection& db, std::int64_t id, double x, double y) {
    const std::int64_t now = now_ms();
    if (auto moved = run_write(db, kPosition, "update node position", x, y, now, id); !moved) {
        return moved;
    }
    // The same test as for a rename, but no record is read back, so the caller has to keep the new
    // position itself.
    if (db.changes() == 0) {
        return std::unexpected(std::string(kNotFound));
    }
    return {};
}

std::expected<Node, std::string> db_update_node_notes_tags(const Connection& db, std::int64_t id,
                                                           const std::optional<std::string>& notes,
                                                           const std::optional<std::string>& tags) {
    const std::int64_t now = now_ms();
    if (auto updated = run_write(db, kNotesTags, "update node notes/tags", notes, tags, now, id); !updated) {
        return std::unexpected(std::move(updated.error()));
    }
    // Also reached when both values are absent, so an unknown id is reported even if there was
    // nothing to change.
    if (db.changes() == 0) {
        return std::unexpected(std::string(kNotFound));
    }
    return require_row(db_fetch_node(db, id), kNotFound);
}

// The changed row count is not looked at, so deleting the same id twice succeeds both times.
std::expected<void, std::string> db_delete_node(const Connection& db, std::int64_t id) {
    return run_write(db, kDelete, "delete node", id);
}

}  // namespace quillory::db
