#include "x11shot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace x11shot {

bool displayAvailable() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

bool saveScreen(const std::string& path, Screen& screen) {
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
    screen.pixels.assign(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height), 0);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const auto pixel = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixel;
            screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) +
                          static_cast<size_t>(x)] = pixel;
        }
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    XCloseDisplay(dpy);
    return ok;
}

namespace {

// One connection for the faked input, kept open: closing it between events could reorder them.
Display* inputDisplay() {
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
    if (!XGetWindowAttributes(dpy, w, &a) || a.override_redirect ||
        !XGetWMProtocols(dpy, w, &protocols, &count))
        return false;
    XFree(protocols);
    return true;
}

bool readShowing(Display* dpy, Window w, Showing& out) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &out.x, &out.y, &child);
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    out.window = w;
    out.width = a.width;
    out.height = a.height;
    out.pixels.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(a.width) +
                       static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

} // namespace

struct FirstShowing::Watch {
    std::atomic<bool> stop{false};
    mutable std::mutex m;
    bool found = false;
    Showing showing;
    std::thread thread;
};

FirstShowing::FirstShowing() : watch_(std::make_unique<Watch>()) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    // Known before the constructor returns: every window made later is new.
    std::set<Window> before;
    windowsBelow(dpy, DefaultRootWindow(dpy), 2, before);
    Watch* watch = watch_.get();
    watch->thread = std::thread([watch, dpy, before = std::move(before)] {
        while (!watch->stop) {
            std::set<Window> now;
            windowsBelow(dpy, DefaultRootWindow(dpy), 2, now);
            for (Window w : now) {
                Showing s;
                if (before.count(w) || !programWindow(dpy, w) || !readShowing(dpy, w, s)) continue;
                std::lock_guard<std::mutex> g(watch->m);
                watch->showing = std::move(s);
                watch->found = true;
                watch->stop = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XCloseDisplay(dpy);
    });
}

FirstShowing::~FirstShowing() {
    watch_->stop = true;
    if (watch_->thread.joinable()) watch_->thread.join();
}

bool FirstShowing::shown(Showing& out) const {
    std::lock_guard<std::mutex> g(watch_->m);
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
