// Removing rows from a database that also holds other projects: deleting a project or a card, clearing
// or growing again a tree or a timeline take exactly their own rows (and the arrows that touch their
// cards) and leave every other row as it was, byte for byte. Listings order cards and arrows written
// in the same millisecond by row age, whichever view they belong to.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/generated_views.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/relationships.hpp"
#include "generated_store_fixture.hpp"

namespace quillory::db {
namespace {

using testing::GeneratedStoreTest;
using testing::ids_of;

// Every row of a table, each column quoted, by id.
using TableRows = std::map<std::int64_t, std::string>;

// One project as the cases find it: a folder card with a tree and a timeline grown from it, a card
// the user added, an arrow from that card to a tree card and one to the folder card.
struct Board {
    std::int64_t project = 0;
    Node folder;
    Node note;
    GeneratedView tree;
    GeneratedView timeline;
    Relationship to_tree_card;
    Relationship to_folder;
};

class RemovalsAmongProjects : public GeneratedStoreTest {
protected:
    void SetUp() override {
        GeneratedStoreTest::SetUp();
        files_.file("case/a.txt", "a");
        files_.file("case/sub/b.txt", "bb");
        files_.file("case/sub/deeper/c.txt", "ccc");
        files_.file("note.txt", "note");
        // The same folder grown on three boards, the one under test in the middle of the id ranges.
        other_before_ = make_board(project_id_);
        subject_ = make_board(new_project("Subject"));
        other_after_ = make_board(new_project("Other"));
    }

    std::int64_t new_project(const std::string& name) {
        auto project = db_insert_project(db(), name, std::nullopt);
        EXPECT_TRUE(project.has_value()) << project.error();
        return project ? project->id : 0;
    }

    Board make_board(std::int64_t project) {
        Board board;
        board.project = project;
        board.folder = add_card(files_.at("case"), 0, 0, project);
        board.note = add_card(files_.at("note.txt"), -500, 0, project);
        auto tree = generate_tree_view_rows(db(), project, board.folder.id, "down");
        auto timeline = generate_timeline_view_rows(db(), project, board.folder.id, "modified", "right");
        EXPECT_TRUE(tree.has_value() && timeline.has_value());
        if (!tree || !timeline) return board;
        board.tree = std::move(*tree);
        board.timeline = std::move(*timeline);
        EXPECT_EQ(board.tree.nodes.size(), 5u);  // a.txt, sub, b.txt, deeper, c.txt
        EXPECT_EQ(board.timeline.nodes.size(), 5u);
        auto to_tree_card = db_insert_relationship(db(), project, board.note.id, board.tree.nodes.back().id, "user",
                                                   false, 0, 0, 0, 0, 0, 0, std::nullopt);
        auto to_folder = db_insert_relationship(db(), project, board.note.id, board.folder.id, "user", true, 0, 0, 0,
                                                0, 0, 0, std::nullopt);
        EXPECT_TRUE(to_tree_card.has_value() && to_folder.has_value());
        if (to_tree_card && to_folder) {
            board.to_tree_card = *to_tree_card;
            board.to_folder = *to_folder;
        }
        return board;
    }

    TableRows rows(const std::string& table) const {
        TableRows found;
        const std::string sql = "SELECT * FROM " + table;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db().handle(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = sqlite3_column_text(statement, column);
                row += sqlite3_column_type(statement, column) == SQLITE_NULL
                           ? std::string("NULL")
                           : "'" + std::string(reinterpret_cast<const char*>(text)) + "'";
                row += '|';
            }
            found[sqlite3_column_int64(statement, 0)] = row;
        }
        sqlite3_finalize(statement);
        return found;
    }

