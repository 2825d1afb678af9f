#pragma once

// Modal windows on a real display, with a window manager and without: the test clicks the window
// a modal dialog or message box blocks, through the X server, and checks that the modal window
// stays in front of it on the server, keeps the activation and answers Esc, and that the blocked
// window's menu does not open.

#include <chrono>
#include <functional>

#include "platform/tests/x11_fixture.h"

namespace wmtest {

struct ModalOnDisplay {
    kvwin::X11Driver* x11 = nullptr;
    _XDisplay* display = nullptr;
    LONG screenCy = 0;
    std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)> pumpUntil;

    // Each kind of modal window (a dialog owned by the frame's client, one owned by no window
    // and opened while the frame was active, a message box of each) over a frame with an action
    // bar.
    void checkEveryKind();
};

} // namespace wmtest
