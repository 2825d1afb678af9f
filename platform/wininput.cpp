// Routing of mouse and keyboard input into the queues.

#include "platform/wininput.h"

#include <cstdlib>

#include "platform/pmdlg.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

struct ButtonState {
    bool down = false;
    bool dragging = false;
    POINTL at{};
    HWND target = 0;
    ULONG lastDownTime = 0;
    POINTL lastDownAt{};
    bool lastWasDown = false;
};

POINTL pointer{0, 0};
ButtonState buttons[3];
// The window each button's last press went to as it was taken from a queue.
HWND pressTaken[3] = {0, 0, 0};
std::map<LONG, bool> keysDown;
std::map<LONG, bool> scansDown;

constexpr LONG kMotionStart = 4;
constexpr ULONG kDoubleClickMs = 500;

MPARAM packPoint(POINTL p) {
    return MPFROM2SHORT(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y));
}

// The window that takes a mouse message at pt, or null; *local gets pt in its coordinates.
Window* mouseTargetLocked(POINTL pt, POINTL* local) {
    Window* w = nullptr;
    if (HWND cap = captureLocked()) w = findLocked(cap);
    if (!w) {
        w = windowFromPointLocked(desktopLocked(), pt, true);
        if (!w || w->hwnd == HWND_DESKTOP || !isEnabledChainLocked(w)) return nullptr;
    }
    POINTL o = originOnScreenLocked(w);
    *local = POINTL{pt.x - o.x, pt.y - o.y};
    return w;
}

void postMouseLocked(Window* w, ULONG msg, POINTL local, USHORT kc, ULONG time) {
    const POINTL o = originOnScreenLocked(w);
    postInputLocked(w, msg, packPoint(local), MPFROM2SHORT(0, static_cast<SHORT>(kc)), time,
                    pointer, InputKind::Mouse, POINTL{local.x + o.x, local.y + o.y});
}

// Whether a key going down is one that asks for a pop-up menu: Shift+F10, or the Menu key.
bool asksForPopupMenu(USHORT kc, USHORT vk) {
    if ((kc & KC_KEYUP) || !(kc & KC_VIRTUALKEY)) return false;
    if (vk == VK_MENUKEY) return true;
    return vk == VK_F10 && (kc & (KC_SHIFT | KC_CTRL | KC_ALT)) == KC_SHIFT;
}

