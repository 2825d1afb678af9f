// The directory search over a large directory, and the wildcard matcher alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/dirsearch.h"
#include "platform/wildcard.h"

namespace fs = std::filesystem;

namespace {

// A directory of 5000 files, a fifth of them experiment files.
const fs::path& sampleDirectory() {
    // Built once on first call, so the 5000 files are written before any timed loop and are shared
    // with the cleanup in main.
    static const fs::path dir = [] {
        // The process id keeps simultaneous runs from sharing or removing each other's directory.
        fs::path d = fs::temp_directory_path() / ("kv_bench_dirsearch_" + std::to_string(getpid()));
        fs::create_directories(d);
        // Files 0, 5, 10 and so on get ".expm", 1000 of the 5000; the rest get ".asc".
        for (int i = 0; i < 5000; ++i)
            std::ofstream(d / ("run" + std::to_string(i) + (i % 5 == 0 ? ".expm" : ".asc"))) << i;
        return d;
    }();
    return dir;
}

void BM_SearchDirectory(benchmark::State& state) {
    const std::string pattern = (sampleDirectory() / "*.exp?").string();
    size_t found = 0;
    for (auto _ : state) found = searchDirectory(pattern, 0).size();
    state.counters["found"] = static_cast<double>(found);
    // Items count all 5000 files scanned per search, not only the matches.
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SearchDirectory)->Unit(benchmark::kMillisecond);

void BM_WildcardMatch(benchmark::State& state) {
    bool matched = false;
    for (auto _ : state) {
        // XOR folds each result into matched, so every call's result is used.
        matched ^= wildcardMatch("*.exp?", "experiment_run_0001.expm");
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_WildcardMatch);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // If the filter skipped the search, this call first creates the directory and then removes it.
    fs::remove_all(sampleDirectory());
    return 0;
}
