#include "x11shot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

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

} // namespace x11shot
