/*
 * Window rectangle made of a RECTL, an optional window handle and a live flag. Every coordinate it
 * computes goes through the clamping pixels helpers. Methods that change the geometry reach the
 * window through applyToWindow, setWindowPos or moveWindow, which act only on a live rectangle
 * that has a handle. It also streams itself with checked coordinates and prints and scans itself
 * as text.
 */
#include "graphics/rect.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "graphics/graphic.h"
#include "graphics/pixels.h"

// In the relative form, x = 10 and a = 20 give xRight 30, clamped at the 32-bit edge.
Rect::Rect(LONG x, LONG y, LONG a, LONG b, bool absolute)
    : rectl{x, y, absolute ? a : pixels::add(x, a), absolute ? b : pixels::add(y, b)} {}

Rect::Rect(const GrRect& r, HWND w) : window(w) {
    r.toRectl(rectl);
}

// A failed query leaves the rectangle all 0.
Rect::Rect(HWND w, bool isLive) : window(w), live(isLive) {
    if (w != NULLHANDLE && !WinQueryWindowRect(w, &rectl)) rectl = RECTL{0, 0, 0, 0};
}

// On a failed read rectl keeps its old value, but window and live are cleared in every case.
ObjStream& Rect::read(ObjStream& s) {
    LONG v[4]{};
    s.getArray(v, 4);
    // A corner no window can have (further from the origin than a graphic's may be) is damage.
    if (s.status == ObjStream::Good &&
        !std::all_of(std::begin(v), std::end(v), Graphic::isStorableCoordinate))
        s.status = ObjStream::ReadFailed;
    if (s.status == ObjStream::Good) rectl = RECTL{v[0], v[1], v[2], v[3]};
    window = NULLHANDLE;
    live = false;
    return s;
}

ObjStream& Rect::write(ObjStream& s) const {
    s.put<int32_t>(rectl.xLeft);
    s.put<int32_t>(rectl.yBottom);
    s.put<int32_t>(rectl.xRight);
    s.put<int32_t>(rectl.yTop);
    return s;
}

BaseObj* Rect::newFromStream(ObjStream& s) {
    return streamFactory<Rect>(s);
}

void Rect::queryWindowPos() {
    fromWindowPos(window);
}

// Position and size become corners: x = 10 and cx = 200 give xLeft 10 and xRight 210.
bool Rect::fromWindowPos(HWND w) {
    SWP swp{};
    if (w == NULLHANDLE || !WinQueryWindowPos(w, &swp)) return false;
    rectl = RECTL{swp.x, swp.y, pixels::add(swp.x, swp.cx), pixels::add(swp.y, swp.cy)};
    return true;
}

void Rect::fillWindow(HPS hps, LONG color) {
    if (window != NULLHANDLE) WinQueryWindowRect(window, &rectl);
    WinFillRect(hps, &rectl, color);
}

void Rect::applyToWindow() {
    if (isLive())
        WinSetWindowPos(window, NULLHANDLE, rectl.xLeft, rectl.yBottom, width(), height(),
                        SWP_SHOW | SWP_MOVE | SWP_SIZE);
}

void Rect::setWindowPos(ULONG flags, HWND behind) {
    if (isLive())
        WinSetWindowPos(window, behind, rectl.xLeft, rectl.yBottom, width(), height(), flags);
}

void Rect::moveWindow() {
    if (isLive()) WinSetWindowPos(window, NULLHANDLE, rectl.xLeft, rectl.yBottom, 0, 0, SWP_MOVE);
}

void Rect::loadRestorePos() {
    const LONG x = WinQueryWindowUShort(window, QWS_XRESTORE);
    const LONG y = WinQueryWindowUShort(window, QWS_YRESTORE);
    const LONG cx = WinQueryWindowUShort(window, QWS_CXRESTORE);
    const LONG cy = WinQueryWindowUShort(window, QWS_CYRESTORE);
    rectl = RECTL{x, y, x + cx, y + cy};
}

// The casts keep only the low 16 bits, so values outside 0..65535 are not stored as they are.
void Rect::saveRestorePos() {
    if (!live) return;
    WinSetWindowUShort(window, QWS_XRESTORE, static_cast<USHORT>(rectl.xLeft));
    WinSetWindowUShort(window, QWS_YRESTORE, static_cast<USHORT>(rectl.yBottom));
    WinSetWindowUShort(window, QWS_CXRESTORE, static_cast<USHORT>(width()));
    WinSetWindowUShort(window, QWS_CYRESTORE, static_cast<USHORT>(height()));
}

void Rect::moveBy(LONG dx, LONG dy) {
    shift(dx, dy);
    moveWindow();
}

void Rect::shift(int64_t dx, int64_t dy) {
    rectl.xLeft = pixels::add(rectl.xLeft, dx);
    rectl.xRight = pixels::add(rectl.xRight, dx);
    rectl.yBottom = pixels::add(rectl.yBottom, dy);
    rectl.yTop = pixels::add(rectl.yTop, dy);
}

