#pragma once

// Typing through an X server with XTest, for the tests against a real display. Include it after
// the layer's headers: Xlib's macros (None, Bool) clash with names in them.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace wmtest {

// Types a key through the server, with a modifier key (0: none) held around it.
inline void typeOnServer(Display* display, KeySym key, KeySym modifier = 0) {
    const KeyCode held = modifier ? XKeysymToKeycode(display, modifier) : 0;
    const KeyCode typed = XKeysymToKeycode(display, key);
    if (held) XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, typed, True, CurrentTime);
    XTestFakeKeyEvent(display, typed, False, CurrentTime);
    if (held) XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
}

} // namespace wmtest
