// Commands end to end through the dispatcher, each measured against a floor made in the same run:
//   - get_app_preference against a bare open and close of the database;
//   - export_project_bundle of a project of 200 files of 1 MB against reading the same files and
//     Base64-encoding them into one buffer in memory;
//   - the package's peak memory (rise of the resident set while one export runs) against the size of
//     its JSON text.
// Prints "BENCH <name> <value> <unit> goal <op> <goal>" lines after Google Benchmark's own report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/dispatcher.hpp"
#include "bench_support.hpp"
#include "ratio_report.hpp"
#include "db/database.hpp"

namespace {

using quillory::app::DispatchResult;
using quillory::app::DispatchStatus;
using Json = nlohmann::json;

// The floor takes kFileSize as the size of its read buffer, so a file must not be larger. A change
// to either figure moves both sides of the package ratio.
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 1024 * 1024;

// Dispatching takes an ExitRequester; this one ignores the request, so a command asking for an
// exit cannot end the run before the figures are printed.
class NoExit : public quillory::app::ExitRequester {
public:
    void request_exit(int) override {}
};

// Filled once by prepare_workspace and then read by the benchmarks; export_args has to wait until
// create_project has answered with the project's id.
struct Workspace {
    std::filesystem::path base;
    std::vector<std::string> files;
    Json export_args;
    NoExit exit;
};

Workspace& workspace() {
    static Workspace instance;
    return instance;
}

[[noreturn]] void fail(const std::string& message) { quillory::bench::fail("commands_bench", message); }

// Serves the preparation. The timed loops call dispatch themselves, so parsing the reply here
// stays out of their figures.
Json run(const std::string& command, const Json& args) {
    DispatchResult result = quillory::app::dispatch(command, args, workspace().exit);
    if (result.status != DispatchStatus::Ok) fail(command + ": " + result.text);
    return Json::parse(result.text);
}

void prepare_workspace() {
    Workspace& ws = workspace();
    ws.base = quillory::bench::make_temporary_folder("commands-bench");
    // Must come before the first command: the database is placed under this folder, which keeps
    // the run away from the user's own data.
    setenv("XDG_DATA_HOME", (ws.base / "data-home").c_str(), 1);
    std::filesystem::create_directories(ws.base / "files");

    // The fixed seed writes the same bytes in each run, so runs can be compared.
    std::mt19937_64 random(42);
    std::string content(kFileSize, '\0');
    Json nodes = Json::array();
    for (int i = 0; i < kFiles; ++i) {
        for (char& byte : content) byte = static_cast<char>(random());
        const auto path = (ws.base / "files" / ("exhibit-" + std::to_string(i) + ".bin")).string();
        std::ofstream(path, std::ios::binary) << content;
        ws.files.push_back(path);
        nodes.push_back({{"path", path}, {"posX", i * 10}, {"posY", 0}});
    }

    // The auto copies the id out of the parsed reply, a temporary that is gone after this
    // statement.
    const auto project = run("create_project", {{"payload", {{"name", "Bench"}}}})["id"];
    run("add_nodes", {{"payload", {{"projectId", project}, {"nodes", nodes}}}});
    run("set_app_preference", {{"key", "theme"}, {"value", "dark"}});
    ws.export_args = {{"projectId", project}, {"includeLabels", true}, {"includeTags", true}, {"includeNotes", true}};
}

// The connection goes out of scope at the end of each iteration, so closing it is part of the
// measured time.
void BM_OpenCloseDatabase(benchmark::State& state) {
    for (auto _ : state) {
        auto db = quillory::db::open_database();
        if (!db) fail(db.error());
        benchmark::DoNotOptimize(db->handle());
    }
}

void BM_GetAppPreference(benchmark::State& state) {
    const Json args = {{"key", "theme"}};
    for (auto _ : state) {
        DispatchResult result = quillory::app::dispatch("get_app_preference", args, workspace().exit);
        benchmark::DoNotOptimize(result.text.data());
    }
}

void BM_ReadAndEncodeFiles(benchmark::State& state) {
    const auto& files = workspace().files;
    // The length includes sodium's closing NUL: 1,048,576 bytes make 349,526 groups of four
    // characters, 1,398,104 in all, so encoded is 1,398,105.
    const std::size_t encoded = sodium_base64_ENCODED_LEN(kFileSize, sodium_base64_VARIANT_ORIGINAL);
    for (auto _ : state) {
        std::string text;
        // Reserving once keeps the appends below from reallocating and copying the text encoded so
        // far.
        text.reserve(files.size() * encoded);
        auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kFileSize);
        for (const std::string& path : files) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) fail("cannot open " + path);
            std::size_t length = 0;
            // A read may return less than asked, so the next one continues behind what has
            // arrived. Once the buffer is full, 0 bytes are asked for, 0 come back and the loop
            // ends.
            for (ssize_t count; (count = read(fd, buffer.get() + length, kFileSize - length)) > 0;) {
                length += static_cast<std::size_t>(count);
            }
            close(fd);
            const std::size_t start = text.size();
            // The string grows by the text and its NUL, and the returned size drops the NUL again,
            // so the next file's text starts right behind this one's last character.
            text.resize_and_overwrite(start + encoded, [&](char* out, std::size_t) {
                sodium_bin2base64(out + start, encoded, buffer.get(), length, sodium_base64_VARIANT_ORIGINAL);
                return start + encoded - 1;
            });
        }
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_ExportProjectBundle(benchmark::State& state) {
    for (auto _ : state) {
        DispatchResult result = quillory::app::dispatch("export_project_bundle", workspace().export_args,
                                                        workspace().exit);
        if (result.status != DispatchStatus::Ok) fail(result.text);
        benchmark::DoNotOptimize(result.text.data());
    }
}

// Both sides of a ratio need the same unit, because the reporter divides times already adjusted to
// it.
BENCHMARK(BM_OpenCloseDatabase)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_GetAppPreference)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ReadAndEncodeFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportProjectBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmRSS:   5120 kB" the colon keeps longer field names from matching, and stol skips
        // the blanks and stops before the unit, giving 5120.
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    }
    fail("no " + field + " in /proc/self/status");
}

// Peak rise of the resident set while one export runs, over the size of its JSON text.
double package_peak_memory_ratio() {
    // Resets the high-water mark to the current resident set.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kb("VmRSS");
    // Without the reset the mark would still hold an earlier, higher peak and charge it to this
    // export. A difference of 1,024 kB between the two readings is tolerated.
    if (status_kb("VmHWM") > before + 1024) fail("cannot reset the peak resident set");
    DispatchResult result =
        quillory::app::dispatch("export_project_bundle", workspace().export_args, workspace().exit);
    if (result.status != DispatchStatus::Ok) fail(result.text);
    const long peak = status_kb("VmHWM");
    // The rise is turned from kB into bytes first: 273,438 kB over a text of 280,000,000 bytes
    // gives 1.00.
    return static_cast<double>(peak - before) * 1024.0 / static_cast<double>(result.text.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    prepare_workspace();
    quillory::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Has to run before the folder is removed, since this export reads the project's files again.
    const double peak_ratio = package_peak_memory_ratio();
    std::error_code ignored;
    std::filesystem::remove_all(workspace().base, ignored);

    reporter.print_ratio("commands_small_ratio", "BM_GetAppPreference", "BM_OpenCloseDatabase", 1.5);
    reporter.print_ratio("commands_package_ratio", "BM_ExportProjectBundle", "BM_ReadAndEncodeFiles", 1.5);
    std::printf("BENCH commands_package_peak_memory_ratio %.2f x goal <= 1.5\n", peak_ratio);
    return 0;
}
