/*
 * Places the cards of a folder tree in two passes over the same pre-order: the first records a
 * leaf count per entry, the second uses those counts to assign depth and across positions. A
 * separate step turns that layout into board points for the chosen direction. Both passes must
 * visit children in the same order, because counts and entries are matched by index alone.
 */
#include "db/tree_layout.hpp"

#include "db/generated_lowercase.hpp"

namespace quillory::db {

namespace {

// Leaf counts of every entry in depth-first pre-order, each computed once.
std::size_t collect_leaf_counts(const FolderTreeEntry& entry, std::vector<std::size_t>& counts) {
    // The slot is taken before the recursion so that a parent's count comes before those of its
    // children. It is kept as an index because the pushes below may reallocate the vector.
    const std::size_t slot = counts.size();
    counts.push_back(0);
    std::size_t leaves = entry.children.empty() ? 1 : 0;
    for (const FolderTreeEntry& child : entry.children) {
        leaves += collect_leaf_counts(child, counts);
    }
    counts[slot] = leaves;
    return leaves;
}

struct LayoutWalk {
    const std::vector<std::size_t>& counts;  // pre-order, as the walk visits the entries
    std::vector<TreeLayoutEntry>& out;

    void place(const FolderTreeEntry& entry, std::size_t depth, double across) {
        // Read before the push, while out.size() is still this entry's own index. The count is at
        // least 1, so leaves - 1 below cannot wrap.
        const std::size_t leaves = counts[out.size()];
        out.push_back(TreeLayoutEntry{&entry, static_cast<double>(depth) * kTreeDepthStep, across});
        if (entry.children.empty()) {
            return;
        }
        // Position of the first leaf. With children of 2 and 1 leaves at across 0, start is -220:
        // the first child goes to -110, start moves on to 220, and the second child lands there.
        double start = across - static_cast<double>(leaves - 1) * kTreeLeafStep * 0.5;
        for (const FolderTreeEntry& child : entry.children) {
            // The child is the next entry the walk emits, so its count sits at the current size.
            const auto child_leaves = static_cast<double>(counts[out.size()]);
            place(child, depth + 1, start + (child_leaves - 1) * kTreeLeafStep * 0.5);
            start = start + (child_leaves - 1) * kTreeLeafStep + kTreeLeafStep;
        }
    }
};

}  // namespace

std::size_t count_leaves(const FolderTreeEntry& entry) {
    std::vector<std::size_t> counts;
    return collect_leaf_counts(entry, counts);
}

std::vector<TreeLayoutEntry> layout_tree(const FolderTreeEntry& root) {
    std::vector<std::size_t> counts;
    collect_leaf_counts(root, counts);
    std::vector<TreeLayoutEntry> out;
    out.reserve(counts.size());
    LayoutWalk{counts, out}.place(root, 0, 0.0);
    return out;
}

std::expected<TreeDirection, std::string> parse_tree_direction(std::string_view direction) {
    const std::string lowered = unicode_lower_case(direction);
    if (lowered == "up") return TreeDirection::Up;
    if (lowered == "down") return TreeDirection::Down;
    if (lowered == "left") return TreeDirection::Left;
    if (lowered == "right") return TreeDirection::Right;
    return std::unexpected(std::string("Invalid direction for tree view"));
}

std::vector<TreePlacement> map_tree_direction(const std::vector<TreeLayoutEntry>& layout, double cx,
                                              double cy, TreeDirection direction) {
    std::vector<TreePlacement> placed;
    placed.reserve(layout.size());
    for (const TreeLayoutEntry& entry : layout) {
        const double d = entry.depth;
        const double a = entry.across;
        double x = 0.0;
        double y = 0.0;
        // With the centre at (0, 0), depth 180 and across -110 become (-110, 180) for Down and
        // (-180, -110) for Left.
        switch (direction) {
            case TreeDirection::Down: x = cx + a; y = cy + d; break;
            case TreeDirection::Up: x = cx + a; y = cy - d; break;
            case TreeDirection::Right: x = cx + d; y = cy + a; break;
            case TreeDirection::Left: x = cx - d; y = cy + a; break;
        }
        placed.push_back(TreePlacement{entry.entry, x, y});
    }
    return placed;
}

}  // namespace quillory::db
