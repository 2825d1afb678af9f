#pragma once

#include <cstdint>

#include "foundation/grrect.h"
#include "platform/pmdef.h"

// The tracker of one mouse gesture in a window: the rubber-band rectangle of a button-1 press and
// the outline that follows the pointer while selected objects are dragged. Boxes are drawn with the
// invert mix straight into a presentation space of the window and erased by drawing them again;
// every step erases the box on the screen before it changes the points and draws the new one after.
// Coordinates are window pixels from the mouse messages. Not persistent (class id 0).
//
// Stream record: start, current (x, y each), rect (both corners), flags (int32), keys, time (uint32
// each). The window handle is not stored.
class Mouse : public BaseObj {
public:
    // Flags.
    static constexpr uint8_t Tracking = 0x01;
    static constexpr uint8_t Dragging = 0x02;
    static constexpr uint8_t HasRectangle = 0x10;
    static constexpr uint8_t BoxShown = 0x20;
    // Longest press, in milliseconds, that still counts as a click.
    static constexpr uint32_t ClickMs = 500;

    // The rubber band's anchor; while dragging the outline's first corner; otherwise the last
    // pointer position seen.
    Point start;
    // The rubber band's moving corner; while dragging the outline's second corner.
    Point current;
    // After a rubber band the finished rectangle (normalised); while dragging corner 1 is the grab
    // point and corner 2 the latest pointer position.
    GrRect rect;
    uint8_t flags = 0;
    // KC_ flags of the button press (the high word of its second parameter).
    uint32_t keys = 0;
    HWND window = NULLHANDLE;
    // The press's message time while tracking; the press duration after the release.
    uint32_t time = 0;

    explicit Mouse(HWND hwnd = NULLHANDLE) : window(hwnd) {}
    Mouse(const Mouse&) = default;
    Mouse& operator=(const Mouse&) = default;

    BaseObj* clone() const override { return new Mouse(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // WM_BUTTON1DOWN: starts a rubber band at the pointer and captures the pointer. Without a
    // window nothing is tracked.
    void buttonDown(MPARAM mp1, MPARAM mp2);
    // WM_MOUSEMOVE: moves the rubber band's corner or the drag outline, else remembers the point.
    void move(MPARAM mp1);
    // WM_BUTTON1UP: ends a rubber band: releases the capture, erases the box and keeps the
    // normalised rectangle and the press duration.
    void buttonUp(MPARAM mp1);
    // WM_BUTTON1CLICK: erases a shown box and forgets the rectangle; true (with start and current
    // at the pointer) when the press lasted at most ClickMs.
    bool click(MPARAM mp1);
    // WM_BEGINDRAG: the outline starts following the pointer from the grab point.
    void beginDrag(MPARAM mp1, const GrRect& outline);
    // WM_ENDDRAG: erases the outline; true with offset = drop point - grab point when a drag was
    // under way.
    bool endDrag(MPARAM mp1, Point& offset);
    // Draws or erases the box (the tracked or dragged one, else the stored rectangle). Nothing
    // happens, and the shown flag stays, when no presentation space can be had.
    void toggleBox();
    // Erases the box when it is on the screen.
    void eraseBox();
    // Forgets the finished rectangle (after it was used) and that a box is shown.
    void forgetRectangle() { flags &= static_cast<uint8_t>(~(HasRectangle | BoxShown)); }

    const Point& position() const { return start; }
    bool tracking() const { return (flags & Tracking) != 0; }
    bool dragging() const { return (flags & Dragging) != 0; }
    bool hasRectangle() const { return (flags & HasRectangle) != 0; }
    bool boxShown() const { return (flags & BoxShown) != 0; }

    // The pointer position packed in a mouse message's first parameter.
    static Point pointOf(MPARAM mp1);

private:
    void set(uint8_t bits, bool on) {
        flags = on ? static_cast<uint8_t>(flags | bits) : static_cast<uint8_t>(flags & ~bits);
    }
    // Moves start and current by the pointer's move since rect's second corner, which follows.
    void followPointer(const Point& p);
};
