/*
 * Captures what the X server shows and fakes user input for the X11 tests. Each screen or window
 * read opens a short connection, takes the pixels with XGetImage, and turns them into 0xRRGGBB
 * values with rows from the top. readScreenShowing compares those pixels with the layer's own
 * image of a top-level window, converting between the layer's lower-left origin and X's top-left
 * one. Faked input goes through one connection kept open. FirstShowing polls on a thread and
 * connection of its own, against a snapshot of the windows taken when it is constructed.
 */
#include "x11shot.h"

#include <cairo.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "platform/pmwin.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace x11shot {

namespace {

// The image's pixels as 0xRRGGBB, rows from the top; the image is destroyed.
std::vector<uint32_t> takePixels(XImage* image, int width, int height) {
    // The size_t product keeps a large screen's pixel count from overflowing int.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

} // namespace

bool displayAvailable() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

// Width and height are set before the image is read, so they hold the display's size even when the
// read fails.
bool readScreen(Screen& screen) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const int number = DefaultScreen(dpy);
    screen.width = DisplayWidth(dpy, number);
    screen.height = DisplayHeight(dpy, number);
    XImage* image =
        XGetImage(dpy, RootWindow(dpy, number), 0, 0, static_cast<unsigned>(screen.width),
                  static_cast<unsigned>(screen.height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(dpy);
        return false;
    }
    screen.pixels = takePixels(image, screen.width, screen.height);
    XCloseDisplay(dpy);
    return true;
}

bool writePng(const Screen& screen, const std::string& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo's rows may be longer than width * 4 bytes, so each row is addressed through the
    // stride. An RGB24 pixel is a 32-bit 0xRRGGBB word with its top byte unused, so screen values
    // are copied as they are.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = screen.at(x, y);
    // Required after writing the surface's memory directly and before Cairo reads it.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

namespace {

HWND topLevelOf(HWND hwnd) {
    // Each step asks for the parent of the window reached so far, stopping below the desktop or at
    // a window without a parent.
    for (HWND parent = WinQueryWindow(hwnd, QW_PARENT); parent && parent != HWND_DESKTOP;
         parent = WinQueryWindow(hwnd, QW_PARENT))
        hwnd = parent;
    return hwnd;
}

// Whether the window or one of its shown descendants waits to be painted (a hidden window keeps
// what was invalid in it until it shows again).
bool waitsForPaint(HWND hwnd) {
    if (!WinIsWindowVisible(hwnd)) return false;
    if (WinQueryUpdateRect(hwnd, nullptr)) return true;
    bool waiting = false;
    const HENUM children = WinBeginEnumWindows(hwnd);
    while (const HWND child = WinGetNextWindow(children))
        if (!waiting) waiting = waitsForPaint(child);
    WinEndEnumWindows(children);
    return waiting;
}

} // namespace

bool readScreenShowing(HWND hwnd, Screen& screen) {
    const HWND top = topLevelOf(hwnd);
    // Nothing is grabbed until the whole top-level tree is shown and painted.
    if (!WinIsWindowVisible(top) || waitsForPaint(top)) return false;
    std::vector<ULONG> drawn;
    LONG cx = 0, cy = 0;
    if (!kvwin::windowImage(top, drawn, cx, cy) || !readScreen(screen)) return false;
    SWP swp{};
    WinQueryWindowPos(top, &swp);
    // The layer's image and the window's current size must agree, or the row and column indexing
    // below would not match.
    if (swp.cx != cx || swp.cy != cy) return false; // resized meanwhile
    // The window's y counts from the bottom of the screen. On a 768-pixel screen, a window with y
    // = 100 and cy = 200 has its top row at 768 - 300 = 468 in X. The layer's rows run from the
    // top, and pixels off the screen are skipped.
    const int first = screen.height - (swp.y + swp.cy);
    for (int row = 0; row < cy; ++row)
        for (int col = 0; col < cx; ++col) {
            const int x = swp.x + col, y = first + row;
            if (x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
                screen.at(x, y) != (drawn[static_cast<size_t>(row * cx + col)] & 0xFFFFFF))
                return false;
        }
    return true;
}

int detailIn(const Screen& screen, HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    const int top = screen.height - (swp.y + swp.cy);
    // The centre pixel is the reference colour. For a 100 by 100 window of one colour with 30
    // pixels of text, the result is 30.
    const uint32_t plain = screen.at(swp.x + swp.cx / 2, top + swp.cy / 2);
    int other = 0;
    for (int x = swp.x; x < swp.x + swp.cx; ++x)
        for (int y = top; y < top + swp.cy; ++y)
            if (x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
                screen.at(x, y) != plain)
                ++other;
    return other;
}

namespace {

// One connection for the faked input, kept open: closing it between events could reorder them.
Display* inputDisplay() {
    // The static is initialised once and then kept for the whole process. If there is no display
    // or no XTest, it stays null and is never retried.
    static Display* dpy = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return dpy;
}

} // namespace

bool fakeMotion(int x, int yFromTop) {
    Display* dpy = inputDisplay();
    if (!dpy) return false;
    // Screen -1 means the pointer's current screen. XSync waits until the server has handled the
    // event, so the next call sees its effect.
    XTestFakeMotionEvent(dpy, -1, x, yFromTop, CurrentTime);
    XSync(dpy, False);
    return true;
}

bool fakeButton(int xButton, bool down) {
    Display* dpy = inputDisplay();
    if (!dpy) return false;
    XTestFakeButtonEvent(dpy, static_cast<unsigned>(xButton), down ? True : False, CurrentTime);
    XSync(dpy, False);
    return true;
}

namespace {

// The windows below w, down to depth levels (a manager's frames and the windows they hold).
void windowsBelow(Display* dpy, Window w, int depth, std::set<Window>& out) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // When the query fails, nothing is added, and deeper levels under that window are skipped.
    if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        out.insert(children[i]);
        if (depth > 1) windowsBelow(dpy, children[i], depth - 1, out);
    }
    if (children) XFree(children);
}

// A top-level window of the program: it speaks WM_PROTOCOLS (a manager's frame does not) and is
// no pop-up.
bool programWindow(Display* dpy, Window w) {
    XWindowAttributes a{};
    Atom* protocols = nullptr;
    int count = 0;
    // Override-redirect windows, such as menus and pop-ups, are rejected. So is any window without
    // a WM_PROTOCOLS property.
    if (!XGetWindowAttributes(dpy, w, &a) || a.override_redirect ||
        !XGetWMProtocols(dpy, w, &protocols, &count))
        return false;
    XFree(protocols);
    return true;
}

bool readShowing(Display* dpy, Window w, Showing& out) {
    XWindowAttributes a{};
    // IsViewable requires the window and all of its ancestors to be mapped.
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
    Window child = 0;
    // Translates the window's origin to root coordinates, which are the X position the server
    // placed it at.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &out.x, &out.y, &child);
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    out.window = w;
    out.width = a.width;
    out.height = a.height;
    out.pixels = takePixels(image, a.width, a.height);
    return true;
}

} // namespace

