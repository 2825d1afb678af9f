// The X11 backend.

#include "platform/x11driver.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <thread>
#include <vector>

#include <cairo.h>

#include "platform/codepage.h"
#include "platform/gpilayer.h"
#include "platform/pmframewin.h"
#include "platform/wininput.h"
#include "platform/winmgr.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>

namespace kvwin {

using XWindow = ::Window;

namespace {

// WM_CLASS of every window of the program: task bars and managers group and recognise its
// windows by it.
void setClassHint(Display* dpy, XWindow w) {
    char name[] = "kalvor";
    char cls[] = "Kalvor";
    XClassHint hint{name, cls};
    XSetClassHint(dpy, w, &hint);
}

} // namespace

struct X11Driver::Impl {
    static constexpr size_t kMaxPieces = 16;
    // How long focus reports for other windows give way to the program's own request.
    static constexpr std::chrono::seconds kFocusAskedFor{2};
    // How long a release waits for the press that would make it a repeat, on a server that
    // reports repeats as such pairs.
    static constexpr int kRepeatPairWaitMs = 10;
    Display* dpy = nullptr;
    // The server sends a held key's repeats as presses alone (Xkb's detectable auto-repeat): its
    // releases are then the key's own.
    bool detectableRepeat = false;
    int screen = 0;
    XWindow root = 0;
    SIZEL size{0, 0};
    Atom wmDelete = 0, wmProtocols = 0, netWmName = 0, utf8String = 0, motifHints = 0;
    Atom clipboard = 0, targets = 0, text = 0, incoming = 0, moveResize = 0, netActive = 0;
    Atom netSupported = 0, netCheck = 0, wmState = 0, netUserTime = 0, clientLeader = 0;
    // Whether a window manager runs that takes _NET_WM_MOVERESIZE (it lists it in _NET_SUPPORTED);
    // kept by the display thread, read by beginMoveResize.
    std::atomic<bool> hostMovesWindows{false};
    XWindow wmCheck = 0; // the manager's _NET_SUPPORTING_WM_CHECK window, watched for its end
    XWindow helper = 0;  // owns the selection and receives it

    // Display thread only: the selection.
    std::string clipboardOut;
    bool ownsClipboard = false;
    std::vector<std::shared_ptr<std::promise<std::string>>> clipboardWaiters;

    std::thread thread;
    int wake[2] = {-1, -1};
    std::mutex m;
    std::deque<std::function<void()>> requests;
    std::map<HWND, RectRegion> dirty; // drawn parts not yet shown, window coordinates
    bool stopping = false;

    // Display thread only.
    std::map<HWND, XWindow> windows;
    std::map<XWindow, HWND> byX;
    std::map<HWND, SWP> placed;           // what the X window was last given, PM coordinates
    std::map<HWND, XWindow> transientFor; // the owner's window each was last told of
    // The window the program last gave the focus to, until the server (or the manager) reports it
    // focused. Focus events for other windows before that are older than the program's choice:
    // acting on them would activate (and raise) a window that the program has left since, such as
    // a dialog's owner whose new window took the focus at once. A user's key or button ends it,
    // and so does time: a manager may refuse the request and never report it.
    XWindow focusAsked = 0;
    HWND active = 0; // the active frame, as last reported
    std::chrono::steady_clock::time_point focusAskedAt;
    // Every window the program asked the focus for, with when it asked last, and the time of the
    // user's last key or button in one of the program's windows. A manager can carry out an ask
    // late, after the program has asked for another window and that one was reported focused (a
    // question's owner the program activated as the question before went, the window under a
    // dialog while the dialog's work opens a new one): a report for a window whose ask a later
    // one overtook, with no input of the user's since, is that late echo, and the active window
    // asks for the focus again instead of the echo activating the window the program has left.
    std::map<XWindow, std::chrono::steady_clock::time_point> askedAt;
    XWindow lastAsked = 0;
    std::chrono::steady_clock::time_point lastInputAt;
    // The activations the layer made, counted as it makes them, and the count the display thread
    // has carried out (asked the host for). A focus report read in between is older than the
    // layer's latest choice: the server made it before it heard of that choice (a manager's late
    // answer to an earlier ask, read after a press the layer took meanwhile), and the ask that
    // follows settles the focus.
    std::atomic<uint64_t> activationsMade{0};
    uint64_t activationsDone = 0; // display thread
    // A report that looks like such a late echo is held back for a while before the program
    // takes the keyboard back: a manager answering a click focuses the clicked window before it
    // lets the press through, so the report comes first and only the press shows that it was
    // the user's choice. A press in that window, or a report for another, drops it.
    static constexpr std::chrono::milliseconds kEchoHold{300};
    XWindow heldEcho = 0;
    std::chrono::steady_clock::time_point heldEchoAt;
    // The program's last focus request (its window and serial): the focus report it causes
    // carries the request's serial. Such a report is the program's own doing, never the host's
    // choice, even when it arrives after a press that ended the wait for it (focusAsked): it
    // must not activate a window the user has just clicked away from.
    XWindow ownAsk = 0;
    unsigned long ownAskSerial = 0;
    // A reparenting window manager's frame around each window (its parent, watched for moves):
    // moving the frame moves the window without a ConfigureNotify of the window's own.
    std::map<XWindow, HWND> hostFrames;
    // Minimised frames the window manager iconifies: asked (until the window is unmapped), then
    // iconic (until the manager maps it again, which restores the frame).
    enum class Iconic { Asked, Iconic };
    std::map<HWND, Iconic> iconic;
    // A window the program showed that is not mapped yet: it maps once its first paint is done
    // (mapPainted), so that it never shows unpainted, nor at a place it had before it was painted.
    struct Unpainted {
        std::chrono::steady_clock::time_point since; // shown, or last seen painted further
        size_t waiting = 0; // its windows that waited for their paint at the last look
        std::chrono::steady_clock::time_point shown; // when the program showed it
    };
    std::map<HWND, Unpainted> unpainted;
    // How long a shown window waits while its thread paints none of it: one whose thread is busy
    // elsewhere shows unpainted after that. One its thread paints part by part waits as long as
    // that takes (a loaded machine may take seconds over a window of many parts).
    static constexpr std::chrono::milliseconds kFirstPaintWait{1000};
    // The longest a shown window stays off the screen however its painting goes: one part held
    // back while another is painted again and again must not keep it hidden for ever.
    static constexpr std::chrono::milliseconds kFirstPaintLimit{10000};
    // The clock those waits are measured by: the steady clock, unless a test holds its own.
    std::function<std::chrono::steady_clock::time_point()> firstPaintClock;
    std::chrono::steady_clock::time_point firstPaintNow() const {
        return firstPaintClock ? firstPaintClock() : std::chrono::steady_clock::now();
    }
    // The syncs waiting for the end of the loop's pass (display thread only).
    std::vector<std::shared_ptr<std::promise<void>>> syncWaiters;
    std::map<HPOINTER, Cursor> cursors;
    HPOINTER pointer = 0;    // the shape last set
    bool pointerSet = false; // until then windows keep the server's cursor
    HWND grabbed = 0;
    // The window whose move or size the manager was asked for last, until the next press.
    HWND hostDrag = 0;
    static constexpr long MoveResizeCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    // The time of the user's last key or button: the manager compares it with its own record
    // when a new window maps or asks for the focus, and lets the window have it when it is not
    // older than what the user did elsewhere.
    Time lastUserTime = CurrentTime;
    // The places the program gave its windows, until the manager had its time to answer:
    // reports of other places meanwhile are older than the request, or come from a manager still
    // placing the window it has just mapped (openbox shows it at the asked place, then in its
    // frame at the screen's corner, then where asked again), and must not move the frame there.
    // A report of the asked place does not end the wait: the manager may not be done yet.
    static constexpr std::chrono::milliseconds kPlaceAskedFor{1500};
    std::map<HWND, std::chrono::steady_clock::time_point> placeAsked;
    // The program's places, counted per window as it asks for them (the count travels with the
    // request). A report of the host goes to the window's thread as a call; when it runs there,
    // a place asked for after the report was taken is newer and holds: the call does nothing.
    struct PlaceCounts {
        std::mutex m;
        std::map<HWND, std::pair<uint64_t, SWP>> asked; // the count and the last place asked
    };
    std::shared_ptr<PlaceCounts> placeCounts = std::make_shared<PlaceCounts>();
    std::map<HWND, uint64_t> placedCount; // display thread: the count of the request placed last

