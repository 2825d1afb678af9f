// The headless backend.

#include "platform/headless.h"

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/wininput.h"
#include "platform/winmgr.h"

namespace kvwin {

HeadlessDriver::HeadlessDriver(SIZEL size) : size_(size) {}

SIZEL HeadlessDriver::desktopSize() const {
    // size_, beeps_ and titles_ share the one mutex_, so reads from a test's thread do not
    // interleave with writes from the backend callbacks.
    std::lock_guard<std::mutex> g(mutex_);
    return size_;
}

void HeadlessDriver::setDesktopSize(SIZEL size) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        size_ = size;
    }
    // The lock is released before desktopResized, so anything that calls back into desktopSize can
    // take mutex_ again; std::mutex is not recursive.
    desktopResized(size);
}

void HeadlessDriver::titleChanged(HWND hwnd, const std::string& title) {
    std::lock_guard<std::mutex> g(mutex_);
    // operator[] inserts a new window or overwrites its old title, so the latest change always
    // wins.
    titles_[hwnd] = title;
}

void HeadlessDriver::topLevelRemoved(HWND hwnd) {
    std::lock_guard<std::mutex> g(mutex_);
    // Erasing a window that never had a title does nothing.
    titles_.erase(hwnd);
}

void HeadlessDriver::beep(ULONG frequency, ULONG durationMs) {
    std::lock_guard<std::mutex> g(mutex_);
    beeps_.push_back(BeepRecord{frequency, durationMs});
}

std::vector<BeepRecord> HeadlessDriver::beeps() const {
    std::lock_guard<std::mutex> g(mutex_);
    // Returns a copy, so the caller can go through it while new beeps are still being logged.
    return beeps_;
}

void HeadlessDriver::clearBeeps() {
    std::lock_guard<std::mutex> g(mutex_);
    beeps_.clear();
}

std::string HeadlessDriver::title(HWND hwnd) const {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = titles_.find(hwnd);
    // An unknown window gives the same empty text as a window whose title is empty.
    return it == titles_.end() ? std::string() : it->second;
}

namespace {
// A time of 0 stands for "now" on the layer's clock, so a caller cannot pass an actual time of 0.
ULONG timeOr(ULONG t) {
    return t ? t : nowMs();
}
} // namespace

void HeadlessDriver::mouseMove(LONG x, LONG y, ULONG time, USHORT kc) {
    inputMouseMove(POINTL{x, y}, timeOr(time), kc);
}

void HeadlessDriver::mouseDown(int button, LONG x, LONG y, ULONG time, USHORT kc) {
    inputMouseButton(button, true, POINTL{x, y}, timeOr(time), kc);
}

void HeadlessDriver::mouseUp(int button, LONG x, LONG y, ULONG time, USHORT kc) {
    inputMouseButton(button, false, POINTL{x, y}, timeOr(time), kc);
}

void HeadlessDriver::click(int button, LONG x, LONG y, ULONG time, USHORT kc) {
    // The time is taken once, so both halves share one base: time 1000 gives the press at 1000 and
    // the release at 1050.
    ULONG t = timeOr(time);
    mouseDown(button, x, y, t, kc);
    mouseUp(button, x, y, t + 50, kc);
}

void HeadlessDriver::wheel(LONG x, LONG y, int notches, bool horizontal) {
    inputWheel(POINTL{x, y}, notches, horizontal);
}

void HeadlessDriver::key(UCHAR ch, USHORT kc) {
    // The release follows one millisecond after the press, so the two messages keep their order by
    // time.
    ULONG t = nowMs();
    inputChar(static_cast<USHORT>(kc | KC_CHAR), ch, 0, 0, t);
    inputChar(static_cast<USHORT>(kc | KC_KEYUP), ch, 0, 0, t + 1);
}

void HeadlessDriver::virtualKey(USHORT vk, USHORT kc) {
    USHORT ch = 0;
    // A key outside this list keeps ch at 0, and its press then goes out without KC_CHAR.
    switch (vk) {
    case VK_BACKSPACE:
        ch = 8;
        break;
    case VK_TAB:
        ch = 9;
        break;
    case VK_NEWLINE:
    case VK_ENTER:
        ch = 13;
        break;
    case VK_ESC:
        ch = 27;
        break;
    case VK_SPACE:
        ch = 32;
        break;
    default:
        break;
    }
    ULONG t = nowMs();
    // KC_CHAR goes on the press only, and only when a character was found. The release never
    // carries it.
    USHORT down = static_cast<USHORT>(kc | KC_VIRTUALKEY | (ch ? KC_CHAR : 0));
    inputChar(down, ch, vk, 0, t);
    inputChar(static_cast<USHORT>(kc | KC_VIRTUALKEY | KC_KEYUP), ch, vk, 0, t + 1);
}

void HeadlessDriver::pressKey(USHORT vk, UCHAR scan, bool down, USHORT kc) {
    USHORT flags =
        static_cast<USHORT>(kc | KC_SCANCODE | (vk ? KC_VIRTUALKEY : 0) | (down ? 0 : KC_KEYUP));
    inputChar(flags, 0, vk, scan, nowMs());
}

