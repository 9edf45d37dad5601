// Store operations on the `relationships` table: the arrows between two cards.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"
#include "db/records.hpp"

namespace quillory::db {

// The project's arrows, oldest first.
std::expected<std::vector<Relationship>, std::string> db_list_relationships(const Connection& db,
                                                                            std::int64_t project_id);

// The arrow with that id, or no value when there is none.
std::expected<std::optional<Relationship>, std::string> db_fetch_relationship(const Connection& db, std::int64_t id);

// A new arrow; the project and both cards must exist. `generated_tag` marks arrows of a generated view.
std::expected<Relationship, std::string> db_insert_relationship(
    const Connection& db, std::int64_t project_id, std::int64_t source_id, std::int64_t target_id,
    std::string_view type, bool bidirectional, double control_x, double control_y, double start_dx, double start_dy,
    double end_dx, double end_dy, const std::optional<std::string>& generated_tag);

// An absent value keeps the stored one; a present one replaces it (the empty label too).
// "Relationship not found" when no arrow has that id.
std::expected<Relationship, std::string> db_update_relationship(
    const Connection& db, std::int64_t id, const std::optional<std::string>& type, std::optional<bool> bidirectional,
    std::optional<double> control_x, std::optional<double> control_y, std::optional<double> start_dx,
    std::optional<double> start_dy, std::optional<double> end_dx, std::optional<double> end_dy);

// Deletes the arrow; an unknown id is no error.
std::expected<void, std::string> db_delete_relationship(const Connection& db, std::int64_t id);

}  // namespace quillory::db
