// Relationships: creation with the foreign keys, COALESCE updates, reading rules and cascades.
#include <gtest/gtest.h>

#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

// Exercises arrows between two cards that SetUp places in one project, both made from the same
// file. The cards and the project have to exist first, because foreign keys check all three ids on
// insert. Tests create an arrow through connect() or with the full argument list, change or damage
// its row, and read it back by id or by project. Unlike an update, which reports an unknown id as
// an error, a fetch gives an empty optional for it and a delete succeeds.
class RelationshipsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        project_ = make_project();
        const std::string path = files().file("a.txt");
        auto added = db_insert_nodes(db(), project_, {payload(path), payload(path)});
        ASSERT_TRUE(added) << added.error();
        a_ = (*added)[0].id;
        b_ = (*added)[1].id;
    }

    // For tests in which only the ends and the type matter: one-directional, all geometry at 0, no
    // generated tag.
    std::expected<Relationship, std::string> connect(std::int64_t from, std::int64_t to, const std::string& type = "") {
        return db_insert_relationship(db(), project_, from, to, type, false, 0, 0, 0, 0, 0, 0, std::nullopt);
    }

    std::int64_t project_ = 0, a_ = 0, b_ = 0;
};

// The six geometry numbers all differ, so two that were swapped on the way in or out would be
// noticed.
TEST_F(RelationshipsTest, CreateStoresEveryValue) {
    auto created = db_insert_relationship(db(), project_, a_, b_, "", true, 1.5, -2, 3, 4, 5, 6.25,
                                          std::string("timeline://1::/x"));
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(created->projectId, project_);
    EXPECT_EQ(created->sourceId, a_);
    EXPECT_EQ(created->targetId, b_);
    EXPECT_EQ(created->type, "");
    EXPECT_TRUE(created->bidirectional);
    EXPECT_EQ(created->controlX, 1.5);
    EXPECT_EQ(created->controlY, -2.0);
    EXPECT_EQ(created->startDx, 3.0);
    EXPECT_EQ(created->startDy, 4.0);
    EXPECT_EQ(created->endDx, 5.0);
    EXPECT_EQ(created->endDy, 6.25);
    EXPECT_EQ(created->generatedTag, "timeline://1::/x");
    EXPECT_EQ(created->createdAt, created->updatedAt);
    // "text1" shows that the empty type is stored as a text and not as NULL, and that the flag is
    // stored as the integer 1.
    EXPECT_EQ(scalar("SELECT typeof(type) || bidirectional FROM relationships"), "text1");

    // A card to itself and a second arrow between the same cards are allowed.
    EXPECT_TRUE(connect(a_, a_));
    EXPECT_TRUE(connect(a_, b_));
}

TEST_F(RelationshipsTest, CreateRefusesCardsOrProjectsThatDoNotExist) {
    // Each row has exactly one id that does not exist, in turn the target, the source and the
    // project, so each foreign key is tested by itself.
    for (auto [project, from, to] : {std::tuple{project_, a_, b_ + 50}, std::tuple{project_, a_ + 50, b_},
                                     std::tuple{project_ + 50, a_, b_}}) {
        auto created = db_insert_relationship(db(), project, from, to, "x", false, 0, 0, 0, 0, 0, 0, std::nullopt);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error(), "Failed to insert relationship: FOREIGN KEY constraint failed");
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM relationships"), "0");
}

