// Store operations on the `projects` table. Each takes the command's open connection first and returns
// its value or one message ("Failed to <step>: <SQLite's text>", or a fixed message).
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

// Every project, most recently changed first.
std::expected<std::vector<Project>, std::string> db_list_projects(const Connection& db);

// The project with that id, or no value when there is none.
std::expected<std::optional<Project>, std::string> db_fetch_project(const Connection& db, std::int64_t id);

// A new project with zoom 0.7, pan (0, 0), grid shown and no notes.
std::expected<Project, std::string> db_insert_project(const Connection& db, std::string_view name,
                                                      const std::optional<std::string>& description);

// Replaces name, description and notes together (an absent value stores NULL). "Project not found"
// when no project has that id.
std::expected<Project, std::string> db_update_project(const Connection& db, std::int64_t id, std::string_view name,
                                                      const std::optional<std::string>& description,
                                                      const std::optional<std::string>& notes);

// Stores the board view of a project. "Project not found" when no project has that id.
std::expected<void, std::string> db_update_viewport(const Connection& db, std::int64_t id, double zoom, double pan_x,
                                                    double pan_y, bool grid_visible);

// Deletes the project with its nodes and relationships; an unknown id is no error.
std::expected<void, std::string> db_delete_project(const Connection& db, std::int64_t id);

}  // namespace quillory::db
