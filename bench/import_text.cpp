// Reading a delimited file of 1,000,000 lines of three columns (about 40 MB) into datasets,
// beside the floor: reading the same file's bytes and converting its numbers with
// std::from_chars alone (also beside that floor converting plain decimals first as the import
// does, which shows what the import costs beyond reading and converting). The figures are the
// ratio of the two times, and the peak memory of one
// import against the numbers' own size (8 bytes each). The whole import through DataLoader::run
// is timed too: bench/import_numpy.py compares it with numpy.loadtxt on the same file, which it
// names in KALVOR_IMPORT_FILE.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/dcolbase.h"
#include "core/tests/coretestsupport.h"
#include "core/xybas.h"
#include "foundation/stringcol.h"
#include "import/asciiloader.h"
#include "import/dataloader.h"
#include "import/numberfield.h"
#include "pairtiming.h"
#include "ratioreporter.h"

namespace {

constexpr int Lines = 1'000'000;
constexpr int Columns = 3;

// A file named by the comparison script is read as it is and left in place.
const char* givenFile() {
    const char* given = std::getenv("KALVOR_IMPORT_FILE");
    return given && *given ? given : nullptr;
}

const std::string& dataPath() {
    static const std::string path = [] {
        if (givenFile()) return std::string(givenFile());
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
        if (!givenFile()) std::filesystem::remove(dataPath(), ignored);
    }
} removeAtExit;

// The floor: the bytes read in blocks and every number converted by std::from_chars (with
// quick, plain decimals first converted as the import converts them: readShortDecimal).
template <bool Quick = false>
double readAndConvert(const std::string& path) {
    std::vector<char> block(1 << 20);
    {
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
                const char* next = nullptr;
                if (!Quick || !readShortDecimal(p, end, v, next)) {
                    const auto [general, ec] = std::from_chars(p, end, v);
                    next = ec != std::errc() ? general + 1 : general;
                }
                sum += v;
                p = next;
                while (p < end && (*p == ',' || *p == '\r' || *p == '\n')) {
                    if (*p == '\n') lastLine = p + 1;
                    ++p;
                }
            }
            carry.erase(0, static_cast<std::size_t>(lastLine - carry.data()));
        }
        return sum;
    }
}

void BM_FloorReadAndConvert(benchmark::State& state) {
    const std::string& path = dataPath();
    for (auto _ : state) benchmark::DoNotOptimize(readAndConvert(path));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_FloorReadAndConvert)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same floor converting plain decimals as the import does: what is left of the import beyond
// reading and converting.
void BM_FloorReadAndConvertQuick(benchmark::State& state) {
    const std::string& path = dataPath();
    for (auto _ : state) benchmark::DoNotOptimize(readAndConvert<true>(path));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_FloorReadAndConvertQuick)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor with the numbers kept: the same, every value stored in one array per column (sized
// once, as the loader sizes its columns). Where first touches of fresh memory are costly (virtual
// machines), this is the fairer floor.
void BM_FloorReadConvertAndStore(benchmark::State& state) {
    const std::string& path = dataPath();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::vector<double> columns[Columns];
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
                    if (column < Columns) columns[column++].push_back(v);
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
void importToDatasets(const std::string& path) {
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

void BM_DelimitedFileToDatasets(benchmark::State& state) {
    const std::string& path = dataPath();
    for (auto _ : state) importToDatasets(path);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_DelimitedFileToDatasets)->Unit(benchmark::kMillisecond)->Iterations(5);

// The import and the floor in turn, each pair timed back to back, so that on a loaded machine
// both sides of a ratio meet the same load; the median ratio of the pairs is printed.
std::vector<double> pairRatios;

void BM_ImportAndFloorInTurn(benchmark::State& state) {
    const std::string& path = dataPath();
    pairRatios.clear();
    for (auto _ : state)
        timePair(
            state, pairRatios, [&] { benchmark::DoNotOptimize(readAndConvert(path)); },
            [&] { importToDatasets(path); });
}
BENCHMARK(BM_ImportAndFloorInTurn)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The whole import of the file through the import run, as the program does it for a small run
// (the Data-Loader's thread calls the same steps): the datasets end in a collection.
void BM_DataLoaderRun(benchmark::State& state) {
    Stringcol files;
    files.add(dataPath().c_str());
    for (auto _ : state) {
        TempDatacol target;
        std::ostringstream log;
        {
            DataLoader run(files, target, &log, nullptr);
            run.run();
        }
        if (target.count() != Columns - 1)
            state.SkipWithError("the run did not make a dataset of every Y column");
        for (int i = 0; i < target.count(); ++i) delete target.at(i);
        target.freeAll();
    }
}
BENCHMARK(BM_DataLoaderRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory of the process now, and its peak since the last reset, in bytes (0 when
// the system does not say).
int64_t statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size()) * 1024;
    return 0;
}

// Sets the peak of resident memory back to the memory resident now.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// The peak memory of one import of the file into datasets, above the memory held before it,
// while the datasets are still held; -1 when it cannot be measured.
int64_t importPeakBytes() {
    if (!resetPeak()) return -1;
    const int64_t before = statusBytes("VmRSS");
    {
        AsciiLoader loader(1024);
        loader.setFile(dataPath().c_str());
        loader.analyse();
        loader.readFile();
        std::vector<XYData> datasets(Columns - 1);
        for (int j = 0; loader.hasDataset(j); ++j) loader.readDataset(datasets[j], j);
        benchmark::DoNotOptimize(datasets.data());
    }
    return statusBytes("VmHWM") - before;
}

} // namespace

int main(int argc, char** argv) {
    ensureCoreStartup();
    dataPath();
    // Measured first, while the allocator holds no freed memory that the import could reuse
    // unseen.
    const int64_t peak = importPeakBytes();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("delimited import (1,000,000 lines) / read and parse floor",
                        "BM_DelimitedFileToDatasets", "BM_FloorReadAndConvert", "<= 1.5");
    printPairRatio("delimited import / read and parse floor", pairRatios, "<= 1.5");
    reporter.printRatio("delimited import / the floor converting plain decimals as the import does",
                        "BM_DelimitedFileToDatasets", "BM_FloorReadAndConvertQuick");
    reporter.printRatio("delimited import / floor keeping the numbers",
                        "BM_DelimitedFileToDatasets", "BM_FloorReadConvertAndStore");
    const double raw = double{Lines} * Columns * sizeof(double);
    if (peak >= 0)
        std::printf("peak memory of one import: %.1f MB, / the numbers as doubles (%.0f MB): %.2f "
                    "(goal <= 1.5), / the file (%.0f MB): %.2f\n",
                    static_cast<double>(peak) / 1e6, raw / 1e6, static_cast<double>(peak) / raw,
                    static_cast<double>(std::filesystem::file_size(dataPath())) / 1e6,
                    static_cast<double>(peak) /
                        static_cast<double>(std::filesystem::file_size(dataPath())));
    return 0;
}
