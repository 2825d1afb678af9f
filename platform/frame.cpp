// Frame windows: the frame class with its frame controls (title bar, system menu, min/max
// buttons, action bar, scroll bars, client) laid out through WM_QUERYFRAMECTLCOUNT,
// WM_FORMATFRAME and WM_UPDATEFRAME, so that a subclass can add controls of its own.

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/driver.h"
#include "platform/framepriv.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace kvwin {
void registerMenuClass();
void registerMessageBoxClass();
} // namespace kvwin

namespace {

constexpr PCSZ kMinMaxClass = "#kvminmax";
// FID_SYSMENU through FID_CLIENT. updateFrame and WinCalcFrameRect allocate at least this many SWP
// entries, plus 4, even when the count query answers fewer.
constexpr int kFrameControls = 7; // FID_SYSMENU .. FID_CLIENT

// Per-frame state kept in frames() by handle. It is created at WM_CREATE and erased at WM_DESTROY.
struct FrameData {
    // The FCF_ flags given at creation.
    ULONG fcf = 0;
    bool altAlone = false; // Alt went down and nothing else happened yet
    HACCEL ownAccel = 0;   // the table FCF_ACCELTABLE loaded, destroyed with the frame
    // Moving or sizing by the keyboard (SC_MOVE, SC_SIZE): the place it started from, and for
    // sizing the edges the arrows have taken (-1 left or bottom, 1 right or top, 0 none yet).
    enum class Track { None, Move, Size } track = Track::None;
    // The place Escape puts the frame back to.
    SWP trackStart{};
    int edgeX = 0, edgeY = 0;
    bool restoredByClick = false; // a double-click's second press must not maximise it again
};

// Guards frames(); every function here that touches the map locks it. Callers copy data out
// through frameData rather than holding a reference while they send messages.
std::mutex& frameMutex() {
    static std::mutex m;
    return m;
}
std::map<HWND, FrameData>& frames() {
    static std::map<HWND, FrameData> m;
    return m;
}
// Returns a copy, so the lock is not held while the caller sends messages. An unknown handle gets
// default data: fcf 0 and no tracking.
FrameData frameData(HWND hwnd) {
    std::lock_guard<std::mutex> g(frameMutex());
    auto it = frames().find(hwnd);
    return it == frames().end() ? FrameData{} : it->second;
}

// The width of the border the frame draws around its controls: the one its creation flags or its
// FS_ style ask for (a dialog template may name either).
LONG borderWidth(HWND frame) {
    // The sizing border is checked first, then the dialog border, then the thin border. Example: a
    // dialog frame with FS_DLGBORDER but no FCF flags gets SV_CXDLGFRAME.
    ULONG fcf = frameData(frame).fcf;
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    if ((fcf & FCF_SIZEBORDER) || (style & FS_SIZEBORDER))
        return WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    if ((fcf & FCF_DLGBORDER) || (style & FS_DLGBORDER))
        return WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    if ((fcf & FCF_BORDER) || (style & FS_BORDER))
        return WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    return 0;
}

// Sets whether the frame was just restored by a click on its minimised form; answers what it was.
bool setRestoredByClick(HWND frame, bool on) {
    std::lock_guard<std::mutex> g(frameMutex());
    auto it = frames().find(frame);
    if (it == frames().end()) return false;
    // Returns the old value, so the double-click handler can test and clear the flag in one step.
    return std::exchange(it->second.restoredByClick, on);
}

// A click on a minimised frame restores it.
void restoreMinimizedByClick(HWND frame) {
    // A click on a frame that is not minimised does nothing here.
    if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED)) return;
    setRestoredByClick(frame, true);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_RESTORE)),
               MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

// ---- Title bar ----

