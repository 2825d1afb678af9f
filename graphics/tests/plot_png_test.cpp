// Titled plots written as PNG images into the build tree, one with linear and one with
// logarithmic axes, for a look by eye; the test checks the frame and that labels were drawn.

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "plotfixture.h"
#include "testhost.h"

namespace {

struct Case {
    const char* file;
    bool logarithmic;
    double x1, x2, y1, y2;
    const char* title;
    const char* xTitle;
    const char* yTitle;
};

// Dark pixels in a band of rows or columns outside the frame (where the labels are).
int darkPixels(TestHost& host, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if ((host.surface.at(x, y) & 0xFF) < 0x80) ++n;
    return n;
}

TEST(PlotPng, TitledLinearAndLogarithmicPlots) {
    const Case cases[] = {
        {"plot_linear.png", false, -0.5, 12.5, -40, 115, "Fluorescence decay", "Time (min)",
         "Intensity (a.u.)"},
        {"plot_log.png", true, 0.02, 300, 1e-3, 40, "Dose response", "Concentration (uM)",
         "Rate (1/s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestHost host(640, 480);
        host.surface.fill(0xFFFFFF);
        RangeGraph graph(&host);
        graph.addPlot();
        graph.setColors(0, 7, false);
        graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
        RangePlot& plot = *graph.plot();
        plot.x1 = c.x1, plot.x2 = c.x2, plot.y1 = c.y1, plot.y2 = c.y2;
        plot.setTitle(c.title);
        plot.xAxis->setTitle(c.xTitle);
        plot.yAxis->setTitle(c.yTitle);
        for (Axis* a : {static_cast<Axis*>(plot.xAxis), static_cast<Axis*>(plot.yAxis)}) {
            a->flags |= Axis::MinorOnAxis;
            if (c.logarithmic) a->flags |= Axis::Logarithmic;
        }
        ASSERT_TRUE(graph.layout());
        graph.draw(host.surface.hps());
        graph.endDraw(host.surface.hps());
        const std::string out = std::string(KALVOR_TEST_OUTPUT_DIR) + "/" + c.file;
        ASSERT_EQ(cairo_surface_write_to_png(host.surface.surface(), out.c_str()),
                  CAIRO_STATUS_SUCCESS);

        EXPECT_EQ(GrRect(plot), GrRect::fromCorners(76, 77, 564, 443));
        EXPECT_EQ(host.surface.at(76, 77), 0x000000u); // the frame's corner
        EXPECT_EQ(host.surface.at(320, 443), 0x000000u);
        EXPECT_GT(darkPixels(host, 60, 50, 580, 75), 40);    // x labels below the frame
        EXPECT_GT(darkPixels(host, 40, 80, 74, 440), 40);    // y labels left of it
        EXPECT_GT(darkPixels(host, 200, 450, 440, 475), 20); // the title above
        EXPECT_GE(plot.xAxis->ticks.count(), 5);
        EXPECT_GE(plot.yAxis->ticks.count(), 5);
    }
}

} // namespace
