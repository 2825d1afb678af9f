// Copies of arrays as the program makes them, by the copy constructor and the copying assignment:
// small arrays (a model's parameters), datasets of 10,000 points and of a million (8 MB), and an
// assignment into an array of the same count, which needs no block. A copy that cannot have its
// block throws; the copies that can must cost no more than their floor, a plain allocation and
// memcpy of the same bytes (freed again), whose ratio each size prints.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ratioreporter.h"
#include "foundation/typedarrays.h"

namespace {

const int Sizes[] = {8, 10000, 1000000};

DoubleArray filled(int n) {
    DoubleArray a(n);
    for (int i = 0; i < n; ++i) a[i] = 0.5 * i;
    return a;
}

std::string nameOf(const char* what, int n) {
    return std::string(what) + "/" + std::to_string(n);
}

void plainCopy(benchmark::State& state, int n) {
    const DoubleArray source = filled(n);
    for (auto _ : state) {
        auto* copy = static_cast<double*>(std::malloc(sizeof(double) * n));
        std::memcpy(copy, source.data(), sizeof(double) * n);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}

void copyConstruct(benchmark::State& state, int n) {
    const DoubleArray source = filled(n);
    for (auto _ : state) {
        DoubleArray copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}

void assignOtherCount(benchmark::State& state, int n) {
    const DoubleArray source = filled(n);
    DoubleArray target;
    for (auto _ : state) {
        target = DoubleArray(1);
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}

void assignSameCount(benchmark::State& state, int n) {
    const DoubleArray source = filled(n);
    DoubleArray target(n);
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}

void registerAll() {
    for (const int n : Sizes) {
        benchmark::RegisterBenchmark(nameOf("PlainCopy", n).c_str(),
                                     [n](benchmark::State& s) { plainCopy(s, n); });
        benchmark::RegisterBenchmark(nameOf("CopyConstruct", n).c_str(),
                                     [n](benchmark::State& s) { copyConstruct(s, n); });
        benchmark::RegisterBenchmark(nameOf("AssignOtherCount", n).c_str(),
                                     [n](benchmark::State& s) { assignOtherCount(s, n); });
        benchmark::RegisterBenchmark(nameOf("AssignSameCount", n).c_str(),
                                     [n](benchmark::State& s) { assignSameCount(s, n); });
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    for (const int n : Sizes)
        for (const char* what : {"CopyConstruct", "AssignOtherCount", "AssignSameCount"}) {
            const std::string label =
                std::string(what) + " / malloc and memcpy, " + std::to_string(n) + " doubles";
            reporter.printRatio(label.c_str(), nameOf(what, n), nameOf("PlainCopy", n));
        }
    return 0;
}
