// Projects, preferences and the store's clock.
#include <gtest/gtest.h>

#include <chrono>

#include "store_test_support.hpp"

namespace quillory::db::testing {
namespace {

using ProjectsTest = StoreTest;

// The name is kept as given, outer spaces and non-ASCII letter included. What the caller cannot
// choose here starts at fixed defaults: zoom 0.7, pan 0 and a visible grid.
TEST_F(ProjectsTest, CreateStoresDefaultsAndReadsBack) {
    // Read before the insert, so createdAt may equal it within the same millisecond but not be
    // lower.
    const std::int64_t before = now_ms();
    auto project = db_insert_project(db(), "  Case Ω  ", std::nullopt);
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(project->name, "  Case Ω  ");
    EXPECT_FALSE(project->description);
    EXPECT_FALSE(project->notes);
    EXPECT_EQ(project->zoom, 0.7);
    EXPECT_EQ(project->pan.x, 0.0);
    EXPECT_EQ(project->pan.y, 0.0);
    EXPECT_TRUE(project->gridVisible);
    EXPECT_EQ(project->createdAt, project->updatedAt);
    EXPECT_GE(project->createdAt, before);
    // An omitted description is stored as NULL; an empty text would also have to be told apart
    // from it.
    EXPECT_EQ(scalar("SELECT description IS NULL FROM projects"), "1");

    auto described = db_insert_project(db(), "Other", std::string("about"));
    ASSERT_TRUE(described) << described.error();
    EXPECT_EQ(described->description, "about");
    EXPECT_GT(described->id, project->id);
}

TEST_F(ProjectsTest, ListIsNewestChangeFirstAndEmptyWhenNone) {
    auto empty = db_list_projects(db());
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());

    const auto first = make_project("first");
    const auto second = make_project("second");
    // The project with the lower id gets the later time, 100 against 50, so the expected order
    // cannot come from ids or insertion order.
    exec("UPDATE projects SET updated_at = 100 WHERE id = " + std::to_string(first));
    exec("UPDATE projects SET updated_at = 50 WHERE id = " + std::to_string(second));
    auto listed = db_list_projects(db());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].name, "first");

    // Saving a viewport moves the project to the top, also when nothing else changes.
    ASSERT_TRUE(db_update_viewport(db(), second, 0.7, 0, 0, true));
    // The viewport call replaced the 50 with the current time, far above 100, although it sent the
    // default values again.
    listed = db_list_projects(db());
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ((*listed)[0].name, "second");
}

// All three texts are replaced together, so leaving out the description erases it. This differs
// from the notes and tags of a node, where absent means keep.
TEST_F(ProjectsTest, UpdateReplacesAllTextsAndAbsentClears) {
    auto created = db_insert_project(db(), "Name", std::string("desc"));
    ASSERT_TRUE(created);
    // Puts the change time far in the past, so that the update must raise it even when it runs in
    // the same millisecond as the insert.
    exec("UPDATE projects SET updated_at = 1");
    auto updated = db_update_project(db(), created->id, "Renamed", std::nullopt, std::string("notes"));
    ASSERT_TRUE(updated) << updated.error();
    EXPECT_EQ(updated->name, "Renamed");
    EXPECT_FALSE(updated->description);
    EXPECT_EQ(updated->notes, "notes");
    EXPECT_GT(updated->updatedAt, 1);
    EXPECT_EQ(updated->createdAt, created->createdAt);
    // Cleared means NULL in the table, not an empty text.
    EXPECT_EQ(scalar("SELECT description IS NULL FROM projects"), "1");
}

TEST_F(ProjectsTest, ViewportIsStoredAndGridReadsBack) {
    const auto id = make_project();
    // The fractions 1.5 and -20.25 are exact in binary, so they can be compared for equality. The
    // grid is turned off because on is the default and would prove nothing.
    ASSERT_TRUE(db_update_viewport(db(), id, 1.5, -20.25, 30, false));
    auto project = db_fetch_project(db(), id);
    ASSERT_TRUE(project && *project);
    EXPECT_EQ((*project)->zoom, 1.5);
    EXPECT_EQ((*project)->pan.x, -20.25);
    EXPECT_EQ((*project)->pan.y, 30.0);
    EXPECT_FALSE((*project)->gridVisible);
    EXPECT_EQ(scalar("SELECT grid_visible FROM projects"), "0");
}

TEST_F(ProjectsTest, UnknownIdIsNotFoundForUpdatesNoRecordForFetchAndFineForDelete) {
    const auto id = make_project();
    // Joins the change time and the name, so an update that touched the existing row despite the
    // unknown id would alter this text.
    const std::string before = scalar("SELECT updated_at || name FROM projects");
    auto updated = db_update_project(db(), id + 7, "x", std::nullopt, std::nullopt);
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error(), "Project not found");
    auto viewport = db_update_viewport(db(), id + 7, 1, 1, 1, true);
    ASSERT_FALSE(viewport);
    EXPECT_EQ(viewport.error(), "Project not found");
    EXPECT_EQ(scalar("SELECT updated_at || name FROM projects"), before);

    // A fetch treats an unknown id as an answer, not a failure: the call succeeds and the optional
    // inside is empty.
    auto fetched = db_fetch_project(db(), id + 7);
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(*fetched);
    EXPECT_TRUE(db_delete_project(db(), id + 7));
    // The delete of an unknown id succeeded without taking the project that does exist.
    EXPECT_EQ(scalar("SELECT count(*) FROM projects"), "1");
}

