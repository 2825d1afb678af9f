#include "graphics/rect.h"

#include <istream>
#include <ostream>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"

Rect::Rect(LONG x, LONG y, LONG a, LONG b, bool absolute)
    : rectl{x, y, absolute ? a : x + a, absolute ? b : y + b} {}

Rect::Rect(const GrRect& r, HWND w) : window(w) {
    r.toRectl(rectl);
}

Rect::Rect(HWND w, bool isLive) : window(w), live(isLive) {
    if (w != NULLHANDLE && !WinQueryWindowRect(w, &rectl)) rectl = RECTL{0, 0, 0, 0};
}

ObjStream& Rect::read(ObjStream& s) {
    LONG v[4]{};
    s.getArray(v, 4);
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

bool Rect::fromWindowPos(HWND w) {
    SWP swp{};
    if (w == NULLHANDLE || !WinQueryWindowPos(w, &swp)) return false;
    rectl = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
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

void Rect::saveRestorePos() {
    if (!live) return;
    WinSetWindowUShort(window, QWS_XRESTORE, static_cast<USHORT>(rectl.xLeft));
    WinSetWindowUShort(window, QWS_YRESTORE, static_cast<USHORT>(rectl.yBottom));
    WinSetWindowUShort(window, QWS_CXRESTORE, static_cast<USHORT>(width()));
    WinSetWindowUShort(window, QWS_CYRESTORE, static_cast<USHORT>(height()));
}

void Rect::moveBy(LONG dx, LONG dy) {
    rectl.xLeft += dx;
    rectl.xRight += dx;
    rectl.yBottom += dy;
    rectl.yTop += dy;
    moveWindow();
}

void Rect::moveTo(LONG x, LONG y) {
    if (x >= 0) {
        rectl.xRight = x + width();
        rectl.xLeft = x;
    }
    if (y >= 0) {
        rectl.yTop = y + height();
        rectl.yBottom = y;
    }
    applyToWindow();
}

void Rect::setSize(LONG cx, LONG cy) {
    if (cx != 0) rectl.xRight = rectl.xLeft + cx;
    if (cy != 0) rectl.yTop = rectl.yBottom + cy;
    if (cx != 0 || cy != 0) setWindowPos(SWP_SIZE, NULLHANDLE);
}

void Rect::inflate(LONG dx, LONG dy) {
    rectl.xLeft -= dx / 2;
    rectl.xRight += dx / 2;
    rectl.yBottom -= dy / 2;
    rectl.yTop += dy / 2;
    setWindowPos(SWP_SIZE, NULLHANDLE);
}

POINTL Rect::center() const {
    return POINTL{(rectl.xLeft + rectl.xRight) / 2, (rectl.yBottom + rectl.yTop) / 2};
}

void Rect::moveCenterTo(LONG x, LONG y) {
    const POINTL c = center();
    rectl.xLeft += x - c.x;
    rectl.xRight += x - c.x;
    rectl.yBottom += y - c.y;
    rectl.yTop += y - c.y;
    moveWindow();
}

void Rect::centerIn(HWND w, int flags) {
    if (!(flags & 2) && !(flags & 4)) return;
    RECTL own{};
    if (!WinQueryWindowRect(w, &own) || own.xRight == own.xLeft || own.yTop == own.yBottom) return;
    Rect reference;
    if (!reference.fromWindowPos(w)) return;
    const POINTL target = reference.center();
    const POINTL c = center();
    if (flags & 2) {
        rectl.xLeft += target.x - c.x;
        rectl.xRight += target.x - c.x;
    }
    if (flags & 4) {
        rectl.yBottom += target.y - c.y;
        rectl.yTop += target.y - c.y;
    }
    moveWindow();
}

void Rect::alignTo(HWND w, int n) {
    if (n < 0 || n > 3) return;
    Rect other(w, false);
    const POINTL target = other.corner(n), own = corner(n);
    rectl.xLeft += target.x - own.x;
    rectl.xRight += target.x - own.x;
    rectl.yBottom += target.y - own.y;
    rectl.yTop += target.y - own.y;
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

void Rect::intersect(const RECTL& other) {
    RECTL result{};
    if (WinIntersectRect(0, &result, &rectl, &other)) rectl = result;
}

void Rect::unite(const RECTL& other) {
    RECTL result{};
    if (WinUnionRect(0, &result, &rectl, &other)) rectl = result;
}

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
