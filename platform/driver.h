#pragma once

// The backend behind the window manager: it shows top-level windows (each has its own backing
// surface), delivers input through the functions of wininput.h, and makes sounds. One backend is
// active per process, chosen on first use: headless when KALVOR_HEADLESS=1 or when DISPLAY is not
// set; otherwise the display backend (headless until that backend exists).
//
// The window manager calls a driver with its lock held: a driver must not call Win* functions
// from these callbacks. Input goes in from the driver's own thread (or a test's).

#include <memory>
#include <mutex>
#include <string>

#include "platform/pmwin.h"

namespace kvwin {

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* name() const = 0;
    // The screen size in pixels.
    virtual SIZEL desktopSize() const = 0;
    // A window became a child of the desktop, or stopped being one (or was destroyed).
    virtual void topLevelAdded(HWND) {}
    virtual void topLevelRemoved(HWND) {}
    // Position (screen, lower-left origin), size or visibility of a top-level window changed.
    virtual void topLevelChanged(HWND, const SWP&, bool /*visible*/) {}
    // The layer activated a top-level window (0: none); the host should give it the keyboard.
    virtual void topLevelActivated(HWND) {}
    // The order of the top-level windows changed.
    virtual void zOrderChanged() {}
    virtual void titleChanged(HWND, const std::string&) {}
    // Part of a top-level window's surface (its own coordinates) was drawn and may be shown.
    virtual void present(HWND, const RECTL&) {}
    // A top-level window shows as a pop-up (menus, drop-down lists): never managed by the host,
    // never clipped by its owner. Call before it is first shown.
    virtual void topLevelIsPopup(HWND, bool) {}
    // Whether the host moves and sizes top-level windows for the user (beginMoveResize).
    virtual bool hostMovesWindows() const { return false; }
    // The user is dragging button 1 to move (direction 8) or size (0-7: top-left, top, top-right,
    // right, bottom-right, bottom, bottom-left, left) a top-level window; the drag began at pt
    // (screen). True when the host takes it over; false: the caller tracks the pointer itself.
    // The host is asked only while button 1 is down: a release it never sees would leave its
    // move following the pointer.
    virtual bool beginMoveResize(HWND, int /*direction*/, POINTL /*pt*/) { return false; }
    // Mouse capture moved to hwnd (0: released).
    virtual void captureChanged(HWND) {}
    // The pointer shape changed (a SPTR_ value's handle or a loaded pointer), or was hidden (0).
    virtual void pointerChanged(HPOINTER) {}
    virtual void beep(ULONG frequency, ULONG durationMs) = 0;
    // The host's clipboard text, in UTF-8 (the clipboard calls convert from and to the code
    // page). Unlike the callbacks above these are called without the lock. The base keeps the
    // text in memory.
    virtual void setClipboardText(const std::string& utf8) {
        std::lock_guard<std::mutex> g(clipboardMutex_);
        clipboard_ = utf8;
    }
    virtual std::string clipboardText() {
        std::lock_guard<std::mutex> g(clipboardMutex_);
        return clipboard_;
    }

private:
    std::mutex clipboardMutex_;
    std::string clipboard_;
};

// The active backend, created on first use.
Driver& driver();
// Replaces the backend; for tests and start-up code, before any window exists.
void setDriver(std::unique_ptr<Driver> d);

} // namespace kvwin