// Only the project is deleted by a call; its cards and the arrow between them have to go with it.
TEST_F(ProjectsTest, DeleteTakesNodesAndRelationshipsAlong) {
    const auto id = make_project();
    const std::string file = files().file("a.txt");
    auto nodes = db_insert_nodes(db(), id, {payload(file), payload(file)});
    ASSERT_TRUE(nodes) << nodes.error();
    ASSERT_TRUE(db_insert_relationship(db(), id, (*nodes)[0].id, (*nodes)[1].id, "", false, 0, 0, 0, 0, 0, 0,
                                       std::nullopt));
    ASSERT_TRUE(db_delete_project(db(), id));
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM nodes) + (SELECT count(*) FROM relationships)"), "0");
}

TEST_F(ProjectsTest, GridVisibleFallsBackToShownWhileOtherColumnsMustRead) {
    const auto id = make_project();
    const std::string where = " WHERE id = " + std::to_string(id);
    // The stored value is SQL source, quotes included, since it is pasted into the UPDATE below.
    struct Case {
        const char* stored;
        bool shown;
    };
    // The column's INTEGER affinity keeps 0.5, 'no' and x'00' as REAL, TEXT and BLOB.
    for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"2", true}, Case{"0.5", true},
                          Case{"'no'", true}, Case{"x'00'", true}}) {
        // Only an integer 0 hides the grid. 2 counts as shown, and values that are no integers
        // fall back to shown as well, even 0.5 or a zero byte.
        exec(std::string("UPDATE projects SET grid_visible = ") + c.stored + where);
        auto project = db_fetch_project(db(), id);
        ASSERT_TRUE(project && *project) << c.stored;
        EXPECT_EQ((*project)->gridVisible, c.shown) << c.stored;
    }

    // Zoom has no fallback: one project with an unreadable value fails the whole listing, and
    // fetching it fails too. The start of the message tells which of the two calls failed.
    exec("UPDATE projects SET zoom = 'wide'" + where);
    auto listed = db_list_projects(db());
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().starts_with("Failed to collect projects: column 6 (zoom) holds TEXT"))
        << listed.error();
    auto fetched = db_fetch_project(db(), id);
    ASSERT_FALSE(fetched);
    EXPECT_TRUE(fetched.error().starts_with("Failed to fetch project: column 6 (zoom)")) << fetched.error();
}

// Keys are compared exactly, so " Theme " and "theme" are different preferences, and values keep
// their outer spaces.
TEST_F(ProjectsTest, PreferencesAreStoredUnchangedAndReplaced) {
    // A key that was never set is a success with an empty optional, so callers can tell it from a
    // failed read.
    auto never = db_get_preference(db(), "theme");
    ASSERT_TRUE(never) << never.error();
    EXPECT_FALSE(*never);

    ASSERT_TRUE(db_set_preference(db(), " Theme ", "dark"));
    // The second write to the same key replaces the value; the count of 1 below shows that no
    // second row was added.
    ASSERT_TRUE(db_set_preference(db(), " Theme ", " light "));
    auto value = db_get_preference(db(), " Theme ");
    ASSERT_TRUE(value && *value);
    EXPECT_EQ(**value, " light ");
    EXPECT_FALSE(*db_get_preference(db(), "theme"));
    EXPECT_EQ(scalar("SELECT count(*) FROM preferences"), "1");

    // A BLOB is not read as text, so the stored key now yields an error and not an empty result
    // that would look like "never set".
    exec("UPDATE preferences SET value = x'ff'");
    auto unreadable = db_get_preference(db(), " Theme ");
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().starts_with("Failed to get preference: column 0 (value) holds BLOB"))
        << unreadable.error();
}

// The arguments are seconds and nanoseconds, and the rest below a millisecond is cut off, not
// rounded: 1 s and 999,999,999 ns give 1000 + 999 = 1999. A time before 1970 becomes 0, as with -1
// s and 999,000,000 ns, which would be -1.
TEST(StoreClock, MillisecondsSinceEpochAndZeroBefore) {
    EXPECT_EQ(epoch_ms(0, 0), 0);
    EXPECT_EQ(epoch_ms(1, 999'999'999), 1999);
    EXPECT_EQ(epoch_ms(1'700'000'000, 1'500'000), 1'700'000'000'001);
    EXPECT_EQ(epoch_ms(-1, 999'000'000), 0);
    const auto system = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The two clocks are read one after the other, so they may differ a little; one second is
    // allowed. Millisecond counts of this size are exact as doubles.
    EXPECT_NEAR(static_cast<double>(now_ms()), static_cast<double>(system), 1000.0);
}

}  // namespace
}  // namespace quillory::db::testing
