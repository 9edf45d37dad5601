// What one project's commands cost in a grown database against the same commands in a database that
// holds only that project. The project holds a generated tree of 7,020 cards (a folder of 20 folders
// of 25 folders of 13 small files); the grown database also holds 20 other projects of 10,000 cards
// and 10,000 arrows each (200,000 of both), written in bulk before the measured project.
//   deleting the project                        crowded vs alone
//   growing its tree again (old view removed,    crowded vs alone
//   new one written in one transaction)
// The fastest of five repetitions of each is compared.
// Prints "BENCH <name> <value> <unit> goal <op> <goal>" lines after Google Benchmark's own report.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

constexpr int kTopFolders = 20;
constexpr int kSubFolders = 25;
constexpr int kFilesPerFolder = 13;
constexpr std::size_t kTreeCards = kTopFolders * (1 + kSubFolders * (1 + kFilesPerFolder));  // 7,020

constexpr int kOtherProjects = 20;
constexpr int kCardsPerOtherProject = 10'000;  // and as many arrows

// One database and the project whose tree is grown again in it.
struct Store {
    std::optional<Connection> db;
    std::int64_t project_id = 0;
    std::int64_t root_id = 0;
};

struct Workspace {
    std::filesystem::path base;
    std::filesystem::path tree;  // the folder the measured trees are grown from
    Store alone;
    Store crowded;
};

Workspace& workspace() {
    static Workspace instance;
    return instance;
}

[[noreturn]] void fail(const std::string& message) { quillory::bench::fail("store_scale_bench", message); }

void make_tree(const std::filesystem::path& root) {
    for (int top = 0; top < kTopFolders; ++top) {
        for (int sub = 0; sub < kSubFolders; ++sub) {
            const auto folder = root / ("part-" + std::to_string(top)) / ("section-" + std::to_string(sub));
            std::filesystem::create_directories(folder);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                std::ofstream(folder / ("page-" + std::to_string(file) + ".txt")) << "page " << file;
            }
        }
    }
}

Connection open_in(const std::filesystem::path& data_home) {
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    auto db = open_database();
    if (!db) fail(db.error());
    return std::move(*db);
}

// Other projects shaped like grown trees: each card the child of an earlier one by a tagged arrow.
void fill_other_projects(const Connection& db) {
    auto transaction = Transaction::begin(db);
    auto card = Statement::prepare(
        db,
        "INSERT INTO nodes (project_id, display_name, file_name, file_path, file_type, file_size, modified_at, "
        "parent_folder, generated_tag, pos_x, pos_y, created_at, updated_at) "
        "VALUES (?1, ?2, ?2, ?3, 'TXT', 100, 1700000000000, 'other', ?4, ?5, ?6, 1700000000000, 1700000000000)");
    auto arrow = Statement::prepare(
        db,
        "INSERT INTO relationships (project_id, source_id, target_id, type, generated_tag, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, '', ?4, 1700000000000, 1700000000000)");
    if (!transaction || !card || !arrow) fail("cannot prepare the bulk insert");
    for (int p = 0; p < kOtherProjects; ++p) {
        auto project = db_insert_project(db, "Other " + std::to_string(p), std::nullopt);
        if (!project) fail(project.error());
        const std::string folder = "/other/" + std::to_string(p);
        const std::string tag = "tree://" + std::to_string(project->id) + "::" + folder;
        auto link = [&](std::int64_t source, std::int64_t target) {
            auto done = arrow->bind_values(project->id, source, target, tag);
            if (done) done = arrow->run();
            if (done) done = arrow->reset();
            if (!done) fail(done.error());
        };
        std::int64_t first_id = 0;
        std::int64_t last_id = 0;
        for (int i = 0; i < kCardsPerOtherProject; ++i) {
            const std::string name = "file-" + std::to_string(i) + ".txt";
            auto done = card->bind_values(project->id, name, folder + "/" + name, tag, 10.0 * i, 20.0 * (i % 50));
            if (done) done = card->run();
            if (done) done = card->reset();
            if (!done) fail(done.error());
            const std::int64_t id = db.last_insert_rowid();
            last_id = id;
            if (i == 0) {
                first_id = id;
            } else {
                link(first_id + (i - 1) / 8, id);
            }
        }
        link(last_id, first_id);  // the last arrow closes a loop: as many arrows as cards
    }
    if (auto committed = transaction->commit(); !committed) fail(committed.error());
}

