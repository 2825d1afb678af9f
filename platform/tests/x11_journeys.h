#pragma once

// Journeys the tests take alike on a display without a window manager and under one: the
// fixtures of both derive from this one, and each makes its frames its own way.

#include "platform/tests/x11_fixture.h"

namespace wmtest {

class X11JourneyTest : public X11Test {
protected:
    using X11Test::X11Test;

    // Clicks, through the server, on the window a modal window blocks (a frame with an action
    // bar), for each kind of modal window: a dialog owned by the frame's client, one owned by no
    // window and opened while the frame was active, a message box of each. The modal window
    // stays in front of the frame on the server, keeps the activation and answers Esc; the
    // frame's menu does not open.
    void checkModalWindowsStayInFront();
    // A press on the line-down arrow of the vertical scroll bar of back, a frame behind front
    // (both shown): back comes forward with the keyboard, and the bar scrolls it a line.
    void checkScrollBarPressActivatesTheFrameBehind(HWND back, HWND front);
    // A word-wrapped multi-line field in the client of a shown, active frame, typed into and
    // dragged through the server, read back from the screen: after Enter at the end the caret
    // shows at the start of the new line; the vertical thumb dragged follows the pointer and
    // scrolls the text; Ctrl+C puts a line on the X clipboard, where another client reads it, and
    // Ctrl+V pastes what another client put there.
    void checkMultiLineFieldOnTheServer(HWND frame);
};

} // namespace wmtest
