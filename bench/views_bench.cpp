// Generating tree and timeline views of a folder of 10,000 files (100 folders of 100 small files),
// each measured against a floor made in the same run: a recursive std::filesystem walk of the same
// tree plus 20,000 row inserts through one prepared statement in one transaction.
// Prints "BENCH <name> <value> <unit> goal <op> <goal>" lines after Google Benchmark's own report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "db/generated_views.hpp"
#include "db/nodes.hpp"
#include "db/projects.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

#include "bench_support.hpp"
#include "ratio_report.hpp"

namespace {

using namespace quillory::db;

// With kFilesPerFolder this fixes the entry count the benchmarks check for: kFolders *
// (kFilesPerFolder + 1) counts each folder along with its files, so 100 * 101 = 10,100.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFloorRows = 20'000;

// The connection is optional because it cannot exist until prepare_workspace() has built the tree
// and set the environment, and because main must be able to close it before deleting the folder.
struct Workspace {
    std::filesystem::path base;
    std::filesystem::path tree;  // the scanned folder
    std::optional<Connection> db;
    std::int64_t project_id = 0;
    std::int64_t root_id = 0;
};

// The instance is built on the first call and destroyed after main returns, so main has to close
// the database by hand while its folder still exists.
Workspace& workspace() {
    static Workspace instance;
    return instance;
}

// Being [[noreturn]], it lets callers write a one-line check and then use the result on the next
// line without an else branch.
[[noreturn]] void fail(const std::string& message) { quillory::bench::fail("views_bench", message); }

void prepare_workspace() {
    Workspace& ws = workspace();
    ws.base = quillory::bench::make_temporary_folder("views-bench");
    ws.tree = ws.base / "case-files";
    for (int folder = 0; folder < kFolders; ++folder) {
        const auto folder_path = ws.tree / ("folder-" + std::to_string(folder));
        std::filesystem::create_directories(folder_path);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            // The stream is a temporary, so the file is closed at the end of this statement,
            // before the next one is opened.
            std::ofstream(folder_path / ("file-" + std::to_string(file) + ".txt")) << "evidence " << file;
        }
    }
    // This has to come before open_database(), because a value set later could not influence where
    // the database is opened.
    setenv("XDG_DATA_HOME", (ws.base / "data").c_str(), 1);
    auto db = open_database();
    if (!db) fail(db.error());
    ws.db.emplace(std::move(*db));
    auto project = db_insert_project(*ws.db, "Bench", std::nullopt);
    if (!project) fail(project.error());
    ws.project_id = project->id;
    NewNodePayload root;
    root.path = ws.tree.string();
    auto nodes = db_insert_nodes(*ws.db, ws.project_id, {root});
    // The null test comes first, so empty() and the front() below run only on a list that exists.
    if (!nodes || nodes->empty()) fail("cannot add the folder card");
    ws.root_id = nodes->front().id;
}

// Removes both kinds of view with the clock stopped, so an iteration starts from the same rows
// whichever benchmark ran before. The first call happens before any view exists, so clearing
// nothing must count as success.
void clear_views(benchmark::State& state) {
    Workspace& ws = workspace();
    state.PauseTiming();
    if (!clear_tree_view_rows(*ws.db, ws.project_id, ws.root_id)) fail("clear tree view");
    if (!clear_timeline_view_rows(*ws.db, ws.project_id, ws.root_id)) fail("clear timeline view");
    state.ResumeTiming();
}

void BM_GenerateTreeView(benchmark::State& state) {
    Workspace& ws = workspace();
    for (auto _ : state) {
        clear_views(state);
        auto view = generate_tree_view_rows(*ws.db, ws.project_id, ws.root_id, "down");
        if (!view) fail(view.error());
        // The result holds a row for each folder and each file but none for the root: 100 * 101 =
        // 10,100. Stopping here keeps a run that skipped files from reporting a flattering time.
        if (view->nodes.size() != kFolders * (kFilesPerFolder + 1)) fail("tree view is incomplete");
        benchmark::DoNotOptimize(view);
    }
}

