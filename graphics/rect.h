#pragma once

#include <iosfwd>

#include "foundation/baseobj.h"
#include "foundation/grrect.h"
#include "graphics/pixels.h"
#include "platform/pmwin.h"

// A window rectangle (class id 27). A live rectangle bound to a window applies each change to the
// window at once through WinSetWindowPos; one that is not live only computes.
//
// Stream record: xLeft, yBottom, xRight, yTop (int32 each); reading clears window and live. A
// corner beyond Graphic::MaxStoredCoordinate fails the read.
class Rect : public BaseObj {
public:
    static constexpr int32_t ClassId = 27;

    RECTL rectl{0, 0, 0, 0};
    HWND window = NULLHANDLE;
    bool live = false;

    Rect() = default;
    // absolute: (x, y)-(a, b); otherwise a and b are width and height.
    Rect(LONG x, LONG y, LONG a, LONG b, bool absolute);
    Rect(const RECTL& r, HWND w) : rectl(r), window(w) {}
    Rect(const GrRect& r, HWND w);
    // All 0, then the window's own rectangle when a window is given.
    Rect(HWND w, bool isLive);
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Rect(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // Clamped to the 32-bit range; so is every coordinate the rectangle computes.
    LONG width() const { return pixels::sub(rectl.xRight, rectl.xLeft); }
    LONG height() const { return pixels::sub(rectl.yTop, rectl.yBottom); }

    // The own window's position in its parent; unchanged when the query fails.
    void queryWindowPos();
    bool fromWindowPos(HWND w);
    // With a window: the rectangle becomes the window's; then WinFillRect with the colour.
    void fillWindow(HPS hps, LONG color);
    // Live with a window: move, size and show it.
    void applyToWindow();
    void setWindowPos(ULONG flags, HWND behind);
    void moveWindow();
    void loadRestorePos();
    // Live only: writes position and size into the restore words.
    void saveRestorePos();
    void toRectl(RECTL& out) const { out = rectl; }
    void moveBy(LONG dx, LONG dy);
    // A negative x or y keeps that coordinate.
    void moveTo(LONG x, LONG y);
    // 0 keeps that dimension.
    void setSize(LONG cx, LONG cy);
    void inflate(LONG dx, LONG dy);
    POINTL center() const;
    void moveCenterTo(LONG x, LONG y);
    // Flag 2 centres horizontally, 4 vertically, on the window's position rectangle.
    void centerIn(HWND w, int flags);
    // Corner 0..3 (lower-left, upper-left, upper-right, lower-right) onto the window's same corner.
    void alignTo(HWND w, int corner);
    // 1 upper-left, 2 upper-right, 3 lower-right; others lower-left.
    POINTL corner(int n) const;
    void intersect(const RECTL& other);
    void unite(const RECTL& other);
    bool equals(const Rect& other) const;
    static void assignFrom(const Rect& from, Rect& out);
    static void fromWindowRect(Rect& out, HWND w);
    static void setCoords(Rect& out, LONG left, LONG bottom, LONG right, LONG top);
    // "xLeft xRight  yBottom yTop\n"; scan reads them in the same order.
    void print(std::ostream& out) const;
    bool scan(std::istream& in);

private:
    bool isLive() const { return live && window != NULLHANDLE; }
    // Moves every edge by the offset, clamped; the window is left alone.
    void shift(int64_t dx, int64_t dy);
};

// Registers the window rectangle class (Rect, 27) with the class registry; the program hands it to
// the framework with addPmClassRegistration.
void registerRectClass();