    Board other_before_;
    Board subject_;
    Board other_after_;
};

std::set<std::int64_t> id_set(const std::vector<std::int64_t>& ids) { return {ids.begin(), ids.end()}; }

// The rows of `before` that are not `gone`, unchanged.
TableRows without(const TableRows& before, const std::set<std::int64_t>& gone) {
    TableRows kept;
    for (const auto& [id, row] : before) {
        if (!gone.contains(id)) kept.emplace(id, row);
    }
    return kept;
}

// What a removal takes: the cards and arrows by id.
struct Gone {
    std::set<std::int64_t> nodes;
    std::set<std::int64_t> relationships;
};

TEST_F(RemovalsAmongProjects, EachRemovalTakesItsOwnRowsAndLeavesEveryOtherRow) {
    const Board& s = subject_;
    const auto tree_cards = id_set(ids_of(s.tree.nodes));
    const auto timeline_cards = id_set(ids_of(s.timeline.nodes));
    auto tree_arrows = id_set(ids_of(s.tree.relationships));
    auto timeline_arrows = id_set(ids_of(s.timeline.relationships));

    struct Case {
        std::string name;
        std::function<bool()> run;
        Gone gone;
        std::string regrown_tag;  // a view grown again: as many new rows carry its tag as were taken
    };
    auto all_of_project = [&] {
        Gone gone{{s.folder.id, s.note.id}, {s.to_tree_card.id, s.to_folder.id}};
        gone.nodes.insert(tree_cards.begin(), tree_cards.end());
        gone.nodes.insert(timeline_cards.begin(), timeline_cards.end());
        gone.relationships.insert(tree_arrows.begin(), tree_arrows.end());
        gone.relationships.insert(timeline_arrows.begin(), timeline_arrows.end());
        return gone;
    };
    // A card and every arrow that touches it, the user's included.
    auto card_and_its_arrows = [&](std::int64_t card) {
        Gone gone{{card}, {}};
        for (const Relationship& arrow : {s.to_tree_card, s.to_folder}) {
            if (arrow.sourceId == card || arrow.targetId == card) gone.relationships.insert(arrow.id);
        }
        for (const auto* view : {&s.tree, &s.timeline}) {
            for (const Relationship& arrow : view->relationships) {
                if (arrow.sourceId == card || arrow.targetId == card) gone.relationships.insert(arrow.id);
            }
        }
        return gone;
    };
    Gone tree_gone{tree_cards, tree_arrows};
    tree_gone.relationships.insert(s.to_tree_card.id);  // the user's arrow to a tree card goes with it
    const Gone timeline_gone{timeline_cards, timeline_arrows};

    const std::vector<Case> cases{
        {"delete project", [&] { return db_delete_project(db(), s.project).has_value(); }, all_of_project(), ""},
        {"delete folder card", [&] { return db_delete_node(db(), s.folder.id).has_value(); },
         card_and_its_arrows(s.folder.id), ""},
        {"delete a tree card", [&] { return db_delete_node(db(), s.tree.nodes.back().id).has_value(); },
         card_and_its_arrows(s.tree.nodes.back().id), ""},
        {"delete the user's card", [&] { return db_delete_node(db(), s.note.id).has_value(); },
         card_and_its_arrows(s.note.id), ""},
        {"clear tree", [&] { return clear_tree_view_rows(db(), s.project, s.folder.id).has_value(); }, tree_gone,
         ""},
        {"grow tree again",
         [&] { return generate_tree_view_rows(db(), s.project, s.folder.id, "left").has_value(); }, tree_gone,
         s.tree.tag},
        {"clear timeline", [&] { return clear_timeline_view_rows(db(), s.project, s.folder.id).has_value(); },
         timeline_gone, ""},
        {"grow timeline again",
         [&] {
             return generate_timeline_view_rows(db(), s.project, s.folder.id, "modified", "down").has_value();
         },
         timeline_gone, s.timeline.tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_sql("SAVEPOINT removal");
        const TableRows projects_before = rows("projects");
        const TableRows nodes_before = rows("nodes");
        const TableRows relationships_before = rows("relationships");
        ASSERT_TRUE(c.run());

        EXPECT_EQ(rows("projects"), c.name == "delete project" ? without(projects_before, {s.project})
                                                                : projects_before);
        TableRows nodes_after = rows("nodes");
        TableRows relationships_after = rows("relationships");
        // Rows written by growing again are new ids; the rest is what was there less what is gone.
        TableRows new_nodes;
        TableRows new_relationships;
        for (auto [after, before, added] : {std::tuple{&nodes_after, &nodes_before, &new_nodes},
                                            std::tuple{&relationships_after, &relationships_before,
                                                       &new_relationships}}) {
            for (auto it = after->begin(); it != after->end();) {
                if (before->contains(it->first)) {
                    ++it;
                } else {
                    added->insert(*it);
                    it = after->erase(it);
                }
            }
        }
        EXPECT_EQ(nodes_after, without(nodes_before, c.gone.nodes));
        EXPECT_EQ(relationships_after, without(relationships_before, c.gone.relationships));
        if (c.regrown_tag.empty()) {
            EXPECT_TRUE(new_nodes.empty() && new_relationships.empty());
        } else {
            const std::string tag_column = "'" + c.regrown_tag + "'|";
            auto tagged = [&](const TableRows& added) {
                return std::count_if(added.begin(), added.end(),
                                     [&](const auto& row) { return row.second.find(tag_column) != std::string::npos; });
            };
            EXPECT_EQ(new_nodes.size(), c.name == "grow tree again" ? tree_cards.size() : timeline_cards.size());
            EXPECT_EQ(tagged(new_nodes), static_cast<std::ptrdiff_t>(new_nodes.size()));
            EXPECT_EQ(new_relationships.size(),
                      c.name == "grow tree again" ? s.tree.relationships.size() : s.timeline.relationships.size());
            EXPECT_EQ(tagged(new_relationships), static_cast<std::ptrdiff_t>(new_relationships.size()));
        }
        // The other boards list exactly as they did.
        for (const Board* other : {&other_before_, &other_after_}) {
            auto listed = db_list_nodes(db(), other->project);
            ASSERT_TRUE(listed.has_value());
            EXPECT_EQ(listed->size(), 12u);
            auto arrows = db_list_relationships(db(), other->project);
            ASSERT_TRUE(arrows.has_value());
            EXPECT_EQ(arrows->size(), 12u);
        }
        run_sql("ROLLBACK TO removal; RELEASE removal");
    }
}

TEST_F(RemovalsAmongProjects, RowsWrittenTogetherListOldestFirstAcrossViews) {
    // One millisecond for every card and arrow of the board, whichever view or none wrote them.
    run_sql("UPDATE nodes SET updated_at = 7 WHERE project_id = " + std::to_string(subject_.project));
    run_sql("UPDATE relationships SET created_at = 7 WHERE project_id = " + std::to_string(subject_.project));
    // A newer card still comes first, an older arrow still first.
    run_sql("UPDATE nodes SET updated_at = 8 WHERE id = " + std::to_string(subject_.timeline.nodes.front().id));
    run_sql("UPDATE relationships SET created_at = 6 WHERE id = " + std::to_string(subject_.to_folder.id));

    auto nodes = db_list_nodes(db(), subject_.project);
    ASSERT_TRUE(nodes.has_value()) << nodes.error();
    std::vector<std::int64_t> expected_nodes{subject_.timeline.nodes.front().id};
    for (const auto& [id, row] : rows("nodes")) {
        if (row.starts_with("'" + std::to_string(id) + "'|'" + std::to_string(subject_.project) + "'|") &&
            id != expected_nodes.front()) {
            expected_nodes.push_back(id);
        }
    }
    EXPECT_EQ(ids_of(*nodes), expected_nodes);

    auto arrows = db_list_relationships(db(), subject_.project);
    ASSERT_TRUE(arrows.has_value()) << arrows.error();
    std::vector<std::int64_t> expected_arrows{subject_.to_folder.id};
    for (const auto& [id, row] : rows("relationships")) {
        if (row.starts_with("'" + std::to_string(id) + "'|'" + std::to_string(subject_.project) + "'|") &&
            id != expected_arrows.front()) {
            expected_arrows.push_back(id);
        }
    }
    EXPECT_EQ(ids_of(*arrows), expected_arrows);
}

}  // namespace
}  // namespace quillory::db