void HeadlessDriver::typeText(std::string_view codePageBytes) {
    // Each byte is cast to UCHAR before it is sent, so bytes above 127 do not become negative
    // characters. Each byte also gets its own pair of times.
    for (char c : codePageBytes) key(static_cast<UCHAR>(c));
}

bool HeadlessDriver::waitForWindowThread(HWND hwnd, ULONG timeoutMs) const {
    // The flag is shared with the posted call, so it stays alive if this wait gives up before the
    // window's thread runs the call.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    // The marker call is queued behind every message posted earlier, so it runs only once those
    // have been taken.
    if (!postCall(hwnd, [taken] { *taken = true; })) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!*taken) {
        // The flag is polled once a millisecond. The wait fails at the deadline, or as soon as the
        // window no longer exists, rather than waiting out the full timeout.
        if (std::chrono::steady_clock::now() > end || !WinIsWindow(0, hwnd)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HeadlessDriver::advanceClock(ULONG ms) {
    advanceLayerClock(ms);
}

HeldClock::HeldClock() {
    holdLayerClock(true);
}

HeldClock::~HeldClock() {
    holdLayerClock(false);
}

ULONG HeadlessDriver::pixel(HWND hwnd, LONG x, LONG y) const {
    std::vector<ULONG> px;
    LONG cx = 0, cy = 0;
    // A point outside the window, or a window with no image, reads as 0, which is the same as
    // black.
    if (!windowImage(hwnd, px, cx, cy) || x < 0 || y < 0 || x >= cx || y >= cy) return 0;
    // px holds the top row first while y counts from the bottom, so the row is flipped: with cy
    // 100, y 0 reads row 99.
    return px[static_cast<size_t>(cy - 1 - y) * static_cast<size_t>(cx) + static_cast<size_t>(x)];
}

namespace {

// Copies a window's pixels into an image at (left, topRow) of the image.
void blit(cairo_surface_t* img, const std::vector<ULONG>& px, LONG cx, LONG cy, LONG left,
          LONG topRow) {
    // Flushing before writing to the raw data and marking the surface dirty afterwards keeps
    // cairo's view of the pixels in step with the direct writes.
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    for (LONG r = 0; r < cy; ++r) {
        LONG ir = topRow + r;
        // Each pixel is clipped to the image on its own, so a window partly off the screen copies
        // only its visible part.
        if (ir < 0 || ir >= h) continue;
        for (LONG c = 0; c < cx; ++c) {
            LONG ic = left + c;
            if (ic < 0 || ic >= w) continue;
            // Setting the top byte fills the unused byte of the RGB24 pixel. memcpy stores the
            // 32-bit value in native byte order, which is the layout cairo uses for image
            // surfaces.
            uint32_t v =
                px[static_cast<size_t>(r) * static_cast<size_t>(cx) + static_cast<size_t>(c)] |
                0xFF000000u;
            std::memcpy(data + ir * stride + ic * 4, &v, 4);
        }
    }
    cairo_surface_mark_dirty(img);
}

} // namespace

bool HeadlessDriver::savePng(HWND hwnd, const std::string& path) const {
    cairo_surface_t* img = nullptr;
    if (hwnd == HWND_DESKTOP) {
        SIZEL size = desktopSize();
        img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
        cairo_t* cr = cairo_create(img);
        // The screen background comes first, and the windows are drawn over it.
        cairo_set_source_rgb(cr, 0x3A / 255.0, 0x6E / 255.0, 0xA5 / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        std::vector<HWND> order;
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        while (HWND h = WinGetNextWindow(e)) order.push_back(h);
        WinEndEnumWindows(e);
        // The enumeration lists the topmost window first. Walking it backwards paints the lower
        // windows first, so the windows above them overwrite them.
        for (auto it = order.rbegin(); it != order.rend(); ++it) { // bottom first
            SWP swp{};
            if (!WinIsWindowVisible(*it) || !WinQueryWindowPos(*it, &swp)) continue;
            std::vector<ULONG> px;
            LONG cx = 0, cy = 0;
            // The window's lower-left y becomes the image's top row: on a 768-high screen, a
            // 200-high window at y 100 starts at row 768 - 100 - 200 = 468.
            if (windowImage(*it, px, cx, cy)) blit(img, px, cx, cy, swp.x, size.cy - swp.y - cy);
        }
    } else {
        std::vector<ULONG> px;
        LONG cx = 0, cy = 0;
        // A single window without an image, or with an empty one, writes no file.
        if (!windowImage(hwnd, px, cx, cy) || cx <= 0 || cy <= 0) return false;
        img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
        blit(img, px, cx, cy, 0, 0);
    }
    bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return ok;
}

HeadlessDriver* headlessDriver() {
    // dynamic_cast gives null when another backend is active.
    return dynamic_cast<HeadlessDriver*>(&driver());
}

} // namespace kvwin
