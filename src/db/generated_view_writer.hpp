// Writing a generated view: the previous rows of its tag give way to the new cards and arrows in one
// transaction, so a failure leaves the previous view as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/generated_row_inserts.hpp"
#include "db/records.hpp"

namespace quillory::db {

// Chooses the arrows of the view once its new cards (in insertion order) have their ids.
using GeneratedLinker = std::function<std::vector<GeneratedLink>(const std::vector<Node>& new_nodes)>;

// Removes the rows of `tag`, adds one card per entry of `cards` and one unlabelled arrow per link, all with
// `tag`, and commits. The removed ids and the new records make up the result.
std::expected<GeneratedView, std::string> replace_generated_view(const Connection& db, std::int64_t project_id,
                                                                 const std::string& tag,
                                                                 const std::vector<GeneratedCard>& cards,
                                                                 const GeneratedLinker& linker);

}  // namespace quillory::db
