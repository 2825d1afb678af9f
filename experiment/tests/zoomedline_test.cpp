// A dataset's line on zoomed axes: every segment shows where it crosses the plot area, cut at the
// axes, on linear and logarithmic axes; a gap in the data is joined across; and the cut itself.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "experiment/segmentclip.h"
#include "experimenttestsupport.h"
#include "platform/headless.h"
#include "platform/pmframewin.h"

namespace {

using namespace exptest;

constexpr ULONG LineColour = 0xFF0000;

TEST(SegmentClipTest, KeepsThePartWithinTheBox) {
    const ClipBox box{0, 0, 10, 10};
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double ax, ay, bx, by;
        bool kept;
        double t0, t1;
    };
    const Case cases[] = {
        {"wholly inside", 2, 3, 8, 7, true, 0, 1},
        {"both ends outside, crossing", -10, 5, 20, 5, true, 1.0 / 3, 2.0 / 3},
        {"the same the other way", 20, 5, -10, 5, true, 1.0 / 3, 2.0 / 3},
        {"leaving through the top", 5, 5, 5, 15, true, 0, 0.5},
        {"entering through the left", -5, 0, 5, 10, true, 0.5, 1},
        {"diagonal through two corners", -5, -5, 15, 15, true, 0.25, 0.75},
        {"touching a corner only", -1, 9, 1, 11, true, 0.5, 0.5},
        {"along an edge", -5, 0, 15, 0, true, 0.25, 0.75},
        {"parallel, outside", -5, -1, 15, -1, false, 0, 0},
        {"passing a corner outside", -2, 9, 2, 13, false, 0, 0},
        {"wholly to the right", 11, 0, 30, 10, false, 0, 0},
        {"one point inside", 3, 3, 3, 3, true, 0, 1},
        {"one point outside", 11, 3, 11, 3, false, 0, 0},
        {"an end not a number", nan, 5, 5, 5, false, 0, 0},
        {"an infinite end", -inf, 5, 5, 5, false, 0, 0},
        {"ends too far apart for a double", -1.5e308, 5, 1.5e308, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        double t0 = -1, t1 = -1;
        ASSERT_EQ(clipSegment(box, c.ax, c.ay, c.bx, c.by, t0, t1), c.kept) << c.what;
        if (!c.kept) continue;
        EXPECT_NEAR(t0, c.t0, 1e-12) << c.what;
        EXPECT_NEAR(t1, c.t1, 1e-12) << c.what;
    }
}

// A part of the line that must show, from (x0, y0) to (x1, y1) in data values.
struct Part {
    double x0, y0, x1, y1;
};

// The place of a value on the axis in pixels before rounding, from the axis's own fields.
double placeOn(const Axis& a, double v) {
    return a.logarithmic() ? std::log10(v / a.from) * a.scale + a.pixelStart
                           : (v - a.from) * a.scale + a.pixelStart;
}

// The distance of pixel (x, y) from the segment (ax, ay) to (bx, by).
double distance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    const double t =
        length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A window's pixels, taken once (0xRRGGBB; window coordinates, lower-left origin).
class WindowPixels {
public:
    explicit WindowPixels(HWND window) {
        static const ScratchDir scratch("zoomedline");
        const std::string path = scratch.file("window.png");
        EXPECT_TRUE(kvwin::headlessDriver()->savePng(window, path));
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            width_ = cairo_image_surface_get_width(image);
            height_ = cairo_image_surface_get_height(image);
            const int stride = cairo_image_surface_get_stride(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
            for (int row = 0; row < height_; ++row)
                std::memcpy(&pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_)],
                            data + static_cast<ptrdiff_t>(row) * stride,
                            static_cast<size_t>(width_) * 4);
        }
        cairo_surface_destroy(image);
        EXPECT_GT(width_, 0) << "no image of the window";
    }
    ULONG at(LONG x, LONG y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return pixels_[static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) +
                       static_cast<size_t>(x)] &
               0xFFFFFFu;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

class ZoomedLineTest : public windowsupport::WindowTest {};