// The right edge is computed from the old width before the left edge moves: left 10, right 60 and
// x = 100 give 100..150. A live window is also shown.
void Rect::moveTo(LONG x, LONG y) {
    if (x >= 0) {
        rectl.xRight = pixels::add(x, int64_t{rectl.xRight} - rectl.xLeft);
        rectl.xLeft = x;
    }
    if (y >= 0) {
        rectl.yTop = pixels::add(y, int64_t{rectl.yTop} - rectl.yBottom);
        rectl.yBottom = y;
    }
    applyToWindow();
}

void Rect::setSize(LONG cx, LONG cy) {
    if (cx != 0) rectl.xRight = pixels::add(rectl.xLeft, cx);
    if (cy != 0) rectl.yTop = pixels::add(rectl.yBottom, cy);
    if (cx != 0 || cy != 0) setWindowPos(SWP_SIZE, NULLHANDLE);
}

// Each side moves by half the change, truncated towards 0: dx = 5 widens the rectangle by 2 on
// each side, 4 in all.
void Rect::inflate(LONG dx, LONG dy) {
    rectl.xLeft = pixels::sub(rectl.xLeft, dx / 2);
    rectl.xRight = pixels::add(rectl.xRight, dx / 2);
    rectl.yBottom = pixels::sub(rectl.yBottom, dy / 2);
    rectl.yTop = pixels::add(rectl.yTop, dy / 2);
    setWindowPos(SWP_SIZE, NULLHANDLE);
}

// Halves are truncated towards 0, so edges -3 and 0 give a centre of -1.
POINTL Rect::center() const {
    return POINTL{pixels::halfway(rectl.xLeft, rectl.xRight),
                  pixels::halfway(rectl.yBottom, rectl.yTop)};
}

void Rect::moveCenterTo(LONG x, LONG y) {
    const POINTL c = center();
    shift(int64_t{x} - c.x, int64_t{y} - c.y);
    moveWindow();
}

// Nothing happens without flag 2 or 4, when the window's own rectangle is empty or unreadable, or
// when its position cannot be read. The target is the centre of the window's position rectangle in
// its parent.
void Rect::centerIn(HWND w, int flags) {
    if (!(flags & 2) && !(flags & 4)) return;
    RECTL own{};
    if (!WinQueryWindowRect(w, &own) || own.xRight == own.xLeft || own.yTop == own.yBottom) return;
    Rect reference;
    if (!reference.fromWindowPos(w)) return;
    const POINTL target = reference.center();
    const POINTL c = center();
    shift(flags & 2 ? int64_t{target.x} - c.x : 0, flags & 4 ? int64_t{target.y} - c.y : 0);
    moveWindow();
}

// Unlike centerIn, the target comes from the window's own rectangle, whose lower-left corner is at
// its origin. A failed query makes that rectangle all 0.
void Rect::alignTo(HWND w, int n) {
    if (n < 0 || n > 3) return;
    Rect other(w, false);
    const POINTL target = other.corner(n), own = corner(n);
    shift(int64_t{target.x} - own.x, int64_t{target.y} - own.y);
    moveWindow();
}

POINTL Rect::corner(int n) const {
    switch (n) {
    case 1:
        return POINTL{rectl.xLeft, rectl.yTop};
    case 2:
        return POINTL{rectl.xRight, rectl.yTop};
    case 3:
        return POINTL{rectl.xRight, rectl.yBottom};
    default:
        return POINTL{rectl.xLeft, rectl.yBottom};
    }
}

// rectl changes only when the call returns true.
void Rect::intersect(const RECTL& other) {
    RECTL result{};
    if (WinIntersectRect(0, &result, &rectl, &other)) rectl = result;
}

void Rect::unite(const RECTL& other) {
    RECTL result{};
    if (WinUnionRect(0, &result, &rectl, &other)) rectl = result;
}

// Only the corners are compared; window and live are ignored.
bool Rect::equals(const Rect& o) const {
    return rectl.xLeft == o.rectl.xLeft && rectl.yBottom == o.rectl.yBottom &&
           rectl.xRight == o.rectl.xRight && rectl.yTop == o.rectl.yTop;
}

void Rect::assignFrom(const Rect& from, Rect& out) {
    out = from;
}

void Rect::fromWindowRect(Rect& out, HWND w) {
    out = Rect(w, false);
}

void Rect::setCoords(Rect& out, LONG left, LONG bottom, LONG right, LONG top) {
    out = Rect(left, bottom, right, top, true);
}

// The text order is both x edges, then both y edges, unlike the stream record. scan leaves rectl
// untouched when any number fails to read.
void Rect::print(std::ostream& out) const {
    out << rectl.xLeft << ' ' << rectl.xRight << "  " << rectl.yBottom << ' ' << rectl.yTop << '\n';
}

bool Rect::scan(std::istream& in) {
    RECTL r{};
    if (!(in >> r.xLeft >> r.xRight >> r.yBottom >> r.yTop)) return false;
    rectl = r;
    return true;
}

void registerRectClass() {
    registerClass(Rect::ClassId, Rect::newFromStream);
}
