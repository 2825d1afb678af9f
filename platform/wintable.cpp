// The window table: handles, the desktop and object roots, thread records and geometry helpers.

#include <cairo.h>

#include <unordered_map>

#include "platform/driver.h"
#include "platform/pmdos.h"
#include "platform/winmgr.h"

namespace kvwin {

std::mutex& wmMutex() {
    // Never destroyed: threads (the display thread too) may still use it while the program exits.
    static std::mutex* m = new std::mutex;
    return *m;
}

TopSurface::~TopSurface() {
    if (surface) cairo_surface_destroy(surface);
}

namespace {

MRESULT rootProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Table {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    // Handles count up and are not reused until the 32-bit counter wraps.
    HWND next = 0x10000;
    Window* desktop = nullptr;
    Window* object = nullptr;

    Table() {
        static const WindowClass rootClass{"#desktop", rootProc, 0, 0};
        auto makeRoot = [&](HWND h) {
            auto w = std::make_unique<Window>();
            w->hwnd = h;
            w->cls = &rootClass;
            w->proc = rootProc;
            w->style = WS_VISIBLE;
            w->words.assign(sizeof(void*), 0);
            Window* raw = w.get();
            windows.emplace(h, std::move(w));
            return raw;
        };
        desktop = makeRoot(HWND_DESKTOP);
        object = makeRoot(HWND_OBJECT);
        object->style = 0;
        SIZEL size = driver().desktopSize();
        desktop->cx = size.cx;
        desktop->cy = size.cy;
    }
};

Table& table() {
    static Table* t = new Table; // never destroyed, like the lock
    return *t;
}

// Ends a thread's record when the thread ends: senders waiting on it get 0.
struct ThreadHolder {
    std::shared_ptr<ThreadQueue> q;
    ~ThreadHolder() {
        if (!q) return;
        std::optional<std::deque<QueuedMsg>> left = emptyPostedList();
        {
            Lock lk(wmMutex());
            q->alive = false;
            for (SentMessage* sm : q->sent) {
                sm->done = true;
                if (sm->sender) sm->sender->cv.notify_all();
            }
            q->sent.clear();
            q->timers.clear();
            if (left) takePostedLocked(*q, *left);
            // Its windows cannot hear of their end any more: they just go.
            dropThreadWindowsLocked(q.get());
        }
        if (left) freePostedCalls(*left);
    }
};

thread_local ThreadHolder tlsThread;

} // namespace

std::shared_ptr<ThreadQueue> currentThreadShared() {
    if (!tlsThread.q) {
        tlsThread.q = std::make_shared<ThreadQueue>();
        // One numbering of threads for the whole layer: the id DosGetInfoBlocks and the thread
        // calls report.
        tlsThread.q->tid = currentThreadId();
    }
    return tlsThread.q;
}

ThreadQueue& currentThread() {
    return *currentThreadShared();
}

Window* findLocked(HWND hwnd) {
    auto& t = table();
    auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second.get();
}

Window* desktopLocked() {
    return table().desktop;
}
Window* objectLocked() {
    return table().object;
}

HWND newHandleLocked() {
    auto& t = table();
    do {
        t.next = (t.next + 1) & 0xFFFFFFFFu;
        if (t.next < 0x10000) t.next = 0x10000;
    } while (t.windows.count(t.next));
    return t.next;
}

void insertLocked(Window* w) {
    table().windows.emplace(w->hwnd, std::unique_ptr<Window>(w));
}

void eraseLocked(HWND hwnd) {
    table().windows.erase(hwnd);
}

bool isTopLevel(const Window* w) {
    return w->parent && w->parent->hwnd == HWND_DESKTOP;
}

Window* topLevelOf(Window* w) {
    while (w && w->parent && w->parent->parent) w = w->parent;
    return w && w->parent ? w : nullptr;
}

bool isShowingLocked(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

POINTL originInTopLocked(const Window* w) {
    POINTL p{0, 0};
    for (; w && w->parent && w->parent->parent; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

POINTL originOnScreenLocked(const Window* w) {
    POINTL p{0, 0};
    for (; w && w->parent; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

SWP swpOfLocked(const Window* w) {
    SWP s{};
    s.x = w->x;
    s.y = w->y;
    s.cx = w->cx;
    s.cy = w->cy;
    s.hwnd = w->hwnd;
    s.fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    if (w->style & WS_MINIMIZED) s.fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) s.fl |= SWP_MAXIMIZE;
    s.hwndInsertBehind = HWND_TOP;
    if (w->parent) {
        const auto& sib = w->parent->children;
        for (size_t i = 1; i < sib.size(); ++i)
            if (sib[i] == w) s.hwndInsertBehind = sib[i - 1]->hwnd;
    }
    return s;
}

} // namespace kvwin
