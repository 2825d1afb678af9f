// Export Data of one dataset and its fitted curve, with one x column (the dialog's default) and
// with an x column for each column of the file, the layout that writes every point as it stands and
// is the peer: 1e5 and 1e6 reads whose x are implicit (x0 and a step), stored in order (as an
// import keeps them), or stored in order but for the last two. The ratios of the single x column to
// the peer are printed after the runs (pin the program to one CPU with taskset, and run it
// alternated with the older build to compare).
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/fitcol.h"
#include "foundation/typedarrays.h"
#include "shell/shellclasses.h"

namespace {

// How the reads' x are held.
enum Shape { Implicit = 0, Stored = 1, LastTwoSwapped = 2 };
const char* const shapeNames[] = {"implicit", "stored", "swapped"};

// An experiment of one dataset of n reads and its model m*x + b over every read.
std::unique_ptr<FitCol> experiment(Shape shape, int n) {
    auto col = std::make_unique<FitCol>("bench");
    auto* d = new DataObject();
    d->name = "reads";
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = shape == Implicit ? 0.5 * i : i + 0.3 * std::sin(i);
        ys[i] = 2.0 + 0.5 * xs[i] + std::sin(3.0 * i);
    }
    if (shape == LastTwoSwapped) std::swap(xs[n - 2], xs[n - 1]);
    d->setData(&xs, &ys);
    if (shape == Implicit) {
        d->xArray.setSize(0);
        d->x0 = 0;
        d->dx = 0.5;
    }
    d->models.selectOrAdd("Linear Regression", "m*x + b");
    Equation& m = *d->currentModel();
    m.findParam("m")->value = 0.5;
    m.findParam("b")->value = 2.0;
    m.xFrom = m.xTo = 0.0f;
    m.isValid(true, nullptr);
    col->insert(d);
    return col;
}

FitCol& cached(Shape shape, int n) {
    static std::unique_ptr<FitCol> held[3][2];
    auto& slot = held[shape][n > 100000 ? 1 : 0];
    if (!slot) slot = experiment(shape, n);
    return *slot;
}

// In memory where the system has a place for it, so that the disk's flushes, which every save
// waits for, do not hide the export's own time.
std::string outputPath() {
    static const std::string path = [] {
        std::error_code error;
        const std::filesystem::path shm("/dev/shm");
        const auto dir = std::filesystem::is_directory(shm, error)
                             ? shm
                             : std::filesystem::temp_directory_path();
        return (dir / ("kalvor-bench-export-" + std::to_string(getpid()) + ".asc")).string();
    }();
    return path;
}

// Writes the experiment's file once an iteration.
void exportWith(benchmark::State& state, Shape shape, int n, unsigned what) {
    FitCol& col = cached(shape, n);
    const std::string path = outputPath();
    for (auto _ : state)
        if (!col.exportData(path.c_str(), '\t', what)) state.SkipWithError("export failed");
    std::filesystem::remove(path);
}

// The name of a benchmark: the layout, the shape of the x and the number of reads.
std::string nameOf(const char* layout, int shape, int n) {
    return std::string("BM_Export") + layout + "_" + shapeNames[shape] + "_" +
           (n > 100000 ? "1e6" : "1e5");
}

const int sizes[] = {100000, 1000000};
const int shapes[] = {Implicit, Stored, LastTwoSwapped};

void registerAll() {
    for (int n : sizes)
        for (int shape : shapes) {
            const Shape s = static_cast<Shape>(shape);
            benchmark::RegisterBenchmark(
                nameOf("OneX", shape, n).c_str(),
                [s, n](benchmark::State& st) { exportWith(st, s, n, 0x1 | 0x2 | 0x4); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
            benchmark::RegisterBenchmark(
                nameOf("XPerColumn", shape, n).c_str(),
                [s, n](benchmark::State& st) { exportWith(st, s, n, 0x2 | 0x4); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
}

} // namespace

int main(int argc, char** argv) {
    registerShellClasses();
    registerAll();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    for (int n : sizes)
        for (int shape : shapes) {
            const std::string label = std::string("one x column / x per column, ") +
                                      (n > 100000 ? "1e6" : "1e5") + " reads, " +
                                      shapeNames[shape] + " x";
            reporter.printRatio(label.c_str(), nameOf("OneX", shape, n),
                                nameOf("XPerColumn", shape, n));
        }
    return 0;
}