    void markDirty(HWND hwnd, const RECTL& part) {
        std::lock_guard<std::mutex> g(m);
        dirty[hwnd].add(part);
    }

    void ask(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> g(m);
            requests.push_back(std::move(fn));
        }
        char c = 1;
        if (write(wake[1], &c, 1) < 0) {
        }
    }

    LONG xTop(const SWP& s) const { return size.cy - s.y - s.cy; }

    void create(HWND hwnd) {
        if (windows.count(hwnd)) return;
        XSetWindowAttributes a{};
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
        a.background_pixel = WhitePixel(dpy, screen);
        XWindow w = XCreateWindow(dpy, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWEventMask | CWBackPixel, &a);
        XSetWMProtocols(dpy, w, &wmDelete, 1);
        setWmHints(w, NormalState);
        setClassHint(dpy, w);
        // Every window of the program is of one group, led by the helper window: a manager lets
        // a window of the group that the user works in give the focus to another.
        XChangeProperty(dpy, w, clientLeader, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&helper), 1);
        // No decorations from the host: the layer draws its own frame controls.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(dpy, w, motifHints, motifHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        if (const XWindow owner = ownerWindowOf(hwnd)) {
            XSetTransientForHint(dpy, w, owner);
            transientFor[hwnd] = owner;
        }
        windows[hwnd] = w;
        byX[w] = hwnd;
        // A window that appears later (a dialog, a pop-up) shows the pointer set before.
        if (pointerSet) XDefineCursor(dpy, w, cursorFor(pointer));
    }

    // WM_HINTS: the keyboard is taken when given, the group, the state to map in.
    void setWmHints(XWindow w, int state) {
        XWMHints hints{};
        hints.flags = InputHint | StateHint | WindowGroupHint;
        hints.input = True;
        hints.initial_state = state;
        hints.window_group = helper;
        XSetWMHints(dpy, w, &hints);
    }

    void destroy(HWND hwnd) {
        auto it = windows.find(hwnd);
        if (it == windows.end()) return;
        byX.erase(it->second);
        XDestroyWindow(dpy, it->second);
        windows.erase(it);
        placed.erase(hwnd);
        unpainted.erase(hwnd);
        placeAsked.erase(hwnd);
        placedCount.erase(hwnd);
        iconic.erase(hwnd);
        transientFor.erase(hwnd);
        forgetHostFrame(hwnd);
        std::lock_guard<std::mutex> g(m);
        dirty.erase(hwnd);
    }

    void forgetHostFrame(HWND hwnd) {
        for (auto it = hostFrames.begin(); it != hostFrames.end();) {
            if (it->second == hwnd) {
                XSelectInput(dpy, it->first, 0);
                it = hostFrames.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Whether a manager's frame holds the window.
    bool framed(HWND hwnd) const {
        return std::any_of(hostFrames.begin(), hostFrames.end(),
                           [&](const auto& f) { return f.second == hwnd; });
    }

    // The manager put the window into a frame of its own (or back on the root): the frame's moves
    // are the window's moves, so they are watched.
    void reparented(HWND hwnd, XWindow parent) {
        forgetHostFrame(hwnd);
        if (parent != root) {
            XSelectInput(dpy, parent, StructureNotifyMask);
            hostFrames[parent] = hwnd;
        }
        hostPlaced(hwnd);
    }

    // The host moved or sized the window (itself or its manager's frame): the frame takes the
    // place the server shows, in root coordinates (the window's own x and y are relative to a
    // manager's frame under reparenting managers).
    void hostPlaced(HWND hwnd) {
        // An iconified window keeps its own place; the frame shows minimised meanwhile (what
        // the manager reports of it then is no place for the frame).
        auto w = windows.find(hwnd);
        if (w == windows.end() || iconic.count(hwnd) || (placed[hwnd].fl & SWP_MINIMIZE)) return;
        int rx = 0, ry = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XWindow child = 0, rootOut = 0;
        if (!XGetGeometry(dpy, w->second, &rootOut, &rx, &ry, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(dpy, w->second, root, 0, 0, &rx, &ry, &child))
            return;
        SWP& p = placed[hwnd];
        const LONG cx = static_cast<LONG>(width), cy = static_cast<LONG>(height);
        const LONG x = rx, y = size.cy - ry - cy;
        if (cx == p.cx && cy == p.cy && x == p.x && y == p.y) return;
        if (auto a = placeAsked.find(hwnd); a != placeAsked.end()) {
            if (std::chrono::steady_clock::now() - a->second < kPlaceAskedFor) return;
            placeAsked.erase(a);
        }
        const uint64_t count = placedCount[hwnd];
        // Taken as the frame's place once the frame hears of it: a post that runs out of memory
        // leaves it to the next report or look.
        postCall(hwnd, [hwnd, x, y, cx, cy, count, counts = placeCounts] {
            {
                std::lock_guard<std::mutex> g(counts->m);
                auto it = counts->asked.find(hwnd);
                if (it != counts->asked.end() && it->second.first != count) return;
            }
            WinSetWindowPos(hwnd, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        });
        p.x = x;
        p.y = y;
        p.cx = cx;
        p.cy = cy;
    }

    // Whether a window manager runs (someone redirects the root's structure requests).
    bool hostManages() {
        XWindowAttributes a{};
        return XGetWindowAttributes(dpy, root, &a) &&
               (a.all_event_masks & SubstructureRedirectMask);
    }

    // Reads which requests the window manager takes, when one runs (see hostMovesWindows).
    void readHostSupport() {
        if (wmCheck) XSelectInput(dpy, wmCheck, 0);
        wmCheck = 0;
        bool moves = false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A manager that ended leaves its properties on the root: its check window tells.
        if (XGetWindowProperty(dpy, root, netCheck, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (count == 1 && format == 32) wmCheck = *reinterpret_cast<XWindow*>(data);
            XFree(data);
        }
        XWindowAttributes a{};
        if (wmCheck && XGetWindowAttributes(dpy, wmCheck, &a)) {
            XSelectInput(dpy, wmCheck, StructureNotifyMask);
            data = nullptr;
            if (XGetWindowProperty(dpy, root, netSupported, 0, 4096, False, XA_ATOM, &type, &format,
                                   &count, &after, &data) == Success &&
                data) {
                const Atom* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count && format == 32; ++i)
                    if (atoms[i] == moveResize) moves = true;
                XFree(data);
            }
        } else {
            wmCheck = 0;
        }
        hostMovesWindows = moves && hostManages();
    }

    // The WM_STATE the window manager gave a window (1 normal, 3 iconic; 0 none).
    long wmStateOf(XWindow w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long state = 0;
        if (XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (count >= 1 && format == 32) state = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return state;
    }

    // A minimised frame under a window manager: the manager iconifies its window (the task bar
    // shows it) and keeps it where it was; true when it did. Without one the layer's own
    // minimised form shows.
    bool iconify(HWND hwnd, XWindow w, bool wasMapped) {
        if (iconic.count(hwnd)) return true;
        if (!hostManages()) return false;
        if (wasMapped) {
            XIconifyWindow(dpy, w, screen);
        } else {
            setWmHints(w, IconicState);
            XMapWindow(dpy, w);
        }
        // A window mapped iconic is never unmapped: it is iconic at once.
        iconic[hwnd] = wasMapped ? Iconic::Asked : Iconic::Iconic;
        return true;
    }

    // Asks the host window manager to activate w; without one, takes the focus directly.
    void askFocus(XWindow w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = netActive;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // from an application
        ev.xclient.data.l[1] = static_cast<long>(lastUserTime);
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XWindow focused = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        ownAsk = w;
        ownAskSerial = NextRequest(dpy);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        // A window focused already hears no FocusIn.
        focusAsked = focused == w ? 0 : w;
        focusAskedAt = std::chrono::steady_clock::now();
        heldEcho = 0; // the program's newer choice decides
        noteAsked(w);
    }

    void noteAsked(XWindow w) {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(askedAt, [&](const auto& a) { return now - a.second >= kFocusAskedFor; });
        askedAt[w] = now;
        lastAsked = w;
    }

    // Whether a focus report for w is a manager's late answer to an ask the program overtook.
    bool overtakenAsk(XWindow w) const {
        if (w == lastAsked || !lastAsked) return false;
        const auto it = askedAt.find(w), last = askedAt.find(lastAsked);
        if (it == askedAt.end() || last == askedAt.end()) return false;
        const auto now = std::chrono::steady_clock::now();
        return now - it->second < kFocusAskedFor && lastInputAt < last->second;
    }

    // The held echo had its time and no press came in its window: when the keyboard is still
    // where the late answer put it, the active window asks for it again.
    void settleHeldEcho() {
        if (!heldEcho || std::chrono::steady_clock::now() - heldEchoAt < kEchoHold) return;
        const XWindow echo = heldEcho;
        heldEcho = 0;
        XWindow focused = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        auto it = windows.find(active);
        if (focused != echo || it == windows.end() || it->second == echo ||
            !(placed[active].fl & SWP_SHOW))
            return;
        restack();
        askFocus(it->second);
    }

    void place(HWND hwnd, const SWP& s, bool visible, uint64_t count) {
        create(hwnd);
        placedCount[hwnd] = count;
        XWindow w = windows[hwnd];
        SWP& p = placed[hwnd];
        bool wasMapped = (p.fl & SWP_SHOW) != 0;
        if (visible && (s.fl & SWP_MINIMIZE) && iconify(hwnd, w, wasMapped)) {
            // The X window keeps its place and size for when the manager restores it.
            unpainted.erase(hwnd);
            p.hwnd = hwnd;
            p.fl = SWP_SHOW | SWP_MINIMIZE;
            return;
        }
        bool force = !p.hwnd;
        if (iconic.erase(hwnd)) {
            // Restored by the program: the manager maps the window again.
            setWmHints(w, NormalState);
            if (visible) XMapRaised(dpy, w);
            force = true;
        }
        if (force || s.x != p.x || s.y != p.y || s.cx != p.cx || s.cy != p.cy) {
            XSizeHints sh{};
            // The program places its windows itself: a manager keeps the place and size.
            sh.flags = USPosition | USSize | PPosition | PSize;
            sh.x = s.x;
            sh.y = xTop(s);
            sh.width = std::max<LONG>(s.cx, 1);
            sh.height = std::max<LONG>(s.cy, 1);
            XSetWMNormalHints(dpy, w, &sh);
            XMoveResizeWindow(dpy, w, s.x, xTop(s), static_cast<unsigned>(std::max<LONG>(s.cx, 1)),
                              static_cast<unsigned>(std::max<LONG>(s.cy, 1)));
            placeAsked[hwnd] = std::chrono::steady_clock::now();
        }
        p = s;
        p.hwnd = hwnd;
        p.fl = visible && wasMapped ? SWP_SHOW : 0;
        if (!visible) {
            unpainted.erase(hwnd);
            if (wasMapped) XUnmapWindow(dpy, w);
        } else if (!wasMapped) {
            const auto now = firstPaintNow();
            unpainted.try_emplace(hwnd, Unpainted{now, windowsWaitingForPaint(hwnd), now});
        }
    }

    // Maps the windows shown unpainted whose first paint is done, or whose thread painted none of
    // them for long enough (kFirstPaintWait), or that waited their longest (kFirstPaintLimit).
    // Not while requests wait: a place the program gave a
    // window before it painted it is among them (the paint is read first), and the window maps
    // there.
    void mapPainted() {
        const auto now = firstPaintNow();
        for (auto it = unpainted.begin(); it != unpainted.end();) {
            const HWND hwnd = it->first;
            Unpainted& u = it->second;
            // Counted before the time is judged: a look that comes late (this thread busy) still
            // credits what the window's thread painted meanwhile.
            const size_t waiting = windowsWaitingForPaint(hwnd);
            if (waiting < u.waiting) u.since = now;
            u.waiting = waiting;
            const bool waited =
                now - u.since >= kFirstPaintWait || now - u.shown >= kFirstPaintLimit;
            if ((!waited && waiting) || requestsWaiting()) {
                ++it;
                continue;
            }
            // Forgotten once mapped: a map that runs out of memory is tried again.
            map(hwnd);
            it = unpainted.erase(it);
        }
    }

    bool requestsWaiting() {
        std::lock_guard<std::mutex> g(m);
        return !requests.empty();
    }

    void map(HWND hwnd) {
        XWindow w = windows[hwnd];
        SWP& p = placed[hwnd];
        p.fl = SWP_SHOW;
        // The window's pixels go first into its background, which the server shows the moment it
        // maps the window (under a manager, once that has framed it); pixels sent after the map
        // would leave it blank until all of them had come. MapNotify gives back the plain one.
        const Pixmap content = XCreatePixmap(dpy, w, static_cast<unsigned>(std::max<LONG>(p.cx, 1)),
                                             static_cast<unsigned>(std::max<LONG>(p.cy, 1)),
                                             static_cast<unsigned>(DefaultDepth(dpy, screen)));
        try {
            put(hwnd, content, RectRegion(RECTL{0, 0, p.cx, p.cy}));
        } catch (const std::bad_alloc&) {
            XFreePixmap(dpy, content);
            throw;
        }
        XSetWindowBackgroundPixmap(dpy, w, content);
        XFreePixmap(dpy, content); // the window keeps it while it is its background
        // A window that maps without the activation (shown behind the active one) carries the
        // time 0, which asks the manager not to give it the keyboard as it maps it.
        if (Time userTime = hwnd == active ? lastUserTime : 0;
            hwnd != active || userTime != CurrentTime)
            XChangeProperty(dpy, w, netUserTime, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&userTime), 1);
        XMapRaised(dpy, w);
        restack(); // mapped on top: windows it must stay below (those it owns) come up again
        // Activated while hidden (a new window takes the focus before it is shown): the host
        // hears of it now, or it would keep the focus on the window before.
        if (hwnd == active) askFocus(w);
    }

    // The X window of the top-level window that owns hwnd (0: none).
    XWindow ownerWindowOf(HWND hwnd) {
        HWND owner = 0;
        {
            Lock lk(wmMutex());
            Window* w = findLocked(hwnd);
            owner = w ? stackOwnerLocked(w) : 0;
        }
        owner = topOf(owner);
        auto it = owner && owner != hwnd ? windows.find(owner) : windows.end();
        return it == windows.end() ? 0 : it->second;
    }

    void restack() {
        // Top first, as the window manager keeps them.
        std::vector<XWindow> order;
        std::vector<bool> shown;
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        try {
            while (HWND h = WinGetNextWindow(e)) {
                auto it = windows.find(h);
                if (it == windows.end()) continue;
                order.push_back(it->second);
                shown.push_back((placed[h].fl & SWP_SHOW) != 0 && framed(h));
                // An owner given after the window was made: the manager keeps it above that one
                // too.
                const XWindow owner = ownerWindowOf(h);
                XWindow& hint = transientFor[h];
                if (owner != hint) {
                    if (owner)
                        XSetTransientForHint(dpy, it->second, owner);
                    else
                        XDeleteProperty(dpy, it->second, XA_WM_TRANSIENT_FOR);
                    hint = owner;
                }
            }
        } catch (const std::bad_alloc&) {
            WinEndEnumWindows(e);
            throw;
        }
        WinEndEnumWindows(e);
        if (hostFrames.empty()) {
            if (!order.empty()) XRestackWindows(dpy, order.data(), static_cast<int>(order.size()));
            return;
        }
        // Under a manager that frames the windows they are no siblings under the root any more:
        // the server refuses that restack and the manager never hears of it, so a window it put
        // on top stayed there (openbox, over a question that asks). Each framed window that shows
        // is asked to go below the one above it, a request the manager gets (ICCCM 4.1.5), which
        // takes only windows it frames as siblings (no menu, no hidden window; a hidden one is
        // restacked when it maps).
        XWindow above = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (!shown[i]) continue;
            if (above) {
                XWindowChanges below{};
                below.sibling = above;
                below.stack_mode = Below;
                XReconfigureWMWindow(dpy, order[i], screen, CWSibling | CWStackMode, &below);
            }
            above = order[i];
        }
    }

    // The title as a window manager shows it: _NET_WM_NAME in UTF-8, and WM_NAME for managers
    // that read only that (Latin-1 STRING where it suffices, COMPOUND_TEXT otherwise). The text is
    // converted as it is drawn: a Linux file name in it is UTF-8 already, other text code page 437.
    void title(HWND hwnd, const std::string& text) {
        create(hwnd);
        const std::string utf8 = displayText(text);
        XChangeProperty(dpy, windows[hwnd], netWmName, utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
        char* list[] = {const_cast<char*>(utf8.c_str())};
        XTextProperty name{};
        if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &name) >= Success) {
            XSetWMName(dpy, windows[hwnd], &name);
            XFree(name.value);
        } else {
            XStoreName(dpy, windows[hwnd], text.c_str());
        }
    }

    // Copies the drawn parts of a window's surface to its X window.
    void show(HWND hwnd, const RectRegion& parts) {
        auto it = windows.find(hwnd);
        if (it != windows.end()) put(hwnd, it->second, parts);
    }

    // Copies parts of a window's surface (window coordinates) to a drawable of the window's size.
    void put(HWND hwnd, Drawable target, const RectRegion& parts) {
        // Many small pieces go as one: a round trip each would cost more than the extra pixels.
        std::vector<RECTL> rects = parts.rects();
        if (rects.size() > kMaxPieces) rects.assign(1, parts.bounds());
        Visual* vis = DefaultVisual(dpy, screen);
        int depth = DefaultDepth(dpy, screen);
        std::vector<ULONG> px;
        for (RECTL r : rects) {
            LONG windowCy = 0;
            if (!windowImagePart(hwnd, r, px, &windowCy) || px.empty()) continue;
            const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
            // 0x00RRGGBB in 32-bit units is what 24/32-bit TrueColor visuals take.
            XImage* img = XCreateImage(dpy, vis, static_cast<unsigned>(depth), ZPixmap, 0,
                                       reinterpret_cast<char*>(px.data()),
                                       static_cast<unsigned>(cx), static_cast<unsigned>(cy), 32, 0);
            if (!img) continue;
            // The X window's y runs down from its top edge.
            XPutImage(dpy, target, DefaultGC(dpy, screen), img, 0, 0, r.xLeft, windowCy - r.yTop,
                      static_cast<unsigned>(cx), static_cast<unsigned>(cy));
            img->data = nullptr; // the vector owns the pixels
            XDestroyImage(img);
        }
    }

    // _NET_WM_MOVERESIZE for the window, at pt (screen, PM coordinates), with button 1.
    void sendMoveResize(XWindow w, POINTL pt, long direction) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = moveResize;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = pt.x;
        ev.xclient.data.l[1] = size.cy - 1 - pt.y;
        ev.xclient.data.l[2] = direction;
        ev.xclient.data.l[3] = Button1;
        ev.xclient.data.l[4] = 1; // a normal application
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }

    void grab(HWND hwnd) {
        HWND top = topOf(hwnd);
        if (hwnd && windows.count(top)) {
            XGrabPointer(dpy, windows[top], False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
            grabbed = hwnd;
        } else if (grabbed) {
            XUngrabPointer(dpy, CurrentTime);
            grabbed = 0;
        }
    }

    static HWND topOf(HWND h) {
        while (h && WinQueryWindow(h, QW_PARENT) != HWND_DESKTOP) h = WinQueryWindow(h, QW_PARENT);
        return h;
    }

    // The X cursor of a pointer shape, made on first use: a loaded pointer's image, a system
    // pointer's font cursor, nothing visible for 0.
    Cursor cursorFor(HPOINTER hptr) {
        static const std::map<LONG, unsigned> shapes = {{SPTR_ARROW, XC_left_ptr},
                                                        {SPTR_TEXT, XC_xterm},
                                                        {SPTR_WAIT, XC_watch},
                                                        {SPTR_SIZE, XC_sizing},
                                                        {SPTR_MOVE, XC_fleur},
                                                        {SPTR_SIZENWSE, XC_bottom_right_corner},
                                                        {SPTR_SIZENESW, XC_bottom_left_corner},
                                                        {SPTR_SIZEWE, XC_sb_h_double_arrow},
                                                        {SPTR_SIZENS, XC_sb_v_double_arrow},
                                                        {SPTR_ILLEGAL, XC_X_cursor}};
        if (!cursors.count(hptr)) {
            unsigned shape = XC_left_ptr;
            for (auto& [sptr, xc] : shapes)
                if (WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE) == hptr) shape = xc;
            Cursor c = hptr ? imageCursor(pointerImage(hptr)) : blankCursor();
            cursors[hptr] = c ? c : XCreateFontCursor(dpy, shape);
        }
        return cursors[hptr];
    }

    void setPointer(HPOINTER hptr) {
        pointer = hptr;
        pointerSet = true;
        Cursor c = cursorFor(hptr);
        for (auto& [h, w] : windows) XDefineCursor(dpy, w, c);
    }

    // The hidden pointer (WinShowPointer FALSE): a cursor with no visible pixel.
    Cursor blankCursor() {
        static const char empty[1] = {0};
        Pixmap bits = XCreateBitmapFromData(dpy, root, empty, 1, 1);
        XColor black{};
        Cursor c = XCreatePixmapCursor(dpy, bits, bits, &black, &black, 0, 0);
        XFreePixmap(dpy, bits);
        return c;
    }

    // A colour cursor with the image of a loaded pointer, its hot spot at the top-left corner
    // (where the program's pointers put their tip); 0 when there is no image or no XRender.
    Cursor imageCursor(HBITMAP image) {
        cairo_surface_t* s = image ? gpiBitmapSurface(image) : nullptr;
        int event = 0, error = 0;
        if (!s || !XRenderQueryExtension(dpy, &event, &error)) return 0;
        XRenderPictFormat* format = XRenderFindStandardFormat(dpy, PictStandardARGB32);
        cairo_surface_flush(s);
        const int cx = cairo_image_surface_get_width(s), cy = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        if (!format || !data || cx <= 0 || cy <= 0) return 0;
        // Cairo's ARGB32 is premultiplied 0xAARRGGBB in host order, as XRender's ARGB32 takes it.
        std::vector<uint32_t> px(static_cast<size_t>(cx) * static_cast<size_t>(cy));
        for (int y = 0; y < cy; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(cx)], data + y * stride,
                        static_cast<size_t>(cx) * 4);
        Pixmap pixmap =
            XCreatePixmap(dpy, root, static_cast<unsigned>(cx), static_cast<unsigned>(cy), 32);
        XImage* img = XCreateImage(dpy, DefaultVisual(dpy, screen), 32, ZPixmap, 0,
                                   reinterpret_cast<char*>(px.data()), static_cast<unsigned>(cx),
                                   static_cast<unsigned>(cy), 32, 0);
        Cursor cursor = 0;
        if (img) {
            GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
            XPutImage(dpy, pixmap, gc, img, 0, 0, 0, 0, static_cast<unsigned>(cx),
                      static_cast<unsigned>(cy));
            XFreeGC(dpy, gc);
            img->data = nullptr; // the vector owns the pixels
            XDestroyImage(img);
            Picture picture = XRenderCreatePicture(dpy, pixmap, format, 0, nullptr);
            cursor = XRenderCreateCursor(dpy, picture, 0, 0);
            XRenderFreePicture(dpy, picture);
        }
        XFreePixmap(dpy, pixmap);
        return cursor;
    }

    static USHORT kcOf(unsigned state) {
        USHORT kc = 0;
        if (state & ShiftMask) kc |= KC_SHIFT;
        if (state & ControlMask) kc |= KC_CTRL;
        if (state & Mod1Mask) kc |= KC_ALT;
        return kc;
    }

    POINTL screenPoint(int rootX, int rootY) const { return POINTL{rootX, size.cy - 1 - rootY}; }

    void key(XKeyEvent& e, bool down) {
        char buf[8];
        KeySym sym = 0;
        XLookupString(&e, buf, sizeof buf, &sym, nullptr);
        static const std::map<KeySym, std::pair<USHORT, USHORT>> virtualKeys = {
            {XK_BackSpace, {VK_BACKSPACE, 8}},
            {XK_Tab, {VK_TAB, 9}},
            {XK_ISO_Left_Tab, {VK_BACKTAB, 0}},
            {XK_Return, {VK_NEWLINE, 13}},
            {XK_KP_Enter, {VK_ENTER, 13}},
            {XK_Escape, {VK_ESC, 27}},
            {XK_space, {VK_SPACE, 32}},
            {XK_Page_Up, {VK_PAGEUP, 0}},
            {XK_Page_Down, {VK_PAGEDOWN, 0}},
            {XK_End, {VK_END, 0}},
            {XK_Home, {VK_HOME, 0}},
            {XK_Left, {VK_LEFT, 0}},
            {XK_Up, {VK_UP, 0}},
            {XK_Right, {VK_RIGHT, 0}},
            {XK_Down, {VK_DOWN, 0}},
            {XK_Insert, {VK_INSERT, 0}},
            {XK_Delete, {VK_DELETE, 0}},
            {XK_Shift_L, {VK_SHIFT, 0}},
            {XK_Shift_R, {VK_SHIFT, 0}},
            {XK_Control_L, {VK_CTRL, 0}},
            {XK_Control_R, {VK_CTRL, 0}},
            {XK_Alt_L, {VK_ALT, 0}},
            {XK_Alt_R, {VK_ALTGRAF, 0}},
            {XK_ISO_Level3_Shift, {VK_ALTGRAF, 0}},
            {XK_Caps_Lock, {VK_CAPSLOCK, 0}},
            {XK_Num_Lock, {VK_NUMLOCK, 0}},
            {XK_Scroll_Lock, {VK_SCRLLOCK, 0}},
            {XK_Pause, {VK_PAUSE, 0}},
            {XK_Print, {VK_PRINTSCRN, 0}},
            {XK_F1, {VK_F1, 0}},
            {XK_F2, {VK_F2, 0}},
            {XK_F3, {VK_F3, 0}},
            {XK_F4, {VK_F4, 0}},
            {XK_F5, {VK_F5, 0}},
            {XK_F6, {VK_F6, 0}},
            {XK_F7, {VK_F7, 0}},
            {XK_F8, {VK_F8, 0}},
            {XK_F9, {VK_F9, 0}},
            {XK_F10, {VK_F10, 0}},
            {XK_F11, {VK_F11, 0}},
            {XK_F12, {VK_F12, 0}},
            {XK_Menu, {VK_MENUKEY, 0}}};
        USHORT kc = static_cast<USHORT>(kcOf(e.state) | KC_SCANCODE | (down ? 0 : KC_KEYUP));
        UCHAR scan = static_cast<UCHAR>(e.keycode > 8 ? e.keycode - 8 : 0);
        ULONG time = static_cast<ULONG>(e.time);
        if (auto it = virtualKeys.find(sym); it != virtualKeys.end()) {
            USHORT ch = it->second.second;
            inputChar(static_cast<USHORT>(kc | KC_VIRTUALKEY | (ch ? KC_CHAR : 0)), ch,
                      it->second.first, scan, time);
            return;
        }
        char32_t u = 0;
        if (sym >= 0x20 && sym <= 0xFF)
            u = static_cast<char32_t>(sym);
        else if ((sym & 0xFF000000) == 0x01000000)
            u = static_cast<char32_t>(sym & 0x00FFFFFF);
        if (!u) return; // a key with no character and no virtual key
        int cp = unicodeToCp437(u);
        if (cp < 0)
            inputChar(static_cast<USHORT>(kc | KC_INVALIDCHAR), 0, 0, scan, time);
        else
            inputChar(static_cast<USHORT>(kc | KC_CHAR), static_cast<USHORT>(cp), 0, scan, time);
    }

    bool isAutoRepeatRelease(const XKeyEvent& release) {
        if (XEventsQueued(dpy, QueuedAfterReading) == 0) {
            // The server sends the pair together, but the press may not have been read yet.
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            if (poll(&fd, 1, kRepeatPairWaitMs) <= 0 || XEventsQueued(dpy, QueuedAfterReading) == 0)
                return false;
        }
        XEvent next;
        XPeekEvent(dpy, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode &&
               next.xkey.time == release.time && next.xkey.window == release.window;
    }

    void event(XEvent& ev) {
        HWND hwnd = 0;
        if (auto it = byX.find(ev.xany.window); it != byX.end()) hwnd = it->second;
        switch (ev.type) {
        case Expose:
            if (hwnd) {
                const XExposeEvent& x = ev.xexpose;
                const LONG cy = placed[hwnd].cy;
                markDirty(hwnd, RECTL{x.x, cy - x.y - x.height, x.x + x.width, cy - x.y});
            }
            break;
        case ButtonPress:
        case ButtonRelease: {
            // X button 1 is button 1, X button 3 the drag button (2), X button 2 button 3.
            static const int map[4] = {0, 1, 3, 2};
            unsigned b = ev.xbutton.button;
            if (b >= 4 && b <= 7) {
                // The wheel: 4 up, 5 down, 6 left, 7 right; one notch per press.
                if (ev.type == ButtonPress)
                    inputWheel(screenPoint(ev.xbutton.x_root, ev.xbutton.y_root),
                               b == 4 || b == 7 ? 1 : -1, b >= 6);
                break;
            }
            if (b < 1 || b > 3) break;
            if (ev.type == ButtonPress) {
                focusAsked = 0;
                // The focus report held back came with this click: the user's choice.
                if (ev.xbutton.window == heldEcho) heldEcho = 0;
                lastUserTime = ev.xbutton.time;
                lastInputAt = std::chrono::steady_clock::now();
                hostDrag = 0;
            } else if (b == Button1 && hostDrag) {
                // The manager had not taken the pointer when the button went up: the move it
                // may start now would follow the pointer with no button held.
                if (auto it = windows.find(hostDrag); it != windows.end())
                    sendMoveResize(it->second, POINTL{0, 0}, MoveResizeCancel);
                hostMoveDropped(hostDrag);
                hostDrag = 0;
            }
            inputMouseButton(map[b], ev.type == ButtonPress,
                             screenPoint(ev.xbutton.x_root, ev.xbutton.y_root),
                             static_cast<ULONG>(ev.xbutton.time), kcOf(ev.xbutton.state));
            break;
        }
        case MotionNotify:
            inputMouseMove(screenPoint(ev.xmotion.x_root, ev.xmotion.y_root),
                           static_cast<ULONG>(ev.xmotion.time), kcOf(ev.xmotion.state));
            break;
        case KeyPress:
            focusAsked = 0;
            lastUserTime = ev.xkey.time;
            lastInputAt = std::chrono::steady_clock::now();
            key(ev.xkey, true);
            break;
        case KeyRelease:
            // A server without detectable auto-repeat repeats a held key as a release and a press
            // with the same time: the release is dropped, and the press, of a key still down,
            // arrives as a repeat. The pair may reach the program apart (a loaded machine), and
            // only a short wait is given to it.
            if (detectableRepeat || !isAutoRepeatRelease(ev.xkey)) key(ev.xkey, false);
            break;
        case FocusIn:
            // The pointer's window hears of a focus that went to the root: not its own focus.
            if (ev.xfocus.detail >= NotifyPointer) break;
            if (const bool own = ev.xfocus.window == ownAsk && ev.xfocus.serial == ownAskSerial;
                own ||
                (focusAsked && std::chrono::steady_clock::now() - focusAskedAt < kFocusAskedFor)) {
                if (own) ownAsk = 0;
                if (ev.xfocus.window == focusAsked) focusAsked = 0;
                break;
            }
            focusAsked = 0;
            if (activationsMade.load() != activationsDone) break;
            if (hwnd && overtakenAsk(ev.xfocus.window)) {
                heldEcho = ev.xfocus.window;
                heldEchoAt = std::chrono::steady_clock::now();
                break;
            }
            heldEcho = 0;
            if (hwnd) {
                const uint64_t seen = activationCount();
                postCall(hwnd, [hwnd, seen] { hostActivated(hwnd, seen); });
            }
            break;
        case MapNotify:
            // Shown: what the window shows from now on comes from its surface (see map).
            if (hwnd) XSetWindowBackground(dpy, ev.xmap.window, WhitePixel(dpy, screen));
            // A manager stacks a window it frames as it maps it where it likes (openbox on top,
            // over a question that asks): the program's order is asked for again, now that the
            // manager has the window.
            if (hwnd) restack();
            // The manager mapped an iconified frame's window again: the user restored it.
            if (hwnd && iconic.count(hwnd) && iconic[hwnd] == Iconic::Iconic) {
                iconic.erase(hwnd);
                postCall(hwnd, [hwnd] {
                    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED)
                        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
                });
            }
            break;
        case UnmapNotify:
            if (!hwnd || !(placed[hwnd].fl & SWP_SHOW)) break;
            if (iconic.count(hwnd)) {
                iconic[hwnd] = Iconic::Iconic;
            } else if (wmStateOf(ev.xunmap.window) == IconicState) {
                // The manager iconified the window of its own accord (its task bar): the frame
                // minimises.
                iconic[hwnd] = Iconic::Iconic;
                postCall(hwnd, [hwnd] {
                    if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED))
                        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE | SWP_MOVE | SWP_SIZE);
                });
            }
            break;
        case PropertyNotify:
            if (ev.xproperty.window == root &&
                (ev.xproperty.atom == netSupported || ev.xproperty.atom == netCheck))
                readHostSupport();
            break;
        case DestroyNotify:
            if (wmCheck && ev.xdestroywindow.window == wmCheck) readHostSupport();
            hostFrames.erase(ev.xdestroywindow.window);
            break;
        case ConfigureNotify:
            if (hwnd) {
                hostPlaced(hwnd);
            } else if (auto f = hostFrames.find(ev.xconfigure.window); f != hostFrames.end()) {
                hostPlaced(f->second);
            }
            break;
        case ReparentNotify:
            if (hwnd && ev.xreparent.window == windows[hwnd]) reparented(hwnd, ev.xreparent.parent);
            break;
        case SelectionRequest:
            serveSelection(ev.xselectionrequest);
            break;
        case SelectionClear:
            if (ev.xselectionclear.selection == clipboard) ownsClipboard = false;
            break;
        case SelectionNotify:
            receiveSelection(ev.xselection);
            break;
        case ClientMessage:
            if (hwnd && ev.xclient.message_type == wmProtocols &&
                static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete)
                hostClose(hwnd);
            break;
        default:
            break;
        }
    }

    void serveSelection(const XSelectionRequestEvent& r) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = None;
        Atom prop = r.property != None ? r.property : r.target;
        if (ownsClipboard && r.selection == clipboard) {
            if (r.target == targets) {
                Atom list[4] = {targets, utf8String, XA_STRING, text};
                XChangeProperty(dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(list), 4);
                reply.property = prop;
            } else if (r.target == utf8String || r.target == XA_STRING || r.target == text) {
                XChangeProperty(dpy, r.requestor, prop, r.target == text ? utf8String : r.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(clipboardOut.data()),
                                static_cast<int>(clipboardOut.size()));
                reply.property = prop;
            }
        }
        XSendEvent(dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    }

    void receiveSelection(const XSelectionEvent& e) {
        std::string got;
        if (e.property != None) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, helper, e.property, 0, 1 << 24, True, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                data) {
                if (format == 8) got.assign(reinterpret_cast<char*>(data), count);
                XFree(data);
            }
        }
        for (auto& w : clipboardWaiters) w->set_value(got);
        clipboardWaiters.clear();
    }

    // A manager that answered a request with a place of its own has had its time: the server's
    // place holds.
    void settleAskedPlaces() {
        const auto now = std::chrono::steady_clock::now();
        std::vector<HWND> due;
        for (auto& [h, at] : placeAsked)
            if (now - at >= kPlaceAskedFor) due.push_back(h);
        for (HWND h : due) {
            hostPlaced(h);
            placeAsked.erase(h);
        }
    }

    // Display thread: the requests taken from the queue and not yet carried out, the drawn parts
    // taken and not yet shown, and an event read and not yet handled. Memory that runs out in a
    // pass leaves the unfinished one of them where it is, for the next pass to do first (a
    // request, an event or a part done twice does what it did once); kept between passes, the
    // lists take the work from the other threads without allocating.
    std::deque<std::function<void()>> todo;
    std::map<HWND, RectRegion> paint;
    XEvent heldEvent{};
    bool eventHeld = false;
    // How long the loop waits before it tries again, when memory ran out in a pass.
    static constexpr int kNoMemoryRetryMs = 50;

    // One pass of the loop; false when the driver is ending.
    bool pass() {
        {
            std::lock_guard<std::mutex> g(m);
            if (stopping) return false;
            if (todo.empty()) todo.swap(requests);
        }
        for (; !todo.empty(); todo.pop_front()) todo.front()();
        mapPainted();
        {
            std::lock_guard<std::mutex> g(m);
            if (paint.empty()) paint.swap(dirty);
        }
        for (; !paint.empty(); paint.erase(paint.begin()))
            show(paint.begin()->first, paint.begin()->second);
        if (syncWaiters.empty()) {
            XFlush(dpy);
        } else {
            XSync(dpy, False);
            for (auto& w : syncWaiters) w->set_value();
            syncWaiters.clear();
        }
        for (;;) {
            if (!eventHeld) {
                if (!XPending(dpy)) break;
                XNextEvent(dpy, &heldEvent);
                eventHeld = true;
            }
            event(heldEvent);
            eventHeld = false;
        }
        settleAskedPlaces();
        settleHeldEcho();
        return true;
    }

    // Empties the pipe that wakes the display thread.
    void takeWakes() {
        char buf[64];
        if (read(wake[0], buf, sizeof buf) < 0) {
        }
    }

    // Waits ms milliseconds, whatever arrives meanwhile; false as soon as the driver is ending.
    bool pause(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pollfd woken{wake[0], POLLIN, 0};
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m);
                if (stopping) return false;
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            if (poll(&woken, 1, static_cast<int>(left.count())) > 0) takeWakes();
        }
    }

    void run() {
        // A request sent after the server has gone would raise SIGPIPE, which ends the program by
        // a signal before Xlib hears of the loss: blocked on this thread, the send fails instead,
        // and Xlib tells the loss to displayLost. The other threads, and the programs they start,
        // keep the signal as it was.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake[0], POLLIN, 0}};
        for (;;) {
            try {
                if (!pass()) break;
            } catch (const std::bad_alloc&) {
                // The program goes on: the pass is tried again once memory may be back. The
                // input and the wakes that wait meanwhile do not cut the pause short: the pass
                // that failed left them unread, and they would make the retries a busy loop for
                // as long as memory stays short.
                if (!pause(kNoMemoryRetryMs)) break;
                continue;
            }
            {
                std::lock_guard<std::mutex> g(m);
                if (!requests.empty() || !dirty.empty()) continue;
            }
            // A window waiting for its paint is looked at again at the latest then.
            poll(fds, 2, unpainted.empty() ? 100 : 20);
            if (fds[1].revents & POLLIN) takeWakes();
        }
    }
};