MRESULT titleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case TBM_SETHILITE:
        // The highlight is kept in the title bar's window word at offset 8: 1 when active, 0
        // otherwise.
        WinSetWindowUShort(hwnd, 8, SHORT1FROMMP(mp1) ? 1 : 0);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case TBM_QUERYHILITE:
        return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(WinQueryWindowUShort(hwnd, 8)));
    case WM_SETWINDOWPARAMS: {
        // The default procedure stores the new text first; invalidating the bar then repaints it.
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (!hps) return nullptr;
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // The title is read into 256 bytes, so a longer one is cut short.
        char text[256] = {};
        WinQueryWindowText(hwnd, sizeof text, text);
        bool active = WinQueryWindowUShort(hwnd, 8) != 0;
        {
            kvui::Painter p(hps);
            p.fill(r, kvui::sysRgb(active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
            p.textIn(r, text,
                     kvui::sysRgb(active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT), true,
                     false);
        }
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_BUTTON1DOWN: {
        // Dragging the title moves the frame (the host does it when it can).
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        // A fresh press clears the flag, so a later double-click is not taken for the second press
        // of a restoring one.
        setRestoredByClick(frame, false);
        if (frameDragMouse(frame, msg)) return reinterpret_cast<MRESULT>(TRUE);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        // mp1 carries signed 16-bit window coordinates. They are mapped to the screen for the drag
        // start, where direction 8 means move.
        POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
        frameDragStart(frame, hwnd, 8, pt);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
        if (frameDragMouse(WinQueryWindow(hwnd, QW_PARENT), msg))
            return reinterpret_cast<MRESULT>(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1CLICK:
        // A single click only restores a minimised frame.
        restoreMinimizedByClick(WinQueryWindow(hwnd, QW_PARENT));
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1DBLCLK: {
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        // The second press of the double-click that restored a minimised frame.
        if (setRestoredByClick(frame, false)) return reinterpret_cast<MRESULT>(TRUE);
        const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
        // A double-click on the title restores a minimised or maximised frame and maximises any
        // other.
        WinPostMsg(frame, WM_SYSCOMMAND,
                   MPFROMSHORT(static_cast<SHORT>(
                       (style & (WS_MAXIMIZED | WS_MINIMIZED)) ? SC_RESTORE : SC_MAXIMIZE)),
                   MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return reinterpret_cast<MRESULT>(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- Min/max (and close) buttons ----

// The buttons from the left: minimise, maximise or restore, close; each a square of the height.
int minMaxButtonAt(HWND hwnd, LONG x) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    LONG side = r.yTop;
    // Each button is a square as wide as the control is high. Example: with height 20, x 45 falls
    // in button 2. A zero height gives -1.
    return side > 0 ? static_cast<int>(x / side) : -1;
}

MRESULT minMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (!hps) return nullptr;
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        HWND frame = WinQueryWindow(hwnd, QW_OWNER);
        bool max = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0;
        {
            kvui::Painter p(hps);
            ULONG bg = kvui::sysRgb(SYSCLR_BUTTONMIDDLE), fg = kvui::sysRgb(SYSCLR_WINDOWTEXT);
            p.fill(r, bg);
            LONG s = r.yTop;
            // One square per button across the width. The first is drawn as a low bar, the second
            // as a box with a thick top (or a smaller box when maximised), the rest as an X made
            // of two diagonal strokes.
            for (int b = 0; b * s < r.xRight; ++b) {
                RECTL br{b * s + 1, 1, (b + 1) * s - 1, s - 1};
                p.edge(br, true);
                LONG cx = (br.xLeft + br.xRight) / 2, cy = (br.yBottom + br.yTop) / 2;
                if (b == 0) {
                    p.fill(RECTL{cx - 4, cy - 4, cx + 4, cy - 2}, fg);
                } else if (b == 1 && !max) {
                    p.fill(RECTL{cx - 5, cy + 3, cx + 5, cy + 5}, fg);
                    p.edge(RECTL{cx - 5, cy - 5, cx + 5, cy + 5}, false);
                } else if (b == 1) {
                    p.edge(RECTL{cx - 5, cy - 5, cx + 3, cy + 3}, false);
                    p.fill(RECTL{cx - 5, cy + 1, cx + 3, cy + 3}, fg);
                } else {
                    for (LONG k = -4; k <= 4; ++k) {
                        p.fill(RECTL{cx + k, cy + k, cx + k + 2, cy + k + 1}, fg);
                        p.fill(RECTL{cx + k, cy - k, cx + k + 2, cy - k + 1}, fg);
                    }
                }
            }
        }
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_BUTTON1CLICK: {
        HWND frame = WinQueryWindow(hwnd, QW_OWNER);
        bool max = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED) != 0;
        bool min = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED) != 0;
        int b = minMaxButtonAt(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)));
        // Button 0 minimises or restores, button 1 maximises or restores, and any other closes.
        // The command is posted, so the frame handles it after this click returns.
        USHORT cmd = b == 0   ? (min ? SC_RESTORE : SC_MINIMIZE)
                     : b == 1 ? (max ? SC_RESTORE : SC_MAXIMIZE)
                              : SC_CLOSE;
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(cmd)),
                   MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return reinterpret_cast<MRESULT>(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- System menu: a one-item action bar whose pull-down holds the window commands ----

HWND createSystemMenu(HWND frame) {
    // The system menu is an action bar with one item. That item's submenu is a pull-down whose
    // parent is the desktop and whose owner is the bar.
    HWND bar = WinCreateWindow(frame, WC_MENU, "", MS_TITLEBUTTON | MS_ACTIONBAR | WS_VISIBLE, 0, 0,
                               0, 0, frame, HWND_TOP, FID_SYSMENU, nullptr, nullptr);
    if (!bar) return 0;
    HWND pull = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0, bar, HWND_TOP, SC_SYSMENU,
                                nullptr, nullptr);
    struct Cmd {
        USHORT id;
        const char* text;
    };
    // An id of 0 marks the separator. Text after a tab names the item's key.
    const Cmd cmds[] = {{SC_RESTORE, "~Restore\tAlt+F5"}, {SC_MOVE, "~Move\tAlt+F7"},
                        {SC_SIZE, "~Size\tAlt+F8"},       {SC_MINIMIZE, "Mi~nimize"},
                        {SC_MAXIMIZE, "Ma~ximize"},       {0, ""},
                        {SC_CLOSE, "~Close\tAlt+F4"}};
    for (const Cmd& c : cmds) {
        MENUITEM mi{MIT_END, static_cast<USHORT>(c.id ? MIS_TEXT | MIS_SYSCOMMAND : MIS_SEPARATOR),
                    0,       c.id,
                    0,       0};
        WinSendMsg(pull, MM_INSERTITEM, &mi, const_cast<char*>(c.text));
    }
    MENUITEM top{MIT_END, static_cast<USHORT>(MIS_TEXT | MIS_SUBMENU | MIS_SYSCOMMAND),
                 0,       SC_SYSMENU,
                 pull,    0};
    WinSendMsg(bar, MM_INSERTITEM, &top, const_cast<char*>(" - "));
    return bar;
}

// The system menu offers what the frame's state allows: Restore only when minimized or
// maximized, Move and Size not when maximized, Minimize and Maximize not when already so.
void enableSystemCommands(HWND frame, HWND pull) {
    if (!pull) return;
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    const bool max = (style & WS_MAXIMIZED) != 0;
    const bool min = (style & WS_MINIMIZED) != 0;
    // Example: for a maximised frame, Restore and Minimize are on, and Move, Size and Maximize are
    // off.
    const std::pair<USHORT, bool> states[] = {{SC_RESTORE, max || min},
                                              {SC_MOVE, !max},
                                              {SC_SIZE, !max && !min},
                                              {SC_MINIMIZE, !min},
                                              {SC_MAXIMIZE, !max}};
    for (const auto& [id, on] : states)
        WinSendMsg(pull, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE),
                   MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
}

// ---- The frame ----

void createFrameControls(HWND frame, const FRAMECDATA& fc) {
    ULONG fcf = fc.flCreateFlags;
    if (fcf & FCF_SYSMENU) createSystemMenu(frame);
    if (fcf & FCF_TITLEBAR)
        WinCreateWindow(frame, WC_TITLEBAR, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                        FID_TITLEBAR, nullptr, nullptr);
    if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON))
        WinCreateWindow(frame, kMinMaxClass, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                        FID_MINMAX, nullptr, nullptr);
    if (fcf & FCF_MENU) {
        HWND bar = buildMenuFromTemplate(frame, frame, fc.hmodResources, fc.idResources,
                                         MS_ACTIONBAR | WS_VISIBLE, FID_MENU);
        if (!bar) {
            // A frame asked for a menu that its resources lack: keep going without one.
            WinGetLastError(0);
        }
    }
    if (fcf & FCF_ACCELTABLE) {
        // Like the menu, a missing table leaves the frame without one.
        if (HACCEL accel = WinLoadAccelTable(0, fc.hmodResources, fc.idResources)) {
            WinSetAccelTable(0, accel, frame);
            std::lock_guard<std::mutex> g(frameMutex());
            // The frame owns this table, and WM_DESTROY destroys it.
            frames()[frame].ownAccel = accel;
        } else {
            WinGetLastError(0);
        }
    }
    if (fcf & FCF_VERTSCROLL)
        WinCreateWindow(frame, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, frame, HWND_TOP,
                        FID_VERTSCROLL, nullptr, nullptr);
    if (fcf & FCF_HORZSCROLL)
        WinCreateWindow(frame, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, frame, HWND_TOP,
                        FID_HORZSCROLL, nullptr, nullptr);
}

LONG countFrameControls(HWND frame) {
    LONG n = 0;
    // Counts only the controls that exist, by looking up each id from FID_SYSMENU to FID_CLIENT.
    for (ULONG id = FID_SYSMENU; id <= FID_CLIENT; ++id)
        if (WinWindowFromID(frame, id)) ++n;
    return n;
}

// Fills the SWP entries of the frame's own controls (in FID_ order, the client last) for the
// frame's present size; answers how many.
LONG formatFrame(HWND frame, SWP* swp, RECTL* clientOut) {
    RECTL r{};
    WinQueryWindowRect(frame, &r);
    bool minimized = (WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED) != 0;
    LONG b = borderWidth(frame);
    RECTL in{r.xLeft + b, r.yBottom + b, r.xRight - b, r.yTop - b};
    LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG mh = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    LONG sv = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    HWND sys = WinWindowFromID(frame, FID_SYSMENU), title = WinWindowFromID(frame, FID_TITLEBAR);
    HWND minmax = WinWindowFromID(frame, FID_MINMAX), menu = WinWindowFromID(frame, FID_MENU);
    HWND vs = WinWindowFromID(frame, FID_VERTSCROLL), hs = WinWindowFromID(frame, FID_HORZSCROLL);
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    // A title row is laid out when any one of its three controls exists.
    bool titleRow = sys || title || minmax;
    LONG top = in.yTop;
    LONG n = 0;
    // Each put fills the next entry and counts it. Negative sizes from a frame too small to hold
    // its controls become 0.
    auto put = [&](HWND h, LONG x, LONG y, LONG cx, LONG cy) {
        SWP& s = swp[n++];
        s = SWP{};
        s.hwnd = h;
        s.x = x;
        s.y = y;
        s.cx = std::max<LONG>(cx, 0);
        s.cy = std::max<LONG>(cy, 0);
        s.hwndInsertBehind = HWND_TOP;
        s.fl = SWP_MOVE | SWP_SIZE;
    };
    LONG left = in.xLeft, right = in.xRight;
    if (titleRow) {
        if (sys) {
            // The system menu takes a square of title height at the left of the row.
            put(sys, left, top - th, th, th);
            left += th;
        }
        if (minmax) {
            ULONG fcf = frameData(frame).fcf;
            int buttons = 1 + ((fcf & FCF_MINBUTTON) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0);
            buttons = 3; // minimise, maximise, close: the host draws no decorations
            // With a title height of 20, the buttons take the rightmost 60 pixels of the row.
            put(minmax, right - buttons * th, top - th, buttons * th, th);
            right -= buttons * th;
        }
        // The title bar gets whatever is left between the system menu and the buttons.
        if (title) put(title, left, top - th, right - left, th);
        top -= th;
    }
    if (menu) {
        put(menu, in.xLeft, top - mh, in.xRight - in.xLeft, mh);
        top -= mh;
    }
    RECTL cl{in.xLeft, in.yBottom, in.xRight, top};
    if (vs) {
        // When both scroll bars exist, the vertical one starts above the horizontal one's height,
        // so the two do not overlap in the corner.
        put(vs, cl.xRight - sv, cl.yBottom + (hs ? sh : 0), sv,
            cl.yTop - cl.yBottom - (hs ? sh : 0));
        cl.xRight -= sv;
    }
    if (hs) {
        put(hs, cl.xLeft, cl.yBottom, cl.xRight - cl.xLeft, sh);
        cl.yBottom += sh;
    }
    // A minimised frame gets a client of zero height, which hides it below the title row.
    if (minimized) cl.yTop = cl.yBottom;
    if (client) put(client, cl.xLeft, cl.yBottom, cl.xRight - cl.xLeft, cl.yTop - cl.yBottom);
    // clientOut gets the rectangle even when no client window exists; WinCalcFrameRect depends on
    // this.
    if (clientOut) *clientOut = cl;
    return n;
}

// WM_UPDATEFRAME: asks the (possibly subclassed) frame for its controls and places them.
void updateFrame(HWND frame) {
    LONG count = LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    // A subclass may answer a count lower than the frame's own controls need, so the array never
    // drops below kFrameControls and has 4 spare entries.
    count = std::max<LONG>(count, kFrameControls);
    std::vector<SWP> swp(static_cast<size_t>(count) + 4);
    LONG n = LONGFROMMR(WinSendMsg(frame, WM_FORMATFRAME, swp.data(), nullptr));
    // A count from a subclass outside the array is clamped to it.
    n = std::clamp<LONG>(n, 0, static_cast<LONG>(swp.size()));
    showTitleRowOnly(frame, swp.data(), n, borderWidth(frame));
    WinSetMultWindowPos(0, swp.data(), static_cast<ULONG>(n));
    WinInvalidateRect(frame, nullptr, FALSE);
}

void setActiveLook(HWND frame, bool active) {
    if (HWND title = WinWindowFromID(frame, FID_TITLEBAR))
        WinSendMsg(title, TBM_SETHILITE, MPFROMSHORT(active ? TRUE : FALSE), nullptr);
    WinInvalidateRect(frame, nullptr, FALSE);
}

// The place of a frame minimised, maximised or restored; keeps the restore rectangle.
void adjustMinMax(HWND frame, SWP* want) {
    // Only moves that change state (minimise, maximise, restore) are adjusted.
    ULONG state = want->fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
    if (!state) return;
    ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    // The restore rectangle is saved only when leaving the normal state. Maximising a minimised
    // frame therefore keeps the size it had before it was minimised.
    if (!(style & (WS_MINIMIZED | WS_MAXIMIZED)) && !(state & SWP_RESTORE)) {
        SWP now{};
        WinQueryWindowPos(frame, &now);
        // Stored as USHORT and read back as SHORT, so negative positions survive the round trip.
        WinSetWindowUShort(frame, QWS_XRESTORE, static_cast<USHORT>(now.x));
        WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(now.y));
        WinSetWindowUShort(frame, QWS_CXRESTORE, static_cast<USHORT>(now.cx));
        WinSetWindowUShort(frame, QWS_CYRESTORE, static_cast<USHORT>(now.cy));
    }
    LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    want->fl |= SWP_MOVE | SWP_SIZE;
    if (state & SWP_MAXIMIZE) {
        *want = SWP{want->fl, 0, 0, cxs, cys, want->hwndInsertBehind, want->hwnd, 0, 0};
    } else if (state & SWP_MINIMIZE) {
        LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        want->cx = kMinimizedFrameWidth;
        // The minimised form is kMinimizedFrameWidth wide and as high as the title row plus both
        // borders, placed where minimizedSlot says.
        want->cy = th + 2 * borderWidth(frame);
        const POINTL at = minimizedSlot(frame, want->cx, want->cy);
        want->x = at.x;
        want->y = at.y;
    } else {
        want->x = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE));
        want->y = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
        want->cx = WinQueryWindowUShort(frame, QWS_CXRESTORE);
        want->cy = WinQueryWindowUShort(frame, QWS_CYRESTORE);
        // With no saved size (the frame was never minimised or maximised), the frame keeps its
        // place and size.
        if (want->cx == 0 || want->cy == 0) want->fl &= ~(SWP_MOVE | SWP_SIZE);
    }
    // A subclass can see or change want here; the frame's own WM_MINMAXFRAME does nothing.
    WinSendMsg(frame, WM_MINMAXFRAME, want, nullptr);
}

