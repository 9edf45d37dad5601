// Generating and clearing the tree view of a folder card.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/folder_tree_scan.hpp"
#include "db/generated_root.hpp"
#include "db/generated_view_writer.hpp"
#include "db/generated_views.hpp"
#include "db/tree_layout.hpp"

namespace quillory::db {

namespace {

// Filled in one pass over the placements. Links are kept as paths because the new cards' ids are
// known only once the linker receives their nodes.
struct TreeRows {
    std::vector<GeneratedCard> cards;
    std::vector<std::pair<std::string_view, std::string_view>> pairs;  // (parent path, entry path), layout order
};

// Views into the scanned tree, which outlives the rows.
TreeRows tree_rows(const std::vector<TreePlacement>& placed, const std::string& root_path, const std::string& tag) {
    TreeRows rows;
    rows.cards.reserve(placed.size());
    rows.pairs.reserve(placed.size());
    for (const TreePlacement& place : placed) {
        const FolderTreeEntry& entry = *place.entry;
        // The root folder already has its card, so none is generated for it; its children still
        // give pairs that name it as parent.
        if (entry.path != root_path) {
            GeneratedCard card;
            card.payload.path = entry.path;
            card.payload.displayName = entry.label;
            // A placement is the card's centre while the payload holds its corner, so a centre at
            // x 500 gives posX 400.
            card.payload.posX = place.x - kCardHalfWidth;
            card.payload.posY = place.y - kCardHalfHeight;
            card.payload.generatedTag = tag;
            card.listed = entry.status;
            rows.cards.push_back(std::move(card));
        }
        if (entry.parent) {
            rows.pairs.emplace_back(*entry.parent, entry.path);
        }
    }
    return rows;
}

}  // namespace

// Looks up the folder, checks the direction, then scans, lays out and writes. The placements and
// pairs refer into `tree`, so it has to stay alive until replace_generated_view has returned.
std::expected<GeneratedView, std::string> generate_tree_view_rows(const Connection& db, std::int64_t project_id,
                                                                  std::int64_t root_node_id,
                                                                  std::string_view direction) {
    auto root = fetch_folder_view_root(db, project_id, root_node_id, "Tree view can only be generated from a folder");
    if (!root) {
        return std::unexpected(std::move(root.error()));
    }
    // The tag depends only on the project and the folder's path. Clearing derives it in the same
    // way, which is how it finds the rows written here.
    const std::string tag = tree_view_tag(project_id, root->filePath);
    // Everything that can refuse the request runs before the previous view is touched.
    auto mapped_direction = parse_tree_direction(direction);
    if (!mapped_direction) {
        return std::unexpected(std::move(mapped_direction.error()));
    }
    std::vector<std::string> skipped;
    const FolderTreeEntry tree = scan_folder_tree(root->filePath, skipped);
    // The temporary layout may go away after this statement, as the placements copy its pointers
    // to entries of `tree` and not its elements.
    const std::vector<TreePlacement> placed =
        map_tree_direction(layout_tree(tree), root->posX + kCardHalfWidth, root->posY + kCardHalfHeight,
                           *mapped_direction);
    const TreeRows rows = tree_rows(placed, root->filePath, tag);

    // Turns path pairs into id pairs. The map's keys are views into the nodes' and the root's own
    // strings, so it is used only within the call.
    const auto linker = [&](const std::vector<Node>& new_nodes) {
        std::unordered_map<std::string_view, std::int64_t> ids;
        ids.reserve(new_nodes.size() + 1);
        for (const Node& node : new_nodes) {
            ids[node.filePath] = node.id;
        }
        // The root is not among the generated cards and is added by hand; coming last, its id wins
        // should a new node have the same path.
        ids[root->filePath] = root->id;
        std::vector<GeneratedLink> links;
        links.reserve(rows.pairs.size());
        for (const auto& [parent_path, entry_path] : rows.pairs) {
            const auto parent = ids.find(parent_path);
            const auto entry = ids.find(entry_path);
            // A pair is dropped when either path has no id, so both ends of a link are known
            // cards.
            if (parent != ids.end() && entry != ids.end()) {
                links.emplace_back(parent->second, entry->second);
            }
        }
        return links;
    };
    auto view = replace_generated_view(db, project_id, tag, rows.cards, linker);
    // The skipped paths reach the caller only with a successful view; on failure the error is
    // returned alone.
    if (view) view->skippedPaths = std::move(skipped);
    return view;
}

// Needs neither a scan nor a direction, since the tag alone selects the rows to delete.
std::expected<ClearedView, std::string> clear_tree_view_rows(const Connection& db, std::int64_t project_id,
                                                             std::int64_t root_node_id) {
    auto root = fetch_view_root(db, project_id, root_node_id);
    if (!root) {
        return std::unexpected(std::move(root.error()));
    }
    return delete_generated_rows(db, project_id, tree_view_tag(project_id, root->filePath));
}

}  // namespace quillory::db