void BM_GenerateTimelineView(benchmark::State& state) {
    Workspace& ws = workspace();
    for (auto _ : state) {
        clear_views(state);
        auto view = generate_timeline_view_rows(*ws.db, ws.project_id, ws.root_id, "modified", "right");
        if (!view) fail(view.error());
        // The expected count equals that of the tree view, since folders get timeline rows too.
        if (view->nodes.size() != kFolders * (kFilesPerFolder + 1)) fail("timeline view is incomplete");
        benchmark::DoNotOptimize(view);
    }
}

// The floor: walking the same tree and writing 20,000 rows the cheapest way the schema allows.
void BM_Floor(benchmark::State& state) {
    Workspace& ws = workspace();
    const std::string tag = "bench-floor";
    for (auto _ : state) {
        std::size_t entries = 0;
        // The iterator does not yield ws.tree itself, so a full walk gives 10,100 entries, the
        // same number the view benchmarks expect.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ws.tree)) {
            benchmark::DoNotOptimize(entry.path());
            ++entries;
        }
        if (entries != kFolders * (kFilesPerFolder + 1)) fail("walk is incomplete");

        // A single transaction around the rows means the cost of a commit is paid once per
        // iteration and not 20,000 times.
        auto transaction = Transaction::begin(*ws.db);
        if (!transaction) fail(transaction.error());
        // Seven bound values fill thirteen columns because numbered parameters repeat: ?2 is both
        // names and ?4 is all three times. Preparing is inside the timed part, once per iteration.
        auto insert = Statement::prepare(
            *ws.db,
            "INSERT INTO nodes (project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "
            "parent_folder, generated_tag, pos_x, pos_y, created_at, updated_at) "
            "VALUES (?1, ?2, ?2, ?3, 'TXT', 10, ?4, 'folder', ?5, ?6, ?7, ?4, ?4)");
        if (!insert) fail(insert.error());
        const std::string folder = ws.tree.string() + "/folder-0/";
        for (int row = 0; row < kFloorRows; ++row) {
            const std::string name = "file-" + std::to_string(row) + ".txt";
            auto done = insert->bind_values(ws.project_id, name, folder + name, std::int64_t{1'700'000'000'000},
                                            tag, 10.0 * row, 20.0 * row);
            // Each step runs only if the one before succeeded, so the single check below reports
            // the first error. The reset makes the statement ready to be bound again for the next
            // row.
            if (done) done = insert->run();
            if (done) done = insert->reset();
            if (!done) fail(done.error());
        }
        if (auto committed = transaction->commit(); !committed) fail(committed.error());

        state.PauseTiming();
        // The tag picks out the floor's own rows. Deleting them untimed gives the next iteration,
        // and the view benchmarks after it, a table without them.
        if (!delete_generated_rows(*ws.db, ws.project_id, tag)) fail("floor cleanup");
        state.ResumeTiming();
    }
}

// The function names are also the keys main passes to print_ratio(), so a renamed benchmark must
// be renamed there as well.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GenerateTreeView)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GenerateTimelineView)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Runs once, outside any measurement, and must come before the benchmarks, which use the
    // connection without checking that it is there.
    prepare_workspace();
    quillory::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Closes the database before its folder is removed; left to the static's destructor, that
    // would happen afterwards.
    workspace().db.reset();
    std::error_code ignored;
    // With an error code the call does not throw on a failed deletion, so the ratios below are
    // still printed.
    std::filesystem::remove_all(workspace().base, ignored);

    reporter.print_ratio("views_tree_ratio", "BM_GenerateTreeView", "BM_Floor", 3);
    reporter.print_ratio("views_timeline_ratio", "BM_GenerateTimelineView", "BM_Floor", 3);
    return 0;
}