void paintFrame(HWND frame) {
    HPS hps = WinBeginPaint(frame, 0, nullptr);
    if (!hps) return;
    RECTL r{};
    WinQueryWindowRect(frame, &r);
    {
        kvui::Painter p(hps);
        bool active = WinQueryActiveWindow(HWND_DESKTOP) == frame;
        // Fills the background, then paints a border strip on each of the four sides in the active
        // or inactive colour.
        p.fill(r, kvui::background(frame)); // a dialog's presentation parameters too
        if (borderWidth(frame) > 0) {
            ULONG border = kvui::sysRgb(active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER);
            LONG b = borderWidth(frame);
            p.fill(RECTL{0, 0, r.xRight, b}, border);
            p.fill(RECTL{0, r.yTop - b, r.xRight, r.yTop}, border);
            p.fill(RECTL{0, 0, b, r.yTop}, border);
            p.fill(RECTL{r.xRight - b, 0, r.xRight, r.yTop}, border);
            p.edge(r, true);
        }
    }
    WinEndPaint(hps);
}

// A press in the sizing border starts the host's resize: 0-7 from the top-left clockwise.
int borderDirection(HWND frame, POINTL pt) {
    // Only frames with a sizing border can be sized. The grab zone is the border width plus 4:
    // with a 4-pixel border, a press at (3, top - 2) is within 8 of the left and top edges and
    // gives 0.
    if (!(frameData(frame).fcf & FCF_SIZEBORDER)) return -1;
    RECTL r{};
    WinQueryWindowRect(frame, &r);
    LONG b = borderWidth(frame) + 4;
    bool l = pt.x < b, rt = pt.x >= r.xRight - b, bo = pt.y < b, t = pt.y >= r.yTop - b;
    if (t && l) return 0;
    if (t && rt) return 2;
    if (bo && rt) return 4;
    if (bo && l) return 6;
    if (t) return 1;
    if (rt) return 3;
    if (bo) return 5;
    if (l) return 7;
    return -1;
}

