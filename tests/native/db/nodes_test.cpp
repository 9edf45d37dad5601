// Adding nodes from paths (file metadata), their updates and the reading rules of node rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

// Runs the node calls on a store that holds one project, made in SetUp and used by the inserts.
// Tests lay out real files, folders and links, hand their paths over as payloads, and compare both
// the returned records and the raw columns read with scalar(). Where a test needs a state that the
// calls do not write themselves, such as an old updated_at or text in a numeric column, it sets it
// with exec() between two calls. The project must exist before the first insert, since the foreign
// key refuses nodes of an unknown one.
class NodesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        project_ = make_project();
    }

    // Turns a result of any other length than one into an error, so callers get either a node or a
    // message and the index below is valid. The node is copied out because the vector ends with
    // this call.
    std::expected<Node, std::string> add_one(const NewNodePayload& payload) {
        auto added = db_insert_nodes(db(), project_, {payload});
        if (!added) {
            return std::unexpected(added.error());
        }
        if (added->size() != 1) {
            return std::unexpected(std::string("expected one node"));
        }
        return (*added)[0];
    }

    // Counts the nodes of all projects, so a row written under a wrong project id would show up
    // too.
    std::string node_count() const { return scalar("SELECT count(*) FROM nodes"); }

    std::int64_t project_ = 0;
};

// The type is the upper-cased part after the last dot: "archive.tar.gz" gives GZ. A name that only
// starts with a dot, or ends with one, has an empty type, and a folder is FOLDER with size 0.
TEST_F(NodesTest, MetadataOfFilesFoldersAndLinks) {
    const std::string report = files().file("cases/Report.final.pdf", "12345");
    const std::string archive = files().file("data/archive.tar.gz", "abc");
    const std::string hidden = files().file("data/.hidden");
    const std::string trailing_dot = files().file("data/notes.");
    // Upper-casing follows Unicode and may lengthen the text: "straße" becomes "STRASSE". The
    // empty content makes this the one plain file of size 0.
    const std::string unicode = files().file("data/letter.straße", "");
    const std::string folder = files().folder("data/sub");
    const std::string target = files().file("data/target.bin", "1234567");
    const std::string link = files().at("data/link.txt");
    // The link takes its name and type from itself but its size from the target: TXT with 7 bytes,
    // the length of "1234567".
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    set_modified_ms(report, 1'234'567'890'123);
    // Five seconds before the epoch. The node is expected to hold 0, not -5000.
    set_modified_ms(archive, -5'000);

    struct Case {
        std::string path;
        std::string name, parent, type;
        std::int64_t size;
        std::optional<std::int64_t> modified;  // checked when given
    };
    // A trailing slash or "/." does not hide the folder's name: "data/./sub/." still gives "sub"
    // in "data", while filePath keeps the spelling that was sent.
    const Case cases[] = {
        {report, "Report.final.pdf", "cases", "PDF", 5, 1'234'567'890'123},
        {archive, "archive.tar.gz", "data", "GZ", 3, 0},  // written before 1970
        {hidden, ".hidden", "data", "", 1, std::nullopt},
        {trailing_dot, "notes.", "data", "", 1, std::nullopt},
        {unicode, "letter.straße", "data", "STRASSE", 0, std::nullopt},
        {folder, "sub", "data", "FOLDER", 0, std::nullopt},
        {folder + "/", "sub", "data", "FOLDER", 0, std::nullopt},
        {files().at("data/./sub/."), "sub", "data", "FOLDER", 0, std::nullopt},
        {link, "link.txt", "data", "TXT", 7, std::nullopt},
    };
    std::vector<NewNodePayload> payloads;
    for (const Case& c : cases) {
        // Two different coordinates, so that swapping x and y would be noticed below.
        payloads.push_back(payload(c.path, 10, 20.5));
    }
    auto added = db_insert_nodes(db(), project_, payloads);
    ASSERT_TRUE(added) << added.error();
    // The loop reads added[i] next to cases[i], so the result must be as long as the input and in
    // the same order.
    ASSERT_EQ(added->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Node& node = (*added)[i];
        SCOPED_TRACE(c.path);
        EXPECT_EQ(node.filePath, c.path);
        EXPECT_EQ(node.fileName, c.name);
        EXPECT_EQ(node.displayName, c.name);
        EXPECT_EQ(node.parentFolder, c.parent);
        EXPECT_EQ(node.fileType, c.type);
        EXPECT_EQ(node.fileSize, c.size);
        // The other files carry whatever time they were created at, which cannot be written down
        // as an expected value.
        if (c.modified) {
            EXPECT_EQ(node.modifiedAt, *c.modified);
        }
        EXPECT_EQ(node.projectId, project_);
        EXPECT_EQ(node.posX, 10.0);
        EXPECT_EQ(node.posY, 20.5);
        EXPECT_EQ(node.rotation, 0.0);
        EXPECT_FALSE(node.bookmark || node.notes || node.tags || node.generatedTag || node.missing);
        EXPECT_EQ(node.createdAt, node.updatedAt);
        EXPECT_EQ(node.updatedAt, (*added)[0].updatedAt);  // one clock reading for the whole call
    }
}

// Each path is sent twice, first plain and then with a generated tag. The tag turns the failure
// into a placeholder of type UNREADABLE with size and time 0.
TEST_F(NodesTest, UnreadablePathsFailUnlessTagged) {
    const std::string gone = files().at("cases/gone.txt");
    struct Case {
        std::string path;
        std::string error;      // without a generated tag
        std::string name;       // with one
        std::string parent;
    };
    // Only gone.txt keeps its own name. "/" and "cases/.." end in no usable name and become
    // "Unknown", yet the second still reports "cases" as its parent while the root has an empty
    // one.
    const Case cases[] = {
        {gone, "Failed to read file metadata: No such file or directory", "gone.txt", "cases"},
        {"/", "Invalid file name", "Unknown", ""},
        {files().at("cases/.."), "Invalid file name", "Unknown", "cases"},
    };
    // With this folder in place the system can resolve "cases/..", so that case is about the name
    // and not about a folder that is absent.
    files().folder("cases");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto refused = add_one(payload(c.path));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.error);

        // Built from the same path again, so the tag is the only difference between the refused
        // and the accepted payload.
        NewNodePayload tagged = payload(c.path);
        tagged.generatedTag = "tree://1::/x";
        auto added = add_one(tagged);
        ASSERT_TRUE(added) << added.error();
        EXPECT_EQ(added->fileName, c.name);
        EXPECT_EQ(added->parentFolder, c.parent);
        EXPECT_EQ(added->fileType, "UNREADABLE");
        EXPECT_EQ(added->fileSize, 0);
        EXPECT_EQ(added->modifiedAt, 0);
        EXPECT_EQ(added->generatedTag, "tree://1::/x");
    }
    // One row for each tagged add; the refused ones left nothing behind.
    EXPECT_EQ(node_count(), std::to_string(std::size(cases)));
}

