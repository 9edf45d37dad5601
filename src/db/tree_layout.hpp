// The tree arrangement of a scanned folder and its mapping onto the board in four directions.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "db/folder_tree_scan.hpp"

namespace quillory::db {

// Board units.
inline constexpr double kTreeDepthStep = 180.0;   // between a folder and its entries
inline constexpr double kTreeLeafStep = 220.0;    // between neighbouring leaves
inline constexpr double kCardHalfWidth = 100.0;
inline constexpr double kCardHalfHeight = 40.0;

// One scanned entry with its place; path, label and parent are those of `entry`.
struct TreeLayoutEntry {
    const FolderTreeEntry* entry = nullptr;  // within the tree that was laid out
    double depth = 0.0;                      // along the depth axis
    double across = 0.0;                     // along the axis of the leaves
};

// Number of leaves below an entry; an entry without children counts 1.
std::size_t count_leaves(const FolderTreeEntry& entry);

// Lays the tree out depth-first (the result points into `root`, which must outlive it), a folder before its entries: leaves sit one leaf step apart and each
// folder is centred over the span of its leaves. The root is at depth 0, across 0.
std::vector<TreeLayoutEntry> layout_tree(const FolderTreeEntry& root);

enum class TreeDirection { Up, Down, Left, Right };

// The direction after full Unicode lower-case mapping (no trimming), or
// "Invalid direction for tree view".
std::expected<TreeDirection, std::string> parse_tree_direction(std::string_view direction);

struct TreePlacement {
    const FolderTreeEntry* entry = nullptr;
    double x = 0.0;  // the card's centre
    double y = 0.0;
};

// Turns the layout into board points around the root card's centre (cx, cy).
std::vector<TreePlacement> map_tree_direction(const std::vector<TreeLayoutEntry>& layout, double cx,
                                              double cy, TreeDirection direction);

}  // namespace quillory::db