// ---- Moving and sizing by the keyboard ----

constexpr LONG kTrackStep = 8; // pixels per arrow key (1 with Ctrl)

void beginTrack(HWND frame, FrameData::Track kind) {
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    if (style & (WS_MAXIMIZED | WS_MINIMIZED)) return; // a maximised frame has no place to move
    // Sizing needs FCF_SIZEBORDER as well.
    if (kind == FrameData::Track::Size && !(frameData(frame).fcf & FCF_SIZEBORDER)) return;
    SWP now{};
    WinQueryWindowPos(frame, &now);
    {
        std::lock_guard<std::mutex> g(frameMutex());
        FrameData& d = frames()[frame];
        d.track = kind;
        d.trackStart = now;
        d.edgeX = d.edgeY = 0;
    }
    // The frame is activated, takes every key and captures the mouse, so the next button press
    // reaches its WM_BUTTON1DOWN, which ends tracking.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    {
        Lock lk(wmMutex());
        // Called with wmMutex held.
        setKeyGrabLocked(frame);
    }
    WinSetCapture(HWND_DESKTOP, frame);
}

void endTrack(HWND frame, bool keep) {
    SWP start{};
    {
        std::lock_guard<std::mutex> g(frameMutex());
        FrameData& d = frames()[frame];
        // WM_DESTROY calls this whatever the state, so a frame that is not tracking returns here.
        if (d.track == FrameData::Track::None) return;
        d.track = FrameData::Track::None;
        start = d.trackStart;
    }
    {
        Lock lk(wmMutex());
        setKeyGrabLocked(0);
    }
    // The capture is released only if this frame still holds it.
    if (WinQueryCapture(HWND_DESKTOP) == frame) WinSetCapture(HWND_DESKTOP, 0);
    // Escape puts back the place saved by beginTrack.
    if (!keep) WinSetWindowPos(frame, 0, start.x, start.y, start.cx, start.cy, SWP_MOVE | SWP_SIZE);
}

