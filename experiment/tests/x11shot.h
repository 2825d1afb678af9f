#pragma once

// Screenshots of the X display for the X11 tests, kept apart from the program's headers (Xlib's
// names clash with the graphics library's).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pmdef.h"

namespace x11shot {

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows from the top
    uint32_t at(int x, int yFromTop) const {
        return pixels[static_cast<size_t>(yFromTop) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

// Whether the display named by DISPLAY answers.
bool displayAvailable();
// The whole screen; false when it could not be read.
bool readScreen(Screen& screen);
// The screen written as a PNG to path; false when it could not be written.
bool writePng(const Screen& screen, const std::string& path);

// Reads the whole screen and answers whether it shows the top-level window that holds hwnd as the
// layer has drawn it: none of that window's windows waits to be painted, and every pixel of its
// rectangle on the screen is the layer's. A window shows, places itself and paints in steps of
// its own thread, which must dispatch meanwhile: a test asks this again until it holds before it
// looks at the picture.
bool readScreenShowing(HWND hwnd, Screen& screen);

// The number of the screen's pixels inside the window's rectangle that differ from the colour of
// its centre.
int detailIn(const Screen& screen, HWND hwnd);

// Fakes input on the display as a user would (XTest), in X coordinates (y from the top): the
// pointer moved to (x, y), an X button (1 left, 2 middle, 3 right) pressed or released. False
// when the display or its XTest extension is missing.
bool fakeMotion(int x, int yFromTop);
bool fakeButton(int xButton, bool down);

// A top-level window of the program as the server showed it: its place (X coordinates, y from
// the top) and its pixels (0xRRGGBB, rows from the top).
struct Showing {
    unsigned long window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Watches, on a connection and thread of its own, for the first top-level window of the program
// that appears after the watch began (one that speaks WM_PROTOCOLS and is no pop-up), and takes
// where the server mapped it and what it showed at the first look that found it mapped.
class FirstShowing {
public:
    FirstShowing();
    ~FirstShowing();
    FirstShowing(const FirstShowing&) = delete;
    FirstShowing& operator=(const FirstShowing&) = delete;
    // Whether the window has shown; it is then in out.
    bool shown(Showing& out) const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// What the window shows now; false when it is not mapped.
bool showingNow(unsigned long window, Showing& out);

} // namespace x11shot