TEST_F(RelationshipsTest, UpdateKeepsWhatIsAbsent) {
    auto created = db_insert_relationship(db(), project_, a_, b_, "knows", false, 1, 2, 3, 4, 5, 6, std::nullopt);
    ASSERT_TRUE(created) << created.error();
    // Sets an old change time, so the update must visibly raise it however quickly it follows the
    // insert.
    exec("UPDATE relationships SET updated_at = 1");

    // Sends the flag alone; type, geometry and creation time must survive.
    auto flag = db_update_relationship(db(), created->id, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(flag) << flag.error();
    EXPECT_TRUE(flag->bidirectional);
    EXPECT_EQ(flag->type, "knows");
    EXPECT_EQ(std::vector<double>({flag->controlX, flag->controlY, flag->startDx, flag->startDy, flag->endDx,
                                   flag->endDy}),
              std::vector<double>({1, 2, 3, 4, 5, 6}));
    EXPECT_GT(flag->updatedAt, 1);
    EXPECT_EQ(flag->createdAt, created->createdAt);

    // An empty type and a false flag are values, not absent ones: they must replace "knows" and
    // the true set just before.
    auto geometry = db_update_relationship(db(), created->id, std::string(""), false, -1, -2, -3, -4, -5, -6);
    ASSERT_TRUE(geometry) << geometry.error();
    EXPECT_EQ(geometry->type, "");
    EXPECT_FALSE(geometry->bidirectional);
    EXPECT_EQ(std::vector<double>({geometry->controlX, geometry->controlY, geometry->startDx, geometry->startDy,
                                   geometry->endDx, geometry->endDy}),
              std::vector<double>({-1, -2, -3, -4, -5, -6}));
    // The update takes no card ids, so an arrow keeps its ends for life as far as this call goes.
    EXPECT_EQ(geometry->sourceId, a_);
    EXPECT_EQ(geometry->targetId, b_);

    auto unknown = db_update_relationship(db(), created->id + 9, std::string("x"), std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Relationship not found");
}

TEST_F(RelationshipsTest, ListIsOldestFirstAndReadsOffsetsLeniently) {
    auto first = connect(a_, b_, "first");
    auto second = connect(b_, a_, "second");
    ASSERT_TRUE(first && second);
    // Reverses the age against the ids: with ids 1 and 2 the times become 99 and 98, so the arrow
    // created second is the older one and has to come first.
    exec("UPDATE relationships SET created_at = 100 - id");
    auto listed = db_list_relationships(db(), project_);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].type, "second");
    // A project id without any row lists as empty and is not an error.
    auto none = db_list_relationships(db(), project_ + 3);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const std::string where = " WHERE id = " + std::to_string(first->id);
    // None of these can be read as a number. The four offsets fall back to 0, while the control
    // point and the columns in the cases below have no such fallback.
    exec("UPDATE relationships SET start_dx = 'left', start_dy = x'00', end_dx = 'a', end_dy = 'b'" + where);
    auto lenient = db_fetch_relationship(db(), first->id);
    ASSERT_TRUE(lenient && *lenient) << (lenient ? "no row" : lenient.error());
    EXPECT_EQ((*lenient)->startDx + (*lenient)->startDy + (*lenient)->endDx + (*lenient)->endDy, 0.0);

    struct Case {
        std::string assignment;
        std::string error_prefix;
    };
    // 4294967296 is 2 to the power of 32, an integer too large for 32 bits, and is refused
    // although its storage class is right. The flag is also stricter than a project's grid flag,
    // which accepts 0.5 as shown.
    const Case cases[] = {
        {"control_x = 'left'", "Failed to collect relationships: column 6 (control_x) holds TEXT"},
        {"bidirectional = 4294967296", "Failed to collect relationships: column 5 (bidirectional)"},
        {"bidirectional = 0.5", "Failed to collect relationships: column 5 (bidirectional) holds REAL"},
        {"type = x'00'", "Failed to collect relationships: column 4 (type) holds BLOB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // The damage lives inside a savepoint, so each case starts from the same row. The
        // unreadable offsets set above are still there but do not fail a listing, so the error
        // must come from this case's column.
        exec("SAVEPOINT damage; UPDATE relationships SET " + c.assignment + where);
        auto failed = db_list_relationships(db(), project_);
        // Undone before the assertions, because a failing ASSERT leaves the test at once. ROLLBACK
        // TO keeps the savepoint open, so RELEASE is needed to end it.
        exec("ROLLBACK TO damage; RELEASE damage");
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().starts_with(c.error_prefix)) << failed.error();
    }

    ASSERT_TRUE(db_delete_relationship(db(), first->id));
    ASSERT_TRUE(db_delete_relationship(db(), first->id));  // gone already: still no error
    // The row is gone, yet the fetch itself succeeds, which is why the two levels are checked
    // separately.
    auto fetched = db_fetch_relationship(db(), first->id);
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(*fetched);
}

}  // namespace
}  // namespace quillory::db::testing