TEST_F(ZoomedLineTest, EverySegmentShowsWhereItCrossesTheAxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> ys; // at x = 0, 1, 2, ...
        bool logarithmicY;
        double xFrom, xTo, yFrom, yTo;
        std::vector<Part> shown;
        bool marked = false; // with markers and error bars of 8 (none of them on the axes)
    };
    const Case cases[] = {
        {"both ends outside", {0, 8, 16, 24}, false, 1.3, 1.7, 10, 14, {{1.3, 10.4, 1.7, 13.6}}},
        // The marker of the point above and its error bar, which would cross the view, stay out.
        {"a marked point above the axes",
         {0, 8, 20, 8},
         false,
         1.2,
         2.8,
         10,
         14,
         {{1.2, 10.4, 1.5, 14}, {2.5, 14, 2.8, 10.4}},
         true},
        {"one end outside", {0, 8, 16, 24}, false, 1, 3, 10, 30, {{1.25, 10, 3, 24}}},
        {"a point off the axes between two on them",
         {10, 10, 100, 12, 12},
         false,
         0,
         4,
         0,
         20,
         {{0, 10, 1, 10}, {1, 10, 1 + 10.0 / 90, 20}, {3 - 8.0 / 88, 20, 3, 12}, {3, 12, 4, 12}}},
        // Straight in the logarithm of y: y = 8 * 2^(x - 1); the point at 0 has no place there.
        {"logarithmic y, both ends outside",
         {0, 8, 16, 24},
         true,
         1.3,
         1.7,
         10,
         14,
         {{1 + std::log2(1.25), 10, 1.7, 8 * std::pow(2, 0.7)}}},
        // The line joins the points either side of a gap, as without the zoom.
        {"a gap between two points off the axes",
         {0, 8, nan, 24, 32},
         false,
         1.5,
         2.5,
         10,
         22,
         {{1.5, 12, 2.5, 20}}},
        // Runs of points beyond one side pass over; the segments that enter, leave or cross the
        // axes from their ends still show. Beside the axes the runs zigzag over their height.
        {"runs off each side, entering, leaving and crossing",
         {50, -50, 50,  -50, 5,  50,  -50, 5,  50,  5,  // left
          5,  5,   5,                                   // entering, on the axes
          15, 30,  15,                                  // leaving through the top, above
          -5, -20, -5,                                  // top to bottom across, below
          5,  5,                                        // entering through the bottom
          5,  50,  -50, 5,   50, -50, 5,   50, -50, 5}, // leaving to the right, right
         false,
         9.5,
         20.5,
         0,
         10,
         {{9.5, 5, 12, 5},
          {12, 5, 12.5, 10},
          {15.25, 10, 15.75, 0},
          {18.5, 0, 19, 5},
          {19, 5, 20.5, 5}}},
        // A point beyond a corner begins a run beside one of its sides; the run's last point is
        // the start of the segment that leaves it, here across the lower-left corner.
        {"runs beyond the corners",
         {-5, 20,  -5,  20, -5, 20, -5, 20, -5, // beyond the lower-left and upper-left corners
          4,                                    // left, within the axes' height
          -4, -4,  -30, -1,                     // across the lower-left corner, below
          5,  5,                                // entering through the bottom
          25, 25,  11,  40, 12,                 // leaving through the top, above
          5,                                    // across the upper-right corner to the right
          50, -50, 5},                          // beyond the right-hand corners
         false,
         9.25,
         20.5,
         0,
         10,
         {{9.25, 2, 9.5, 0},
          {13 + 1.0 / 6, 0, 14, 5},
          {14, 5, 15, 5},
          {15, 5, 15.25, 10},
          {20 + 2.0 / 7, 10, 20.5, 8.5}}},
        {"diagonally through two corners",
         {0, 1, 2},
         false,
         0.25,
         0.75,
         0.25,
         0.75,
         {{0.25, 0.25, 0.75, 0.75}}},
        {"across from the left to the right",
         {5, 5},
         false,
         0.25,
         0.75,
         0,
         10,
         {{0.25, 5, 0.75, 5}}},
        // The last point of a run is a gap: the segment leaves from the point before it.
        {"a gap ending a run to the left",
         {5, 5, 5, 5, 5, 5, 5, 5, 2, nan, 8, 8},
         false,
         9.5,
         11,
         0,
         10,
         {{9.5, 6.5, 10, 8}, {10, 8, 11, 8}}},
        // Not above 0: gaps on a logarithmic axis, between points on it and ending a run below.
        {"logarithmic y, gaps in and after runs",
         {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 10, 0, // left; a gap
          10,   -1,   10,                                        // on the axes across a gap
          0.01, 0.01, 0.01, 0,                                   // below, a gap last
          50,   50,   50,   50,                                  // entering, leaving right
          50,   1000, 0.01},                                     // right
         true,
         9.5,
         20.5,
         1,
         100,
         {{9.5, 10, 12, 10},
          {12, 10, 12 + 1.0 / 3, 1},
          {15 + 4 / (2 + std::log10(50.0)), 1, 17, 50},
          {17, 50, 20.5, 50}}},
        // With markers and error bars, every point off the axes: only the line's parts show.
        {"marked runs off every side",
         {5,  50,  -50, 5,  50, -50, 5,  50, -50, 2, // left
          14, 40,  14,  12,                          // leaving through the top, above
          -2, -40, -2,  -3, -2, -2,  -2,             // top to bottom across, below
          5,  50,  -50, 5},                          // across the lower-right corner, right
         false,
         9.5,
         20.5,
         0,
         10,
         {{9.5, 8, 9 + 8.0 / 12, 10},
          {13 + 2.0 / 14, 10, 13 + 12.0 / 14, 0},
          {20 + 2.0 / 7, 0, 20.5, 1.5}},
         true},
    };
    // Each through the loop of a one-pixel line alone and through the loop of every other line.
    for (const bool reduced : {true, false})
        for (const Case& c : cases) {
            DataPlot::reduceColumns() = reduced;
            const std::string what = std::string(c.what) + (reduced ? "" : ", through every point");
            DataCollection datasets;
            DataObject* d = generated("line", static_cast<int>(c.ys.size()),
                                      [&](int i) { return c.ys[static_cast<size_t>(i)]; });
            d->colour = LineColour;
            if (c.marked) {
                d->flags |= DF_MARKERS | DF_YERR_UP | DF_YERR_DOWN | DF_XERR_LEFT | DF_XERR_RIGHT;
                d->yErrors = DoubleArray(static_cast<int>(c.ys.size()));
                d->xErrors = DoubleArray(static_cast<int>(c.ys.size()));
                for (int i = 0; i < d->count(); ++i) d->yErrors[i] = d->xErrors[i] = 8;
            }
            datasets.insert(d);
            datasets.selection.setSize(2);
            datasets.selection.set(0);
            DataWindow w(&datasets, 0, false);
            pumpWaiting();
            WinSetWindowPos(w.frame(), HWND_TOP, 20, 20, 520, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
            Plot& plot = *w.currentPlot();
            if (c.logarithmicY) plot.yAxis->flags |= Axis::Logarithmic;
            plot.xAxis->setRange(c.xFrom, c.xTo);
            plot.yAxis->setRange(c.yFrom, c.yTo);
            w.invalidate();
            pumpWaiting();
            ASSERT_TRUE(settle(w)) << what;
            const Axis& xa = *plot.xAxis;
            const Axis& ya = *plot.yAxis;
            ASSERT_LT(xa.pixelStart + 100, xa.pixelEnd) << what;
            ASSERT_LT(ya.pixelStart + 100, ya.pixelEnd) << what;
            const WindowPixels pixels(w.window());
            auto lit = [&](LONG x, LONG y) { return pixels.at(x, y) == LineColour; };
            // The parts in pixels.
            struct Pixels {
                double ax, ay, bx, by;
            };
            std::vector<Pixels> parts;
            for (const Part& p : c.shown)
                parts.push_back(
                    {placeOn(xa, p.x0), placeOn(ya, p.y0), placeOn(xa, p.x1), placeOn(ya, p.y1)});
            // Each part shows along its whole length: in every pixel column it spans (but the
            // columns of its ends) a pixel of the line lies on it.
            for (const Pixels& p : parts) {
                const LONG from = static_cast<LONG>(std::ceil(std::min(p.ax, p.bx))) + 1;
                const LONG to = static_cast<LONG>(std::floor(std::max(p.ax, p.bx))) - 1;
                std::ostringstream missing;
                for (LONG x = from; x <= to; ++x) {
                    bool found = false;
                    for (LONG y = ya.pixelStart; y <= ya.pixelEnd && !found; ++y)
                        found = lit(x, y) && distance(x, y, p.ax, p.ay, p.bx, p.by) <= 2;
                    if (!found) missing << ' ' << x;
                }
                EXPECT_EQ(missing.str(), "")
                    << what << ": columns of the part from (" << p.ax << ", " << p.ay << ") to ("
                    << p.bx << ", " << p.by << ") without its line";
            }
            // And no line within the axes that the data do not have.
            std::ostringstream strays;
            int strayCount = 0;
            for (LONG x = xa.pixelStart; x <= xa.pixelEnd; ++x)
                for (LONG y = ya.pixelStart; y <= ya.pixelEnd; ++y) {
                    if (!lit(x, y)) continue;
                    bool near = false;
                    for (const Pixels& p : parts)
                        near = near || distance(x, y, p.ax, p.ay, p.bx, p.by) <= 2;
                    if (!near && ++strayCount <= 10) strays << " (" << x << ", " << y << ")";
                }
            EXPECT_EQ(strayCount, 0)
                << what << ": line pixels off the data's line:" << strays.str();
        }
    DataPlot::reduceColumns() = true;
}

