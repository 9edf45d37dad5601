/*
 * Runs timeline generation and clearing end to end, from files on disk to cards and arrows in the
 * database. Each test arranges files with known times, adds a root card for their folder,
 * generates the view and compares the returned rows, and often the stored ones, with what is
 * expected. Generating again for the same root replaces its earlier timeline, so the tests also
 * check which ids are reported as removed and that a failed attempt changes nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "db/generated_views.hpp"
#include "generated_store_fixture.hpp"

namespace quillory::db {
namespace {

using testing::GeneratedStoreTest;
using testing::ids_of;
using testing::set_modified_ms;

class TimelineView : public GeneratedStoreTest {
protected:
    // Returns the card paths relative to the scratch folder, in view order. The extra 1 drops the
    // slash after the folder, so a card for sub/inner reads "sub/inner". Each path must lie below
    // that folder, or substr would cut wrongly or throw.
    std::vector<std::string> names(const GeneratedView& view) const {
        std::vector<std::string> found;
        for (const Node& node : view.nodes) found.push_back(node.filePath.substr(files_.path().size() + 1));
        return found;
    }
};

TEST_F(TimelineView, FilesLineUpByModificationTimeWithAChainOfArrows) {
    set_modified_ms(files_.file("a"), 3000);
    set_modified_ms(files_.file("b"), 1000);
    // The link points at a listed file but must not get a card of its own, so only b and a are
    // expected.
    std::filesystem::create_symlink(files_.at("a"), files_.at("link"));
    const Node root = add_card(files_.path(), 10, 20);
    auto view = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_TRUE(view.has_value()) << view.error();
    EXPECT_EQ(view->tag, "timeline://" + std::to_string(project_id_) + "::" + files_.path());
    // Older comes first: b at 1000 takes the place nearest the root and a at 3000 the next one.
    ASSERT_EQ(names(*view), (std::vector<std::string>{"b", "a"}));
    EXPECT_DOUBLE_EQ(view->nodes[0].posX, 10 + 240);
    EXPECT_DOUBLE_EQ(view->nodes[0].posY, 20);
    EXPECT_DOUBLE_EQ(view->nodes[1].posX, 10 + 480);
    EXPECT_DOUBLE_EQ(view->nodes[1].posY, 20);
    // There are as many arrows as cards, since the first runs from the root: root to b, then b to
    // a.
    ASSERT_EQ(view->relationships.size(), 2u);
    EXPECT_EQ(view->relationships[0].sourceId, root.id);
    EXPECT_EQ(view->relationships[0].targetId, view->nodes[0].id);
    EXPECT_EQ(view->relationships[1].sourceId, view->nodes[0].id);
    EXPECT_EQ(view->relationships[1].targetId, view->nodes[1].id);
    for (const Relationship& arrow : view->relationships) {
        EXPECT_EQ(arrow.type, "");
        EXPECT_EQ(arrow.generatedTag, view->tag);
    }
    for (const Node& node : view->nodes) EXPECT_EQ(node.generatedTag, view->tag);
    // These values are a's file details, which shows that what was read from disk travels with its
    // card through sorting and placement.
    EXPECT_EQ(view->nodes[1].modifiedAt, 3000);
    EXPECT_EQ(view->nodes[1].fileSize, 1);
    EXPECT_EQ(view->nodes[1].fileType, "");
    testing::expect_as_stored(db(), *view);

    auto up = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "Up");
    ASSERT_TRUE(up.has_value()) << up.error();
    // The second run takes away exactly the cards and arrows of the first, so the two timelines
    // never stand side by side. Going up from y = 20, the new cards sit at -220 and -460 while x
    // stays 10.
    EXPECT_EQ(up->removedNodeIds, ids_of(view->nodes));
    EXPECT_EQ(up->removedRelationshipIds, ids_of(view->relationships));
    for (std::size_t k = 1; k <= up->nodes.size(); ++k) {
        EXPECT_DOUBLE_EQ(up->nodes[k - 1].posX, 10);
        EXPECT_DOUBLE_EQ(up->nodes[k - 1].posY, 20 - 240.0 * static_cast<double>(k));
    }
}

TEST_F(TimelineView, CreatedInCapitalsSortsByBirthTime) {
    // Birth time can't be set by the test, so on a file system that doesn't report it there is
    // nothing to sort by and the test is skipped.
    if (!testing::reports_birth_time(files_.path())) GTEST_SKIP() << "no birth times on this file system";
    for (const char* name : {"p", "q", "r"}) {
        files_.file(name);
        // The pause keeps the birth times at least a few milliseconds apart; files born in the
        // same millisecond would tie and be ordered by name instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The modification times run opposite to the creation order, so each sort mode gives a
    // different result and a mix-up would show.
    set_modified_ms(files_.at("p"), 3000);
    set_modified_ms(files_.at("q"), 2000);
    set_modified_ms(files_.at("r"), 1000);
    const Node root = add_card(files_.path(), 0, 0);
    struct Case { std::string sort_by; std::vector<std::string> order; };
    // An empty sort word behaves like "modified", giving r, q, p.
    for (const Case& c : std::vector<Case>{{"CREATED", {"p", "q", "r"}},
                                           {"created", {"p", "q", "r"}},
                                           {"modified", {"r", "q", "p"}},
                                           {"", {"r", "q", "p"}}}) {
        auto view = generate_timeline_view_rows(db(), project_id_, root.id, c.sort_by, "down");
        ASSERT_TRUE(view.has_value()) << view.error();
        EXPECT_EQ(names(*view), c.order) << c.sort_by;
    }
}

TEST_F(TimelineView, SubFoldersAreCardsPlacedByTheirOwnTime) {
    files_.file(".hidden/inside");
    files_.file(".env");
    set_modified_ms(files_.file("sub/inner"), 500);
    // Set after inner is written, since adding a file to sub updates the folder's own modification
    // time.
    set_modified_ms(files_.at("sub"), 2500);
    set_modified_ms(files_.file("late"), 3000);
    set_modified_ms(files_.file("same-b"), 1000);
    set_modified_ms(files_.file("same-a"), 1000);
    set_modified_ms(files_.file("before-1970"), -5000);
    const Node root = add_card(files_.path(), 0, 0);
    auto view = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_TRUE(view.has_value()) << view.error();
    // A time before 1970 counts as none, so that file falls back to its birth time (now), or to the end.
    EXPECT_EQ(names(*view),
              (std::vector<std::string>{"sub/inner", "same-a", "same-b", "sub", "late", "before-1970"}));
    EXPECT_EQ(view->nodes[3].fileType, "FOLDER");
    // One arrow leads into each of the six cards, folders included.
    EXPECT_EQ(view->relationships.size(), 6u);
    testing::expect_as_stored(db(), *view);
}

// Undecodable names must not fail the view. They get no card and leave no gap in the chain, and
// their paths are returned with the bad bytes replaced so that they can be shown as text.
TEST_F(TimelineView, NamesThatAreNotUtf8AreLeftOutAndReportedTheOthersLineUp) {
    set_modified_ms(files_.file("bad \xC3\x28.txt"), 100);
    set_modified_ms(files_.file("sub/deep \xFF.txt"), 200);
    set_modified_ms(files_.file("sub/fine.txt"), 300);
    set_modified_ms(files_.at("sub"), 400);
    set_modified_ms(files_.file("good.txt"), 500);
    const Node root = add_card(files_.path(), 0, 0);
    auto view = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_TRUE(view.has_value()) << view.error();
    EXPECT_EQ(names(*view), (std::vector<std::string>{"sub/fine.txt", "sub", "good.txt"}));
    // Sorted in a copy because the order in which skipped paths are reported is not part of what
    // this test fixes.
    std::vector<std::string> skipped = view->skippedPaths;
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{files_.at("bad \xEF\xBF\xBD(.txt"), files_.at("sub/deep \xEF\xBF\xBD.txt")}));
    // The chain runs through the cards that were made and nothing else.
    ASSERT_EQ(view->relationships.size(), 3u);
    EXPECT_EQ(view->relationships[0].sourceId, root.id);
    EXPECT_EQ(view->relationships[2].targetId, view->nodes[2].id);
    // The root and the three placed cards are all that the database holds, so no row was written
    // for a skipped name.
    EXPECT_EQ(node_ids().size(), 4u);
    testing::expect_as_stored(db(), *view);
}

// An empty folder is a success with no cards and not an error. The previous timeline is still
// removed, leaving just the root card.
TEST_F(TimelineView, AnEmptyFolderRemovesThePreviousTimeline) {
    files_.file("only");
    const Node root = add_card(files_.path(), 0, 0);
    auto first = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_TRUE(first.has_value()) << first.error();
    std::filesystem::remove(files_.at("only"));
    // With nothing to place, the direction is never looked at.
    auto empty = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "righty");
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_TRUE(empty->nodes.empty());
    EXPECT_TRUE(empty->relationships.empty());
    EXPECT_EQ(empty->removedNodeIds, ids_of(first->nodes));
    EXPECT_EQ(empty->removedRelationshipIds, ids_of(first->relationships));
    EXPECT_EQ(node_ids(), (std::vector<std::int64_t>{root.id}));
}

// Snapshots the ids after a timeline and a tree have been generated, provokes one failure after
// another, and compares once at the end. Any failure that deleted, added or replaced a row would
// alter the ids.
TEST_F(TimelineView, RefusalsAndFailuresLeaveThePreviousView) {
    files_.file("folder/one");
    files_.file("folder/two");
    const Node root = add_card(files_.at("folder"), 0, 0);
    const Node file_card = add_card(files_.at("folder/one"), 0, 0);
    ASSERT_TRUE(generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right").has_value());
    ASSERT_TRUE(generate_tree_view_rows(db(), project_id_, root.id, "down").has_value());
    auto other_project = db_insert_project(db(), "Other", std::nullopt);
    ASSERT_TRUE(other_project.has_value());
    // A card for the same folder in another project, so the refusal can only come from its project
    // and not from its path.
    const Node foreign = add_card(files_.at("folder"), 0, 0, other_project->id);
    const auto nodes_before = node_ids();
    const auto arrows_before = relationship_ids();

    struct Case { std::int64_t root; std::string direction; std::string message; };
    for (const Case& c : std::vector<Case>{
             {foreign.id, "right", "Folder does not belong to this project"},
             {foreign.id + 1000, "right", "Root node not found"},
             {file_card.id, "right", "Timeline view can only be generated from a folder"},
             {root.id, "righty", "Invalid direction for timeline view"},
         }) {
        auto view = generate_timeline_view_rows(db(), project_id_, c.root, "modified", c.direction);
        ASSERT_FALSE(view.has_value()) << c.message;
        EXPECT_EQ(view.error(), c.message);
    }

    // Makes the database reject each new arrow, so generation fails while writing. The removal of
    // the old view and any cards already inserted must then be undone together, or the final
    // comparison of ids would fail.
    run_sql("CREATE TEMP TRIGGER refuse_arrows BEFORE INSERT ON relationships "
            "BEGIN SELECT RAISE(ABORT, 'arrows refused'); END");
    auto refused = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Failed to insert relationship: arrows refused");
    // Dropped so that the failures below come from the missing folder alone.
    run_sql("DROP TRIGGER refuse_arrows");

    std::filesystem::remove_all(files_.at("folder"));
    // With "righty" the folder error still wins, whereas the same word gave the direction error
    // above while the folder existed and had contents.
    for (const char* direction : {"right", "righty"}) {  // the folder is read before the direction is tested
        auto vanished = generate_timeline_view_rows(db(), project_id_, root.id, "modified", direction);
        ASSERT_FALSE(vanished.has_value()) << direction;
        EXPECT_EQ(vanished.error(), "Folder path does not exist");
    }
    EXPECT_EQ(node_ids(), nodes_before);
    EXPECT_EQ(relationship_ids(), arrows_before);
}

// Clearing needs only the stored rows. The folder is deleted and the root's type changed first,
// either of which would make generation fail, yet the timeline is still found and removed.
TEST_F(TimelineView, ClearingRemovesOnlyTheTimelineWhateverTheRootType) {
    files_.file("folder/one");
    const Node root = add_card(files_.at("folder"), 0, 0);
    auto timeline = generate_timeline_view_rows(db(), project_id_, root.id, "modified", "right");
    ASSERT_TRUE(timeline.has_value()) << timeline.error();
    auto tree = generate_tree_view_rows(db(), project_id_, root.id, "down");
    ASSERT_TRUE(tree.has_value()) << tree.error();
    std::filesystem::remove_all(files_.at("folder"));
    run_sql("UPDATE nodes SET file_type = 'UNREADABLE' WHERE id = " + std::to_string(root.id));

    auto cleared = clear_timeline_view_rows(db(), project_id_, root.id);
    ASSERT_TRUE(cleared.has_value()) << cleared.error();
    EXPECT_EQ(cleared->tag, timeline->tag);
    EXPECT_EQ(cleared->removedNodeIds, ids_of(timeline->nodes));
    EXPECT_EQ(cleared->removedRelationshipIds, ids_of(timeline->relationships));
    // What must survive is the root followed by the tree's cards. They belong to the same root, so
    // clearing has to tell the two views apart.
    std::vector<std::int64_t> remaining = {root.id};
    for (const Node& node : tree->nodes) remaining.push_back(node.id);
    EXPECT_EQ(node_ids(), remaining);

    // Clearing a second time finds nothing and still succeeds, so callers need not check whether a
    // timeline exists.
    auto again = clear_timeline_view_rows(db(), project_id_, root.id);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->removedNodeIds.empty());
}

}  // namespace
}  // namespace quillory::db
