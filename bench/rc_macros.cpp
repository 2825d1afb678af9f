// The resource compiler on a chain of names, each defined by the next, the last by a number: the
// time should grow with the chain's length alone (a chain ten times as long takes about ten times
// as long), not with its square.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/kvrc/rccompiler.h"

namespace {

// A script of links names A1 ... A<links+1>, A1 used once as a string's id.
std::string chainScript(int links) {
    std::string script;
    for (int i = 1; i <= links; ++i)
        script += "#define A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
    script += "#define A" + std::to_string(links + 1) + " 7\nSTRINGTABLE\nBEGIN\n A1 \"x\"\nEND\n";
    return script;
}

void BM_ChainOfNames(benchmark::State& state) {
    const std::string script = chainScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kvrc::CompileResult result = kvrc::compileText("chain.rc", script, {});
        benchmark::DoNotOptimize(result.script.strings.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainOfNames)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
