/*
 * Turns a window's mouse messages into a rubber-band rectangle, a click test and a drag outline.
 * buttonDown, move and buttonUp drive the rubber band, and beginDrag, move and endDrag drive the
 * outline. click reads the press duration that buttonUp stored.
 */
#include "graphics/mouse.h"

#include "foundation/objstream.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"

Point Mouse::pointOf(MPARAM mp1) {
    // The SHORT casts keep negative coordinates, which a captured pointer reports outside the
    // window.
    return Point(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
}

ObjStream& Mouse::read(ObjStream& s) {
    Point a, b;
    GrRect r;
    a.read(s);
    b.read(s);
    r.read(s);
    uint32_t v[3]{};
    s.getArray(v, 3);
    // Fields are assigned only after the whole record has been read.
    if (s.status != ObjStream::Good) return s;
    start = a;
    current = b;
    rect = r;
    flags = static_cast<uint8_t>(v[0]);
    keys = v[1];
    time = v[2];
    return s;
}

ObjStream& Mouse::write(ObjStream& s) const {
    start.write(s);
    current.write(s);
    rect.write(s);
    s.put<uint32_t>(flags);
    s.put<uint32_t>(keys);
    s.put<uint32_t>(time);
    return s;
}

void Mouse::buttonDown(MPARAM mp1, MPARAM mp2) {
    if (window == NULLHANDLE) {
        set(Tracking, false);
        return;
    }
    // A box still shown, such as a finished rectangle, is erased before the points change.
    eraseBox();
    start = current = pointOf(mp1);
    set(Tracking, true);
    keys = SHORT2FROMMP(mp2);
    time = WinQueryMsgTime(WinQueryAnchorBlock(window));
    toggleBox();
    // The capture keeps the moves and the release coming to this window after the pointer leaves
    // it.
    WinSetCapture(HWND_DESKTOP, window);
}

void Mouse::move(MPARAM mp1) {
    const Point p = pointOf(mp1);
    if (tracking()) {
        eraseBox();
        current = p;
        toggleBox();
    } else if (dragging()) {
        eraseBox();
        followPointer(p);
        toggleBox();
    } else {
        start = p;
    }
}

void Mouse::buttonUp(MPARAM mp1) {
    if (!tracking()) return;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    eraseBox();
    set(Tracking, false);
    set(HasRectangle, true);
    current = pointOf(mp1);
    rect = GrRect(start, current);
    rect.normalize();
    // The press time becomes the duration, e.g. a press at 10000 and a release at 10320 give 320,
    // which is within ClickMs.
    time = WinQueryMsgTime(WinQueryAnchorBlock(window)) - time;
}

bool Mouse::click(MPARAM mp1) {
    eraseBox();
    forgetRectangle();
    if (time > ClickMs) return false;
    start = current = pointOf(mp1);
    return true;
}

void Mouse::beginDrag(MPARAM mp1, const GrRect& outline) {
    eraseBox();
    forgetRectangle();
    set(Dragging, true);
    start = outline.corner1();
    current = outline.corner2;
    const Point grab = pointOf(mp1);
    // Both corners start at the grab point, so followPointer moves the outline by each pointer
    // step. A grab at (50, 50) with the pointer then at (60, 45) moves the outline by (10, -5).
    rect = GrRect(grab, grab);
    toggleBox();
}

bool Mouse::endDrag(MPARAM mp1, Point& offset) {
    if (!dragging()) return false;
    eraseBox();
    set(Dragging, false);
    followPointer(pointOf(mp1));
    // Corner 2 is the drop point, so in the example above the offset is (10, -5).
    offset = rect.corner2.minus(rect.corner1());
    return true;
}

void Mouse::followPointer(const Point& p) {
    const Point d = p.minus(rect.corner2);
    start.moveByPoint(d);
    current.moveByPoint(d);
    rect.corner2 = p;
}

void Mouse::toggleBox() {
    const HPS hps = window != NULLHANDLE ? WinGetPS(window) : NULLHANDLE;
    if (hps == NULLHANDLE) return;
    const bool live = tracking() || dragging();
    const Point a = live ? start : rect.corner1();
    const Point b = live ? current : rect.corner2;
    // The invert mix makes a second drawing of the same box erase it.
    GpiSetMix(hps, FM_INVERT);
    GpiSetLineType(hps, LINETYPE_DOT);
    const POINTL from{a.x, a.y}, to{b.x, b.y};
    GpiMove(hps, &from);
    GpiBox(hps, DRO_OUTLINE, &to, 0, 0);
    WinReleasePS(hps);
    set(BoxShown, !boxShown());
}

void Mouse::eraseBox() {
    if (boxShown()) toggleBox();
}