namespace {
// Requests on windows the host has not mapped yet, or has just destroyed, fail harmlessly; Xlib's
// own handler would end the program.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// The connection is gone (the server ended, the link broke, or Xlib found no memory for it): the
// program ends here, with a line that says why and status 1, as Xlib's own handler would, but
// without exit(). That runs the destructors, among them the driver's, which joins the display
// thread: the thread that is here, which cannot wait for itself (std::system_error, an abort).
// Nothing is lost that a save had written: saves replace their files whole.
[[noreturn]] int displayLost(Display* dpy) {
    std::fprintf(stderr, "The connection to the display %s was lost; the program ends.\n",
                 DisplayString(dpy));
    // Output still buffered goes out first; a reader that went with the display must not end the
    // program by a signal in its place.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    std::_Exit(1);
}
} // namespace

std::unique_ptr<X11Driver> X11Driver::open(const char* display) {
    Display* dpy = XOpenDisplay(display);
    if (!dpy) return nullptr;
    XSetErrorHandler(ignoreXErrors);
    XSetIOErrorHandler(displayLost);
    auto impl = std::make_unique<Impl>();
    impl->dpy = dpy;
    impl->screen = DefaultScreen(dpy);
    impl->root = RootWindow(dpy, impl->screen);
    impl->size = SIZEL{DisplayWidth(dpy, impl->screen), DisplayHeight(dpy, impl->screen)};
    impl->wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    impl->wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    impl->netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    impl->utf8String = XInternAtom(dpy, "UTF8_STRING", False);
    impl->motifHints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    impl->clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    impl->moveResize = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    impl->netActive = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    impl->targets = XInternAtom(dpy, "TARGETS", False);
    impl->text = XInternAtom(dpy, "TEXT", False);
    impl->incoming = XInternAtom(dpy, "KALVOR_CLIPBOARD", False);
    impl->netSupported = XInternAtom(dpy, "_NET_SUPPORTED", False);
    impl->netCheck = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    impl->wmState = XInternAtom(dpy, "WM_STATE", False);
    impl->netUserTime = XInternAtom(dpy, "_NET_WM_USER_TIME", False);
    impl->clientLeader = XInternAtom(dpy, "WM_CLIENT_LEADER", False);
    impl->helper = XCreateSimpleWindow(dpy, impl->root, 0, 0, 1, 1, 0, 0, 0);
    setClassHint(dpy, impl->helper);
    // A window manager that starts or ends later changes what the host does for the frames.
    XSelectInput(dpy, impl->root, PropertyChangeMask);
    impl->readHostSupport();
    // Repeats of a held key come as presses alone (they arrive as repeats, with KC_PREVDOWN),
    // whenever the program reads them; a server without Xkb falls back on pairing the releases.
    Bool detectable = False;
    impl->detectableRepeat = XkbSetDetectableAutoRepeat(dpy, True, &detectable) && detectable;
    if (pipe(impl->wake) != 0) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<X11Driver>(new X11Driver(std::move(impl)));
}

