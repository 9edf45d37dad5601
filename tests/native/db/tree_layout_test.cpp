/*
 * Checks how a folder tree becomes card positions on a board. layout_tree flattens a tree into
 * depth and across offsets, parents before children, and map_tree_direction places that list
 * around a centre in a direction read by parse_tree_direction. Layout entries point into the tree
 * they were made from, so the tree has to outlive the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/generated_lowercase.hpp"
#include "db/tree_layout.hpp"

namespace quillory::db {
namespace {

// The parent is set even when the text is empty, so nested_example resets it for its root and grow
// overwrites it for children.
FolderTreeEntry leaf(const std::string& path, const std::string& parent) {
    return FolderTreeEntry{path, {}, std::nullopt, parent, std::nullopt};
}

// Root with A (a file), B (a folder holding B1 and B2) and C (a file).
FolderTreeEntry nested_example() {
    FolderTreeEntry b = leaf("/r/B", "/r");
    b.children = {leaf("/r/B/B1", "/r/B"), leaf("/r/B/B2", "/r/B")};
    FolderTreeEntry root = leaf("/r", "");
    root.parent.reset();
    root.children = {leaf("/r/A", "/r"), b, leaf("/r/C", "/r")};
    return root;
}

TEST(TreeLayout, NestedExampleIsCentredOverItsLeaves) {
    const FolderTreeEntry root = nested_example();
    EXPECT_EQ(count_leaves(root), 4u);
    EXPECT_EQ(count_leaves(root.children[1]), 2u);
    EXPECT_EQ(count_leaves(root.children[0]), 1u);

    struct Expected { std::string path; double depth; double across; };
    // Four leaves 220 apart span 660, so A starts at -330. B covers the slots -110 and 110 and
    // lands on their middle, 0, which leaves 330 for C. Parents come first, so B1 and B2 precede
    // C.
    const std::vector<Expected> expected = {
        {"/r", 0, 0}, {"/r/A", 180, -330}, {"/r/B", 180, 0},
        {"/r/B/B1", 360, -110}, {"/r/B/B2", 360, 110}, {"/r/C", 180, 330},
    };
    const std::vector<TreeLayoutEntry> layout = layout_tree(root);
    ASSERT_EQ(layout.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(layout[i].entry->path, expected[i].path);
        EXPECT_DOUBLE_EQ(layout[i].depth, expected[i].depth);
        EXPECT_DOUBLE_EQ(layout[i].across, expected[i].across);
    }
    EXPECT_EQ(layout[0].entry, &root);
    EXPECT_EQ(layout[3].entry->parent, "/r/B");
}

// The layout as first described: the leaf count recomputed at every level.
void reference_layout(const FolderTreeEntry& entry, std::size_t depth, double across,
                      std::vector<TreeLayoutEntry>& out) {
    out.push_back({&entry, static_cast<double>(depth) * 180.0, across});
    if (entry.children.empty()) return;
    const auto n = static_cast<double>(count_leaves(entry));
    // Starts half the span before the parent: with n = 4, 0 - 3 * 220 * 0.5 = -330. A child with f
    // leaves sits in the middle of its f slots, and start then moves past them: after B with f = 2
    // it goes from -110 to 330.
    double start = across - (n - 1) * 220.0 * 0.5;
    for (const FolderTreeEntry& child : entry.children) {
        const auto f = static_cast<double>(count_leaves(child));
        reference_layout(child, depth + 1, start + (f - 1) * 110.0, out);
        start = start + (f - 1) * 220.0 + 220.0;
    }
}

TEST(TreeLayout, CountingOnceGivesTheSameLayoutOnUnevenTrees) {
    // Deterministic uneven trees: empty folders, deep chains and wide folders side by side.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps, so each run grows the same trees. A draw is 0 to 4; the first is
    // 54236 % 5 = 1.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) % 5; };
    std::function<FolderTreeEntry(const std::string&, int)> grow = [&](const std::string& path, int depth) {
        FolderTreeEntry entry = leaf(path, "");
        const unsigned children = depth < 5 ? next() : 0;
        for (unsigned i = 0; i < children; ++i) {
            FolderTreeEntry child = grow(path + "/" + std::to_string(i), depth + 1);
            child.parent = path;
            entry.children.push_back(std::move(child));
        }
        return entry;
    };
    for (int tree = 0; tree < 20; ++tree) {
        const FolderTreeEntry root = grow("/t" + std::to_string(tree), 0);
        std::vector<TreeLayoutEntry> expected;
        reference_layout(root, 0, 0.0, expected);
        const std::vector<TreeLayoutEntry> actual = layout_tree(root);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            // Both walks cover the same root, so addresses can be compared. The reference offsets
            // are whole numbers that a double holds exactly, which is why plain equality is
            // enough.
            EXPECT_EQ(actual[i].entry, expected[i].entry);
            EXPECT_EQ(actual[i].depth, expected[i].depth) << actual[i].entry->path;
            EXPECT_EQ(actual[i].across, expected[i].across) << actual[i].entry->path;
        }
    }
}

TEST(TreeLayout, DirectionsMapDepthAndAcrossOntoTheBoard) {
    const FolderTreeEntry entry = leaf("/r/a", "/r");
    const std::vector<TreeLayoutEntry> layout = {{&entry, 180.0, -110.0}};
    const double cx = 200.0;
    const double cy = 90.0;
    struct Case { std::string direction; double x; double y; };
    // Up and left negate the depth only; across keeps its sign. Around (200, 90), down gives (90,
    // 270) and left gives (20, -20).
    for (const Case& c : std::vector<Case>{{"down", cx - 110, cy + 180}, {"up", cx - 110, cy - 180},
                                           {"right", cx + 180, cy - 110}, {"left", cx - 180, cy - 110},
                                           {"DOWN", cx - 110, cy + 180}, {"Left", cx - 180, cy - 110}}) {
        SCOPED_TRACE(c.direction);
        auto direction = parse_tree_direction(c.direction);
        ASSERT_TRUE(direction.has_value());
        const std::vector<TreePlacement> placed = map_tree_direction(layout, cx, cy, *direction);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_DOUBLE_EQ(placed[0].x, c.x);
        EXPECT_DOUBLE_EQ(placed[0].y, c.y);
        EXPECT_EQ(placed[0].entry, &entry);
    }
}

TEST(TreeLayout, DirectionsOutsideTheFourAreRefused) {
    // Letter case is forgiven, but blanks are not trimmed and empty text does not fall back to a
    // default.
    for (const std::string bad : {" down", "down ", "", "sideways", "d\xC3\xB6wn"}) {
        SCOPED_TRACE(bad);
        auto direction = parse_tree_direction(bad);
        ASSERT_FALSE(direction.has_value());
        EXPECT_EQ(direction.error(), "Invalid direction for tree view");
    }
}

TEST(GeneratedLowerCase, UsesTheFullUnicodeMapping) {
    EXPECT_EQ(unicode_lower_case("DoWN"), "down");
    EXPECT_EQ(unicode_lower_case("\xC3\x80\xC3\x89"), "\xC3\xA0\xC3\xA9");  // ÀÉ -> àé
    // Lower-casing can change the length: two bytes become three here, and the Kelvin sign's three
    // become one.
    EXPECT_EQ(unicode_lower_case("\xC4\xB0"), "i\xCC\x87");                 // İ -> i + combining dot above
    EXPECT_EQ(unicode_lower_case("\xE2\x84\xAA"), "k");                    // Kelvin sign
    EXPECT_EQ(unicode_lower_case(""), "");
}

}  // namespace
}  // namespace quillory::db
