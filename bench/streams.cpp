// Writing and reading back a DoubleArray of 10 million elements through a memory stream and a file
// stream, beside a plain memcpy and a plain fwrite/fread of the same bytes. After the runs the
// ratio of each stream to its plain counterpart is printed.
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int Elements = 10'000'000;
constexpr std::size_t Bytes = Elements * sizeof(double);

const DoubleArray& source() {
    static DoubleArray a = [] {
        DoubleArray d(Elements);
        for (int i = 0; i < Elements; ++i) d[i] = i * 0.5;
        return d;
    }();
    return a;
}

std::string tempFile() {
    return (std::filesystem::temp_directory_path() / "kalvor_bench_streams.bin").string();
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * Bytes);
}

void BM_MemcpyThereAndBack(benchmark::State& state) {
    const DoubleArray& a = source();
    for (auto _ : state) {
        std::vector<char> buffer(Bytes);
        std::memcpy(buffer.data(), a.data(), Bytes);
        std::vector<double> back(Elements);
        std::memcpy(back.data(), buffer.data(), Bytes);
        benchmark::DoNotOptimize(back.data());
    }
    setBytes(state);
}

void BM_ObjMStreamWriteRead(benchmark::State& state) {
    const DoubleArray& a = source();
    for (auto _ : state) {
        ObjMStream s;
        a.write(s);
        DoubleArray b;
        b.read(s);
        if (s.status != 0 || b.count() != Elements) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(b.data());
    }
    setBytes(state);
}

void BM_FwriteFread(benchmark::State& state) {
    const DoubleArray& a = source();
    std::string path = tempFile();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(a.data(), 1, Bytes, f);
        std::fclose(f);
        std::vector<double> back(Elements);
        f = std::fopen(path.c_str(), "rb");
        if (std::fread(back.data(), 1, Bytes, f) != Bytes) state.SkipWithError("short read");
        std::fclose(f);
        benchmark::DoNotOptimize(back.data());
    }
    std::remove(path.c_str());
    setBytes(state);
}

void BM_ObjFStreamWriteRead(benchmark::State& state) {
    const DoubleArray& a = source();
    std::string path = tempFile();
    for (auto _ : state) {
        {
            ObjFStream out(path.c_str(), std::ios::out | std::ios::trunc);
            a.write(out);
        }
        ObjFStream in(path.c_str(), std::ios::in);
        DoubleArray b;
        b.read(in);
        if (in.status != 0 || b.count() != Elements) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(b.data());
    }
    std::remove(path.c_str());
    setBytes(state);
}

BENCHMARK(BM_MemcpyThereAndBack)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ObjMStreamWriteRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FwriteFread)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ObjFStreamWriteRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("memory stream / memcpy there and back", "BM_ObjMStreamWriteRead",
                        "BM_MemcpyThereAndBack");
    reporter.printRatio("file stream / fwrite and fread", "BM_ObjFStreamWriteRead",
                        "BM_FwriteFread");
    return 0;
}