// A key while the frame is being moved or sized: arrows move it (or the edges they take), Enter
// keeps the place, Escape goes back to where it was. Every key is used up.
void trackKey(HWND frame, USHORT kc, USHORT vk) {
    if (kc & KC_KEYUP) return;
    if (!(kc & KC_VIRTUALKEY)) return;
    if (vk == VK_ENTER || vk == VK_NEWLINE) return endTrack(frame, true);
    if (vk == VK_ESC) return endTrack(frame, false);
    const LONG dx = vk == VK_LEFT ? -1 : vk == VK_RIGHT ? 1 : 0;
    const LONG dy = vk == VK_DOWN ? -1 : vk == VK_UP ? 1 : 0;
    // Any key other than an arrow is used up without effect.
    if (!dx && !dy) return;
    // 8 pixels per arrow, or 1 with Ctrl.
    const LONG step = (kc & KC_CTRL) ? 1 : kTrackStep;
    SWP p{};
    WinQueryWindowPos(frame, &p);
    FrameData d = frameData(frame);
    if (d.track == FrameData::Track::Move) {
        p.x += dx * step;
        p.y += dy * step;
        keepTitleReachable(p);
        WinSetWindowPos(frame, 0, p.x, p.y, 0, 0, SWP_MOVE);
        return;
    }
    // The first arrow of each direction takes the edge it points at; later ones move that edge.
    {
        std::lock_guard<std::mutex> g(frameMutex());
        FrameData& live = frames()[frame];
        // Example: in Size, the first Left sets edgeX to -1, so each Left widens by 8 and moves x
        // 8 to the left. A later Right then narrows from that same left edge.
        if (dx && !live.edgeX) live.edgeX = static_cast<int>(dx);
        if (dy && !live.edgeY) live.edgeY = static_cast<int>(dy);
        d = live;
    }
    // Neither side shrinks below twice the title bar height.
    const LONG minimum = 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG x = p.x, y = p.y, cx = p.cx, cy = p.cy;
    if (dx) {
        // Moving in the direction of the taken edge grows the frame; moving away from it shrinks
        // the frame.
        const LONG grow = d.edgeX > 0 ? dx * step : -dx * step;
        const LONG newCx = std::max(minimum, cx + grow);
        if (d.edgeX < 0) x -= newCx - cx;
        cx = newCx;
    }
    if (dy) {
        const LONG grow = d.edgeY > 0 ? dy * step : -dy * step;
        const LONG newCy = std::max(minimum, cy + grow);
        if (d.edgeY < 0) y -= newCy - cy;
        cy = newCy;
    }
    WinSetWindowPos(frame, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

MRESULT frameKey(HWND frame, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    // While the frame is moved or sized, every key goes to trackKey and is used up.
    if (frameData(frame).track != FrameData::Track::None) {
        trackKey(frame, kc, vk);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    HWND menu = WinWindowFromID(frame, FID_MENU);
    bool altDown = (kc & KC_VIRTUALKEY) && vk == VK_ALT && !(kc & KC_KEYUP);
    bool altUp = (kc & KC_VIRTUALKEY) && vk == VK_ALT && (kc & KC_KEYUP);
    bool wasAlone;
    {
        std::lock_guard<std::mutex> g(frameMutex());
        FrameData& d = frames()[frame];
        wasAlone = d.altAlone;
        // altAlone is true only right after an Alt press. Any other key, including the Alt release
        // itself, clears it, but the value before the clear is kept in wasAlone.
        d.altAlone = altDown;
    }
    QMSG q{frame, WM_CHAR, mp1, mp2, 0, {0, 0}, 0};
    // A key the accelerator table translates is posted to its target as the translated message and
    // used up.
    if (WinTranslateAccel(0, frame, 0, &q)) {
        WinPostMsg(q.hwnd, q.msg, q.mp1, q.mp2);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    if (kc & KC_KEYUP) {
        // Releasing Alt with no other key between the press and the release enters the action
        // bar's menu mode, unless a menu mode is already active.
        if (altUp && (wasAlone || (kc & KC_LONEKEY)) && menu && !menuModeActive()) {
            WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), nullptr);
            return reinterpret_cast<MRESULT>(TRUE);
        }
        return nullptr;
    }
    if ((kc & KC_VIRTUALKEY) && vk == VK_F10 && menu) {
        WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), nullptr);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    if ((kc & KC_VIRTUALKEY) && vk == VK_F4 && (kc & KC_ALT)) {
        WinPostMsg(frame, WM_CLOSE, nullptr, nullptr);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    // Space arrives either as a virtual key or as a character, so both are checked.
    const bool space =
        ((kc & KC_VIRTUALKEY) && vk == VK_SPACE) || ((kc & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
    if (space && (kc & KC_ALT) && !menuModeActive()) {
        // Alt+Space drops the system menu (the way to a minimised frame's Restore, too).
        if (HWND sys = WinWindowFromID(frame, FID_SYSMENU)) {
            WinSendMsg(sys, MM_STARTMENUMODE, MPFROMSHORT(TRUE), nullptr);
            return reinterpret_cast<MRESULT>(TRUE);
        }
    }
    if ((kc & KC_VIRTUALKEY) && vk == VK_F5 && (kc & KC_ALT)) {
        // Restore, from the system menu's keys: only a minimised or maximised frame has one.
        if (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED))
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_RESTORE)),
                       MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        // Alt+F5 is used up even when the frame has nothing to restore.
        return reinterpret_cast<MRESULT>(TRUE);
    }
    if ((kc & KC_VIRTUALKEY) && (vk == VK_F7 || vk == VK_F8) && (kc & KC_ALT)) {
        WinPostMsg(frame, WM_SYSCOMMAND,
                   MPFROMSHORT(static_cast<SHORT>(vk == VK_F7 ? SC_MOVE : SC_SIZE)),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return reinterpret_cast<MRESULT>(TRUE);
    }
    // Alt plus a character tries the action bar's mnemonics. If none match, the key goes back to
    // the caller unused.
    if ((kc & KC_ALT) && (kc & KC_CHAR) && menu) {
        if (WinSendMsg(menu, KVM_MENUMNEMONIC, MPFROMSHORT(static_cast<SHORT>(SHORT1FROMMP(mp2))),
                       nullptr))
            return reinterpret_cast<MRESULT>(TRUE);
    }
    return nullptr;
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        FRAMECDATA fc{};
        // Without creation data the frame has no flags and so gets no controls.
        if (const FRAMECDATA* in = static_cast<const FRAMECDATA*>(mp1)) fc = *in;
        {
            std::lock_guard<std::mutex> g(frameMutex());
            FrameData d;
            d.fcf = fc.flCreateFlags;
            frames()[hwnd] = std::move(d);
        }
        createFrameControls(hwnd, fc);
        // A frame made with its size (the layer's own dialogs) sees no size change to lay out
        // its controls by.
        RECTL r{};
        if (WinQueryWindowRect(hwnd, &r) && r.xRight > 0 && r.yTop > 0)
            WinSendMsg(hwnd, WM_UPDATEFRAME, MPFROMLONG(0), nullptr);
        return nullptr;
    }
    case WM_DESTROY: {
        // Ends any keyboard tracking or drag and removes the accelerator association before
        // destroying the table the frame owns.
        endTrack(hwnd, true);
        frameDragEnd(hwnd);
        forgetMinimizedForm(hwnd);
        WinSetAccelTable(0, 0, hwnd);
        HACCEL own = 0;
        {
            std::lock_guard<std::mutex> g(frameMutex());
            own = frames()[hwnd].ownAccel;
            frames().erase(hwnd);
        }
        if (own) WinDestroyAccelTable(own);
        return nullptr;
    }
    case WM_QUERYFRAMECTLCOUNT:
        return MRFROMLONG(countFrameControls(hwnd));
    case WM_FORMATFRAME:
        // A null SWP array gives 0 entries.
        if (!mp1) return MRFROMLONG(0);
        return MRFROMLONG(formatFrame(hwnd, static_cast<SWP*>(mp1), static_cast<RECTL*>(mp2)));
    case WM_UPDATEFRAME:
        updateFrame(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_WINDOWPOSCHANGED: {
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        const SWP* pair = static_cast<const SWP*>(mp1);
        // A change of state lays the frame out anew even at the same size (its minimised form
        // hides the controls below the title row).
        if (pair && (pair[0].fl & (SWP_SIZE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)))
            WinSendMsg(hwnd, WM_UPDATEFRAME, MPFROMLONG(0), nullptr);
        return r;
    }
    case WM_ADJUSTWINDOWPOS:
        if (SWP* want = static_cast<SWP*>(mp1)) adjustMinMax(hwnd, want);
        return nullptr;
    case WM_MINMAXFRAME:
        return nullptr;
    case WM_SETWINDOWPARAMS: {
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        const WNDPARAMS* wp = static_cast<const WNDPARAMS*>(mp1);
        // A text change reaches the title bar as well.
        if (wp && (wp->fsStatus & WPM_TEXT))
            if (HWND title = WinWindowFromID(hwnd, FID_TITLEBAR))
                WinSetWindowText(title, wp->pszText);
        return r;
    }
    case WM_PAINT:
        paintFrame(hwnd);
        return nullptr;
    case WM_ERASEBACKGROUND:
        // Reports the background as erased; WM_PAINT fills it anyway.
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_ACTIVATE: {
        setActiveLook(hwnd, SHORT1FROMMP(mp1) != 0);
        // The client is told of the activation too.
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    }
    case WM_SETFOCUS:
        return nullptr;
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
        // Notifications from the frame's controls go to the client.
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // Owner-drawn frame controls (menus) are drawn by the client; the client's own items go
        // to its owner, which got them already.
        if (SHORT1FROMMP(mp1) != FID_CLIENT)
            if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
                return WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    case WM_MENUSELECT:
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_INITMENU:
        // mp2 carries the pull-down's handle.
        if (SHORT1FROMMP(mp1) == SC_SYSMENU) enableSystemCommands(hwnd, HWNDFROMMP(mp2));
        return nullptr;
    case WM_CLOSE:
        // The client decides (its default posts WM_QUIT).
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            break;
        case SC_MINIMIZE:
            // The zero rectangle here is replaced: WM_ADJUSTWINDOWPOS reaches adjustMinMax, which
            // supplies the real place for the state flag.
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE | SWP_MOVE | SWP_SIZE);
            break;
        case SC_MAXIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_MOVE | SWP_SIZE);
            break;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
            break;
        case SC_MOVE:
            beginTrack(hwnd, FrameData::Track::Move);
            break;
        case SC_SIZE:
            beginTrack(hwnd, FrameData::Track::Size);
            break;
        default:
            break;
        }
        return nullptr;
    case WM_CHAR:
        return frameKey(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: {
        if (frameData(hwnd).track != FrameData::Track::None) {
            endTrack(hwnd, true); // a click ends moving or sizing where it is
            return reinterpret_cast<MRESULT>(TRUE);
        }
        if (frameDragMouse(hwnd, msg)) return reinterpret_cast<MRESULT>(TRUE);
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        // -1 when the press is not in a sizing border.
        int dir = borderDirection(hwnd, pt);
        if (dir >= 0) {
            WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
            frameDragStart(hwnd, hwnd, dir, pt);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
        if (frameDragMouse(hwnd, msg)) return reinterpret_cast<MRESULT>(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1CLICK:
        restoreMinimizedByClick(hwnd);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

namespace kvwin {

void registerFrameClasses() {
    static std::once_flag once;
    // Runs on every call; only the class registrations below happen once.
    installResourceImages();
    std::call_once(once, [] {
        // Word 0 is the program's; word 8 the layer's own dialogs keep their state in.
        registerSystemClass(WC_FRAME, frameProc, CS_FRAME | CS_CLIPCHILDREN, 16);
        registerSystemClass(WC_TITLEBAR, titleBarProc, 0, 16);
        // The min/max control has 8 bytes of window words.
        registerSystemClass(kMinMaxClass, minMaxProc, 0, 8);
        registerMenuClass();
        registerMessageBoxClass();
    });
}

} // namespace kvwin

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient) {
    registerFrameClasses();
    if (phwndClient) *phwndClient = 0;
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA fc{sizeof(FRAMECDATA), fcf, hmod, static_cast<USHORT>(idResources)};
    if (!hwndParent) hwndParent = HWND_DESKTOP;
    // The frame starts hidden and is shown at the end, after it has been laid out.
    ULONG frameStyle = (flStyle & ~WS_VISIBLE) | WS_CLIPCHILDREN;
    if (fcf & FCF_SIZEBORDER) frameStyle |= FS_SIZEBORDER;
    if (fcf & FCF_DLGBORDER) frameStyle |= FS_DLGBORDER;
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle ? pszTitle : "", frameStyle, 0, 0,
                                 0, 0, 0, HWND_TOP, idResources, &fc, nullptr);
    if (!frame) return 0;
    // Setting the text after creation sends WM_SETWINDOWPARAMS, which copies it into the title bar
    // made during WM_CREATE.
    if (pszTitle) WinSetWindowText(frame, pszTitle);
    if (pszClientClass && *pszClientClass) {
        HWND client = WinCreateWindow(frame, pszClientClass, "", flClientStyle | WS_VISIBLE, 0, 0,
                                      0, 0, frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!client) {
            ERRORID err = WinGetLastError(0);
            WinDestroyWindow(frame);
            // When the client cannot be created, the frame is destroyed. The client's error is
            // kept, or PMERR_INVALID_CLASS is set when there was none.
            setError(ERRORIDERROR(err) ? ERRORIDERROR(err) : PMERR_INVALID_CLASS);
            return 0;
        }
        if (phwndClient) *phwndClient = client;
    }
    if (fcf & FCF_TASKLIST) {
        SWCNTRL sw{};
        sw.hwnd = frame;
        sw.uchVisibility = SWL_VISIBLE;
        sw.fbJump = SWL_JUMPABLE;
        WinQueryWindowText(frame, sizeof sw.szSwtitle, sw.szSwtitle);
        WinAddSwitchEntry(&sw);
    }
    if (fcf & FCF_SHELLPOSITION) {
        // The system's place: cascaded from the top left, three quarters of the screen.
        static int cascade = 0;
        LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                    WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
        // Eight cascade steps, then the offsets repeat. Example: with a step of 24, the fourth
        // frame is offset 72.
        LONG off = (cascade++ % 8) * step;
        LONG cx = cxs * 3 / 4, cy = cys * 3 / 4;
        // y counts from the bottom, so the frame's top sits 20 + off below the top of the screen.
        WinSetWindowPos(frame, HWND_TOP, 20 + off, cys - cy - 20 - off, cx, cy,
                        SWP_MOVE | SWP_SIZE);
    } else {
        // Otherwise the controls are laid out at the present size straight away.
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(static_cast<LONG>(fcf)), nullptr);
    }
    if (flStyle & WS_VISIBLE)
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return frame;
}

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
    if (!prcl || !WinIsWindow(0, hwndFrame) || hwndFrame == HWND_DESKTOP) {
        kvwin::setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The frame's layout at its present size tells how much each edge takes; the edges take as
    // much at any size.
    LONG count = LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    std::vector<SWP> swp(static_cast<size_t>(std::max<LONG>(count, kFrameControls)) + 4);
    RECTL frame{};
    WinQueryWindowRect(hwndFrame, &frame);
    RECTL client = frame;
    WinSendMsg(hwndFrame, WM_FORMATFRAME, swp.data(), &client);
    // Example: a 400x300 frame with a client from (4,4) to (396,264). TRUE shrinks a rectangle by
    // 4 on the left, bottom and right and by 36 at the top; FALSE grows it by the same amounts.
    const LONG sign = fClient ? 1 : -1;
    prcl->xLeft += sign * (client.xLeft - frame.xLeft);
    prcl->yBottom += sign * (client.yBottom - frame.yBottom);
    prcl->xRight -= sign * (frame.xRight - client.xRight);
    prcl->yTop -= sign * (frame.yTop - client.yTop);
    return TRUE;
}

// Clears altAlone, so the coming Alt release does not open the menu after another key was taken.
void kvwin::frameKeyTaken(HWND frame) {
    std::lock_guard<std::mutex> g(frameMutex());
    if (auto it = frames().find(frame); it != frames().end()) it->second.altAlone = false;
}
