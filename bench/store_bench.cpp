// The project store against floors measured in the same run, on a database in a temporary data folder:
//   adding 1,000 real files in one call   vs  the same rows through one prepared statement in one
//                                              transaction plus one stat per file;
//   listing 10,000 nodes whose files exist vs  the same SELECT plus one stat per row;
//   opening a current database             vs  sqlite3_open_v2, the first read of the schema (a one-row
//                                              query of the schema table) and close: what every
//                                              connection pays before its first query.
// Prints "BENCH <name> <value> <unit> goal <op> <goal>" lines after Google Benchmark's own report.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "bench_support.hpp"
#include "ratio_report.hpp"

namespace {

using namespace quillory::db;

// The names of the printed figures spell out 1000 and 10000, so a change to these counts needs a
// change to the names in main.
constexpr int kAddedFiles = 1'000;
constexpr int kListedNodes = 10'000;

// Eleven parameters fill the row, and ?11 serves both created_at and updated_at. Their order must
// match the bind_values call in BM_AddFilesFloor.
constexpr const char* kFloorInsert =
    "INSERT INTO nodes (project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "
    "parent_folder, bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, NULL, NULL, NULL, ?9, ?10, 0, ?11, ?11)";
// The order of the columns matters: BM_ListNodesFloor reads file_path by its zero-based index, 4.
constexpr const char* kFloorSelect =
    "SELECT id, project_id, display_name, file_name, file_path, file_type, file_size, modified_at, parent_folder, "
    "bookmark, notes, tags, generated_tag, pos_x, pos_y, rotation, created_at, updated_at FROM nodes "
    "WHERE project_id = ?1 ORDER BY updated_at DESC";

// The connection is optional because it can be opened only after the data folder is set, and
// because main has to close it before removing that folder.
struct Workspace {
    std::filesystem::path base;
    std::vector<std::string> added_paths;  // kAddedFiles files
    std::optional<Connection> db;
    std::int64_t add_project = 0;
    std::int64_t list_project = 0;
};

Workspace& workspace() {
    static Workspace instance;
    return instance;
}

// Does not return, so callers may use a result right after the check that called this, without a
// branch of their own.
[[noreturn]] void fail(const std::string& message) { quillory::bench::fail("store_bench", message); }

// Paths come back in the order of their numbers. Each temporary stream is closed at the end of its
// statement, so the contents are written out before a benchmark asks for the file's size.
std::vector<std::string> make_files(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back((folder / ("document-" + std::to_string(i) + ".txt")).string());
        std::ofstream(paths.back()) << "contents of " << i;
    }
    return paths;
}

void prepare_workspace() {
    Workspace& ws = workspace();
    ws.base = quillory::bench::make_temporary_folder("store-bench");
    // Must come before open_database, which finds its folder through this variable;
    // BM_OpenDatabaseFloor builds the database's path from the same base.
    setenv("XDG_DATA_HOME", (ws.base / "data-home").c_str(), 1);

    auto db = open_database();
    if (!db) fail(db.error());
    // This connection stays open during the whole run, so the open benchmarks meet a database that
    // already exists and has its schema.
    ws.db.emplace(std::move(*db));
    // Two projects keep the measurements apart: the added rows are deleted after each iteration by
    // project id, which leaves the listed 10,000 in place.
    auto add_project = db_insert_project(*ws.db, "add", std::nullopt);
    auto list_project = db_insert_project(*ws.db, "list", std::nullopt);
    if (!add_project || !list_project) fail("cannot create the projects");
    ws.add_project = add_project->id;
    ws.list_project = list_project->id;

    ws.added_paths = make_files(ws.base / "added", kAddedFiles);
    std::vector<NewNodePayload> listed;
    for (const std::string& path : make_files(ws.base / "listed", kListedNodes)) {
        NewNodePayload payload;
        payload.path = path;
        listed.push_back(std::move(payload));
    }
    // The listed nodes go in through the store's own insert, so the listing and its floor both
    // read rows as the program writes them.
    auto inserted = db_insert_nodes(*ws.db, ws.list_project, listed);
    if (!inserted) fail(inserted.error());
}

std::vector<NewNodePayload> added_payloads() {
    std::vector<NewNodePayload> payloads;
    double x = 0;
    for (const std::string& path : workspace().added_paths) {
        NewNodePayload payload;
        payload.path = path;
        // The sum is taken before the assignment, so the cards stand at 10, 20 and so on up to
        // 10,000.
        payload.posX = x += 10;
        payloads.push_back(std::move(payload));
    }
    return payloads;
}

// Empties the project between iterations, off the clock. Without it the table would grow by 1,000
// rows a round, and later iterations would measure a different database from the first.
void clear_added_nodes(benchmark::State& state) {
    state.PauseTiming();
    auto cleared = workspace().db->execute("DELETE FROM nodes WHERE project_id = " +
                                           std::to_string(workspace().add_project));
    if (!cleared) fail(cleared.error());
    state.ResumeTiming();
}

void BM_AddFiles(benchmark::State& state) {
    // Built before the loop here and in the floor, so that preparing the payloads counts for
    // neither.
    const auto payloads = added_payloads();
    for (auto _ : state) {
        auto added = db_insert_nodes(*workspace().db, workspace().add_project, payloads);
        // A call that added fewer nodes than asked would look fast, so a short result ends the run
        // instead of entering the ratio.
        if (!added || added->size() != payloads.size()) fail(added ? "short result" : added.error());
        benchmark::DoNotOptimize(added);
        clear_added_nodes(state);
    }
}

