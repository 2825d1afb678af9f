#pragma once

// The headless backend: windows live only in memory. Tests drive it with synthetic input and read
// back pixels, PNG images, the beep log and the titles of top-level windows.

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver.h"

namespace kvwin {

struct BeepRecord {
    ULONG frequency;
    ULONG durationMs;
};

class HeadlessDriver : public Driver {
public:
    explicit HeadlessDriver(SIZEL size = SIZEL{1024, 768});

    const char* name() const override { return "headless"; }
    SIZEL desktopSize() const override;
    void titleChanged(HWND hwnd, const std::string& title) override;
    void topLevelRemoved(HWND hwnd) override;
    void beep(ULONG frequency, ULONG durationMs) override;

    // The screen size; takes effect at once.
    void setDesktopSize(SIZEL size);

    std::vector<BeepRecord> beeps() const;
    void clearBeeps();
    // The title of a top-level window as the switch list would show it.
    std::string title(HWND hwnd) const;

    // Synthetic input in screen coordinates (lower-left origin). time 0 takes the layer's clock.
    void mouseMove(LONG x, LONG y, ULONG time = 0, USHORT kc = 0);
    void mouseDown(int button, LONG x, LONG y, ULONG time = 0, USHORT kc = 0);
    void mouseUp(int button, LONG x, LONG y, ULONG time = 0, USHORT kc = 0);
    // A press and release at the same place.
    void click(int button, LONG x, LONG y, ULONG time = 0, USHORT kc = 0);
    // The wheel turned by notches at x, y (see inputWheel): positive is up, or right.
    void wheel(LONG x, LONG y, int notches, bool horizontal = false);
    // A character key (a code-page byte): WM_CHAR going down, then up.
    void key(UCHAR ch, USHORT kc = 0);
    // A virtual key; Backspace, Tab, Enter, Escape and Space carry their characters too.
    void virtualKey(USHORT vk, USHORT kc = 0);
    // One key going down or up with its scan code (a key held while something else happens; going
    // down again while down is a repeat).
    void pressKey(USHORT vk, UCHAR scan, bool down, USHORT kc = 0);
    // Each byte as a character key.
    void typeText(std::string_view codePageBytes);

    // Moves the layer's clock ahead: timers due by then fire at once, message times follow.
    void advanceClock(ULONG ms);
    // Waits, in a thread other than the window's, until the window's thread has taken every
    // message posted to it before the call: what a user's reaction time gives a program, such as
    // a dialog placing itself after it came up. False when the window goes or after the timeout.
    bool waitForWindowThread(HWND hwnd, ULONG timeoutMs = 20000) const;

    // 0xRRGGBB of a pixel of a window (window coordinates, lower-left origin).
    ULONG pixel(HWND hwnd, LONG x, LONG y) const;
    // A PNG of a window, or of the whole screen for HWND_DESKTOP.
    bool savePng(HWND hwnd, const std::string& path) const;

private:
    mutable std::mutex mutex_;
    SIZEL size_;
    std::vector<BeepRecord> beeps_;
    std::map<HWND, std::string> titles_;
};

// While one lives, the layer's clock stands still but for HeadlessDriver::advanceClock: a test that
// moves the clock itself is not moved as well by the real time its steps take. Afterwards the
// clock goes on from where it stood.
class HeldClock {
public:
    HeldClock();
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

// The active backend when it is the headless one, else null.
HeadlessDriver* headlessDriver();

} // namespace kvwin