// Shared by the owner and the watching thread. stop is atomic and polled without the lock, while
// found and showing are guarded by m.
struct FirstShowing::Watch {
    std::atomic<bool> stop{false};
    mutable std::mutex m;
    bool found = false;
    Showing showing;
    std::thread thread;
};

FirstShowing::FirstShowing() : watch_(std::make_unique<Watch>()) {
    Display* dpy = XOpenDisplay(nullptr);
    // Without a display no thread starts, shown() stays false, and the destructor finds nothing to
    // join.
    if (!dpy) return;
    // Known before the constructor returns: every window made later is new.
    std::set<Window> before;
    windowsBelow(dpy, DefaultRootWindow(dpy), 2, before);
    Watch* watch = watch_.get();
    // The thread alone uses and finally closes dpy. The raw watch pointer stays valid because the
    // destructor joins the thread before watch_ is freed.
    watch->thread = std::thread([watch, dpy, before = std::move(before)] {
        while (!watch->stop) {
            std::set<Window> now;
            windowsBelow(dpy, DefaultRootWindow(dpy), 2, now);
            for (Window w : now) {
                Showing s;
                // Windows present at construction are skipped, as are frames, pop-ups and windows
                // not viewable yet.
                if (before.count(w) || !programWindow(dpy, w) || !readShowing(dpy, w, s)) continue;
                std::lock_guard<std::mutex> g(watch->m);
                watch->showing = std::move(s);
                watch->found = true;
                // Setting stop ends the outer loop after the sleep, and break leaves the scan of
                // this pass.
                watch->stop = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XCloseDisplay(dpy);
    });
}

FirstShowing::~FirstShowing() {
    // Stops the loop, and joining waits for the thread to close its connection.
    watch_->stop = true;
    if (watch_->thread.joinable()) watch_->thread.join();
}

bool FirstShowing::shown(Showing& out) const {
    std::lock_guard<std::mutex> g(watch_->m);
    // The result is copied under the lock, so it never sees a half-written Showing.
    if (watch_->found) out = watch_->showing;
    return watch_->found;
}

bool showingNow(unsigned long window, Showing& out) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const bool shown = readShowing(dpy, static_cast<Window>(window), out);
    XCloseDisplay(dpy);
    return shown;
}

} // namespace x11shot
