/*
 * Writes the cards and arrows of a generated view row by row and returns the matching records in
 * input order. Both insert functions prepare their statement once, reuse it for all rows and take
 * the new id from the connection straight after each insert. A card's metadata comes from the
 * status noted during the listing if there is one, else from a fresh query, else from a
 * placeholder. The first failing row ends the call, and rows inserted before it are not taken back
 * here.
 */
#include "db/generated_row_inserts.hpp"

#include "db/failure.hpp"
#include "db/file_metadata.hpp"
#include "db/posix_path.hpp"
#include "db/statement.hpp"
#include "db/utf8.hpp"

namespace quillory::db {

namespace {

// The statements the store uses to add one node and one relationship.
constexpr std::string_view kInsertNode =
    "INSERT INTO nodes (project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "
    "parent_folder, bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, ?15, ?15)";
// The numbers follow the argument order of the run_again call below, so the two must change
// together. ?6 to ?11 take the six zeros for the control point and the end offsets, and ?13
// appears twice to give both timestamps the same value.
constexpr std::string_view kInsertRelationship =
    "INSERT INTO relationships (project_id, source_id, target_id, type, bidirectional, control_x, control_y, "
    "start_dx, start_dy, end_dx, end_dy, generated_tag, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)";

// The metadata as read_file_metadata gives it, from the status the listing read moments ago. The
// entry is no link, so its own status is the one that following links would give.
std::optional<FileMetadata> listed_metadata(const std::string& path, const ListedStatus& listed) {
    std::optional<std::string> name = path_file_name(path);
    // A path without a last component gives no value here, and generated_metadata then falls back
    // to read_file_metadata.
    if (!name) {
        return std::nullopt;
    }
    FileMetadata metadata;
    metadata.file_type = listed.is_folder ? "FOLDER" : file_type_of(*name);
    metadata.size = listed.is_folder ? 0 : listed.size;
    // An absent time becomes 0, the value FileMetadata also uses for times before 1970.
    metadata.modified_at = listed.modified.value_or(0);
    metadata.parent_folder = parent_folder_name(path);
    metadata.file_name = std::move(*name);
    return metadata;
}

// A generated entry whose metadata cannot be read at this moment is still shown.
FileMetadata generated_metadata(const GeneratedCard& card) {
    const std::string& path = card.payload.path;
    if (card.listed) {
        if (std::optional<FileMetadata> listed = listed_metadata(path, *card.listed)) {
            return std::move(*listed);
        }
    }
    // Reached when the card carries no listed status, or when its path gave no name.
    auto metadata = read_file_metadata(path);
    if (metadata) {
        return std::move(*metadata);
    }
    // As for any tagged path that cannot be read: the stored name must be text.
    FileMetadata unreadable;
    std::optional<std::string> name = path_file_name(path);
    unreadable.file_name = name && is_well_formed_utf8(*name) ? std::move(*name) : "Unknown";
    unreadable.parent_folder = parent_folder_name(path);
    // A marker in place of an extension or "FOLDER"; size and modification time keep their default
    // 0.
    unreadable.file_type = "UNREADABLE";
    return unreadable;
}

// Binds, runs and resets a statement that is used again for the next row.
template <class... Values>
std::expected<void, std::string> run_again(Statement& statement, const Values&... values) {
    // The order matters: SQLite refuses new values for a statement that has been stepped and not
    // yet reset. A step runs when the one before it succeeded, so the first error is the one
    // returned.
    auto done = statement.bind_values(values...);
    if (done) done = statement.run();
    if (done) done = statement.reset();
    return done;
}

}  // namespace

std::expected<std::vector<Node>, std::string> insert_generated_nodes(const Connection& db, std::int64_t project_id,
                                                                     const std::vector<GeneratedCard>& cards,
                                                                     std::int64_t now) {
    constexpr std::string_view label = "insert node";
    // Prepared even when there are no cards, so a statement that does not fit the schema is
    // reported in that case too.
    auto insert = Statement::prepare(db, kInsertNode);
    if (!insert) {
        return std::unexpected(failed_to(label, insert.error()));
    }
    std::vector<Node> nodes;
    nodes.reserve(cards.size());
    for (const GeneratedCard& card : cards) {
        const NewNodePayload& payload = card.payload;
        FileMetadata metadata = generated_metadata(card);
        Node node;
        node.projectId = project_id;
        // Must come before the next line, which moves file_name out of metadata.
        node.displayName = payload.displayName ? *payload.displayName : metadata.file_name;
        node.fileName = std::move(metadata.file_name);
        node.filePath = payload.path;
        node.fileType = std::move(metadata.file_type);
        node.fileSize = metadata.size;
        node.modifiedAt = metadata.modified_at;
        node.parentFolder = std::move(metadata.parent_folder);
        node.notes = payload.notes;
        node.tags = payload.tags;
        node.generatedTag = payload.generatedTag;
        node.posX = payload.posX;
        node.posY = payload.posY;
        // One time is passed in for the whole batch, so the cards of one call share their
        // timestamps.
        node.createdAt = now;
        node.updatedAt = now;
        // Fifteen values for ?1 to ?15, in the order of the statement's columns. The empty
        // optional in ninth place stores a null bookmark, and now in last place serves both
        // timestamps. Rotation is not bound, as the statement sets it to 0.
        if (auto written = run_again(*insert, project_id, node.displayName, node.fileName, node.filePath,
                                     node.fileType, node.fileSize, node.modifiedAt, node.parentFolder,
                                     std::optional<std::string>(), node.notes, node.tags, node.generatedTag,
                                     node.posX, node.posY, now);
            !written) {
            return std::unexpected(failed_to(label, written.error()));
        }
        // Read before the next insert on this connection replaces it.
        node.id = db.last_insert_rowid();
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// One tag covers the whole batch here, unlike the nodes, where each card carries its own.
std::expected<std::vector<Relationship>, std::string> insert_generated_arrows(const Connection& db,
                                                                              std::int64_t project_id,
                                                                              const std::vector<GeneratedLink>& links,
                                                                              const std::string& tag,
                                                                              std::int64_t now) {
    constexpr std::string_view label = "insert relationship";
    auto insert = Statement::prepare(db, kInsertRelationship);
    if (!insert) {
        return std::unexpected(failed_to(label, insert.error()));
    }
    std::vector<Relationship> arrows;
    arrows.reserve(links.size());
    for (const auto& [source, target] : links) {
        if (auto written = run_again(*insert, project_id, source, target, std::string_view(""), false, 0.0, 0.0, 0.0,
                                     0.0, 0.0, 0.0, tag, now);
            !written) {
            return std::unexpected(failed_to(label, written.error()));
        }
        // Filled in after the row is written, from the values that vary; the other fields keep the
        // defaults of Relationship.
        Relationship arrow;
        arrow.id = db.last_insert_rowid();
        arrow.projectId = project_id;
        arrow.sourceId = source;
        arrow.targetId = target;
        arrow.generatedTag = tag;
        arrow.createdAt = now;
        arrow.updatedAt = now;
        arrows.push_back(std::move(arrow));
    }
    return arrows;
}

}  // namespace quillory::db
