// Generating and clearing the timeline view of a folder card.
#include <string>
#include <vector>

#include "db/generated_root.hpp"
#include "db/generated_view_writer.hpp"
#include "db/generated_views.hpp"
#include "db/timeline_listing.hpp"
#include "db/timeline_order.hpp"

namespace quillory::db {

std::expected<GeneratedView, std::string> generate_timeline_view_rows(const Connection& db,
                                                                      std::int64_t project_id,
                                                                      std::int64_t root_node_id,
                                                                      std::string_view sort_by,
                                                                      std::string_view direction) {
    auto root = fetch_folder_view_root(db, project_id, root_node_id, "Timeline view can only be generated from a folder");
    if (!root) {
        return std::unexpected(std::move(root.error()));
    }
    const std::string tag = timeline_view_tag(project_id, root->filePath);
    // Everything that can refuse the request runs before the previous view is touched: the listing
    // first, then the direction, which an empty folder never looks at (it gives an empty view).
    std::vector<TimelineEntry> entries;
    std::vector<std::string> skipped;
    if (auto listed = list_folder_entries(root->filePath, entries, skipped); !listed) {
        return std::unexpected(std::move(listed.error()));
    }
    TimelineDirection mapped_direction;
    if (!entries.empty()) {
        auto parsed = parse_timeline_direction(direction);
        if (!parsed) {
            return std::unexpected(std::move(parsed.error()));
        }
        mapped_direction = *parsed;
    }
    sort_timeline_entries(entries, parse_timeline_sort_by(sort_by));
    const std::vector<GeneratedCard> cards =
        place_timeline_entries(std::move(entries), root->posX, root->posY, mapped_direction, tag);

    // The folder card to the first card, then each card to the next.
    const std::int64_t root_id = root->id;
    const auto linker = [root_id](const std::vector<Node>& new_nodes) {
        std::vector<GeneratedLink> links;
        links.reserve(new_nodes.size());
        std::int64_t previous = root_id;
        for (const Node& node : new_nodes) {
            links.emplace_back(previous, node.id);
            previous = node.id;
        }
        return links;
    };
    auto view = replace_generated_view(db, project_id, tag, cards, linker);
    if (view) view->skippedPaths = std::move(skipped);
    return view;
}

std::expected<ClearedView, std::string> clear_timeline_view_rows(const Connection& db, std::int64_t project_id,
                                                                 std::int64_t root_node_id) {
    auto root = fetch_view_root(db, project_id, root_node_id);
    if (!root) {
        return std::unexpected(std::move(root.error()));
    }
    return delete_generated_rows(db, project_id, timeline_view_tag(project_id, root->filePath));
}

}  // namespace quillory::db
