// Adding the cards and arrows of a generated view. A view holds one card and one arrow per entry of
// a folder tree, often thousands, so each kind of row is written through one prepared statement and
// the records are made from the values written, all with the one time of the operation.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/folder_listing.hpp"
#include "db/records.hpp"

namespace quillory::db {

// (source id, target id) of one arrow.
using GeneratedLink = std::pair<std::int64_t, std::int64_t>;

// One card to add, with the entry's status when the folder listing already read it.
struct GeneratedCard {
    NewNodePayload payload;
    std::optional<ListedStatus> listed;
};

// One card per payload, in order, with the metadata a dropped file gets: the listed status where
// there is one, else what the path gives now. A path that cannot be read is still added, typed
// "UNREADABLE". Every payload carries the view's tag. Failure: "Failed to insert node: ...".
std::expected<std::vector<Node>, std::string> insert_generated_nodes(const Connection& db, std::int64_t project_id,
                                                                     const std::vector<GeneratedCard>& cards,
                                                                     std::int64_t now);

// One unlabelled, one-way arrow with no bend per link, carrying `tag`.
// Failure: "Failed to insert relationship: ...".
std::expected<std::vector<Relationship>, std::string> insert_generated_arrows(const Connection& db,
                                                                              std::int64_t project_id,
                                                                              const std::vector<GeneratedLink>& links,
                                                                              const std::string& tag,
                                                                              std::int64_t now);

}  // namespace quillory::db