// An empty display name counts as sent and is kept, unlike in the metadata test, where the nodes
// end up with the file name.
TEST_F(NodesTest, PayloadFieldsAreStoredAsSent) {
    NewNodePayload sent = payload(files().file("a.txt"), -3, 4);
    sent.displayName = "";
    sent.notes = "n";
    sent.tags = "a,b";
    auto added = add_one(sent);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->displayName, "");
    EXPECT_EQ(added->notes, "n");
    EXPECT_EQ(added->tags, "a,b");
    // In SQL, joining with NULL gives NULL, so "|1" proves that display_name is an empty text and
    // not NULL, and that bookmark is NULL.
    EXPECT_EQ(scalar("SELECT display_name || '|' || (bookmark IS NULL) FROM nodes"), "|1");
}

TEST_F(NodesTest, AddIsAllOrNothing) {
    const std::string a = files().file("a.txt");
    const std::string c = files().file("c.txt");
    // The absent file sits between two good ones, so the count of 0 shows that neither the node
    // before it nor the one after it stays.
    auto failed = db_insert_nodes(db(), project_, {payload(a), payload(files().at("b.txt")), payload(c)});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Failed to read file metadata: ")) << failed.error();
    EXPECT_EQ(node_count(), "0");

    // The file can be read here, so the failure comes from the insert itself: no project has this
    // id.
    auto orphan = db_insert_nodes(db(), project_ + 100, {payload(a)});
    ASSERT_FALSE(orphan);
    EXPECT_EQ(orphan.error(), "Failed to insert node: FOREIGN KEY constraint failed");
    EXPECT_EQ(node_count(), "0");

    // Nothing to add is a success with an empty result, not an error.
    auto none = db_insert_nodes(db(), project_, {});
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());

    // The same path may be on the board twice. The x positions tell the two apart and show that
    // ids rise in payload order.
    auto both = db_insert_nodes(db(), project_, {payload(a, 1), payload(a, 2)});
    ASSERT_TRUE(both) << both.error();
    ASSERT_EQ(both->size(), 2u);
    EXPECT_EQ((*both)[0].posX, 1.0);
    EXPECT_EQ((*both)[1].posX, 2.0);
    EXPECT_LT((*both)[0].id, (*both)[1].id);
}

