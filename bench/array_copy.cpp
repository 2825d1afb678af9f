// Copies of arrays as the program makes them, by the copy constructor and the copying assignment:
// small arrays (a model's parameters), datasets of 10,000 points and of a million (8 MB), and an
// assignment into an array of the same count, which needs no block. A copy that cannot have its
// block throws; the copies that can must cost no more than a plain allocation and copy.
#include <benchmark/benchmark.h>

#include "foundation/typedarrays.h"

namespace {

DoubleArray filled(int n) {
    DoubleArray a(n);
    for (int i = 0; i < n; ++i) a[i] = 0.5 * i;
    return a;
}

void BM_CopyConstruct(benchmark::State& state) {
    const DoubleArray source = filled(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DoubleArray copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_CopyConstruct)->Arg(8)->Arg(10000)->Arg(1000000);

void BM_AssignOtherCount(benchmark::State& state) {
    const DoubleArray source = filled(static_cast<int>(state.range(0)));
    DoubleArray target;
    for (auto _ : state) {
        target = DoubleArray(1);
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_AssignOtherCount)->Arg(8)->Arg(10000)->Arg(1000000);

void BM_AssignSameCount(benchmark::State& state) {
    const DoubleArray source = filled(static_cast<int>(state.range(0)));
    DoubleArray target(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_AssignSameCount)->Arg(8)->Arg(10000)->Arg(1000000);

} // namespace

BENCHMARK_MAIN();
