#pragma once

// The X11 backend: every top-level window is an X window of its own, undecorated (the layer draws
// frame controls itself) and transient for its owner. One display thread owns the connection: the
// window manager's requests are queued to it, and it turns X events into the layer's input. It
// never waits for another thread, so it cannot deadlock with the program's threads.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/driver.h"

namespace kvwin {

class X11Driver : public Driver {
public:
    // Connects to the display (null: DISPLAY); null when that fails.
    static std::unique_ptr<X11Driver> open(const char* display = nullptr);
    ~X11Driver() override;

    const char* name() const override { return "x11"; }
    SIZEL desktopSize() const override;
    void topLevelAdded(HWND hwnd) override;
    void topLevelRemoved(HWND hwnd) override;
    void topLevelChanged(HWND hwnd, const SWP& swp, bool visible) override;
    void topLevelActivated(HWND hwnd) override;
    void zOrderChanged() override;
    void titleChanged(HWND hwnd, const std::string& title) override;
    void present(HWND hwnd, const RECTL& rect) override;
    void topLevelIsPopup(HWND hwnd, bool popup) override;
    // A window manager that takes _NET_WM_MOVERESIZE runs.
    bool hostMovesWindows() const override;
    // Asks the host window manager (_NET_WM_MOVERESIZE) when button 1 is still down then; a
    // release that reaches the program afterwards (the manager had not taken the pointer yet)
    // calls the request off (_NET_WM_MOVERESIZE_CANCEL). Either way a drag the manager did not
    // take goes back to the layer (hostMoveDropped).
    bool beginMoveResize(HWND hwnd, int direction, POINTL pt) override;
    void captureChanged(HWND hwnd) override;
    void pointerChanged(HPOINTER hptr) override;
    void beep(ULONG frequency, ULONG durationMs) override;
    // The CLIPBOARD selection: owned and served by the display thread once set; read from its
    // owner otherwise (waiting up to a second).
    void setClipboardText(const std::string& utf8) override;
    std::string clipboardText() override;

    // Waits until everything asked so far has reached the X server, the windows waiting for
    // their first paint have been looked at, and what was drawn has been shown.
    void sync();
    // For tests: the clock by which a window shown unpainted is judged to have waited long enough
    // to show all the same (the steady clock when empty), so that a test can hold the time still
    // while its thread stalls.
    void setFirstPaintClock(std::function<std::chrono::steady_clock::time_point()> now);
    // The X window of a top-level window (0 when none), for tests.
    unsigned long xWindowOf(HWND hwnd);

    struct Impl;

private:
    explicit X11Driver(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace kvwin
