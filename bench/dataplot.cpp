// Repainting a data plot of one 1,000,000-point line on the headless backend (frame, axes, title
// and the dataset, drawn in the paint), beside the same polyline stroked by plain Cairo without
// and with antialiasing; times and ratios are printed at the end. The target for the repaint is
// under 50 ms.

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"

namespace {

constexpr int kPoints = 1000000;
constexpr LONG kWidth = 1024;
constexpr LONG kHeight = 768;

void pump(HAB hab) {
    QMSG q{};
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
}

// A noisy sine wave: many points per pixel column, as a long kinetic trace gives.
DataObject* trace() {
    auto* d = new DataObject();
    d->name = "trace";
    DoubleArray xs(kPoints), ys(kPoints);
    uint32_t seed = 12345;
    for (int i = 0; i < kPoints; ++i) {
        seed = seed * 1664525u + 1013904223u;
        xs[i] = i;
        ys[i] = 300 * std::sin(i / 20000.0) + static_cast<double>(seed >> 24) / 32.0 - 4.0;
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

// The session every benchmark shares: a data window on the trace, and the trace's pixels.
struct Session {
    HAB hab = 0;
    HMQ hmq = 0;
    DataCollection datasets;
    DataWindow* window = nullptr;
    std::vector<POINTL> pixels;
    LONG width = 0, height = 0;

    Session() {
        setenv("KALVOR_HEADLESS", "1", 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        datasets.insert(trace());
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
        const Plot* plot = window->currentPlot();
        const XYBas& d = *datasets.dataset(0);
        for (int i = 0; i < d.count(); ++i) {
            int px = 0, py = 0;
            if (plot->xAxis->toPixel(d.x(i), px) && plot->yAxis->toPixel(d.y(i), py))
                pixels.push_back(POINTL{px, height - 1 - py});
        }
    }
};

Session& session() {
    static Session s;
    return s;
}

void BM_DataPlotRepaint(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        s.window->invalidate();
        WinUpdateWindow(s.window->window());
    }
    state.counters["points"] = static_cast<double>(s.pixels.size());
}
BENCHMARK(BM_DataPlotRepaint)->Unit(benchmark::kMillisecond);

// The same plot with every point in the polyline (no per-column reduction).
void BM_DataPlotRepaintEveryPoint(benchmark::State& state) {
    Session& s = session();
    DataPlot::reduceColumns() = false;
    for (auto _ : state) {
        s.window->invalidate();
        WinUpdateWindow(s.window->window());
    }
    DataPlot::reduceColumns() = true;
}
BENCHMARK(BM_DataPlotRepaintEveryPoint)->Unit(benchmark::kMillisecond);

void cairoPolyline(benchmark::State& state, cairo_antialias_t antialias) {
    Session& s = session();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, antialias);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, s.pixels[0].x + 0.5, s.pixels[0].y + 0.5);
        for (const POINTL& p : s.pixels) cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}

void BM_CairoPolylineNoAntialias(benchmark::State& state) {
    cairoPolyline(state, CAIRO_ANTIALIAS_NONE);
}
BENCHMARK(BM_CairoPolylineNoAntialias)->Unit(benchmark::kMillisecond);

void BM_CairoPolylineAntialias(benchmark::State& state) {
    cairoPolyline(state, CAIRO_ANTIALIAS_DEFAULT);
}
BENCHMARK(BM_CairoPolylineAntialias)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    const double repaint = reporter.mean("BM_DataPlotRepaint");
    if (repaint > 0)
        std::printf("Data plot repaint, 1,000,000 points: %.2f ms (target under 50 ms: %s)\n",
                    repaint, repaint < 50 ? "met" : "missed");
    reporter.printRatio("Repaint / Cairo polyline without antialiasing", "BM_DataPlotRepaint",
                        "BM_CairoPolylineNoAntialias");
    reporter.printRatio("Repaint / Cairo polyline with antialiasing", "BM_DataPlotRepaint",
                        "BM_CairoPolylineAntialias");
    reporter.printRatio("Repaint / repaint through every point", "BM_DataPlotRepaint",
                        "BM_DataPlotRepaintEveryPoint");
    return 0;
}
