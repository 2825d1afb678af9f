// The selection list and the mouse tracker on their own: frames in a memory space, drag bounds,
// picks, the drag offset and the tracker's stream record.

#include <gtest/gtest.h>

#include "bytes.h"
#include "foundation/objstream.h"
#include "graphics/graph.h"
#include "graphics/mouse.h"
#include "graphics/selectlist.h"
#include "testhost.h"

namespace {

// Packs the coordinates as two SHORTs, the form in which mouse messages carry the pointer
// position; values beyond the SHORT range are cut by the cast.
MPARAM at(int x, int y) {
    return MPFROM2SHORT(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

class SelectionTest : public ::testing::Test {
protected:
    // The pattern fill comes before any frame is drawn, so the pixel comparisons can tell frames
    // from background; enable(true) is needed because a disabled list selects nothing, as the
    // first test shows.
    SelectionTest() : host(200, 200), graph(&host) {
        host.surface.fillPattern();
        selection.graph = &graph;
        selection.enable(true);
    }
    Graphic* box(int x1, int y1, int x2, int y2, bool movable) {
        auto* g = new Graphic(&graph);
        g->GrRect::assign(GrRect::fromCorners(x1, y1, x2, y2));
        g->setState(Graphic::Movable, movable);
        graph.add(g);
        return g;
    }
    // listOf gathers the graphics into a list made by nonOwning, the form handed to setTo, addAll
    // and removeAll.
    GraphicList listOf(std::initializer_list<Graphic*> items) {
        GraphicList l = GraphicList::nonOwning();
        for (Graphic* g : items) l.insert(g);
        return l;
    }

    TestHost host;
    Graph graph;
    SelectList selection;
};

TEST_F(SelectionTest, FramesFollowTheListAndVanishWithIt) {
    const auto before = host.surface.pixels();
    Graphic* a = box(20, 20, 60, 60, true);
    Graphic* b = box(100, 100, 150, 150, false);
    selection.setTo(listOf({a, b}));
    selection.addAll(listOf({a})); // held once
    EXPECT_EQ(selection.count(), 2);
    EXPECT_NE(host.surface.pixels(), before);
    selection.setTo(listOf({b})); // a goes, b stays as it is
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    selection.removeAll(listOf({b}));
    EXPECT_EQ(selection.count(), 0);
    // Removing the last frame must leave every pixel as it was before any frame was drawn.
    EXPECT_EQ(host.surface.pixels(), before);

    selection.add(a, host.surface.hps());
    EXPECT_FALSE(selection.enable(false)); // switching off clears
    EXPECT_FALSE(a->isSelected());
    selection.add(a, host.surface.hps()); // off: nothing is selected
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(host.surface.pixels(), before);
}

TEST_F(SelectionTest, DragBoundsAndPicks) {
    Graphic* a = box(20, 20, 60, 60, true);
    Graphic* b = box(40, 40, 100, 90, true);
    Graphic* fixed = box(120, 120, 180, 180, false);
    GrRect outline;
    selection.setTo(listOf({a, b, fixed}));
    int n = 0;
    // The point (50, 50) lies in both a (20..60) and b (40..100 by 40..90); a comes first in the
    // list, and n counts every selected graphic hit.
    EXPECT_EQ(selection.pickTop(Point(50, 50), n), a); // overlapping: the first, and both counted
    EXPECT_EQ(n, 2);
    EXPECT_EQ(selection.pickTop(Point(5, 5), n), nullptr);
    EXPECT_EQ(n, 0);

    EXPECT_EQ(selection.dragBounds(Point(150, 150), outline), 1); // only inside the fixed one
    EXPECT_FALSE(selection.holds(fixed));                         // which left the selection
    EXPECT_EQ(selection.dragBounds(Point(50, 50), outline), 0);
    // The outline is the union of the movable boxes, x 20..100 and y 20..90, grown by one on each
    // side.
    EXPECT_EQ(outline, GrRect::fromCorners(19, 19, 101, 91));
    // Moving by (5, -5) takes a's corner from (20, 20) to (25, 15) and flags each moved graphic as
    // UserMoved.
    selection.dragAll(Point(5, -5));
    EXPECT_EQ(a->corner1(), Point(25, 15));
    EXPECT_TRUE(b->stateFlags & Graphic::UserMoved);

    selection.setTo(listOf({fixed}));
    // With only the fixed box selected the code is 2 and the selection is emptied.
    EXPECT_EQ(selection.dragBounds(Point(150, 150), outline), 2);
    EXPECT_EQ(selection.count(), 0);
}

TEST(MouseTest, DragOffsetIsTheWholeMove) {
    Mouse m; // no window: nothing is drawn
    m.beginDrag(at(50, 50), GrRect::fromCorners(40, 40, 80, 70));
    EXPECT_TRUE(m.dragging());
    // The outline starts at (40, 40); after the pointer goes from (50, 50) to (70, 45) it has
    // moved by (20, -5) to (60, 35).
    m.move(at(55, 52));
    m.move(at(70, 45));
    EXPECT_EQ(m.start, Point(60, 35)); // the outline follows the pointer
    Point offset;
    EXPECT_TRUE(m.endDrag(at(72, 61), offset));
    // The offset is the end point minus the drag's first point, (72 - 50, 61 - 50); a second
    // endDrag finds no drag and returns false.
    EXPECT_EQ(offset, Point(22, 11));
    EXPECT_FALSE(m.endDrag(at(90, 90), offset));
    m.move(at(9, 8));
    EXPECT_EQ(m.position(), Point(9, 8));
    // Without a window no rubber band is tracked.
    m.buttonDown(at(10, 10), nullptr);
    EXPECT_FALSE(m.tracking());
}

TEST(MouseTest, StreamRecord) {
    Mouse m(0x1234);
    m.start = Point(1, 2);
    m.current = Point(-3, 4);
    m.rect = GrRect::fromCorners(5, 6, 7, 8);
    m.flags = Mouse::HasRectangle | Mouse::BoxShown;
    m.keys = 0x18;
    m.time = 420;
    ObjMStream out;
    m.write(out);
    Bytes golden;
    // Eleven 32-bit values: start, current, the rectangle's four coordinates, flags, keys and
    // time; the constructor's handle 0x1234 is not among them.
    golden.i32(1).i32(2).i32(-3).i32(4).i32(5).i32(6).i32(7).i32(8).i32(0x30).i32(0x18).i32(420);
    EXPECT_EQ(out.bytes(), golden.data);

    ObjMStream in(out.bytes());
    Mouse back;
    back.read(in);
    EXPECT_EQ(back.rect, m.rect);
    EXPECT_EQ(back.flags, m.flags);
    EXPECT_EQ(back.time, 420u);
    EXPECT_EQ(back.window, NULLHANDLE); // the handle is not stored
    // Twenty bytes hold only five of the eleven values; the read fails and even start, whose bytes
    // are present, is left at its default.
    ObjMStream truncated(out.bytes().substr(0, 20));
    Mouse untouched;
    untouched.read(truncated);
    EXPECT_NE(truncated.status, ObjStream::Good);
    EXPECT_EQ(untouched.start, Point());
}

} // namespace
