// Shared by the benchmark programs: keeps each benchmark's real time per iteration (the fastest of its
// repetitions, where it has several) and prints a figure as the ratio of a measured benchmark to its
// floor, in the form bench/run collects:
//   BENCH <name> <value> x goal <= <goal>
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quillory::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = run.benchmark_name();
                // Of a benchmark's repetitions the fastest counts: on a busy machine the others
                // measure the machine.
                const auto [kept, added] = times_.emplace(name.substr(0, name.find('/')), run.GetAdjustedRealTime());
                if (!added && run.GetAdjustedRealTime() < kept->second) {
                    kept->second = run.GetAdjustedRealTime();
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints nothing when either benchmark did not run (filtered out or failed).
    void print_ratio(const char* figure, const std::string& measured, const std::string& floor, double goal) const {
        const auto m = times_.find(measured);
        const auto f = times_.find(floor);
        if (m != times_.end() && f != times_.end() && f->second > 0) {
            std::printf("BENCH %s %.2f x goal <= %g\n", figure, m->second / f->second, goal);
        }
    }

private:
    std::map<std::string, double> times_;  // by benchmark function name
};

}  // namespace quillory::bench
