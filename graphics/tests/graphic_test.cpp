// Graphics and composites: hit tests, moves, ownership, colours, selection frames; the colour
// table and the window rectangle.

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/tabletext.h"
#include "graphics/colortable.h"
#include "graphics/graph.h"
#include "graphics/pstextcanvas.h"
#include "graphics/rect.h"
#include "testhost.h"

namespace {

// Every test gets a Graph of its own; the graphics made in the tests are built on their own and
// never added to it.
class GraphicTest : public ::testing::Test {
protected:
    Graph graph;
};

TEST_F(GraphicTest, HitTestsAreStrictlyInside) {
    MultiGraphic box;
    box.GrRect::assign(GrRect::fromCorners(0, 0, 100, 100));
    auto* inner = new Graphic();
    inner->GrRect::assign(GrRect::fromCorners(10, 10, 20, 20));
    box.add(inner);
    // The hit list does not own its entries: box still owns inner and deletes it when box goes out
    // of scope.
    GraphicList hits = GraphicList::nonOwning();
    EXPECT_TRUE(box.hitTest(hits, Point(15, 15)));
    ASSERT_EQ(hits.count(), 1);
    EXPECT_EQ(hits.graphicAt(0), inner); // the member, not the composite
    // The list is emptied before the next probe, so graphicAt(0) holds only the new hit.
    hits.freeAll();
    EXPECT_TRUE(box.hitTest(hits, Point(50, 50)));
    EXPECT_EQ(hits.graphicAt(0), &box);
    hits.freeAll();
    EXPECT_FALSE(inner->hitTest(hits, Point(10, 15))); // on the edge
    inner->stateFlags &= ~Graphic::Pickable;
    inner->stateFlags |= Graphic::Selected;
    // A graphic that is not Pickable is not hit, even when it is selected and the point lies
    // inside it.
    EXPECT_FALSE(inner->hitTest(hits, Point(15, 15)));
    EXPECT_FALSE(inner->hitTestRect(hits, GrRect::fromCorners(10, 10, 20, 20)));
}

TEST_F(GraphicTest, CompositesMoveOwnAndShare) {
    auto* a = new MultiGraphic();
    MultiGraphic b;
    a->GrRect::assign(GrRect::fromCorners(10, 10, 50, 50));
    auto* member = new Graphic();
    member->GrRect::assign(GrRect(30, 40, 5, 5));
    a->add(member);
    // Moving the composite from (10,10) to (0,0) shifts its members by (-10,-10), so the member's
    // corner goes from (30,40) to (20,30).
    a->moveTo(0, 0);
    EXPECT_EQ(member->corner1(), Point(20, 30));
    b.add(member); // moves it
    EXPECT_EQ(a->count(), 0);
    EXPECT_EQ(member->parent, &b);
    auto* shared = new Graphic();
    shared->stateFlags |= Graphic::Shared;
    a->add(shared);
    delete a; // a shared member survives its composite
    EXPECT_EQ(shared->parent, nullptr);
    delete shared;
    delete member; // leaves b on its own
    EXPECT_EQ(b.count(), 0);
}

TEST_F(GraphicTest, ColoursInherit) {
    MultiGraphic parent;
    auto* child = new Graphic();
    parent.add(child);
    // With no colours of its own the child reports the defaults, 1 for the foreground and 0 for
    // the background, and then follows the parent's foreColor.
    EXPECT_EQ(child->color(true), 1);
    EXPECT_EQ(child->color(false), 0);
    parent.foreColor = 5;
    EXPECT_EQ(child->color(true), 5);
    // With the last argument true, setColors pushes the colours down to members; the child's
    // foreColor becomes 4, the second argument.
    parent.setColors(3, 4, true);
    EXPECT_EQ(child->foreColor, 4);
    parent.resetColors(true);
    EXPECT_EQ(child->backColor, -1);
}

TEST_F(GraphicTest, SelectionFrameIsErasedByDrawingItAgain) {
    TestHost host(120, 120);
    host.surface.fillPattern();
    const auto before = host.surface.pixels();
    Graphic g;
    g.GrRect::assign(GrRect::fromCorners(30, 30, 80, 100));
    g.layoutFlags |= Graphic::Handles;
    // Selecting a graphic that is already selected draws nothing more. Deselecting draws the frame
    // again, which brings back the pattern that was there before.
    g.setSelected(true, host.surface.hps());
    g.setSelected(true, host.surface.hps()); // already selected: drawn once
    EXPECT_NE(host.surface.pixels(), before);
    g.setSelected(false, host.surface.hps());
    EXPECT_EQ(host.surface.pixels(), before);
    // Without a presentation space the graphic stays unselected.
    g.setSelected(true, NULLHANDLE);
    EXPECT_FALSE(g.isSelected());
}

TEST_F(GraphicTest, DragAndCentre) {
    MultiGraphic parent;
    parent.GrRect::assign(GrRect::fromCorners(0, 0, 100, 100));
    auto* g = new Graphic();
    g->GrRect::assign(GrRect(0, 0, 10, 10));
    parent.add(g);
    g->layoutFlags = Graphic::CenterX;
    g->centerOnParent(); // not movable
    EXPECT_EQ(g->x, 0);
    g->stateFlags |= Graphic::Movable;
    // CenterX centres only horizontally: (100 - 10) / 2 = 45, and y stays 0.
    g->centerOnParent();
    EXPECT_EQ(g->corner1(), Point(45, 0));
    // Even a zero-length drag marks the graphic as moved by the user.
    g->dragBy(Point(0, 0));
    EXPECT_TRUE(g->stateFlags & Graphic::UserMoved);
}

TEST(ColorTableTest, IndexRules) {
    ColorTable t;
    for (int i = 0; i < 16; ++i) t.append(i * 0x10101);
    EXPECT_EQ(t.count(), 16);
    // An unknown colour is appended at index 16. The table's count() grows to 24 while used counts
    // the 17 entries filled.
    EXPECT_EQ(t.indexOf(0x123456), 16);
    EXPECT_EQ(t.count(), 24);
    EXPECT_EQ(t.used, 17);
    EXPECT_EQ(t.indexOf(0x30303), 3);
    // Indices -2 and -1 give white and black, -3 gives the same colour as index 0, and an index
    // past used gives 0.
    EXPECT_EQ(t.rgbAt(-2), 0xFFFFFF);
    EXPECT_EQ(t.rgbAt(-1), 0);
    EXPECT_EQ(t.rgbAt(-3), t.rgbAt(0));
    EXPECT_EQ(t.rgbAt(17), 0);
    // An empty table installs a copy of the space's default table.
    gpitest::TestSurface s(4, 4);
    ColorTable empty;
    EXPECT_TRUE(empty.install(s.hps()));
    EXPECT_EQ(empty.used, 16);
    EXPECT_EQ(empty.rgbAt(2), kDefaultColorTable[2]);
    // A space that has a logical table already is not read.
    ColorTable again;
    // After install the space has a logical table, so loadFromPS refuses to read it.
    EXPECT_FALSE(again.loadFromPS(s.hps()));
}

TEST(RectTest, Geometry) {
    Rect r(10, 20, 30, 40, false);
    // A negative x leaves the left edge at 10, and the height of 40 carries the top to 90.
    r.moveTo(-1, 50);
    EXPECT_EQ(r.rectl.xLeft, 10);
    EXPECT_EQ(r.rectl.yBottom, 50);
    EXPECT_EQ(r.rectl.yTop, 90);
    const Rect copy = r;
    // A size of 0 by 0 leaves the rectangle as it was.
    r.setSize(0, 0);
    EXPECT_TRUE(r.equals(copy));
    // Each side moves out by half the amount: the left edge goes from 10 to 8 and the top from 90
    // to 93.
    r.inflate(4, 6);
    EXPECT_EQ(r.rectl.xLeft, 8);
    EXPECT_EQ(r.rectl.yTop, 93);
    EXPECT_EQ(r.corner(7).x, r.rectl.xLeft);
    std::ostringstream out;
    Rect(1, 2, 3, 4, true).print(out);
    // print writes both x edges, then two spaces, then both y edges, and scan reads this form
    // back.
    EXPECT_EQ(out.str(), "1 3  2 4\n");
    std::istringstream in(out.str());
    Rect back;
    ASSERT_TRUE(back.scan(in));
    EXPECT_TRUE(back.equals(Rect(1, 2, 3, 4, true)));
}

TEST(TextCanvasTest, TableDrawsThroughASpace) {
    gpitest::TestSurface s(200, 60);
    PsTextCanvas canvas(s.hps());
    canvas.moveTo(POINTL{5, 45});
    EXPECT_EQ(canvas.currentPosition().x, 5);
    TableText table;
    table.add("Rate\t0.25");
    table.add("Error\t0.01");
    table.recomputeTabs();
    table.draw(canvas, 8, 16, 0, -1, 0);
    // Only some of the surface must change from white; this shows the table drew through the
    // canvas without checking where.
    EXPECT_LT(s.count(0xFFFFFF), 200 * 60);
}

} // namespace
