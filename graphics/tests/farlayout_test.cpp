// Layouts of graphics pushed to the ends of the coordinate range: texts, axes and their labels,
// window rectangles. Their arithmetic saturates (a graphic stays at the edge it was pushed to),
// and records holding a direction, a spacing or corners no drawing can use are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "graphics/axis.h"
#include "graphics/graph.h"
#include "graphics/graphicsclasses.h"
#include "graphics/grtext.h"
#include "graphics/plot.h"
#include "graphics/rect.h"
#include "platform/pmdos.h"
#include "platform/pssurface.h"
#include "plotfixture.h"
#include "testhost.h"

namespace {

// "At an end of the range": a graphic pushed there and centred again stays beyond it.
constexpr double Near = 1 << 28;

class FarLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        freeClassRegistry();
        registerFoundationClasses();
        registerRectClass();
        registerGraphicsClasses();
    }
    FarLayout() : host(640, 480), graph(&host) { graph.addPlot(); }
    ~FarLayout() override { clearBeepLog(); }

    Plot& plot() { return *graph.currentPlot; }

    // Lays the graph out and draws it, as a paint does.
    void paint() {
        graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
        graph.layout();
        graph.calcBounds();
        graph.draw(host.surface.hps());
        graph.endDraw(host.surface.hps());
    }

    TestHost host;
    RangeGraph graph; // data from 0 to 1 on both axes
};

