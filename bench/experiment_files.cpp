// Opening an experiment of many small datasets (10,000 of 100 points, about 21 MB) beside its
// floor, a plain read of the same file's bytes (goal: within 2 times the floor), and beside the
// decoding of the same bytes from memory, which shows what the file stream adds. Deleting every
// other dataset of 30,000 through the deletion the Dataset Selector drives, beside its floor,
// freeing the same datasets and packing the list in one pass (goal: within 2 times the floor),
// and of 60,000 beside 30,000, which shows how the deletion grows (linear: 2 times).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairtiming.h"
#include "bench/ratioreporter.h"
#include "core/coreclasses.h"
#include "core/coreui.h"
#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/experiment.h"
#include "foundation/fileheader.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"

namespace {

constexpr int OpenDatasets = 10000;
constexpr int OpenPoints = 100;
constexpr int DeleteDatasets = 30000;

void startup() {
    registerFoundationClasses();
    registerCoreClasses();
    EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
}

DataObject* makeDataset(int n, double seed) {
    auto* d = new DataObject();
    d->name = "dataset";
    d->xArray = DoubleArray(n);
    d->yArray = DoubleArray(n);
    for (int i = 0; i < n; ++i) {
        d->xArray[i] = 0.001 * i + seed;
        d->yArray[i] = seed + 1.0 / (1.0 + i);
    }
    d->updateRange();
    return d;
}

// A directory of its own, so that the open's sweep for temporaries left beside the file reads
// only that file's directory. Removed, with what it holds, when the program ends.
std::filesystem::path benchDirectory() {
    return std::filesystem::temp_directory_path() /
           ("kalvor_bench_experiment_files." + std::to_string(::getpid()));
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        std::filesystem::remove_all(benchDirectory(), ec);
    }
} removeAtExit;

// The experiment file of many small datasets, saved once.
const std::string& manySmallPath() {
    static const std::string path = [] {
        std::filesystem::create_directories(benchDirectory());
        const std::string p = (benchDirectory() / "many.expm").string();
        Experiment e;
        e.name = p.c_str();
        for (int k = 0; k < OpenDatasets; ++k) e.insert(makeDataset(OpenPoints, k));
        if (!e.saveFile()) std::fprintf(stderr, "could not save %s\n", p.c_str());
        return p;
    }();
    return path;
}

// The floor: the whole file read into memory by one read call after its size is known.
std::size_t plainRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    ::fstat(fd, &st);
    std::vector<char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.data());
    return got;
}

// Frees what an iteration made with the clock stopped: freeing is not the work timed.
template <class T>
void freeUntimed(benchmark::State& state, std::unique_ptr<T>& made) {
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
}

std::unique_ptr<Experiment> openExperiment(const std::string& path) {
    return std::unique_ptr<Experiment>(Experiment::open(path.c_str(), false));
}

bool openedWhole(const std::unique_ptr<Experiment>& e) {
    return e && e->count() == OpenDatasets;
}

