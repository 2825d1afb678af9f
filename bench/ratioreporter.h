#pragma once

// The console report of a benchmark program that also remembers the mean real time per iteration
// of each benchmark (over its repetitions), so the program can print ratios at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto& t = times_[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                t.first += run.GetAdjustedRealTime();
                ++t.second;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                // Only the aggregates are reported: the mean stands for the repetitions.
                t = {run.GetAdjustedRealTime(), 1};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The mean time per iteration of the benchmark, in its reported unit; 0 when it did not run.
    double mean(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() || it->second.second == 0 ? 0.0
                                                            : it->second.first / it->second.second;
    }

    // Runs the benchmarks the command line selects through this reporter. False, with the library's
    // message, when the command line holds arguments the library does not know.
    bool run(int argc, char** argv) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
        return true;
    }
    // Prints "label: ratio", with "(goal ...)" when a goal is given, when both benchmarks ran.
    void printRatio(const char* label, const std::string& numerator, const std::string& denominator,
                    const char* goal = nullptr) const {
        const double n = mean(numerator), d = mean(denominator);
        if (n <= 0 || d <= 0) return;
        if (goal)
            std::printf("%s: %.2f (goal %s)\n", label, n / d, goal);
        else
            std::printf("%s: %.2f\n", label, n / d);
    }

private:
    std::map<std::string, std::pair<double, int>> times_;
};
