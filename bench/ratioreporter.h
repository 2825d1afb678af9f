#pragma once

// The console report of a benchmark program that also remembers the mean real time per iteration
// of each benchmark (over its repetitions), so the program can print ratios at the end.

#include <benchmark/benchmark.h>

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

private:
    std::map<std::string, std::pair<double, int>> times_;
};