void BM_PlainReadOfTheFile(benchmark::State& state) {
    const std::string& path = manySmallPath();
    for (auto _ : state)
        if (plainRead(path) == 0) state.SkipWithError("the file could not be read");
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OpenManySmallDatasets(benchmark::State& state) {
    const std::string& path = manySmallPath();
    for (auto _ : state) {
        auto e = openExperiment(path);
        if (!openedWhole(e)) state.SkipWithError("the experiment did not open whole");
        // Freeing it when its window closes is not part of the open.
        freeUntimed(state, e);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OpenManySmallDatasets)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A second floor: the same bytes, already in memory, decoded into the experiment's objects
// through a memory stream. What the open costs beyond it is the file stream's own.
void BM_DecodeFromMemory(benchmark::State& state) {
    std::ifstream file(manySmallPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    for (auto _ : state) {
        ObjMStream s(bytes);
        readFileHeader(s);
        std::unique_ptr<BaseObj> e(s.readObject());
        if (!e || s.status != ObjStream::Good) state.SkipWithError("the bytes did not decode");
        freeUntimed(state, e);
    }
}
BENCHMARK(BM_DecodeFromMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The open and the floor in turn, each pair timed back to back, so that on a loaded machine
// both sides of the ratio meet the same load; the median ratio of the pairs is printed.
std::vector<double> openPairRatios;

void BM_OpenAndPlainReadInTurn(benchmark::State& state) {
    const std::string& path = manySmallPath();
    openPairRatios.clear();
    for (auto _ : state) {
        std::unique_ptr<Experiment> e;
        timePair(
            state, openPairRatios, [&] { plainRead(path); }, [&] { e = openExperiment(path); });
        if (!openedWhole(e)) state.SkipWithError("the experiment did not open whole");
    }
}
BENCHMARK(BM_OpenAndPlainReadInTurn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseManualTime();

// A fresh experiment of n datasets (a third of them selected), made with the clock stopped.
std::unique_ptr<Experiment> manyDatasets(benchmark::State& state, int n) {
    state.PauseTiming();
    auto e = std::make_unique<Experiment>();
    for (int k = 0; k < n; ++k) e->insert(makeDataset(2, k));
    e->selection = Bitlist(static_cast<uint32_t>(n));
    for (int k = 0; k < n; k += 3) e->selection.set(static_cast<uint32_t>(k));
    state.ResumeTiming();
    return e;
}

// The deletion the Dataset Selector drives, of every other dataset; true when half are left.
bool deleteHalf(Experiment& e, ScriptedCoreUi& ui) {
    const int n = e.count();
    ScriptedCoreUi::DatasetChoice choice{true, {}};
    for (int k = 1; k < n; k += 2) choice.chosen.push_back(k);
    ui.datasetChoices.push_back(std::move(choice));
    return e.deleteInteractive() && e.count() == n / 2;
}

// The floor: the same datasets freed, from the last down as the deletion frees them, and the
// pointers left packed into a list in one pass. The list then no longer owns what was freed.
void freeHalfAndPack(Experiment& e) {
    for (int k = e.count() - 1; k >= 0; --k)
        if (k % 2 == 1) delete e.at(k);
    std::vector<BaseObj*> kept;
    kept.reserve(static_cast<std::size_t>(e.count()));
    for (int k = 0; k < e.count(); k += 2) kept.push_back(e.at(k));
    benchmark::DoNotOptimize(kept.data());
    for (int k = 1; k < e.count(); k += 2) e.atPut(k, nullptr);
}

void deleteHalfOf(benchmark::State& state, int n) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    for (auto _ : state) {
        auto e = manyDatasets(state, n);
        if (!deleteHalf(*e, ui))
            state.SkipWithError("the deletion did not take half of the datasets");
        // Freeing what is left is not part of the deletion.
        freeUntimed(state, e);
    }
}

void BM_DeleteHalfOf30000(benchmark::State& state) {
    deleteHalfOf(state, DeleteDatasets);
}
BENCHMARK(BM_DeleteHalfOf30000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Twice the datasets: a linear deletion takes twice the time, one that moves every dataset
// above each deleted one four times.
void BM_DeleteHalfOf60000(benchmark::State& state) {
    deleteHalfOf(state, 2 * DeleteDatasets);
}
BENCHMARK(BM_DeleteHalfOf60000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteFloorFreeAndPack(benchmark::State& state) {
    for (auto _ : state) {
        auto e = manyDatasets(state, DeleteDatasets);
        freeHalfAndPack(*e);
        freeUntimed(state, e);
    }
}
BENCHMARK(BM_DeleteFloorFreeAndPack)->Unit(benchmark::kMillisecond)->Iterations(10);

// The deletion and its floor in turn, on experiments made alike, so that both meet the same
// load and much the same state of the allocator, on which freeing many small objects depends.
std::vector<double> deletePairRatios;

void BM_DeleteAndFloorInTurn(benchmark::State& state) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    deletePairRatios.clear();
    for (auto _ : state) {
        auto forFloor = manyDatasets(state, DeleteDatasets);
        auto forDeletion = manyDatasets(state, DeleteDatasets);
        bool whole = false;
        timePair(
            state, deletePairRatios, [&] { freeHalfAndPack(*forFloor); },
            [&] { whole = deleteHalf(*forDeletion, ui); });
        if (!whole) state.SkipWithError("the deletion did not take half of the datasets");
    }
}
BENCHMARK(BM_DeleteAndFloorInTurn)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// Small experiments (three datasets of 30 points, about 2 KB), each opened at once after its save,
// as a reopen after File > Save: a file changed within the clock's tick must be read again to tell
// that no save met the read. Beside them the floor: the same opens of files saved a while before.
constexpr int JustSaved = 200;

std::unique_ptr<Experiment> smallExperiment(const std::string& path, int k) {
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    for (int d = 0; d < 3; ++d) e->insert(makeDataset(30, k + d));
    return e;
}

std::string smallPath(int k) {
    std::filesystem::create_directories(benchDirectory() / "small");
    return (benchDirectory() / "small" / ("run" + std::to_string(k) + ".expm")).string();
}

void BM_OpenJustSaved(benchmark::State& state) {
    std::vector<std::unique_ptr<Experiment>> made;
    for (int k = 0; k < JustSaved; ++k) made.push_back(smallExperiment(smallPath(k), k));
    for (auto _ : state) {
        for (int k = 0; k < JustSaved; ++k) {
            state.PauseTiming();
            const bool saved = made[static_cast<std::size_t>(k)]->saveFile();
            state.ResumeTiming();
            auto e = openExperiment(smallPath(k));
            if (!saved || !e || e->count() != 3) state.SkipWithError("no save and open");
            freeUntimed(state, e);
        }
    }
}
BENCHMARK(BM_OpenJustSaved)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenSavedAWhileBefore(benchmark::State& state) {
    for (int k = 0; k < JustSaved; ++k)
        if (!smallExperiment(smallPath(k), k)->saveFile()) state.SkipWithError("no save");
    // Past any clock's tick.
    ::usleep(1100000);
    for (auto _ : state) {
        for (int k = 0; k < JustSaved; ++k) {
            auto e = openExperiment(smallPath(k));
            if (!e || e->count() != 3) state.SkipWithError("no open");
            freeUntimed(state, e);
        }
    }
}
BENCHMARK(BM_OpenSavedAWhileBefore)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    startup();
    manySmallPath();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("open of 10,000 datasets of 100 points / plain read of the file",
                        "BM_OpenManySmallDatasets", "BM_PlainReadOfTheFile", "<= 2");
    printPairRatio("open / plain read", openPairRatios, "<= 2");
    reporter.printRatio("open / decoding the same bytes from memory", "BM_OpenManySmallDatasets",
                        "BM_DecodeFromMemory");
    reporter.printRatio(
        "deleting every other dataset of 30,000 / freeing them and packing the list",
        "BM_DeleteHalfOf30000", "BM_DeleteFloorFreeAndPack", "<= 2");
    printPairRatio("deletion / freeing and packing", deletePairRatios, "<= 2");
    reporter.printRatio("open of 200 experiments each just saved / saved a while before",
                        "BM_OpenJustSaved", "BM_OpenSavedAWhileBefore", "<= 2.5");
    reporter.printRatio("deleting half of 60,000 / half of 30,000 (linear 2, quadratic 4)",
                        "BM_DeleteHalfOf60000", "BM_DeleteHalfOf30000", "<= 2.5");
    return 0;
}
