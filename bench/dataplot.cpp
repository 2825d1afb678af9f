// Repainting a data plot of one noisy line on the headless backend (frame, axes, title and the
// dataset, drawn in the paint) at 1e5, 1e6, 3e6 and 1e7 points, each beside its floor: the same
// points reduced to the lowest and highest point of each pixel column, read straight from their
// arrays and mapped with the plot's own axis scales, and that polyline stroked by plain Cairo on a
// white image of the window's size. Goal: the 1e7-point repaint within 1.5 times its floor, and
// the time per point flat from 1e5 to 1e7 (printed for each size). At 1e6 the repaint is also set
// beside the polyline through every point (Cairo with and without antialiasing) and beside the
// plot drawn without the per-column reduction; target under 50 ms. At 1e7 the repaint zoomed to
// the middle fifth of x, and of x and y, is timed in turn with the whole view's repaint: most of
// the points then lie off the axes, and the zoomed repaint's goal is within 1.2 times the whole's.

#include <benchmark/benchmark.h>

#include "bench/pairtiming.h"
#include "bench/ratioreporter.h"
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"

namespace {

constexpr LONG kWidth = 1024;
constexpr LONG kHeight = 768;
constexpr int kSizes[] = {100000, 1000000, 3000000, 10000000};
constexpr int kEveryPointSize = 1000000;

void pump(HAB hab) {
    QMSG q{};
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

// A noisy sine wave: many points per pixel column, as a long kinetic trace gives.
DataObject* trace(int n) {
    auto* d = new DataObject();
    d->name = "trace";
    DoubleArray xs(n), ys(n);
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        xs[i] = i;
        ys[i] = 300 * std::sin(i / (n / 50.0)) + static_cast<double>(seed >> 24) / 32.0 - 4.0;
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

HAB application() {
    static HAB hab = [] {
        setenv("KALVOR_HEADLESS", "1", 1);
        const HAB h = WinInitialize(0);
        WinCreateMsgQueue(h, 0);
        return h;
    }();
    return hab;
}

// A data window on a trace of n points, laid out and painted once.
struct Session {
    int points;
    DataCollection datasets;
    DataWindow* window = nullptr;
    LONG width = 0, height = 0;

    explicit Session(int n) : points(n) {
        const HAB hab = application();
        datasets.insert(trace(n));
        datasets.selection.setSize(2);
        datasets.selection.set(0);
        // Drawn in the paint: the repaint is measured whole.
        window = new DataWindow(&datasets, 0, false);
        pump(hab);
        WinSetWindowPos(window->frame(), HWND_TOP, 0, 0, kWidth, kHeight,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        window->invalidate();
        pump(hab);
        RECTL rc{};
        WinQueryWindowRect(window->window(), &rc);
        width = rc.xRight;
        height = rc.yTop;
    }
    ~Session() {
        delete window;
        pump(application());
    }
    const XYBas& dataset() const { return *datasets.dataset(0); }
    const Plot& plot() const { return *window->currentPlot(); }

    // One axis's range as a paint set it.
    struct Range {
        double from, to;
        uint32_t flags;
    };
    // The axes to the middle fifth of their ranges (y kept whole unless zoomY), as a zoom sets
    // them; back to the whole view with whole(). Laid out by the next paint.
    void zoom(bool zoomY) {
        Plot& p = *window->currentPlot();
        if (!saved) xWhole = save(*p.xAxis), yWhole = save(*p.yAxis), saved = true;
        auto middle = [](Axis& a, const Range& r) {
            a.setRange(r.from + 0.4 * (r.to - r.from), r.from + 0.6 * (r.to - r.from));
        };
        middle(*p.xAxis, xWhole);
        if (zoomY)
            middle(*p.yAxis, yWhole);
        else
            restore(*p.yAxis, yWhole);
    }
    void whole() {
        if (!saved) return;
        Plot& p = *window->currentPlot();
        restore(*p.xAxis, xWhole);
        restore(*p.yAxis, yWhole);
    }
    void repaint() {
        window->invalidate();
        WinUpdateWindow(window->window());
    }

    // Every visible point in pixels (for the polyline through every point).
    std::vector<POINTL> pixels() const {
        std::vector<POINTL> out;
        const XYBas& d = dataset();
        for (int i = 0; i < d.count(); ++i) {
            int px = 0, py = 0;
            if (plot().xAxis->toPixel(d.x(i), px) && plot().yAxis->toPixel(d.y(i), py))
                out.push_back(POINTL{px, height - 1 - py});
        }
        return out;
    }

private:
    static Range save(const Axis& a) { return {a.from, a.to, a.flags}; }
    static void restore(Axis& a, const Range& r) {
        a.from = r.from;
        a.to = r.to;
        a.flags = r.flags;
    }
    bool saved = false;
    Range xWhole{}, yWhole{};
};

// One session at a time: the 1e7-point trace alone is 160 MB.
Session& session(int n) {
    static std::unique_ptr<Session> s;
    if (!s || s->points != n) {
        s.reset();
        s = std::make_unique<Session>(n);
    }
    return *s;
}

void repaint(benchmark::State& state, int n) {
    Session& s = session(n);
    for (auto _ : state) s.repaint();
    state.counters["points"] = n;
}

// The zoomed views' repaints, each timed in turn with the whole view's repaint.
std::vector<double> zoomedXRatios, zoomedXYRatios;

void zoomedRepaint(benchmark::State& state, int n, bool zoomY) {
    Session& s = session(n);
    std::vector<double>& ratios = zoomY ? zoomedXYRatios : zoomedXRatios;
    for (auto _ : state) {
        timePair(
            state, ratios,
            [&] {
                s.whole();
                s.repaint();
            },
            [&] {
                s.zoom(zoomY);
                s.repaint();
            });
    }
    s.whole();
    state.counters["points"] = n;
}

// The floor: the lowest and highest point of each pixel column (in the order they come), mapped
// by the axes' scales read straight from the arrays, stroked by Cairo on a white image.
void reductionFloor(benchmark::State& state, int n) {
    Session& s = session(n);
    const XYBas& d = s.dataset();
    const double* xs = d.xArray.data();
    const double* ys = d.yArray.data();
    const Axis& xa = *s.plot().xAxis;
    const Axis& ya = *s.plot().yAxis;
    const double xFrom = xa.from, xScale = xa.scale, yFrom = ya.from, yScale = ya.scale;
    const double xStart = xa.pixelStart, yStart = ya.pixelStart;
    const int xLo = xa.pixelStart, xHi = xa.pixelEnd, yLo = ya.pixelStart, yHi = ya.pixelEnd;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    std::vector<POINTL> reduced;
    reduced.reserve(4 * static_cast<size_t>(s.width));
    for (auto _ : state) {
        reduced.clear();
        int column = INT32_MIN, low = 0, high = 0, lowAt = 0, highAt = 0;
        auto flush = [&] {
            if (column == INT32_MIN) return;
            reduced.push_back({column, lowAt <= highAt ? low : high});
            reduced.push_back({column, lowAt <= highAt ? high : low});
        };
        for (int i = 0; i < n; ++i) {
            const int px = static_cast<int>((xs[i] - xFrom) * xScale + xStart);
            if (px < xLo || px > xHi) continue;
            const int py = static_cast<int>((ys[i] - yFrom) * yScale + yStart);
            if (py < yLo || py > yHi) continue;
            if (px != column) {
                flush();
                column = px;
                low = high = py;
                lowAt = highAt = i;
            } else if (py < low) {
                low = py, lowAt = i;
            } else if (py > high) {
                high = py, highAt = i;
            }
        }
        flush();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, reduced[0].x + 0.5, s.height - 1 - reduced[0].y + 0.5);
        for (const POINTL& p : reduced) cairo_line_to(cr, p.x + 0.5, s.height - 1 - p.y + 0.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
    state.counters["points"] = n;
}

// The same plot with every point in the polyline (no per-column reduction).
void BM_DataPlotRepaintEveryPoint(benchmark::State& state) {
    Session& s = session(kEveryPointSize);
    DataPlot::reduceColumns() = false;
    for (auto _ : state) {
        s.window->invalidate();
        WinUpdateWindow(s.window->window());
    }
    DataPlot::reduceColumns() = true;
}

void cairoPolyline(benchmark::State& state, cairo_antialias_t antialias) {
    Session& s = session(kEveryPointSize);
    const std::vector<POINTL> pixels = s.pixels();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, antialias);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, pixels[0].x + 0.5, pixels[0].y + 0.5);
        for (const POINTL& p : pixels) cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}

void BM_CairoPolylineNoAntialias(benchmark::State& state) {
    cairoPolyline(state, CAIRO_ANTIALIAS_NONE);
}

void BM_CairoPolylineAntialias(benchmark::State& state) {
    cairoPolyline(state, CAIRO_ANTIALIAS_DEFAULT);
}

std::string repaintName(int n) {
    return "BM_DataPlotRepaint_" + std::to_string(n);
}

std::string floorName(int n) {
    return "BM_ReductionFloor_" + std::to_string(n);
}

std::string zoomedName(int n, bool zoomY) {
    return (zoomY ? "BM_DataPlotZoomedXY_" : "BM_DataPlotZoomedX_") + std::to_string(n);
}

void registerAll() {
    // Grouped by size so that one trace is made at a time; the floor beside each repaint.
    for (int n : kSizes) {
        benchmark::RegisterBenchmark(floorName(n).c_str(), reductionFloor, n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(repaintName(n).c_str(), repaint, n)
            ->Unit(benchmark::kMillisecond);
        if (n == kSizes[std::size(kSizes) - 1]) {
            for (bool zoomY : {false, true})
                benchmark::RegisterBenchmark(zoomedName(n, zoomY).c_str(), zoomedRepaint, n, zoomY)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        }
        if (n == kEveryPointSize) {
            benchmark::RegisterBenchmark("BM_DataPlotRepaintEveryPoint",
                                         BM_DataPlotRepaintEveryPoint)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_CairoPolylineNoAntialias", BM_CairoPolylineNoAntialias)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_CairoPolylineAntialias", BM_CairoPolylineAntialias)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    for (int n : kSizes) {
        const double ms = reporter.mean(repaintName(n));
        const double floor = reporter.mean(floorName(n));
        if (ms > 0)
            std::printf(
                "Repaint, %d points: %.2f ms, %.1f ns per point (floor %.1f ns per point)\n", n, ms,
                ms * 1e6 / n, floor * 1e6 / n);
    }
    const double million = reporter.mean(repaintName(kEveryPointSize));
    if (million > 0)
        std::printf("Data plot repaint, 1,000,000 points: %.2f ms (target under 50 ms: %s)\n",
                    million, million < 50 ? "met" : "missed");
    const int largest = kSizes[std::size(kSizes) - 1];
    reporter.printRatio("Repaint / reduction floor, 10,000,000 points", repaintName(largest),
                        floorName(largest), "<= 1.5");
    // The zoomed views beside the whole view: the separate runs' means, and the pairs taken in
    // turn (the figure that holds on a loaded machine).
    const double whole = reporter.mean(repaintName(largest));
    for (bool zoomY : {false, true}) {
        const char* what = zoomY ? "x and y" : "x";
        const double zoomed = reporter.mean(zoomedName(largest, zoomY));
        if (zoomed > 0 && whole > 0)
            std::printf("Repaint zoomed to the middle fifth of %s, %d points: %.2f ms beside the "
                        "whole view's %.2f ms: %.2f (goal <= 1.2)\n",
                        what, largest, zoomed, whole, zoomed / whole);
        const std::string label = std::string("Zoomed in ") + what + " / whole view";
        printPairRatio(label.c_str(), zoomY ? zoomedXYRatios : zoomedXRatios, "<= 1.2");
    }
    reporter.printRatio("Repaint / reduction floor, 1,000,000 points", repaintName(kEveryPointSize),
                        floorName(kEveryPointSize));
    // Linear: the time per point at 1e7 against the time per point at 1e5 (100 times the points).
    const double small = reporter.mean(repaintName(kSizes[0]));
    const double large = reporter.mean(repaintName(largest));
    if (small > 0 && large > 0)
        std::printf("ns per point at 1e7 / ns per point at 1e5: %.2f (goal <= 1: linear or "
                    "better)\n",
                    (large / largest) / (small / kSizes[0]));
    reporter.printRatio("Repaint / Cairo polyline without antialiasing",
                        repaintName(kEveryPointSize), "BM_CairoPolylineNoAntialias");
    reporter.printRatio("Repaint / Cairo polyline with antialiasing", repaintName(kEveryPointSize),
                        "BM_CairoPolylineAntialias");
    reporter.printRatio("Repaint / repaint through every point", repaintName(kEveryPointSize),
                        "BM_DataPlotRepaintEveryPoint");
    return 0;
}