// A new project with a folder card for the measured tree, the tree grown once.
void add_grown_project(Store& store) {
    const Workspace& ws = workspace();
    auto project = db_insert_project(*store.db, "Measured", std::nullopt);
    if (!project) fail(project.error());
    NewNodePayload root;
    root.path = ws.tree.string();
    auto nodes = db_insert_nodes(*store.db, project->id, {root});
    if (!nodes || nodes->empty()) fail("cannot add the folder card");
    auto view = generate_tree_view_rows(*store.db, project->id, nodes->front().id, "down");
    if (!view) fail(view.error());
    if (view->nodes.size() != kTreeCards) fail("the tree is incomplete");
    store.project_id = project->id;
    store.root_id = nodes->front().id;
}

void prepare_workspace() {
    Workspace& ws = workspace();
    ws.base = quillory::bench::make_temporary_folder("store-scale-bench");
    ws.tree = ws.base / "archive";
    make_tree(ws.tree);
    ws.alone.db.emplace(open_in(ws.base / "alone"));
    ws.crowded.db.emplace(open_in(ws.base / "crowded"));
    fill_other_projects(*ws.crowded.db);
    add_grown_project(ws.alone);
    add_grown_project(ws.crowded);
}

void delete_project(benchmark::State& state, Store& store) {
    // The project left by the regrowth (or by the last run) goes first: each database holds only the
    // project being deleted and, in the crowded one, the others.
    if (auto deleted = db_delete_project(*store.db, store.project_id); !deleted) fail(deleted.error());
    for (auto _ : state) {
        state.PauseTiming();
        add_grown_project(store);
        // The rows just written are copied into the database file now, so that the delete is not
        // charged with the checkpoint of the add.
        if (auto done = store.db->execute("PRAGMA wal_checkpoint(TRUNCATE)"); !done) fail(done.error());
        state.ResumeTiming();
        if (auto deleted = db_delete_project(*store.db, store.project_id); !deleted) fail(deleted.error());
    }
}

void grow_tree_again(benchmark::State& state, Store& store) {
    for (auto _ : state) {
        auto view = generate_tree_view_rows(*store.db, store.project_id, store.root_id, "down");
        if (!view) fail(view.error());
        if (view->nodes.size() != kTreeCards || view->removedNodeIds.size() != kTreeCards) {
            fail("the tree grown again is incomplete");
        }
        benchmark::DoNotOptimize(view);
    }
}

void BM_DeleteProjectAlone(benchmark::State& state) { delete_project(state, workspace().alone); }
void BM_DeleteProjectCrowded(benchmark::State& state) { delete_project(state, workspace().crowded); }
void BM_GrowTreeAgainAlone(benchmark::State& state) { grow_tree_again(state, workspace().alone); }
void BM_GrowTreeAgainCrowded(benchmark::State& state) { grow_tree_again(state, workspace().crowded); }

// The regrowth runs first, on the project prepared for it; the deletes then add and remove their own.
// Each is repeated and its fastest repetition compared: the goal is a ratio near 1, finer than what
// other work on the machine does to one run.
BENCHMARK(BM_GrowTreeAgainAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_GrowTreeAgainCrowded)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_DeleteProjectAlone)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_DeleteProjectCrowded)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    prepare_workspace();
    quillory::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    workspace().alone.db.reset();
    workspace().crowded.db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(workspace().base, ignored);

    reporter.print_ratio("store_scale_delete_ratio", "BM_DeleteProjectCrowded", "BM_DeleteProjectAlone", 1.5);
    reporter.print_ratio("store_scale_regrow_ratio", "BM_GrowTreeAgainCrowded", "BM_GrowTreeAgainAlone", 1.5);
    return 0;
}
