// Binding a kinetic 96-well plate of 10,000 reads per well (each well's means and SDs of x and y
// and its regression slope) and the result table of a Control and 11 samples of 8 wells (every
// column, a treatment), beside a plain loop over the same arrays computing the same means, SDs
// and slopes. The ratio of the two is printed after the runs.
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "foundation/tabletext.h"
#include "import/ascentloader.h"
#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/platemodel.h"
#include "plate/resulttable.h"
#include "shell/shellclasses.h"

namespace {

constexpr int Reads = 10000;

struct Plate {
    std::vector<std::vector<double>> xs, ys;
    std::unique_ptr<Experiment> experiment = std::make_unique<Experiment>();
};

const Plate& plate() {
    static const Plate p = [] {
        Plate out;
        out.experiment->name = "/tmp/bench_plate.expm";
        for (int w = 0; w < PlateWells; ++w) {
            std::vector<double> x(Reads), y(Reads);
            DoubleArray xa(Reads), ya(Reads);
            for (int r = 0; r < Reads; ++r) {
                x[static_cast<std::size_t>(r)] = 30.0 * r;
                y[static_cast<std::size_t>(r)] = 100.0 + w * 3.0 + r * 0.01 + std::sin(r + w);
                xa[r] = x[static_cast<std::size_t>(r)];
                ya[r] = y[static_cast<std::size_t>(r)];
            }
            auto* d = new DataObject();
            d->setData(&xa, &ya);
            Stringcol header;
            header.add((std::string(PlateWellTag) + plateWellName(w)).c_str());
            d->appendHeader(header);
            out.experiment->insert(d);
            out.xs.push_back(std::move(x));
            out.ys.push_back(std::move(y));
        }
        return out;
    }();
    return p;
}

// Control in column 1, sample s in column s + 1, eight wells each.
void addTemplate(PlateModel& model, MPTemplates& set) {
    auto* t = new MicroPlTemplate(model, false);
    for (int w = 0; w < PlateWells; ++w) {
        const int col = w % PlateColumns;
        t->findOrAdd(col == 0 ? 100 : static_cast<uint8_t>(col))
            ->wells.set(static_cast<uint32_t>(w));
    }
    set.add(t);
    set.exportMask = 255;
    set.treatment = Treatment::Difference;
}

void BM_PlateModelBindAndTable(benchmark::State& state) {
    const Plate& p = plate();
    for (auto _ : state) {
        PlateModel model;
        model.setExperiment(p.experiment.get());
        MPTemplates set(model);
        addTemplate(model, set);
        std::unique_ptr<TableText> table(set.resultTable());
        benchmark::DoNotOptimize(table->count());
    }
}

struct Stats {
    double meanX, sdX, meanY, sdY, slope;
};

void meanSd(const std::vector<double>& v, double& mean, double& sd) {
    double sum = 0, sq = 0;
    for (double a : v) sum += a;
    mean = sum / static_cast<double>(v.size());
    for (double a : v) sq += (a - mean) * (a - mean);
    sd = std::sqrt(sq / static_cast<double>(v.size() - 1));
}

void BM_PlainLoop(benchmark::State& state) {
    const Plate& p = plate();
    for (auto _ : state) {
        std::vector<Stats> s(PlateWells);
        for (int w = 0; w < PlateWells; ++w) {
            const auto& x = p.xs[static_cast<std::size_t>(w)];
            const auto& y = p.ys[static_cast<std::size_t>(w)];
            Stats& st = s[static_cast<std::size_t>(w)];
            meanSd(x, st.meanX, st.sdX);
            meanSd(y, st.meanY, st.sdY);
            double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                sxy += (x[i] - st.meanX) * (y[i] - st.meanY);
                sxx += (x[i] - st.meanX) * (x[i] - st.meanX);
            }
            st.slope = sxy / sxx;
        }
        // The twelve groups' means and SDs of the three quantities.
        double total = 0;
        for (int col = 0; col < PlateColumns; ++col)
            for (int k = 0; k < 3; ++k) {
                double sum = 0, sq = 0;
                for (int row = 0; row < PlateRows; ++row) {
                    const Stats& st = s[static_cast<std::size_t>(row * PlateColumns + col)];
                    const double q = k == 0 ? st.meanY : (k == 1 ? st.meanX : st.slope);
                    sum += q;
                    sq += q * q;
                }
                total +=
                    sum / PlateRows + std::sqrt((sq - sum * sum / PlateRows) / (PlateRows - 1));
            }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_PlateModelBindAndTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    registerShellClasses();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("plate model / plain loop", "BM_PlateModelBindAndTable", "BM_PlainLoop",
                        "<= 1.5");
    return 0;
}