TEST_F(NodesTest, UpdatesChangeTheirColumnsAndReportUnknownIds) {
    const std::string path = files().file("a.txt");
    auto node = add_one(payload(path));
    ASSERT_TRUE(node) << node.error();
    // An old fixed time makes the later "greater than 1" check independent of how fast the test
    // runs.
    exec("UPDATE nodes SET updated_at = 1");
    ASSERT_EQ(unlink(path.c_str()), 0);  // records from updates never check the file

    auto renamed = db_rename_node(db(), node->id, "");
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(renamed->displayName, "");
    EXPECT_GT(renamed->updatedAt, 1);
    EXPECT_FALSE(renamed->missing);

    // The position call returns no record to compare, so the columns are read directly. The whole
    // number -8 comes back as "-8.0" because it is held as REAL.
    ASSERT_TRUE(db_update_node_position(db(), node->id, 7.5, -8));
    EXPECT_EQ(scalar("SELECT pos_x || ',' || pos_y FROM nodes"), "7.5,-8.0");

    // The first pair is what is sent, the second what the row must hold afterwards.
    struct Step {
        std::optional<std::string> notes, tags;
        std::optional<std::string> stored_notes, stored_tags;
    };
    // Absent keeps the stored text and "" overwrites it. Notes go from NULL to "first", then to
    // "", stay "" when nothing is sent, and end as "x", while the last step empties the tags that
    // every earlier step had kept.
    const Step steps[] = {
        {std::nullopt, "a,b", std::nullopt, "a,b"},
        {"first", std::nullopt, "first", "a,b"},
        {"", std::nullopt, "", "a,b"},
        {std::nullopt, std::nullopt, "", "a,b"},
        {"x", "", "x", ""},
    };
    // The steps share one row, each building on the one before, so their order matters.
    for (const Step& step : steps) {
        auto updated = db_update_node_notes_tags(db(), node->id, step.notes, step.tags);
        ASSERT_TRUE(updated) << updated.error();
        EXPECT_EQ(updated->notes, step.stored_notes);
        EXPECT_EQ(updated->tags, step.stored_tags);
        EXPECT_FALSE(updated->missing);
    }

    // The table holds a single node, so the next id is free. Updates report it as an error, a
    // delete succeeds, and a fetch succeeds with an empty optional: the outer result is for
    // database failures, the inner one for "no such row".
    const std::int64_t unknown = node->id + 1;
    EXPECT_EQ(db_rename_node(db(), unknown, "x").error(), "Node not found");
    EXPECT_EQ(db_update_node_position(db(), unknown, 1, 1).error(), "Node not found");
    EXPECT_EQ(db_update_node_notes_tags(db(), unknown, "n", std::nullopt).error(), "Node not found");
    EXPECT_TRUE(db_delete_node(db(), unknown));
    auto fetched = db_fetch_node(db(), unknown);
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(*fetched);

    ASSERT_TRUE(db_delete_node(db(), node->id));
    EXPECT_EQ(node_count(), "0");
}

// Notes and tags of the wrong storage class read as absent and such a rotation reads as 0, but an
// unreadable position fails the whole read.
TEST_F(NodesTest, RowReadingFallsBackOnlyForNotesTagsAndRotation) {
    auto node = add_one(payload(files().file("a.txt")));
    ASSERT_TRUE(node) << node.error();
    // SQLite never converts a BLOB to a column's type, and 'tilted' is no number, so all three
    // values stay in the wrong storage class.
    exec("UPDATE nodes SET notes = x'01', tags = x'02', rotation = 'tilted'");
    auto listed = db_list_nodes(db(), project_);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_FALSE((*listed)[0].notes);
    EXPECT_FALSE((*listed)[0].tags);
    EXPECT_EQ((*listed)[0].rotation, 0.0);

    // The bookmark, by contrast, is meant to be a BLOB and comes back byte for byte. A NULL size
    // is absent rather than 0.
    exec("UPDATE nodes SET bookmark = x'0a0b', file_size = NULL");
    auto fetched = db_fetch_node(db(), node->id);
    ASSERT_TRUE(fetched && *fetched);
    EXPECT_EQ((*fetched)->bookmark, (std::vector<std::uint8_t>{0x0a, 0x0b}));
    EXPECT_FALSE((*fetched)->fileSize);

    // One bad row makes the listing fail instead of being skipped. The message carries the
    // column's position among those selected, so a change to that selection before pos_x changes
    // the 13 expected here.
    exec("UPDATE nodes SET pos_x = 'left'");
    listed = db_list_nodes(db(), project_);
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().starts_with("Failed to collect nodes: column 13 (pos_x) holds TEXT")) << listed.error();
    fetched = db_fetch_node(db(), node->id);
    ASSERT_FALSE(fetched);
    EXPECT_TRUE(fetched.error().starts_with("Failed to fetch node: column 13 (pos_x)")) << fetched.error();
}

TEST_F(NodesTest, DeletingACardTakesItsArrows) {
    const std::string path = files().file("a.txt");
    auto added = db_insert_nodes(db(), project_, {payload(path), payload(path), payload(path)});
    ASSERT_TRUE(added) << added.error();
    const Node &a = (*added)[0], &b = (*added)[1], &c = (*added)[2];
    // A ring of a to b, c to a and b to c: card a is the source of one arrow and the target of
    // another, so its deletion has to remove both and leave only b to c.
    for (auto [from, to] : {std::pair{a.id, b.id}, std::pair{c.id, a.id}, std::pair{b.id, c.id}}) {
        ASSERT_TRUE(db_insert_relationship(db(), project_, from, to, "", false, 0, 0, 0, 0, 0, 0, std::nullopt));
    }
    ASSERT_TRUE(db_delete_node(db(), a.id));
    auto left = db_list_relationships(db(), project_);
    ASSERT_TRUE(left) << left.error();
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ((*left)[0].sourceId, b.id);
}

}  // namespace
}  // namespace quillory::db::testing
