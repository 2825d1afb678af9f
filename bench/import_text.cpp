// Reading a delimited file of 1,000,000 lines of three columns (about 40 MB) into datasets,
// beside the floor: reading the same file's bytes and converting its numbers with
// std::from_chars alone. The figure is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/xybas.h"
#include "import/asciiloader.h"

namespace {

constexpr int Lines = 1'000'000;

const std::string& dataPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("kv_bench_import_" + std::to_string(::getpid()) + ".csv"))
                                  .string();
        std::ofstream out(p, std::ios::binary);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> value(-1000.0, 1000.0);
        char line[128];
        for (int i = 0; i < Lines; ++i) {
            const int n = std::snprintf(line, sizeof line, "%.6f,%.9f,%.9f\r\n", i * 0.001,
                                        value(random), value(random));
            out.write(line, n);
        }
        return p;
    }();
    return path;
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ignored;
        std::filesystem::remove(dataPath(), ignored);
    }
} removeAtExit;

// The floor: the bytes read in blocks and every number converted by std::from_chars.
void BM_FloorReadAndConvert(benchmark::State& state) {
    const std::string& path = dataPath();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        double sum = 0.0;
        std::string carry;
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got == 0) break;
            carry.append(block.data(), got);
            const char* p = carry.data();
            const char* end = p + carry.size();
            const char* lastLine = p;
            while (p < end) {
                double v = 0.0;
                auto [next, ec] = std::from_chars(p, end, v);
                if (ec != std::errc()) ++next;
                sum += v;
                p = next;
                while (p < end && (*p == ',' || *p == '\r' || *p == '\n')) {
                    if (*p == '\n') lastLine = p + 1;
                    ++p;
                }
            }
            carry.erase(0, static_cast<std::size_t>(lastLine - carry.data()));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_FloorReadAndConvert)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor with the numbers kept: the same, every value stored in one array per column (sized
// once, as the loader sizes its columns). Where first touches of fresh memory are costly (virtual
// machines), this is the fairer floor.
void BM_FloorReadConvertAndStore(benchmark::State& state) {
    const std::string& path = dataPath();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::vector<double> columns[3];
        for (auto& c : columns) c.reserve(Lines);
        std::ifstream in(path, std::ios::binary);
        std::string carry;
        int column = 0;
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got == 0) break;
            carry.append(block.data(), got);
            const char* p = carry.data();
            const char* end = p + carry.size();
            const char* lastLine = p;
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', carry.size()));
            while (lineEnd) {
                while (p < lineEnd) {
                    double v = 0.0;
                    auto [next, ec] = std::from_chars(p, lineEnd, v);
                    if (ec != std::errc()) ++next;
                    if (column < 3) columns[column++].push_back(v);
                    p = next;
                    while (p < lineEnd && (*p == ',' || *p == '\r')) ++p;
                }
                column = 0;
                p = lastLine = lineEnd + 1;
                lineEnd = static_cast<const char*>(
                    std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            }
            carry.erase(0, static_cast<std::size_t>(lastLine - carry.data()));
        }
        benchmark::DoNotOptimize(columns[2].data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_FloorReadConvertAndStore)->Unit(benchmark::kMillisecond)->Iterations(5);

// The loader: analysis, reading into columns and both datasets filled.
void BM_DelimitedFileToDatasets(benchmark::State& state) {
    const std::string& path = dataPath();
    for (auto _ : state) {
        AsciiLoader loader(1024);
        loader.setFile(path.c_str());
        loader.analyse();
        loader.readFile();
        for (int j = 0; loader.hasDataset(j); ++j) {
            XYData dataset;
            loader.readDataset(dataset, j);
            benchmark::DoNotOptimize(dataset.yArray.data());
        }
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_DelimitedFileToDatasets)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
