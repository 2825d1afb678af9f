// A plot with a linear and a logarithmic axis, a title and a free text, drawn into a memory
// presentation space and compared with the reference image (tolerantly: fonts may render a
// little differently from one machine to another).

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plotfixture.h"
#include "testhost.h"

namespace {

const std::string kReference = std::string(KALVOR_TEST_DATA_DIR) + "/plot_reference.png";

// Draws the whole graph as a paint would.
void paint(Graph& graph, HPS hps) {
    graph.layout();
    graph.draw(hps);
    graph.endDraw(hps);
}

// Pixels whose colour differs clearly from the reference.
int differingPixels(cairo_surface_t* image, cairo_surface_t* reference) {
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (cairo_image_surface_get_width(reference) != w ||
        cairo_image_surface_get_height(reference) != h)
        return w * h;
    cairo_surface_flush(image);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        auto* a = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) +
                                              y * cairo_image_surface_get_stride(image));
        auto* b = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(reference) +
                                              y * cairo_image_surface_get_stride(reference));
        for (int x = 0; x < w; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a[x] >> shift) & 0xFF) -
                             static_cast<int>((b[x] >> shift) & 0xFF)) > 64) {
                    ++differing;
                    break;
                }
    }
    return differing;
}

TEST(PlotImage, AxesTicksLabelsAndTexts) {
    TestHost host(640, 480);
    host.surface.fill(0xFFFFFF);
    RangeGraph graph(&host);
    graph.addPlot();
    graph.setColors(0, 7, false);
    graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
    RangePlot& plot = *graph.plot();
    plot.x1 = 0, plot.x2 = 60, plot.y1 = 2, plot.y2 = 800;
    plot.setTitle("Absorbance against time");
    plot.xAxis->setTitle("Time (s)");
    plot.yAxis->setTitle("Absorbance");
    plot.xAxis->flags |= Axis::MinorOnAxis;
    plot.yAxis->flags |= Axis::Logarithmic | Axis::MinorOnAxis;
    auto* note = new GrText("k = 0.25 per s", 0, 0);
    note->lineAt(1)->setText("two lines");
    plot.add(note);
    note->dragBy(Point(420, 330));
    paint(graph, host.surface.hps());

    const std::string out = std::string(KALVOR_TEST_OUTPUT_DIR) + "/plot.png";
    ASSERT_EQ(cairo_surface_write_to_png(host.surface.surface(), out.c_str()),
              CAIRO_STATUS_SUCCESS);
    if (std::getenv("KALVOR_UPDATE_REFERENCE"))
        std::filesystem::copy_file(out, kReference,
                                   std::filesystem::copy_options::overwrite_existing);
    cairo_surface_t* reference = cairo_image_surface_create_from_png(kReference.c_str());
    ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS)
        << "no reference " << kReference;
    const int differing = differingPixels(host.surface.surface(), reference);
    cairo_surface_destroy(reference);
    EXPECT_LE(differing, 640 * 480 / 200) << "see " << std::filesystem::absolute(out);

    // The frame's corners lie on the data area of a 640 by 480 window.
    EXPECT_EQ(GrRect(plot), GrRect::fromCorners(76, 77, 564, 443));
    EXPECT_EQ(host.surface.at(76, 77), 0x000000u);
}

} // namespace
