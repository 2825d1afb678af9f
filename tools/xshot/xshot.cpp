// kv_xshot: saves a part of an X display as a PNG, for the README's images (scripts/docimages.sh).
//
//   kv_xshot OUT.png NAME...
//
// Waits (up to 20 s) until a viewable top-level window of each name is on the display, gives the
// windows a second to draw, then saves the smallest rectangle of the screen that holds them all,
// with a margin of 8 pixels. Exit status 1 with a message when a window does not come or the
// image cannot be written.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Box {
    int x1, y1, x2, y2;
};

// The viewable window of that name under root (searched depth first), or 0.
Window findNamed(Display* dpy, Window root, const char* name) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* text = nullptr;
        if (XFetchName(dpy, children[i], &text) && text) {
            XWindowAttributes a{};
            if (std::strcmp(text, name) == 0 && XGetWindowAttributes(dpy, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(text);
        }
        if (!found) found = findNamed(dpy, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

bool boxOf(Display* dpy, Window w, Box& box) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a)) return false;
    int x = 0, y = 0;
    Window ignored = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
    box = {x, y, x + a.width, y + a.height};
    return true;
}

bool savePng(Display* dpy, const Box& b, const char* path) {
    const unsigned width = static_cast<unsigned>(b.x2 - b.x1);
    const unsigned height = static_cast<unsigned>(b.y2 - b.y1);
    XImage* image =
        XGetImage(dpy, DefaultRootWindow(dpy), b.x1, b.y1, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * static_cast<unsigned>(stride))[x] =
                static_cast<uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y)) &
                                      0xFFFFFF);
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kv_xshot OUT.png NAME...\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kv_xshot: cannot open the display (is DISPLAY set?)\n");
        return 1;
    }
    std::vector<Window> windows;
    for (int i = 2; i < argc; ++i) {
        Window w = 0;
        for (int tries = 0; tries < 200 && !w; ++tries) {
            w = findNamed(dpy, DefaultRootWindow(dpy), argv[i]);
            if (!w) usleep(100000);
        }
        if (!w) {
            std::fprintf(stderr, "kv_xshot: no window named \"%s\" came\n", argv[i]);
            XCloseDisplay(dpy);
            return 1;
        }
        windows.push_back(w);
    }
    sleep(1); // the windows draw themselves

    const int screen = DefaultScreen(dpy);
    Box all{DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), 0, 0};
    for (Window w : windows) {
        Box b{};
        if (!boxOf(dpy, w, b)) continue;
        all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
               std::max(all.y2, b.y2)};
    }
    constexpr int Margin = 8;
    all = {std::max(all.x1 - Margin, 0), std::max(all.y1 - Margin, 0),
           std::min(all.x2 + Margin, DisplayWidth(dpy, screen)),
           std::min(all.y2 + Margin, DisplayHeight(dpy, screen))};
    const bool ok = all.x2 > all.x1 && all.y2 > all.y1 && savePng(dpy, all, argv[1]);
    XCloseDisplay(dpy);
    if (!ok) {
        std::fprintf(stderr, "kv_xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