const ULONG kDown[3] = {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
const ULONG kUp[3] = {WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
const ULONG kDbl[3] = {WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
const ULONG kClick[3] = {WM_BUTTON1CLICK, WM_BUTTON2CLICK, WM_BUTTON3CLICK};

} // namespace

Window* routeInputLocked(QueuedMsg& m) {
    if (m.input == InputKind::Key) {
        const HWND target = keyTargetLocked();
        Window* w = target ? findLocked(target) : nullptr;
        if (!w || !isEnabledChainLocked(w)) return nullptr;
        m.hwnd = w->hwnd;
        return w;
    }
    POINTL local{};
    Window* w = mouseTargetLocked(m.at, &local);
    for (int b = 0; b < 3; ++b) {
        // A click belongs to the window that took its press: when that window has gone from
        // under the pointer meanwhile (a menu closed by the release), the window now there
        // took no press and gets no click.
        if (m.msg == kDown[b] || m.msg == kDbl[b]) pressTaken[b] = w ? w->hwnd : 0;
        if (m.msg == kClick[b] && (!w || w->hwnd != pressTaken[b])) return nullptr;
    }
    if (!w) return nullptr;
    m.hwnd = w->hwnd;
    m.mp1 = packPoint(local);
    return w;
}

POINTL pointerPosLocked() {
    return pointer;
}

void inputMouseMove(POINTL pt, ULONG time, USHORT kc) {
    Lock lk(wmMutex());
    pointer = pt;
    POINTL local{};
    Window* w = mouseTargetLocked(pt, &local);
    // A button held down and moved far enough starts a drag gesture first.
    for (int b = 0; b < 2; ++b) {
        ButtonState& s = buttons[b];
        if (!s.down || s.dragging) continue;
        if (std::abs(pt.x - s.at.x) < kMotionStart && std::abs(pt.y - s.at.y) < kMotionStart)
            continue;
        s.dragging = true;
        Window* t = captureLocked() ? findLocked(captureLocked()) : findLocked(s.target);
        if (!t) continue;
        POINTL o = originOnScreenLocked(t);
        postMouseLocked(t, b == 0 ? WM_BEGINSELECT : WM_BEGINDRAG,
                        POINTL{s.at.x - o.x, s.at.y - o.y}, kc, time);
    }
    if (w) postMouseLocked(w, WM_MOUSEMOVE, local, kc, time);
}

void inputMouseButton(int button, bool down, POINTL pt, ULONG time, USHORT kc) {
    if (button < 1 || button > 3) return;
    Lock lk(wmMutex());
    pointer = pt;
    ButtonState& s = buttons[button - 1];
    keysDown[VK_BUTTON1 + button - 1] = down;
    POINTL local{};
    Window* w = mouseTargetLocked(pt, &local);
    if (down) {
        bool dbl = s.lastWasDown && time - s.lastDownTime < kDoubleClickMs &&
                   std::abs(pt.x - s.lastDownAt.x) < kMotionStart &&
                   std::abs(pt.y - s.lastDownAt.y) < kMotionStart;
        s = ButtonState{true, false, pt, w ? w->hwnd : 0, time, pt, !dbl};
        if (w)
            postMouseLocked(w, dbl ? kDbl[button - 1] : kDown[button - 1], local, kc, time);
        else
            refusedClickLocked(pt);
        return;
    }
    bool dragged = s.dragging;
    HWND downTarget = s.target;
    s.down = false;
    s.dragging = false;
    if (w) postMouseLocked(w, kUp[button - 1], local, kc, time);
    if (dragged && button <= 2) {
        if (w) postMouseLocked(w, button == 1 ? WM_ENDSELECT : WM_ENDDRAG, local, kc, time);
        return;
    }
    if (w && w->hwnd == downTarget) {
        postMouseLocked(w, kClick[button - 1], local, kc, time);
        if (button == 2)
            postInputLocked(w, WM_CONTEXTMENU, packPoint(local), MPFROM2SHORT(0, FALSE), time,
                            pointer, InputKind::Mouse, pt);
    }
}

void resetInputState() {
    Lock lk(wmMutex());
    for (ButtonState& s : buttons) s = ButtonState{};
    for (HWND& taken : pressTaken) taken = 0;
    keysDown.clear();
    scansDown.clear();
}

void inputChar(USHORT kc, USHORT ch, USHORT vk, UCHAR scan, ULONG time) {
    Lock lk(wmMutex());
    const bool up = kc & KC_KEYUP;
    const bool wasDown = scan ? scansDown[scan] : (kc & KC_VIRTUALKEY) && keysDown[vk];
    if (!up && wasDown) kc |= KC_PREVDOWN;
    if (kc & KC_VIRTUALKEY) keysDown[vk] = !up;
    if (scan) scansDown[scan] = !up;
    HWND target = keyTargetLocked();
    Window* w = target ? findLocked(target) : nullptr;
    // A focus window just disabled inside an enabled frame is about to hand the focus on (its
    // thread has that queued): the key waits in the queue behind it and goes where the focus went.
    Window* top = w ? topLevelOf(w) : nullptr;
    if (!w || !(isEnabledChainLocked(w) || (top && isEnabledChainLocked(top)))) return;
    if (asksForPopupMenu(kc, vk)) {
        // The key asks the focus window for its pop-up menu, at no pointer position and with the
        // keyboard flag: the window puts the menu where it sees fit. Held down, it asks once.
        if (!(kc & KC_PREVDOWN))
            postInputLocked(w, WM_CONTEXTMENU, nullptr, MPFROM2SHORT(0, TRUE), time, pointer,
                            InputKind::Key);
        return;
    }
    MPARAM mp1 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(
        static_cast<ULONG>(kc) | (1u << 16) | (static_cast<ULONG>(scan) << 24)));
    postInputLocked(w, WM_CHAR, mp1, MPFROM2SHORT(static_cast<SHORT>(ch), static_cast<SHORT>(vk)),
                    time, pointer, InputKind::Key);
}

namespace {

bool isScrollBarLocked(const Window* w, bool horizontal) {
    return w->cls && w->cls->name == WC_SCROLLBAR && ((w->style & SBS_VERT) != 0) != horizontal;
}

// The scroll bar of a direction that serves w: w itself, a visible child of w, or the same for
// the nearest ancestor within its top-level window; null when there is none.
Window* scrollBarForLocked(Window* w, bool horizontal) {
    for (Window* x = w; x && x->parent; x = x->parent) {
        if (isScrollBarLocked(x, horizontal)) return x;
        for (Window* c : x->children)
            if ((c->style & WS_VISIBLE) && isScrollBarLocked(c, horizontal)) return c;
        if (isTopLevel(x)) break;
    }
    return nullptr;
}

} // namespace

void inputWheel(POINTL pt, int notches, bool horizontal) {
    HWND target = 0, bar = 0;
    USHORT id = 0;
    {
        Lock lk(wmMutex());
        pointer = pt;
        POINTL local{};
        Window* w = mouseTargetLocked(pt, &local);
        if (!w || notches == 0 || !isEnabledChainLocked(w)) return;
        target = w->hwnd;
        if (Window* b = scrollBarForLocked(w, horizontal)) {
            if (!isEnabledChainLocked(b)) return;
            bar = b->hwnd;
            id = static_cast<USHORT>(b->id);
            Window* owner = b->owner ? findLocked(b->owner) : nullptr;
            target = owner ? owner->hwnd : b->parent->hwnd;
        }
    }
    const ULONG msg = horizontal ? WM_HSCROLL : WM_VSCROLL;
    // Up (away from the user) scrolls back: line up, line left.
    const USHORT cmd = (notches > 0) != horizontal ? SB_LINEUP : SB_LINEDOWN;
    const int count = std::abs(notches);
    // Sent on the target's own thread, as its scroll bar would send it.
    postCall(target, [target, bar, id, msg, cmd, count] {
        for (int i = 0; i < count && WinIsWindow(0, target); ++i) {
            SHORT pos = bar ? static_cast<SHORT>(
                                  LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)))
                            : 0;
            WinSendMsg(target, msg, MPFROMSHORT(static_cast<SHORT>(id)),
                       MPFROM2SHORT(pos, static_cast<SHORT>(cmd)));
        }
    });
}

} // namespace kvwin

using namespace kvwin;

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
    if (!pptl) return FALSE;
    Lock lk(wmMutex());
    *pptl = pointer;
    return TRUE;
}

BOOL WinSetPointerPos(HWND, LONG x, LONG y) {
    inputMouseMove(POINTL{x, y}, nowMs(), 0);
    return TRUE;
}

LONG WinGetKeyState(HWND, LONG vkey) {
    Lock lk(wmMutex());
    auto it = keysDown.find(vkey);
    return it != keysDown.end() && it->second ? 0x8000 : 0;
}

LONG WinGetPhysKeyState(HWND, LONG sc) {
    Lock lk(wmMutex());
    auto it = scansDown.find(sc);
    return it != scansDown.end() && it->second ? 0x8000 : 0;
}
