// Reading a kinetic plate reader file of 96 wells x 2,000 reads (columns layout with headings)
// into its 96 datasets, beside the floor: reading the same file's bytes and converting its numbers
// with std::from_chars alone. The ratio of the two is printed after the runs.
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/xybas.h"
#include "import/ascentloader.h"

namespace {

constexpr int Reads = 2000;

const std::string& plateFile() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "kalvor_bench_plate.plt").string();
        std::ofstream out(p, std::ios::binary);
        out << '\t';
        for (int w = 0; w < PlateWells; ++w) out << plateWellName(w) << (w < 95 ? "\t" : "\r\n");
        char number[32];
        for (int r = 0; r < Reads; ++r) {
            out << 'M' << r + 1;
            for (int w = 0; w < PlateWells; ++w) {
                std::snprintf(number, sizeof number, "\t%.4f", 1000.0 + w * 3.25 + r * 0.0137);
                out << number;
            }
            out << "\r\n";
        }
        return p;
    }();
    return path;
}

void BM_PlateFileToDatasets(benchmark::State& state) {
    const std::string& path = plateFile();
    for (auto _ : state) {
        AscentLdr loader;
        loader.setFile(path.c_str());
        loader.analyse();
        loader.readFile();
        double sum = 0.0;
        for (int i = 0; loader.hasDataset(i); ++i) {
            XYData dataset;
            loader.readDataset(dataset, i);
            sum += dataset.y(dataset.count() - 1);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ReadBytesAndFromChars(benchmark::State& state) {
    const std::string& path = plateFile();
    for (auto _ : state) {
        // One bulk read of the whole file.
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::vector<double> values;
        values.reserve(PlateWells * Reads);
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        // Past the heading line; then every field after a tab is a number.
        while (p < end && *p != '\n') ++p;
        while (p < end) {
            if (*p == '\t') {
                double v = 0.0;
                const auto result = std::from_chars(p + 1, end, v);
                values.push_back(v);
                p = result.ptr;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK(BM_PlateFileToDatasets)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadBytesAndFromChars)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("plate reader / from_chars floor", "BM_PlateFileToDatasets",
                        "BM_ReadBytesAndFromChars");
    std::filesystem::remove(plateFile());
    return 0;
}