void BM_AddFilesFloor(benchmark::State& state) {
    const auto payloads = added_payloads();
    const Connection& db = *workspace().db;
    for (auto _ : state) {
        {
            // The one transaction lets the 1,000 inserts share a single commit. Beginning it and
            // preparing the statement are inside the loop, so both count as part of the floor.
            auto transaction = Transaction::begin(db);
            auto insert = Statement::prepare(db, kFloorInsert);
            if (!transaction || !insert) fail("floor setup");
            for (const NewNodePayload& payload : payloads) {
                struct stat info{};
                if (::stat(payload.path.c_str(), &info) != 0) fail("stat");
                const std::string name = std::filesystem::path(payload.path).filename().string();
                // The values follow ?1 to ?11, with the name given twice, for display_name and
                // file_name. Seconds become milliseconds, so 1,700,000,000 is stored as
                // 1,700,000,000,000. The reset makes the statement ready for the next row, and the
                // chain stops at the first step that fails.
                if (!insert->bind_values(workspace().add_project, name, name, payload.path, "TXT",
                                         static_cast<std::int64_t>(info.st_size),
                                         static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000, "added", payload.posX,
                                         payload.posY, std::int64_t{1}) ||
                    !insert->run() || !insert->reset()) {
                    fail("floor insert");
                }
            }
            if (!transaction->commit()) fail("floor commit");
        }
        // The block above has ended by now, so the statement and the transaction are gone before
        // the DELETE runs on the same connection.
        clear_added_nodes(state);
    }
}

void BM_ListNodes(benchmark::State& state) {
    for (auto _ : state) {
        auto listed = db_list_nodes(*workspace().db, workspace().list_project);
        if (!listed || listed->size() != kListedNodes) fail(listed ? "short list" : listed.error());
        benchmark::DoNotOptimize(listed);
    }
}

// Prepares the query anew in each iteration and reads just the path of each row, without building
// a list of nodes; that difference is part of what the ratio shows.
void BM_ListNodesFloor(benchmark::State& state) {
    for (auto _ : state) {
        auto select = Statement::prepare(*workspace().db, kFloorSelect);
        if (!select || !select->bind_values(workspace().list_project)) fail("floor select");
        int rows = 0;
        for (;;) {
            // A step has three outcomes: an error, false after the last row, or true with a row to
            // read.
            auto row = select->step();
            if (!row) fail(row.error());
            if (!*row) break;
            struct stat info{};
            const auto path = select->read_text(4);
            if (!path || ::stat(path->c_str(), &info) != 0) fail("floor stat");
            ++rows;
        }
        // Fewer or more rows than were prepared would make the floor stand for different work from
        // the listing it is compared with.
        if (rows != kListedNodes) fail("floor rows");
    }
}

// Leaving the loop body destroys the connection, so each iteration pays for the close as the floor
// does.
void BM_OpenDatabase(benchmark::State& state) {
    for (auto _ : state) {
        auto db = open_database();
        if (!db) fail(db.error());
    }
}

void BM_OpenDatabaseFloor(benchmark::State& state) {
    // Must name the file that open_database uses. With SQLITE_OPEN_CREATE a wrong name could yield
    // a new, empty database, but its schema table has no row, so the check below would end the
    // run.
    const std::string path = (workspace().base / "data-home/Quillory/Quillory/data/quillory.db").string();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                                   SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            fail("floor open");
        }
        sqlite3_stmt* first = nullptr;
        // SQLite puts off reading the file until a statement needs it, so opening alone would
        // leave out the cost of loading the schema.
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema LIMIT 1", -1, &first, nullptr) != SQLITE_OK ||
            sqlite3_step(first) != SQLITE_ROW) {
            fail("floor schema read");
        }
        // The statement has to be finalized first, because sqlite3_close refuses to close a
        // connection that still has one.
        sqlite3_finalize(first);
        sqlite3_close(db);
    }
}

// A floor and its benchmark share one unit, since the reporter divides their adjusted times as
// they are. The function names are also the keys that main passes to print_ratio.
BENCHMARK(BM_AddFilesFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AddFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListNodesFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListNodes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenDatabaseFloor)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    prepare_workspace();
    quillory::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Closes the database before its folder is deleted; the workspace itself lives on until the
    // program ends.
    workspace().db.reset();
    std::error_code ignored;
    // The form with an error_code does not throw on a failed removal, so the ratios below are
    // still printed.
    std::filesystem::remove_all(workspace().base, ignored);

    // The measured benchmark comes first and its floor second: 12 ms against 5 ms prints 2.40
    // beside the goal of 3. The goal is printed but not enforced, so the exit code stays 0 either
    // way.
    reporter.print_ratio("store_add_1000_files_ratio", "BM_AddFiles", "BM_AddFilesFloor", 3);
    reporter.print_ratio("store_list_10000_nodes_ratio", "BM_ListNodes", "BM_ListNodesFloor", 3);
    reporter.print_ratio("store_open_database_ratio", "BM_OpenDatabase", "BM_OpenDatabaseFloor", 2);
    return 0;
}
