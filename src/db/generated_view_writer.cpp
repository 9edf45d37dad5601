#include "db/generated_view_writer.hpp"

#include "db/failure.hpp"
#include "db/generated_views.hpp"
#include "db/nodes.hpp"
#include "db/relationships.hpp"
#include "db/transaction.hpp"

namespace quillory::db {

std::expected<GeneratedView, std::string> replace_generated_view(const Connection& db, std::int64_t project_id,
                                                                 const std::string& tag,
                                                                 const std::vector<NewNodePayload>& payloads,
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
    if (!payloads.empty()) {
        auto nodes = db_insert_nodes(db, project_id, payloads);
        if (!nodes) {
            return std::unexpected(std::move(nodes.error()));
        }
        view.nodes = std::move(*nodes);
    }
    const std::optional<std::string> arrow_tag = tag;
    for (const auto& [source, target] : linker(view.nodes)) {
        auto arrow = db_insert_relationship(db, project_id, source, target, "", false, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                            arrow_tag);
        if (!arrow) {
            return std::unexpected(std::move(arrow.error()));
        }
        view.relationships.push_back(std::move(*arrow));
    }
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(failed_to("commit generated view", committed.error()));
    }
    return view;
}

}  // namespace quillory::db
