// A polyline of 1,000,000 points drawn through the graphics calls (GpiMove, GpiPolyLine) into an
// image surface, beside the same drawing done with Cairo directly, with one-pixel and with thick
// lines; the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/pssurface.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPoints = 1000000;

// A dense data plot: a noisy sine wave across the surface.
const std::vector<POINTL>& plotPoints() {
    static const std::vector<POINTL> points = [] {
        std::vector<POINTL> out(kPoints);
        uint32_t seed = 12345;
        for (int i = 0; i < kPoints; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 24) / 32.0 - 4.0;
            out[i].x = static_cast<LONG>(static_cast<int64_t>(i) * (kWidth - 1) / (kPoints - 1));
            out[i].y = static_cast<LONG>(kHeight / 2 + 300 * std::sin(i / 20000.0) + noise);
        }
        return out;
    }();
    return points;
}

cairo_surface_t* whiteSurface() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

// The polyline through the graphics calls, with the cosmetic width given.
void gpiPolyLine(benchmark::State& state, FIXED lineWidth) {
    const std::vector<POINTL>& points = plotPoints();
    cairo_surface_t* surface = whiteSurface();
    std::recursive_mutex lock;
    PsTarget target;
    target.surface = surface;
    target.surfaceHeight = kHeight;
    target.clip = {
        {0, 0, kWidth, kHeight}}; // a window's visible part, as the window manager gives it
    target.lock = &lock;
    const HPS hps = psCreateOnSurface(target);
    GpiSetColor(hps, CLR_BLUE);
    GpiSetLineWidth(hps, lineWidth);
    for (auto _ : state) {
        GpiMove(hps, &points[0]);
        GpiPolyLine(hps, kPoints - 1, points.data() + 1);
        cairo_surface_flush(surface);
    }
    psDestroy(hps);
    cairo_surface_destroy(surface);
}

// The same drawing with Cairo directly: pixel centres for odd widths, pixel edges for even ones.
void cairoPolyLine(benchmark::State& state, int lineWidth) {
    const std::vector<POINTL>& points = plotPoints();
    cairo_surface_t* surface = whiteSurface();
    const double offset = lineWidth % 2 ? 0.5 : 1.0;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, lineWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        for (const POINTL& p : points) cairo_line_to(cr, p.x + offset, kHeight - p.y - 1 + offset);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    cairo_surface_destroy(surface);
}

// One-pixel lines: the layer sets them itself.
void BM_GpiPolyLine(benchmark::State& state) {
    gpiPolyLine(state, LINEWIDTH_NORMAL);
}
void BM_CairoPolyLine(benchmark::State& state) {
    cairoPolyLine(state, 1);
}
// Thick lines: the layer strokes them with Cairo.
void BM_GpiPolyLineThick(benchmark::State& state) {
    gpiPolyLine(state, LINEWIDTH_THICK);
}
void BM_CairoPolyLineThick(benchmark::State& state) {
    cairoPolyLine(state, 2);
}

BENCHMARK(BM_GpiPolyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpiPolyLineThick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolyLineThick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("GpiPolyLine / Cairo, one-pixel lines", "BM_GpiPolyLine",
                        "BM_CairoPolyLine");
    reporter.printRatio("GpiPolyLine / Cairo, thick lines", "BM_GpiPolyLineThick",
                        "BM_CairoPolyLineThick");
    return 0;
}