X11Driver::X11Driver(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Driver::~X11Driver() {
    {
        std::lock_guard<std::mutex> g(impl_->m);
        impl_->stopping = true;
    }
    char c = 0;
    if (write(impl_->wake[1], &c, 1) < 0) {
    }
    impl_->thread.join();
    for (auto& [h, w] : impl_->windows) XDestroyWindow(impl_->dpy, w);
    XCloseDisplay(impl_->dpy);
    close(impl_->wake[0]);
    close(impl_->wake[1]);
}

SIZEL X11Driver::desktopSize() const {
    return impl_->size;
}

void X11Driver::topLevelAdded(HWND hwnd) {
    impl_->ask([this, hwnd] { impl_->create(hwnd); });
}

void X11Driver::topLevelRemoved(HWND hwnd) {
    {
        std::lock_guard<std::mutex> g(impl_->placeCounts->m);
        impl_->placeCounts->asked.erase(hwnd);
    }
    impl_->ask([this, hwnd] { impl_->destroy(hwnd); });
}

void X11Driver::topLevelChanged(HWND hwnd, const SWP& swp, bool visible) {
    uint64_t count = 0;
    {
        std::lock_guard<std::mutex> g(impl_->placeCounts->m);
        auto& [n, last] = impl_->placeCounts->asked[hwnd];
        if (n == 0 || swp.x != last.x || swp.y != last.y || swp.cx != last.cx ||
            swp.cy != last.cy) {
            ++n;
            last = swp;
        }
        count = n;
    }
    impl_->ask([this, hwnd, swp, visible, count] { impl_->place(hwnd, swp, visible, count); });
}

void X11Driver::topLevelActivated(HWND hwnd) {
    if (!hwnd) return;
    const uint64_t made = ++impl_->activationsMade;
    impl_->ask([this, hwnd, made] {
        impl_->activationsDone = made;
        impl_->active = hwnd;
        if (!(impl_->placed[hwnd].fl & SWP_SHOW)) {
            // Not shown yet: it asks for the focus when it maps. Until then the host's reports of
            // focus on other windows are older than this choice (a manager's focus falling back
            // to the owner of a dialog that just went, while the dialog's work opens this one).
            impl_->create(hwnd);
            impl_->focusAsked = impl_->windows[hwnd];
            impl_->focusAskedAt = std::chrono::steady_clock::now();
            impl_->noteAsked(impl_->windows[hwnd]);
            return;
        }
        impl_->askFocus(impl_->windows[hwnd]);
    });
}

void X11Driver::zOrderChanged() {
    impl_->ask([this] { impl_->restack(); });
}

void X11Driver::titleChanged(HWND hwnd, const std::string& title) {
    impl_->ask([this, hwnd, title] { impl_->title(hwnd, title); });
}

void X11Driver::present(HWND hwnd, const RECTL& rect) {
    if (rectEmpty(rect)) return;
    impl_->markDirty(hwnd, rect);
    char c = 1;
    if (write(impl_->wake[1], &c, 1) < 0) {
    }
}

void X11Driver::topLevelIsPopup(HWND hwnd, bool popup) {
    impl_->ask([this, hwnd, popup] {
        impl_->create(hwnd);
        XSetWindowAttributes a{};
        a.override_redirect = popup ? True : False;
        XChangeWindowAttributes(impl_->dpy, impl_->windows[hwnd], CWOverrideRedirect, &a);
    });
}

bool X11Driver::hostMovesWindows() const {
    return impl_->hostMovesWindows;
}

bool X11Driver::beginMoveResize(HWND hwnd, int direction, POINTL pt) {
    if (direction < 0 || direction > 8 || !impl_->hostMovesWindows) return false;
    impl_->ask([this, hwnd, direction, pt] {
        auto it = impl_->windows.find(hwnd);
        if (it == impl_->windows.end()) return;
        XUngrabPointer(impl_->dpy, CurrentTime); // the host needs the pointer
        impl_->grabbed = 0;
        // A button already up would never end the manager's move: the layer places the window
        // where the drag ended instead.
        XWindow rootOut = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(impl_->dpy, impl_->root, &rootOut, &child, &rx, &ry, &wx, &wy, &mask) ||
            !(mask & Button1Mask)) {
            hostMoveDropped(hwnd);
            return;
        }
        impl_->sendMoveResize(it->second, pt, direction);
        impl_->hostDrag = hwnd;
    });
    return true;
}

