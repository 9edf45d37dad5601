/*
 * Swaps one generated view for another by chaining the removal, the card insertion and the arrow
 * insertion, stopping at the first error. The order is fixed: cards must exist before the linker
 * can pair their ids, and only the final commit makes the swap last.
 */
#include "db/generated_view_writer.hpp"

#include "db/clock.hpp"
#include "db/failure.hpp"
#include "db/generated_views.hpp"
#include "db/transaction.hpp"

namespace quillory::db {

std::expected<GeneratedView, std::string> replace_generated_view(const Connection& db, std::int64_t project_id,
                                                                 const std::string& tag,
                                                                 const std::vector<GeneratedCard>& cards,
                                                                 const GeneratedLinker& linker) {
    auto transaction = Transaction::begin(db);
    if (!transaction) {
        return std::unexpected(failed_to("begin generated view", transaction.error()));
    }
    auto removed = delete_generated_rows(db, project_id, tag);
    if (!removed) {
        return std::unexpected(std::move(removed.error()));
    }
    GeneratedView view;
    view.tag = tag;
    view.removedNodeIds = std::move(removed->removedNodeIds);
    view.removedRelationshipIds = std::move(removed->removedRelationshipIds);
    const std::int64_t now = now_ms();
    // The tag is not passed here: each card's payload must already carry it, or the next removal
    // would miss that card.
    auto nodes = insert_generated_nodes(db, project_id, cards, now);
    if (!nodes) {
        return std::unexpected(std::move(nodes.error()));
    }
    view.nodes = std::move(*nodes);
    // The linker reads the cards from their final place in the view, and the arrows share the
    // cards' time.
    auto arrows = insert_generated_arrows(db, project_id, linker(view.nodes), tag, now);
    if (!arrows) {
        return std::unexpected(std::move(arrows.error()));
    }
    view.relationships = std::move(*arrows);
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(failed_to("commit generated view", committed.error()));
    }
    return view;
}

}  // namespace quillory::db
