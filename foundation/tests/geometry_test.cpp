/*
 * Checks Point, GrRect and PointArray: their records written to and read back from an in-memory
 * ObjMStream against fixed byte strings, the rejection of records cut short or holding impossible
 * counts, and their arithmetic and shape operations. Each test starts and ends with an empty class
 * registry, and SetUp registers only the readers of these three classes so that readObject can
 * rebuild their records. written and readBack are the fixture's two directions through the stream.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/grrect.h"
#include "foundation/objstream.h"
#include "foundation/point.h"
#include "foundation/pointarray.h"
#include "foundation/tests/bytes.h"

// Readable failure messages.
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
// GrRect is printed as its base point, which it has as a Point (see MovingTheBasePoint...),
// followed by corner2.
void PrintTo(const GrRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ")-(" << r.corner2.x << ", " << r.corner2.y << ")";
}

namespace {

// Point (3, -2); GrRect (1, 2) to (4, 6); PointArray of (1, 2) and (-1, 0): tagged records.
const std::string GoldenPoint = bytes({0x19, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF});
const std::string GoldenRect =
    bytes({0x1A, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0});
const std::string GoldenArray =
    bytes({0x1C, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});

class GeometryTest : public ::testing::Test {
protected:
    // Emptying the registry first keeps registrations from earlier tests out of this one.
    void SetUp() override {
        freeClassRegistry();
        registerClass(Point::ClassId, Point::newFromStream);
        registerClass(PointArray::ClassId, PointArray::newFromStream);
        registerClass(GrRect::ClassId, GrRect::newFromStream);
    }
    void TearDown() override { freeClassRegistry(); }

    std::string written(const BaseObj& obj) {
        ObjMStream out;
        out.writeObject(&obj);
        return out.bytes();
    }
    template <class T>
    std::unique_ptr<T> readBack(const std::string& data, int& status) {
        ObjMStream in(data);
        std::unique_ptr<BaseObj> obj(in.readObject());
        status = in.status;
        return std::unique_ptr<T>(dynamic_cast<T*>(obj.release()));
    }
};

TEST_F(GeometryTest, GoldenRecordsRoundTrip) {
    EXPECT_EQ(written(Point(3, -2)), GoldenPoint);
    // The constructor takes position then size: (1, 2) with size 3 by 4 has its far corner at (4,
    // 6), as the read-back check below expects.
    EXPECT_EQ(written(GrRect(1, 2, 3, 4)), GoldenRect);
    POINTL pts[] = {{1, 2}, {-1, 0}};
    EXPECT_EQ(written(PointArray(pts, 2)), GoldenArray);

    int status = 0;
    auto p = readBack<Point>(GoldenPoint, status);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, Point(3, -2));
    auto r = readBack<GrRect>(GoldenRect, status);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, GrRect::fromCorners(1, 2, 4, 6));
    auto a = readBack<PointArray>(GoldenArray, status);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 2);
    EXPECT_EQ((*a)[1].x, -1);
    // status is overwritten by each readBack, so this checks the last read, of the array.
    EXPECT_EQ(status, 0);
    // Writing the array read back gives the same bytes, so reading loses nothing.
    EXPECT_EQ(written(*a), GoldenArray);
}

// Every prefix of every record, from one byte to one short of whole, must fail with status -2.
TEST_F(GeometryTest, TruncatedAndOversizedRecordsFail) {
    for (const std::string& golden : {GoldenPoint, GoldenRect, GoldenArray}) {
        for (std::size_t len = 1; len < golden.size(); ++len) {
            ObjMStream in(golden.substr(0, len));
            std::unique_ptr<BaseObj> obj(in.readObject());
            EXPECT_EQ(in.status, -2) << "id " << int(golden[0]) << " length " << len;
        }
    }
    // The count is written in host byte order before 16 zero bytes; a count of 3, a negative one
    // and the largest int32 must each fail and leave the array empty.
    for (int32_t n : {3, -1, std::numeric_limits<int32_t>::max()}) {
        std::string record(reinterpret_cast<const char*>(&n), 4);
        ObjMStream in(record + std::string(16, '\0'));
        PointArray a;
        a.read(in);
        EXPECT_EQ(in.status, -2) << n;
        EXPECT_EQ(a.count(), 0);
    }
}

TEST_F(GeometryTest, PointArithmetic) {
    Point p(7, -3);
    EXPECT_EQ(p.transposed(), Point(-3, 7));
    EXPECT_EQ(p.plus(Point(1, 1)), Point(8, -2));
    EXPECT_EQ(p.minus(Point(1, 1)), Point(6, -4));
    EXPECT_EQ(p.times(Point(2, 3)), Point(14, -9));
    // Integer division truncates towards zero: -3 / 2 gives -1.
    EXPECT_EQ(p.divided(Point(2, 2)), Point(3, -1));
    // 3.5 and -1.5 are truncated to 3 and -1.
    EXPECT_EQ(p.scaled(0.5), Point(3, -1));
    EXPECT_EQ(p.dividedBy(2.0), Point(3, -1));
    EXPECT_EQ(p.negated(), Point(-7, 3));
    EXPECT_DOUBLE_EQ(Point(3, 4).length(), 5.0);
    EXPECT_DOUBLE_EQ(Point(1, 1).distanceTo(Point(4, 5)), 5.0);
    // Division by zero has no meaning, but must not trap.
    EXPECT_EQ(p.divided(Point(0, 0)), Point(0, 0));
    // 7 / 0.0 and -3 / 0.0 are infinite and come back clamped to the int32 limits.
    EXPECT_EQ(p.dividedBy(0.0),
              Point(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
    // q starts at (0, 0): adding (2, 3) and taking away (1, 1) leaves (1, 2).
    Point q;
    q.moveByPoint(Point(2, 3));
    q.moveBackBy(Point(1, 1));
    EXPECT_EQ(q, Point(1, 2));
}

// The origin has angle 0 in every unit; the right angle is 90 in unit 0, 100 in unit 2, and unit 1
// gives pi for the half turn.
TEST_F(GeometryTest, PointAngleInEachUnit) {
    for (int unit : {0, 1, 2}) EXPECT_EQ(Point(0, 0).angle(unit), 0.0);
    EXPECT_DOUBLE_EQ(Point(0, 1).angle(0), 90.0);
    EXPECT_DOUBLE_EQ(Point(0, 1).angle(2), 100.0);
    EXPECT_DOUBLE_EQ(Point(-1, 0).angle(1), 3.141592653589793);
}

TEST_F(GeometryTest, RectangleShapes) {
    struct Case {
        GrRect start;
        int dx, dy;
        GrRect expected;
    };
    // inflate spreads the total over both sides, halving with truncation: dx 14 moves each x side
    // out by 7; -5 moves each side in by 2; 3 and -3 give out by 1 in x and in by 1 in y.
    for (const Case& c :
         {Case{GrRect::fromCorners(10, 10, 20, 20), 14, 10, GrRect::fromCorners(3, 5, 27, 25)},
          Case{GrRect::fromCorners(0, 0, 100, 100), -5, -5, GrRect::fromCorners(2, 2, 98, 98)},
          Case{GrRect::fromCorners(0, 0, 10, 10), 3, -3, GrRect::fromCorners(-1, 1, 11, 9)}}) {
        GrRect r = c.start;
        r.inflate(c.dx, c.dy);
        EXPECT_EQ(r, c.expected) << c.dx << "," << c.dy;
    }

    // Corners run base, (x, far y), far corner, (far x, y).
    GrRect r(10, 20, 30, 40); // (10, 20)-(40, 60)
    EXPECT_EQ(r.corner(0), Point(10, 20));
    EXPECT_EQ(r.corner(1), Point(10, 60));
    EXPECT_EQ(r.corner(2), Point(40, 60));
    EXPECT_EQ(r.corner(3), Point(40, 20));
    // An index past 3 gives corner 0, not the index modulo 4.
    EXPECT_EQ(r.corner(7), Point(10, 20));
    Point out;
    EXPECT_EQ(r.corner(out, 2), Point(40, 60));
    // (10 + 40) / 2 = 25 and (20 + 60) / 2 = 40.
    EXPECT_EQ(r.center(), Point(25, 40));
    EXPECT_EQ(r.width(), 30);

    // contains is strict: points on any of the four edges are outside.
    EXPECT_TRUE(r.contains(11, 21));
    for (Point edge : {Point(10, 30), Point(40, 30), Point(20, 20), Point(20, 60)})
        EXPECT_FALSE(r.contains(edge));
    EXPECT_TRUE(r.containsRect(GrRect(11, 21, 5, 5)));
    // Touching the left edge at x 10 is enough to fail.
    EXPECT_FALSE(r.containsRect(GrRect(10, 21, 5, 5)));

    GrRect flipped = GrRect::fromCorners(5, 9, 1, 2);
    // normalize swaps reversed corners and reports whether anything changed.
    EXPECT_TRUE(flipped.normalize());
    EXPECT_EQ(flipped, GrRect::fromCorners(1, 2, 5, 9));
    EXPECT_FALSE(flipped.normalize());

    // unite takes the bounding box: (1, 2)-(5, 9) with (0, 4)-(3, 12) gives (0, 2)-(5, 12).
    flipped.unite(GrRect::fromCorners(0, 4, 3, 12));
    EXPECT_EQ(flipped, GrRect::fromCorners(0, 2, 5, 12));
    // Unlike inflate, growBy moves only corner2: (5, 12) becomes (6, 10).
    flipped.growBy(1, -2);
    EXPECT_EQ(flipped.corner2, Point(6, 10));

    // Index 4 repeats the base point, closing the outline.
    auto poly = GrRect::fromCorners(1, 2, 3, 4).toPolygon();
    EXPECT_EQ(poly[1].x, 1);
    EXPECT_EQ(poly[1].y, 4);
    EXPECT_EQ(poly[4].x, 1);
    EXPECT_EQ(poly[4].y, 2);

    GrRect scaled = GrRect::fromCorners(1, 2, 3, 4);
    // Coordinates are multiplied one by one: (1, 2) by (2, 3) and (3, 4) by (4, 5).
    scaled.scale(GrRect::fromCorners(2, 3, 4, 5));
    EXPECT_EQ(scaled, GrRect::fromCorners(2, 6, 12, 20));
}

TEST_F(GeometryTest, MovingTheBasePointMovesTheWholeRectangle) {
    GrRect r(10, 20, 30, 40);
    Point& base = r;
    // Moving the base through the Point reference carries corner2 along, keeping the 30 by 40
    // size.
    base.moveTo(Point(0, 0));
    EXPECT_EQ(r, GrRect::fromCorners(0, 0, 30, 40));
    base.moveBy(5, 5);
    EXPECT_EQ(r, GrRect::fromCorners(5, 5, 35, 45));
    // A 30 by 40 rectangle centred on the origin spans -15 to 15 and -20 to 20.
    r.moveCenterTo(Point(0, 0));
    EXPECT_EQ(r, GrRect::fromCorners(-15, -20, 15, 20));

    RECTL rl{};
    r.toRectl(rl);
    GrRect copy;
    copy.assignRectl(&rl);
    // A null RECTL leaves the rectangle as it was.
    copy.assignRectl(nullptr);
    EXPECT_EQ(copy, r);
    GrRect other;
    other.assign(r);
    EXPECT_EQ(other, r);
}

TEST_F(GeometryTest, FitPointsAndRotation) {
    POINTL pts[] = {{5, 5}, {2, 8}, {9, 1}};
    GrRect box(100, 100, 1, 1);
    // With true the old box (100, 100)-(101, 101) plays no part; the result is the bounding box of
    // the three points, and the count is returned.
    EXPECT_EQ(box.fitPoints(pts, 3, true), 3);
    EXPECT_EQ(box, GrRect::fromCorners(2, 1, 9, 8));
    // No points leave the box unchanged.
    box.fitPoints(nullptr, 0, false);
    EXPECT_EQ(box, GrRect::fromCorners(2, 1, 9, 8));

    GrRect start = GrRect::fromCorners(0, 0, 100, 40);
    // Half and whole turns about the centre give back the same box.
    for (float same : {0.0f, 180.0f, -360.0f}) {
        GrRect r = start;
        r.rotate(same);
        EXPECT_EQ(r, start) << same;
    }
    GrRect quarter = start;
    quarter.rotate(90.0f);
    GrRect threeQuarters = start;
    threeQuarters.rotate(270.0f);
    EXPECT_EQ(quarter, threeQuarters);
    // The span of the two rotated corners about the centre (50, 20); the offset -19.99... of
    // the second corner is truncated towards 0, so its x is 31, not 30.
    EXPECT_EQ(quarter, GrRect::fromCorners(31, -30, 70, 70));

    double radius = 0;
    double angle = 0;
    // From (1, 1) to (1, 3) is 2 straight up; moveByPolar turns the pair back into the end point.
    GrRect::polar(Point(1, 1), Point(1, 3), radius, angle);
    EXPECT_DOUBLE_EQ(radius, 2.0);
    Point moved;
    GrRect::moveByPolar(Point(1, 1), radius, angle, moved);
    EXPECT_EQ(moved, Point(1, 3));
}

TEST_F(GeometryTest, PointArrayOperations) {
    PointArray a(3);
    EXPECT_EQ(a.count(), 3);
    int xMin = 99, xMax = 99, yMin = 99, yMax = 99;
    PointArray empty;
    // With no points bounds fails and leaves its outputs untouched.
    EXPECT_FALSE(empty.bounds(xMin, xMax, yMin, yMax));
    EXPECT_EQ(xMin, 99);
    empty.moveTo(5, 5);
    EXPECT_EQ(empty.points(), nullptr);

    POINTL pts[] = {{4, -1}, {-2, 7}, {3, 3}};
    a.assignPoints(pts, 3);
    EXPECT_TRUE(a.bounds(xMin, xMax, yMin, yMax));
    EXPECT_EQ(xMin, -2);
    EXPECT_EQ(xMax, 4);
    EXPECT_EQ(yMin, -1);
    EXPECT_EQ(yMax, 7);
    // moveTo puts the first point at the target and shifts the rest alike: (4, -1) to (0, 0) is a
    // shift of (-4, 1), taking (-2, 7) to (-6, 8).
    a.moveTo(0, 0);
    EXPECT_EQ(a[1].x, -6);
    EXPECT_EQ(a[1].y, 8);
    a.moveBy(1, 1);
    EXPECT_EQ(a[0].x, 1);

    PointArray copy;
    copy.assign(a);
    EXPECT_EQ(copy.count(), 3);
    // Every byte set to 0xFF makes each int32 coordinate -1.
    copy.fill(0xFF);
    EXPECT_EQ(copy[2].y, -1);
    // A count of 0 frees the storage; a negative count is refused and changes nothing.
    EXPECT_TRUE(copy.setCount(0));
    EXPECT_EQ(copy.points(), nullptr);
    EXPECT_FALSE(copy.setCount(-4));
    EXPECT_EQ(copy.count(), 0);
}

} // namespace
