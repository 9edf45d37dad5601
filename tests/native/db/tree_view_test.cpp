/*
 * Exercises tree views end to end: real files are scanned, laid out around a root card and written
 * to the store as node and relationship rows sharing one tag. Tests add the root card with
 * add_card, call generate_tree_view_rows or clear_tree_view_rows, then compare the returned view
 * with the rows left in the database. Generating again first removes the rows of the earlier view
 * for that root, so calls within a test build on each other. Several tests change rows or add
 * triggers through SQL to reach states that ordinary calls would not produce.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/generated_views.hpp"
#include "db/relationships.hpp"
#include "generated_store_fixture.hpp"

namespace quillory::db {
namespace {

using testing::FileModesEnforced;
using testing::GeneratedStoreTest;
using testing::ids_of;

// Adds nothing to the fixture but a suite name of its own. GoogleTest builds a new fixture object
// for each test, so members such as files_ start afresh.
class TreeView : public GeneratedStoreTest {};

// Takes its argument by value, so braced lists and temporaries work and the caller's own order is
// left alone.
std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

TEST_F(TreeView, TwoFilesGrowAsCardsWithArrowsInEachDirection) {
    testing::set_modified_ms(files_.file("first.txt", "x"), 1'234'567);
    testing::set_modified_ms(files_.file("second.pdf", "four"), 7'654'321);
    // The link must not become a third card; the size check of 2 below depends on it being left
    // out.
    std::filesystem::create_symlink(files_.at("first.txt"), files_.at("link.txt"));
    const Node root = add_card(files_.path(), 50, 70);
    // The tag joins project and folder path, without the direction, so all five runs below use the
    // same tag and each replaces the one before.
    const std::string tag = "tree://" + std::to_string(project_id_) + "::" + files_.path();

    // Offsets from the root card's position, first card then second. With the root at (50, 70),
    // "down" puts the first card at (-60, 250) and the second at (160, 250).
    struct Case { std::string direction; double x1, y1, x2, y2; };
    for (const Case& c : std::vector<Case>{{"down", -110, 180, 110, 180}, {"left", -180, -110, -180, 110},
                                           {"DOWN", -110, 180, 110, 180}, {"Up", -110, -180, 110, -180},
                                           {"right", 180, -110, 180, 110}}) {
        SCOPED_TRACE(c.direction);
        auto view = generate_tree_view_rows(db(), project_id_, root.id, c.direction);
        ASSERT_TRUE(view.has_value()) << view.error();
        EXPECT_EQ(view->tag, tag);
        ASSERT_EQ(view->nodes.size(), 2u);
        EXPECT_DOUBLE_EQ(view->nodes[0].posX, 50 + c.x1);
        EXPECT_DOUBLE_EQ(view->nodes[0].posY, 70 + c.y1);
        EXPECT_DOUBLE_EQ(view->nodes[1].posX, 50 + c.x2);
        EXPECT_DOUBLE_EQ(view->nodes[1].posY, 70 + c.y2);
        EXPECT_EQ(sorted({view->nodes[0].filePath, view->nodes[1].filePath}),
                  (std::vector<std::string>{files_.at("first.txt"), files_.at("second.pdf")}));
        for (const Node& node : view->nodes) {
            // The expected values follow from the file name: first.txt holds one byte and
            // second.pdf four, and the times are the milliseconds set above.
            const bool first = node.fileName == "first.txt";
            EXPECT_EQ(node.generatedTag, tag);
            EXPECT_EQ(node.displayName, node.fileName);
            EXPECT_EQ(node.fileType, first ? "TXT" : "PDF");
            EXPECT_EQ(node.fileSize, first ? 1 : 4);
            EXPECT_EQ(node.modifiedAt, first ? 1'234'567 : 7'654'321);
            EXPECT_EQ(node.parentFolder, std::filesystem::path(files_.path()).filename().string());
        }
        ASSERT_EQ(view->relationships.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const Relationship& arrow = view->relationships[i];
            // Both files lie directly in the root folder, so each arrow starts at the root card,
            // and arrow i ends at card i.
            EXPECT_EQ(arrow.sourceId, root.id);
            EXPECT_EQ(arrow.targetId, view->nodes[i].id);
            EXPECT_EQ(arrow.type, "");
            EXPECT_FALSE(arrow.bidirectional);
            EXPECT_EQ(arrow.generatedTag, tag);
        }
        testing::expect_as_stored(db(), *view);
    }
}

TEST_F(TreeView, NestedFoldersSitCentredOverTheirLeaves) {
    files_.file("A");
    files_.file("B/B1");
    files_.file("B/B2");
    files_.file("C");
    const Node root = add_card(files_.path(), 0, 0);
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(view.has_value()) << view.error();
    // Five cards for A, B, B1, B2 and C. The root is the existing card and is not made again.
    ASSERT_EQ(view->nodes.size(), 5u);

    // Whatever order the folder lists them in, the leaves in card order sit 220 apart around the
    // root's centre and B sits over B1 and B2.
    std::map<std::string, const Node*> by_name;
    std::vector<double> leaf_centres;
    for (const Node& node : view->nodes) {
        by_name[node.fileName] = &node;
        // B itself is one level down at 180; B1 and B2 are two levels down at 360.
        EXPECT_DOUBLE_EQ(node.posY, node.fileName.starts_with("B") && node.fileName != "B" ? 360 : 180) << node.fileName;
        // Half of a 200 wide card turns the left edge into a centre. The root at 0 therefore has
        // its centre at 100, and the four leaves land at -230, -10, 210 and 430. B is left out
        // because it is not a leaf.
        if (node.fileName != "B") leaf_centres.push_back(node.posX + 100);
    }
    EXPECT_EQ(leaf_centres, (std::vector<double>{100 - 330, 100 - 110, 100 + 110, 100 + 330}));
    EXPECT_DOUBLE_EQ(by_name["B"]->posX, (by_name["B1"]->posX + by_name["B2"]->posX) / 2);
    EXPECT_DOUBLE_EQ(std::abs(by_name["B1"]->posX - by_name["B2"]->posX), 220);
    EXPECT_EQ(by_name["B"]->fileType, "FOLDER");
    EXPECT_EQ(by_name["B"]->fileSize, 0);
    EXPECT_EQ(by_name["B1"]->parentFolder, "B");

    std::map<std::int64_t, std::int64_t> parent_of;
    // Keyed by target, since a card in a tree has one parent. A second arrow to the same card
    // would overwrite the first here, so the count of 5 below is what would reveal it.
    for (const Relationship& arrow : view->relationships) parent_of[arrow.targetId] = arrow.sourceId;
    EXPECT_EQ(view->relationships.size(), 5u);
    EXPECT_EQ(parent_of[by_name["A"]->id], root.id);
    EXPECT_EQ(parent_of[by_name["B"]->id], root.id);
    EXPECT_EQ(parent_of[by_name["B1"]->id], by_name["B"]->id);
    EXPECT_EQ(parent_of[by_name["B2"]->id], by_name["B"]->id);
}

TEST_F(TreeView, DotNamesAreLeftOutWithTheirContents) {
    files_.file(".env");
    files_.file(".git/config");
    const Node root = add_card(files_.path(), 0, 0);
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(view.has_value()) << view.error();
    // A folder with nothing to show is a success with an empty view, not an error.
    EXPECT_TRUE(view->nodes.empty());
    EXPECT_TRUE(view->relationships.empty());
    EXPECT_EQ(node_ids(), (std::vector<std::int64_t>{root.id}));
}

TEST_F(TreeView, AnUnreadableSubFolderIsOneLabelledFolderCard) {
    files_.file("locked/secret.txt");
    // Closed before the scan but after the file is in place, so secret.txt exists and still must
    // not appear.
    chmod(files_.at("locked").c_str(), 0);
    const Node root = add_card(files_.path(), 0, 0);
    FileModesEnforced enforced;
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(view.has_value()) << view.error();
    ASSERT_EQ(view->nodes.size(), 1u);
    // The trouble shows in the display name only. The type stays FOLDER and the card still gets
    // its arrow from the root.
    EXPECT_EQ(view->nodes[0].displayName, "locked (unreadable)");
    EXPECT_EQ(view->nodes[0].fileType, "FOLDER");
    EXPECT_EQ(view->relationships.size(), 1u);
    testing::expect_as_stored(db(), *view);
}

TEST_F(TreeView, NamesThatAreNotUtf8AreLeftOutAndReportedTheOthersGrow) {
    files_.file("bad \xC3\x28.txt");
    files_.file("sub/deep \xFF.txt");
    files_.file("sub/fine.txt");
    files_.file("good.txt");
    const Node root = add_card(files_.path(), 0, 0);
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(view.has_value()) << view.error();

    std::map<std::string, const Node*> by_path;
    // Keyed by full path, so the map also shows that no two cards share one. The pointers refer
    // into view->nodes and hold only while that vector is unchanged.
    for (const Node& node : view->nodes) by_path[node.filePath] = &node;
    ASSERT_EQ(by_path.size(), 3u);
    for (const char* relative : {"good.txt", "sub", "sub/fine.txt"}) {
        SCOPED_TRACE(relative);
        ASSERT_EQ(by_path.count(files_.at(relative)), 1u);
        EXPECT_NE(by_path[files_.at(relative)]->fileType, "UNREADABLE");
    }
    // One name is bad at the top level and one inside sub, so reports from all depths have to
    // reach the same list. The paths are full ones with U+FFFD in place of each bad byte.
    EXPECT_EQ(sorted(view->skippedPaths),
              (std::vector<std::string>{files_.at("bad \xEF\xBF\xBD(.txt"), files_.at("sub/deep \xEF\xBF\xBD.txt")}));

    // The arrows join only the cards that were made: the root to good.txt and sub, sub to fine.txt.
    std::map<std::int64_t, std::int64_t> parent_of;
    for (const Relationship& arrow : view->relationships) parent_of[arrow.targetId] = arrow.sourceId;
    EXPECT_EQ(view->relationships.size(), 3u);
    EXPECT_EQ(parent_of[by_path[files_.at("good.txt")]->id], root.id);
    EXPECT_EQ(parent_of[by_path[files_.at("sub")]->id], root.id);
    EXPECT_EQ(parent_of[by_path[files_.at("sub/fine.txt")]->id], by_path[files_.at("sub")]->id);
    // Three new cards and the root.
    EXPECT_EQ(node_ids().size(), 4u);
    testing::expect_as_stored(db(), *view);
}

TEST_F(TreeView, AStoredPathWithANulByteNamesNoFolder) {
    files_.file("a.txt");
    const Node root = add_card(files_.path(), 0, 0);
    // Cut short at the NUL byte, the path would name the folder that holds a.txt.
    run_sql("UPDATE nodes SET file_path = file_path || char(0) || '/elsewhere' WHERE id = " + std::to_string(root.id));
    // For a folder that cannot be found, the tree view succeeds with no cards while the timeline
    // view below refuses. Text in SQLite and in std::string can carry a NUL, so the cut would only
    // happen where the path is handed to the system as a C string.
    auto tree = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(tree.has_value()) << tree.error();
    EXPECT_TRUE(tree->nodes.empty());
    auto timeline = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "down");
    ASSERT_FALSE(timeline.has_value());
    EXPECT_EQ(timeline.error(), "Folder path does not exist");
}

TEST_F(TreeView, GeneratingAgainReplacesTheViewAndTakesUserArrowsAlong) {
    files_.file("scanned/a.txt");
    files_.file("scanned/b.txt");
    const Node root = add_card(files_.at("scanned"), 0, 0);
    // Lies outside the scanned folder, so this card belongs to no view and has to survive
    // regeneration.
    const Node other = add_card(files_.file("elsewhere.txt"), 900, 900);
    auto first = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(first.has_value()) << first.error();
    // An arrow drawn by the user that starts at a generated card. It cannot outlive that card.
    auto drawn = db_insert_relationship(db(), project_id_, first->nodes[0].id, other.id, "cites", false, 0, 0, 0, 0,
                                        0, 0, std::nullopt);
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    // Joins two cards that are not generated, so replacing the view must leave it in place.
    auto kept = db_insert_relationship(db(), project_id_, root.id, other.id, "", false, 0, 0, 0, 0, 0, 0, std::nullopt);
    ASSERT_TRUE(kept.has_value()) << kept.error();

    auto second = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->removedNodeIds, ids_of(first->nodes));
    // Lists the view's own arrows only. The drawn arrow is deleted as well, but its id is not
    // among these.
    EXPECT_EQ(second->removedRelationshipIds, ids_of(first->relationships));
    EXPECT_EQ(second->nodes.size(), 2u);
    for (const Node& node : second->nodes) {
        // The old cards had the highest ids, and a plain SQLite rowid table would hand those out
        // again once they were deleted. Larger ids show that an id from a removed card is not
        // given to a new one.
        EXPECT_GT(node.id, first->nodes.back().id);
    }
    auto gone = db_fetch_relationship(db(), drawn->id);
    // The outer value tells that the query worked, the inner one whether a row was found. Here the
    // lookup succeeds and finds nothing.
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->has_value());
    auto still_there = db_fetch_relationship(db(), kept->id);
    ASSERT_TRUE(still_there.has_value());
    EXPECT_TRUE(still_there->has_value());
}

TEST_F(TreeView, ClearingWorksOnAVanishedFolderAndAnyRootType) {
    files_.file("sub/a.txt");
    const Node root = add_card(files_.at("sub"), 0, 0);
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "right");
    ASSERT_TRUE(view.has_value()) << view.error();
    std::filesystem::remove_all(files_.at("sub"));

    // The folder is gone from disk, yet the call succeeds: the new view is empty and the old cards
    // are still removed.
    auto regenerated = generate_tree_view_rows(db(), project_id_, root.id, "right");
    ASSERT_TRUE(regenerated.has_value()) << regenerated.error();
    EXPECT_TRUE(regenerated->nodes.empty());
    EXPECT_EQ(regenerated->removedNodeIds, ids_of(view->nodes));

    // No WHERE is needed, as the root is the only node left by now.
    run_sql("UPDATE nodes SET file_type = 'UNREADABLE'");
    auto refused = generate_tree_view_rows(db(), project_id_, root.id, "right");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Tree view can only be generated from a folder");

    // Creates the folder anew, so the next view has a card and an arrow for the clear to remove.
    files_.file("sub/b.txt");
    run_sql("UPDATE nodes SET file_type = 'FOLDER'");
    auto fresh = generate_tree_view_rows(db(), project_id_, root.id, "right");
    ASSERT_TRUE(fresh.has_value());
    // Limited to the root this time, because the view's own card is now in the table too.
    // Generating would be refused for this type, but clearing does not depend on it.
    run_sql("UPDATE nodes SET file_type = 'UNREADABLE' WHERE id = " + std::to_string(root.id));
    auto cleared = clear_tree_view_rows(db(), project_id_, root.id);
    ASSERT_TRUE(cleared.has_value()) << cleared.error();
    EXPECT_EQ(cleared->tag, fresh->tag);
    EXPECT_EQ(cleared->removedNodeIds, ids_of(fresh->nodes));
    EXPECT_EQ(cleared->removedRelationshipIds, ids_of(fresh->relationships));
    EXPECT_EQ(node_ids(), (std::vector<std::int64_t>{root.id}));
    EXPECT_TRUE(relationship_ids().empty());
}

TEST_F(TreeView, AClearThatFailsPartWayKeepsEveryRow) {
    files_.file("a.txt");
    const Node root = add_card(files_.path(), 0, 0);
    ASSERT_TRUE(generate_tree_view_rows(db(), project_id_, root.id, "down").has_value());
    const auto nodes_before = node_ids();
    const auto arrows_before = relationship_ids();
    // The arrows go first; the cards then refuse to go.
    run_sql("CREATE TEMP TRIGGER keep_cards BEFORE DELETE ON nodes BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // RAISE(ABORT) undoes only the failing statement. The arrows deleted before it come back only
    // if the whole clear runs in one transaction that is rolled back, which the two comparisons
    // below check.
    auto cleared = clear_tree_view_rows(db(), project_id_, root.id);
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), "Failed to delete nodes by tag: kept");
    EXPECT_EQ(node_ids(), nodes_before);
    EXPECT_EQ(relationship_ids(), arrows_before);
}

TEST_F(TreeView, RefusalsChangeNothing) {
    files_.file("a.txt");
    const Node root = add_card(files_.path(), 0, 0);
    // A view is in place before the refusals, so a call that deleted old rows before checking its
    // arguments would change the ids compared at the end.
    ASSERT_TRUE(generate_tree_view_rows(db(), project_id_, root.id, "down").has_value());
    auto other_project = db_insert_project(db(), "Other", std::nullopt);
    ASSERT_TRUE(other_project.has_value());
    // Same folder path as the root card but another project, so the refusal has to come from the
    // project and not from the path.
    const Node foreign = add_card(files_.path(), 0, 0, other_project->id);
    const auto nodes_before = node_ids();
    const auto arrows_before = relationship_ids();

    // Each case has one thing wrong, so its message does not depend on the order of the checks.
    struct Case { std::int64_t root; std::string direction; std::string message; };
    for (const Case& c : std::vector<Case>{
             {foreign.id, "down", "Folder does not belong to this project"},
             {foreign.id + 1000, "down", "Root node not found"},
             {root.id, " down", "Invalid direction for tree view"},
             {root.id, "diagonal", "Invalid direction for tree view"},
         }) {
        auto view = generate_tree_view_rows(db(), project_id_, c.root, c.direction);
        ASSERT_FALSE(view.has_value()) << c.direction;
        EXPECT_EQ(view.error(), c.message);
    }
    // Clearing takes no direction, so only the two root refusals apply to it.
    for (const std::int64_t refused_root : {foreign.id, foreign.id + 1000}) {
        EXPECT_FALSE(clear_tree_view_rows(db(), project_id_, refused_root).has_value());
    }
    EXPECT_EQ(node_ids(), nodes_before);
    EXPECT_EQ(relationship_ids(), arrows_before);
}

TEST_F(TreeView, AFailureWhileWritingLeavesThePreviousView) {
    files_.file("a.txt");
    files_.file("b/c.txt");
    const Node root = add_card(files_.path(), 0, 0);
    ASSERT_TRUE(generate_tree_view_rows(db(), project_id_, root.id, "down").has_value());
    const auto nodes_before = node_ids();
    const auto arrows_before = relationship_ids();

    // Blocks arrows but not cards, so the failure comes after the new cards could already be
    // written. Equal ids afterwards mean the old rows were restored, not built again, since new
    // rows would have new ids.
    run_sql("CREATE TEMP TRIGGER refuse_arrows BEFORE INSERT ON relationships "
            "BEGIN SELECT RAISE(ABORT, 'arrows refused'); END");
    auto view = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_FALSE(view.has_value());
    EXPECT_EQ(view.error(), "Failed to insert relationship: arrows refused");
    EXPECT_EQ(node_ids(), nodes_before);
    EXPECT_EQ(relationship_ids(), arrows_before);
}

}  // namespace
}  // namespace quillory::db