// Of a zoomed line only the points next to the axes' edges are followed one by one: a point
// beyond a side of the axes after one beyond it too is passed over. A line that crosses the
// axes between every two points is followed at every point of the zoom.
TEST_F(ZoomedLineTest, RunsOffOneSideOfTheAxesArePassedOver) {
    constexpr int Points = 100000;
    const double tau = 2 * std::acos(-1.0);
    auto sine = [tau](int i) { return std::sin(i * tau / 10000); }; // 10 periods
    auto zigzag = [](int i) { return i % 2 ? 1.0 : -1.0; };
    struct Case {
        const char* what;
        std::function<double(int)> y;
        double yFrom, yTo;
        bool marked;
        uint64_t atLeast, atMost; // points followed one by one in a paint
    };
    // x from 40,000 to 60,000: 80,000 points beside the axes, and 2 periods of the sine.
    const Case cases[] = {
        {"zoomed in x", sine, -1.5, 1.5, false, 1, 10},
        {"zoomed in x and y", sine, -0.2, 0.2, false, 4, 40},
        {"zoomed in x and y, with markers", sine, -0.2, 0.2, true, 4, 40},
        {"across the axes at every point", zigzag, -0.5, 0.5, false, 19000, 21000},
    };
    for (const Case& c : cases) {
        DataCollection datasets;
        DataObject* d = generated("line", Points, c.y);
        if (c.marked) d->flags |= DF_MARKERS;
        datasets.insert(d);
        datasets.selection.setSize(2);
        datasets.selection.set(0);
        DataWindow w(&datasets, 0, false);
        pumpWaiting();
        WinSetWindowPos(w.frame(), HWND_TOP, 20, 20, 520, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        Plot& plot = *w.currentPlot();
        plot.xAxis->setRange(40000, 60000);
        plot.yAxis->setRange(c.yFrom, c.yTo);
        w.invalidate();
        pumpWaiting();
        ASSERT_TRUE(settle(w)) << c.what;
        const uint64_t before = DataPlot::tracedPoints().load();
        w.invalidate();
        WinUpdateWindow(w.window());
        const uint64_t followed = DataPlot::tracedPoints().load() - before;
        EXPECT_GE(followed, c.atLeast) << c.what;
        EXPECT_LE(followed, c.atMost) << c.what;
    }
}

} // namespace