void X11Driver::captureChanged(HWND hwnd) {
    impl_->ask([this, hwnd] { impl_->grab(hwnd); });
}

void X11Driver::pointerChanged(HPOINTER hptr) {
    impl_->ask([this, hptr] { impl_->setPointer(hptr); });
}

void X11Driver::beep(ULONG frequency, ULONG durationMs) {
    impl_->ask([this, frequency, durationMs] {
        XKeyboardControl kc{};
        kc.bell_pitch = static_cast<int>(frequency);
        kc.bell_duration = static_cast<int>(durationMs);
        XChangeKeyboardControl(impl_->dpy, KBBellPitch | KBBellDuration, &kc);
        XBell(impl_->dpy, 0);
    });
}

void X11Driver::setClipboardText(const std::string& utf8) {
    impl_->ask([this, utf8] {
        impl_->clipboardOut = utf8;
        XSetSelectionOwner(impl_->dpy, impl_->clipboard, impl_->helper, CurrentTime);
        impl_->ownsClipboard = XGetSelectionOwner(impl_->dpy, impl_->clipboard) == impl_->helper;
    });
}

std::string X11Driver::clipboardText() {
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> f = result->get_future();
    impl_->ask([this, result] {
        // Ask the server who owns it: a SelectionClear may not have arrived yet.
        XWindow owner = XGetSelectionOwner(impl_->dpy, impl_->clipboard);
        impl_->ownsClipboard = owner == impl_->helper;
        if (impl_->ownsClipboard) {
            result->set_value(impl_->clipboardOut);
        } else if (owner == None) {
            result->set_value(std::string());
        } else {
            impl_->clipboardWaiters.push_back(result);
            if (impl_->clipboardWaiters.size() == 1)
                XConvertSelection(impl_->dpy, impl_->clipboard, impl_->utf8String, impl_->incoming,
                                  impl_->helper, CurrentTime);
        }
    });
    if (f.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return std::string();
    return f.get();
}

void X11Driver::sync() {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    // Twice through the loop: the first pass may leave presents that the request itself queued.
    // The second ends in the round trip, once it has looked at the windows waiting for their
    // first paint and shown what was drawn.
    impl_->ask([this, done] { impl_->ask([this, done] { impl_->syncWaiters.push_back(done); }); });
    f.wait();
}

void X11Driver::setFirstPaintClock(std::function<std::chrono::steady_clock::time_point()> now) {
    impl_->ask([this, now = std::move(now)] { impl_->firstPaintClock = now; });
}

unsigned long X11Driver::xWindowOf(HWND hwnd) {
    auto result = std::make_shared<std::promise<unsigned long>>();
    std::future<unsigned long> f = result->get_future();
    impl_->ask([this, hwnd, result] {
        auto it = impl_->windows.find(hwnd);
        result->set_value(it == impl_->windows.end() ? 0 : it->second);
    });
    return f.get();
}

} // namespace kvwin