// An input of the graphics fuzz target (fuzz/seeds/graphics).
std::string seed(const char* name) {
    std::ifstream in(std::string(KALVOR_TEST_DATA_DIR) + "/../../../fuzz/seeds/graphics/" + name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fuzzer's findings and their neighbours, as the fuzz target runs them (a graph without a
// window, a space that keeps nothing): texts whose line spacing of 2^27 pushes their hidden lines
// to an end of the range at several angles and alignments, alone or as an axis title, laid out
// twice; groups of axes whose stored direction is 2^24 pixels long, horizontal or vertical.
// Records with such a spacing or direction are damaged; those with the widest spacing a record
// may hold read, lay out and draw.
TEST(FarInputs, FuzzFindingsAreRefusedAndTheirNeighboursLayOut) {
    freeClassRegistry();
    registerFoundationClasses();
    registerRectClass();
    registerGraphicsClasses();
    const HPS nowhere = psCreateOnSurface(PsTarget{});
    const struct {
        const char* name;
        bool reads;
    } cases[] = {
        {"text_spacing_2_27_hidden_lines_as_reported", false},
        {"text_hidden_lines_angle_-90_centred_spacing_2_27", false},
        {"text_hidden_lines_angle_-90_right_spacing_2_27", false},
        {"text_hidden_lines_angle_60_centred_spacing_2_27", false},
        {"text_hidden_lines_angle_60_right_spacing_2_27", false},
        {"xaxis_title_hidden_lines_17_spacing_2_27", false},
        {"yaxis_title_hidden_lines_40_spacing_2_27", false},
        {"axes_group_direction_2_24", false},
        {"axes_group_direction_2_24_vertical", false},
        {"axes_group_both_direction_2_24", false},
        {"text_hidden_lines_angle_-90_centred_spacing_2_15", true},
        {"text_hidden_lines_angle_60_right_spacing_2_15", true},
        {"yaxis_title_hidden_lines_40_spacing_2_15", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = seed(c.name);
        ASSERT_FALSE(bytes.empty()) << "the seed is missing";
        Graph graph;
        graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
        ObjMStream in(bytes);
        std::unique_ptr<BaseObj> obj(in.readObject());
        EXPECT_EQ(in.status == ObjStream::Good, c.reads);
        if (auto* g = dynamic_cast<Graphic*>(obj.get()); g && in.status == ObjStream::Good) {
            g->layout();
            g->calcBounds();
            g->draw(nowhere);
            g->endDraw(nowhere);
        }
    }
    psDestroy(nowhere);
    clearBeepLog();
}

// A text whose line spacing reaches the end of the range (no record holds one: a program may set
// it), with hidden lines of empty bounds, at each angle and alignment: the first layout pushes the
// hidden lines to the edge, the second measures the shown ones against them. The lines stay at
// the edge rather than wrapping around to the other side.
TEST_F(FarLayout, HiddenLinesAtTheEdgeLayOutAgain) {
    const float angles[] = {0, 30, 90, -90, 135, 180, 270};
    const uint32_t alignments[] = {0, GrText::AlignCenter, GrText::AlignRight, GrText::AlignAnchor};
    for (const float angle : angles) {
        for (const uint32_t alignment : alignments) {
            for (const int32_t spacing : {1 << 27, INT32_MAX, INT32_MIN}) {
                SCOPED_TRACE(testing::Message() << "angle " << angle << " alignment 0x" << std::hex
                                                << alignment << std::dec << " spacing " << spacing);
                auto* text =
                    new GrText("Shown", angle, alignment | Graphic::CenterX | Graphic::CenterY);
                text->spacing = spacing;
                for (int i = 1; i <= 17; ++i) text->lineAt(i)->setState(Graphic::Visible, false);
                plot().add(text);
                paint();
                paint();
                // The lines run along (sin, -cos) of the angle, times the spacing.
                const Point far = text->line(17)->center();
                const double r = angle * std::numbers::pi / 180, sign = spacing > 0 ? 1 : -1;
                if (std::fabs(std::sin(r)) > 0.1) {
                    EXPECT_GT(far.x * sign * std::sin(r) / std::fabs(std::sin(r)), Near);
                }
                if (std::fabs(std::cos(r)) > 0.1) {
                    EXPECT_GT(-far.y * sign * std::cos(r) / std::fabs(std::cos(r)), Near);
                }
                EXPECT_LE(text->x, text->corner2.x);
                EXPECT_LE(text->y, text->corner2.y);
                delete text;
            }
        }
    }
}

// An axis title with far hidden lines, and axes drawn along a direction no record may hold: the
// marks and label boxes end at the edge of the range, and the later axis of the plot measures its
// labels against the earlier one's there.
TEST_F(FarLayout, AxesAlongAFarDirectionDrawAtTheEdge) {
    const Point directions[] = {{1 << 24, 0}, {0, 1 << 24}, {-(1 << 24), 0}, {0, -(1 << 24)}};
    for (const Point& d : directions) {
        SCOPED_TRACE(testing::Message() << "direction " << d.x << "," << d.y);
        for (Axis* axis : {static_cast<Axis*>(plot().xAxis), static_cast<Axis*>(plot().yAxis)}) {
            axis->direction = d;
            axis->flags |= Axis::MajorOnAxis | Axis::MajorOnOpposite | Axis::AxisLine;
            axis->title->spacing = INT32_MAX;
            axis->title->lineAt(3)->setState(Graphic::Visible, false);
        }
        paint();
        paint();
        Axis& later = *plot().yAxis;
        ASSERT_GT(later.ticks.count(), 0);
        bool atTheEdge = false;
        for (int i = 0; i < later.ticks.count(); ++i) {
            const Tick* t = later.ticks.tick(i);
            if (std::abs(int64_t{t->foot().x}) > Near || std::abs(int64_t{t->foot().y}) > Near)
                atTheEdge = true;
        }
        EXPECT_TRUE(atTheEdge);
    }
}

// Label boxes at the ends of the range meet others there, either way along either axis form.
TEST(FarLabels, BoxesAtTheEdgeMeetWithoutOverflow) {
    const struct {
        RECTL own, other;
        int hidden;
    } cases[] = {
        {{INT32_MAX - 10, 0, INT32_MAX, 10}, {INT32_MAX - 5, 0, INT32_MAX, 10}, 1},
        {{0, INT32_MAX - 10, 10, INT32_MAX}, {0, INT32_MAX - 5, 10, INT32_MAX}, 1},
        {{INT32_MIN, 0, INT32_MIN + 10, 10}, {INT32_MAX - 5, 0, INT32_MAX, 10}, 0},
        {{0, INT32_MAX - 10, 10, INT32_MAX}, {0, INT32_MIN, 10, INT32_MIN + 10}, 0},
        {{INT32_MAX - 20, 0, INT32_MAX - 10, 10}, {INT32_MAX - 7, 0, INT32_MAX, 10}, 1},
        {{INT32_MAX - 20, 0, INT32_MAX - 10, 10}, {INT32_MAX - 5, 0, INT32_MAX, 10}, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TickList ticks;
        ticks.addTick(Point(0, 0), Point(1, 0), 5, 15, "1");
        ticks.tick(0)->labelBox = cases[i].own;
        EXPECT_EQ(ticks.hideLabelsMeeting({cases[i].other}, 4), cases[i].hidden) << "case " << i;
    }
}

TEST(FarRecords, DirectionsAndSpacingsNoDrawingCanUseAreRefused) {
    freeClassRegistry();
    registerFoundationClasses();
    registerRectClass();
    registerGraphicsClasses();
    Graph graph;
    auto reads = [](const BaseObj& obj) {
        ObjMStream out;
        out.writeObject(&obj);
        ObjMStream in(out.bytes());
        std::unique_ptr<BaseObj> back(in.readObject());
        return in.status == ObjStream::Good && back != nullptr;
    };
    const struct {
        Point direction;
        bool good;
    } directions[] = {{{1, 0}, true},          {{0, 1}, true},         {{-1, 1}, true},
                      {{2, 0}, false},         {{0, -2}, false},       {{1 << 24, 0}, false},
                      {{INT32_MIN, 0}, false}, {{0, INT32_MAX}, false}};
    for (const auto& c : directions) {
        XAxis axis(0, 1, "x");
        axis.direction = c.direction;
        EXPECT_EQ(reads(axis), c.good) << c.direction.x << "," << c.direction.y;
    }
    for (const int32_t spacing : {GrText::MaxSpacing, -GrText::MaxSpacing, GrText::MaxSpacing + 1,
                                  -GrText::MaxSpacing - 1, Graphic::MaxStoredCoordinate}) {
        GrText text("x", 0, 0);
        text.spacing = spacing;
        EXPECT_EQ(reads(text), spacing >= -GrText::MaxSpacing && spacing <= GrText::MaxSpacing)
            << spacing;
    }
    const int32_t far = Graphic::MaxStoredCoordinate;
    for (const RECTL& r : {RECTL{-far, -far, far, far}, RECTL{0, 0, far + 1, 0},
                           RECTL{INT32_MIN, 0, 0, 0}, RECTL{0, 0, 0, INT32_MAX}}) {
        const Rect rect(r, NULLHANDLE);
        EXPECT_EQ(reads(rect), r.xLeft == -far) << r.xLeft << " " << r.xRight << " " << r.yTop;
    }
}

// A window rectangle's arithmetic at the ends of the range stays at the edge.
TEST(FarRects, ArithmeticStaysAtTheEdge) {
    Rect r(INT32_MAX - 5, INT32_MIN + 5, 10, -10, false);
    EXPECT_EQ(r.rectl.xRight, INT32_MAX);
    EXPECT_EQ(r.rectl.yTop, INT32_MIN);
    Rect wide(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true);
    EXPECT_EQ(wide.width(), INT32_MAX);
    EXPECT_EQ(wide.center().x, 0);
    wide.moveBy(-10, 10);
    EXPECT_EQ(wide.rectl.xLeft, INT32_MIN);
    EXPECT_EQ(wide.rectl.yTop, INT32_MAX);
    wide.inflate(INT32_MAX, INT32_MAX);
    EXPECT_EQ(wide.rectl.xLeft, INT32_MIN);
    wide.setSize(INT32_MAX, 0);
    EXPECT_EQ(wide.rectl.xRight, -1);
    Rect moved(0, 0, 10, 10, true);
    moved.moveTo(INT32_MAX - 3, INT32_MAX);
    EXPECT_EQ(moved.rectl.xRight, INT32_MAX);
    moved.moveCenterTo(INT32_MIN, INT32_MIN);
    EXPECT_EQ(moved.rectl.xLeft, INT32_MIN);
    EXPECT_LE(moved.rectl.xLeft, moved.rectl.xRight);
}

} // namespace
