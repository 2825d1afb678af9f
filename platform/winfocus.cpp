// Enabling, focus, activation and capture. There is one focus in the system; the active window
// is the top-level window that holds it.

#include <atomic>
#include <cstdint>

#include "platform/driver.h"
#include "platform/pmstyles.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

HWND focusHwnd = 0;
HWND activeHwnd = 0;
// How many times the active window has changed: a host's report of an activation is older than
// the program's own choice when the count moved on after the report arrived.
std::atomic<uint64_t> activations{0};
HWND captureHwnd = 0;

bool inside(Window* w, HWND ancestor) {
    for (; w; w = w->parent)
        if (w->hwnd == ancestor) return true;
    return false;
}

BOOL setFocusTo(HWND newFocus) {
    HWND oldFocus, oldActive, newActive = 0;
    {
        Lock lk(wmMutex());
        if (newFocus) {
            Window* w = findLocked(newFocus);
            if (!w || newFocus == HWND_DESKTOP || newFocus == HWND_OBJECT) {
                setError(PMERR_INVALID_HWND);
                return FALSE;
            }
            Window* top = topLevelOf(w);
            if (!top || !isTopLevel(top) || !isEnabledChainLocked(w)) {
                setError(PMERR_INVALID_PARAMETER);
                return FALSE;
            }
            newActive = top->hwnd;
            top->lastFocus = newFocus;
            top->activateOnShow = false; // activated already
            // A frame of the program activated while a message box asks (one being built, the
            // user's click on another, a manager's focus falling back to one as a window goes)
            // takes the activation when the box ends: the box keeps the keyboard, and stays in
            // front, where the frame had covered the question that still waited.
            if (Window* box = boxInFrontOfLocked(top)) {
                box->deferredActivation = top->hwnd;
                // A host that raised and focused the frame itself hears again which window is in
                // front and has the keyboard.
                if (isShowingLocked(top)) {
                    driver().zOrderChanged();
                    if (activeHwnd) driver().topLevelActivated(activeHwnd);
                }
                return TRUE;
            }
            raiseLocked(top);
        }
        oldFocus = focusHwnd;
        oldActive = activeHwnd;
        if (oldFocus == newFocus && oldActive == newActive) return TRUE;
        focusHwnd = newFocus;
        activeHwnd = newActive;
        if (oldActive != newActive) {
            activations.fetch_add(1, std::memory_order_relaxed);
            driver().topLevelActivated(newActive);
        }
    }
    if (oldFocus && oldFocus != newFocus) {
        WinSendMsg(oldFocus, WM_SETFOCUS, MPFROMHWND(newFocus), MPFROMSHORT(FALSE));
        WinSendMsg(oldFocus, WM_SETSELECTION, MPFROMSHORT(FALSE), nullptr);
    }
    if (oldActive != newActive) {
        if (oldActive)
            WinSendMsg(oldActive, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(oldActive));
        if (newActive) WinSendMsg(newActive, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(newActive));
    }
    if (newFocus && newFocus != oldFocus) {
        WinSendMsg(newFocus, WM_SETSELECTION, MPFROMSHORT(TRUE), nullptr);
        WinSendMsg(newFocus, WM_SETFOCUS, MPFROMHWND(oldFocus), MPFROMSHORT(TRUE));
    }
    return TRUE;
}

} // namespace

bool isEnabledChainLocked(const Window* w) {
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

void raiseLocked(Window* top) {
    auto& sib = top->parent->children;
    const auto before = sib;
    std::erase(sib, top);
    sib.insert(sib.begin(), top);
    keepOwnedAboveLocked(top->parent, top);
    if (sib != before) driver().zOrderChanged();
}

HWND activeLocked() {
    return activeHwnd && findLocked(activeHwnd) ? activeHwnd : 0;
}

HWND captureLocked() {
    return captureHwnd;
}

HWND keyGrabHwnd = 0;

void setKeyGrabLocked(HWND hwnd) {
    keyGrabHwnd = hwnd;
}

bool keyGrabbedLocked() {
    return keyGrabHwnd && findLocked(keyGrabHwnd);
}

HWND keyTargetLocked() {
    if (keyGrabHwnd && findLocked(keyGrabHwnd)) return keyGrabHwnd;
    if (focusHwnd && findLocked(focusHwnd)) return focusHwnd;
    return activeHwnd && findLocked(activeHwnd) ? activeHwnd : 0;
}

void releaseCaptureIfInsideLocked(Window* w) {
    if (captureHwnd && inside(findLocked(captureHwnd), w->hwnd)) {
        captureHwnd = 0;
        driver().captureChanged(0);
    }
}

namespace {
// Whether top, a top-level window, can take the activation that the window leaving gives up.
bool canTakeActivationLocked(Window* top, HWND leaving) {
    return top && isTopLevel(top) && !inside(top, leaving) && !top->destroying &&
           isShowingLocked(top) && isEnabledChainLocked(top);
}

// Where the focus goes when top takes the activation from the window leaving: the focus top kept
// for its next activation, else top itself.
HWND focusOnActivationLocked(Window* top, HWND leaving) {
    Window* last = top->lastFocus ? findLocked(top->lastFocus) : nullptr;
    return last && !inside(last, leaving) && isEnabledChainLocked(last) ? last->hwnd : top->hwnd;
}

bool isFrameLocked(const Window* w) {
    return w->cls && w->cls->name == WC_FRAME;
}
} // namespace

void focusLeaving(HWND hwnd) {
    HWND target = 0;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        Window* f = focusHwnd ? findLocked(focusHwnd) : nullptr;
        if (!w || !f || !inside(f, hwnd)) return;
        if (isTopLevel(w) || !w->parent || !w->parent->parent) {
            // The active window goes: the window it stays above takes over when it can, else
            // the topmost frame that can.
            const HWND so = stackOwnerLocked(w);
            Window* o = so ? findLocked(so) : nullptr;
            Window* ot = o ? topLevelOf(o) : nullptr;
            if (!canTakeActivationLocked(ot, hwnd)) {
                ot = nullptr;
                for (Window* c : desktopLocked()->children)
                    if (isFrameLocked(c) && canTakeActivationLocked(c, hwnd)) {
                        ot = c;
                        break;
                    }
            }
            if (ot) target = focusOnActivationLocked(ot, hwnd);
        } else {
            target = w->parent->hwnd;
        }
    }
    setFocusTo(target);
}

void activationToWindowInFront(HWND hwnd, HWND behind) {
    HWND target = 0;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w || !isTopLevel(w) || activeHwnd != hwnd) return;
        // The windows hwnd owns stay above it as they always do: they take nothing.
        auto takes = [&](Window* c) {
            Window* o = c;
            for (int depth = 0; o && depth < 32; ++depth) { // a ring of owners ends somewhere
                const HWND so = stackOwnerLocked(o);
                Window* next = so ? findLocked(so) : nullptr;
                o = next ? topLevelOf(next) : nullptr;
                if (o == w) return false;
            }
            return canTakeActivationLocked(c, hwnd);
        };
        Window* b = behind ? findLocked(behind) : nullptr;
        Window* front = b ? topLevelOf(b) : nullptr;
        if (!front || !takes(front)) {
            front = nullptr;
            for (Window* c : desktopLocked()->children) {
                if (c == w) break;
                if (isFrameLocked(c) && takes(c)) {
                    front = c;
                    break;
                }
            }
        }
        if (front) target = focusOnActivationLocked(front, hwnd);
    }
    if (target) setFocusTo(target);
}

namespace {

// The outermost disabled window below the top-level window top that holds w (null: none).
Window* disabledHolderLocked(Window* w, Window* top) {
    Window* d = nullptr;
    for (; w && w != top; w = w->parent)
        if (w->style & WS_DISABLED) d = w;
    return d;
}

// Moves the focus of top (or the focus it keeps for its next activation) off a disabled window.
void moveFocusOffDisabled(HWND top) {
    HWND from = 0;
    bool hasFocus = false;
    {
        Lock lk(wmMutex());
        Window* t = findLocked(top);
        if (!t || !isTopLevel(t) || !isEnabledChainLocked(t)) return;
        Window* f = focusHwnd ? findLocked(focusHwnd) : nullptr;
        hasFocus = f && topLevelOf(f) == t;
        if (!hasFocus) f = t->lastFocus ? findLocked(t->lastFocus) : nullptr;
        Window* d = f && topLevelOf(f) == t ? disabledHolderLocked(f, t) : nullptr;
        if (!d) return;
        from = d->hwnd;
    }
    moveFocusOff(top, from, hasFocus, dialogFocusAfterDisable(from));
}

} // namespace

void moveFocusOff(HWND top, HWND from, bool hasFocus, HWND target) {
    {
        Lock lk(wmMutex());
        // Gone meanwhile (another thread destroyed it): its going moved the focus already, and
        // a move to nothing would take the keyboard from the frame.
        Window* d = findLocked(from);
        if (!d || d->destroying || !d->parent) return;
        if (!target) target = d->parent->hwnd;
        if (!findLocked(target)) return;
        if (!hasFocus) {
            Window* t = findLocked(top);
            Window* last = t && t->lastFocus ? findLocked(t->lastFocus) : nullptr;
            if (last && inside(last, from)) t->lastFocus = target;
            return;
        }
        // Only a focus still in the disabled window moves: one moved elsewhere meanwhile stays.
        Window* f = focusHwnd ? findLocked(focusHwnd) : nullptr;
        if (!f || !inside(f, from)) return;
    }
    setFocusTo(target);
}

void focusLeavingDisabled(HWND hwnd) {
    HWND top = 0;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        // A top-level window disabled keeps the activation: its modal window takes it.
        if (!w || !w->parent || isTopLevel(w)) return;
        Window* t = topLevelOf(w);
        if (!t || !isTopLevel(t) || !isEnabledChainLocked(t)) return;
        Window* f = focusHwnd ? findLocked(focusHwnd) : nullptr;
        Window* last = t->lastFocus ? findLocked(t->lastFocus) : nullptr;
        if (!(f && inside(f, hwnd)) && !(last && inside(last, hwnd))) return;
        top = t->hwnd;
    }
    // Once the code that disabled it is done: a dialog enabling and disabling its buttons in
    // turn (Go disabled, then Done enabled) has its default button ready by then.
    postCall(top, [top] { moveFocusOffDisabled(top); });
}

HWND stackOwnerLocked(const Window* w) {
    if (w->owner && findLocked(w->owner)) return w->owner;
    return w->modalOver && findLocked(w->modalOver) ? w->modalOver : 0;
}

namespace {

// The top-level window that w stays above (through its owner or its modal loop), or null.
Window* blockedByLocked(Window* w) {
    const HWND o = stackOwnerLocked(w);
    Window* ow = o ? findLocked(o) : nullptr;
    Window* top = ow ? topLevelOf(ow) : nullptr;
    return top && isTopLevel(top) && top != w ? top : nullptr;
}

Window* modalTargetFromLocked(Window* top, int depth) {
    // A ring of owners ends somewhere.
    if (depth > 32) return nullptr;
    for (Window* c : desktopLocked()->children) {
        // Owned by top, or a modal window opened from it (a message box owned by top's owner).
        if (c == top || !isShowingLocked(c) ||
            (blockedByLocked(c) != top && c->modalOver != top->hwnd))
            continue;
        if (isEnabledChainLocked(c)) return c;
        if (Window* t = modalTargetFromLocked(c, depth + 1)) return t;
    }
    return nullptr;
}

constexpr ULONG kAlarmHz = 1000;
constexpr ULONG kAlarmMs = 100;

} // namespace

Window* modalTargetLocked(Window* top) {
    return top ? modalTargetFromLocked(top, 0) : nullptr;
}

bool refusedClickLocked(POINTL pt) {
    if (captureLocked()) return false;
    Window* w = windowFromPointLocked(desktopLocked(), pt, true);
    Window* top = w ? topLevelOf(w) : nullptr;
    if (!w || w == desktopLocked() || !top || isEnabledChainLocked(w)) return false;
    if (isEnabledChainLocked(top)) {
        // A disabled control of an enabled frame (a scroll bar with nothing to scroll): the
        // frame still comes forward, as a press anywhere on it does.
        if (isTopLevel(top) && top->hwnd != activeHwnd) {
            const HWND h = top->hwnd;
            postCallLocked(h, [h] { WinSetActiveWindow(HWND_DESKTOP, h); });
        }
        return true;
    }
    driver().beep(kAlarmHz, kAlarmMs);
    if (Window* target = modalTargetLocked(top)) {
        const HWND h = target->hwnd;
        postCallLocked(h, [h] { WinSetActiveWindow(HWND_DESKTOP, h); });
    }
    return true;
}

uint64_t activationCount() {
    return activations.load(std::memory_order_relaxed);
}

void hostActivated(HWND hwnd, uint64_t seenActivations) {
    {
        Lock lk(wmMutex());
        if (activations.load(std::memory_order_relaxed) != seenActivations) return;
        Window* w = findLocked(hwnd);
        if (!w || !isTopLevel(w) || (activeHwnd == hwnd && isEnabledChainLocked(w))) return;
    }
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
}

void hostClose(HWND hwnd) {
    if (WinIsWindowEnabled(hwnd)) {
        WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        return;
    }
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
    WinAlarm(HWND_DESKTOP, WA_WARNING);
}

} // namespace kvwin

using namespace kvwin;

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    if (!hwnd || hwnd == HWND_DESKTOP) return FALSE; // harmless
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        if (!w) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        bool enabled = !(w->style & WS_DISABLED);
        if (enabled == (fEnable != FALSE)) return TRUE;
        if (fEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!fEnable) releaseCaptureIfInsideLocked(w);
    }
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    if (!fEnable) focusLeavingDisabled(hwnd);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    Lock lk(wmMutex());
    Window* w = findLocked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL WinSetFocus(HWND, HWND hwndFocus) {
    return setFocusTo(hwndFocus);
}

HWND WinQueryFocus(HWND) {
    Lock lk(wmMutex());
    return focusHwnd && findLocked(focusHwnd) ? focusHwnd : 0;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    HWND target = 0;
    {
        Lock lk(wmMutex());
        Window* w = findLocked(hwnd);
        Window* top = w ? topLevelOf(w) : nullptr;
        if (!top || !isTopLevel(top)) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // A frame that a modal window blocks hands the activation to that window.
        bool redirected = false;
        if (!isEnabledChainLocked(top))
            if (Window* modal = modalTargetLocked(top)) {
                top = modal;
                redirected = true;
            }
        target = top->hwnd;
        if (Window* lf = top->lastFocus ? findLocked(top->lastFocus) : nullptr)
            if (topLevelOf(lf) == top && isEnabledChainLocked(lf)) target = lf->hwnd;
        if (redirected && activeHwnd == top->hwnd) {
            // Active already: shown on top again, and the host hears again which window has
            // the keyboard (it may have given it to the blocked frame).
            raiseLocked(top);
            driver().topLevelActivated(top->hwnd);
            return TRUE;
        }
    }
    return setFocusTo(target);
}

HWND WinQueryActiveWindow(HWND) {
    Lock lk(wmMutex());
    return activeHwnd && findLocked(activeHwnd) ? activeHwnd : 0;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    Lock lk(wmMutex());
    if (hwnd && !findLocked(hwnd)) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (captureHwnd != hwnd) {
        captureHwnd = hwnd;
        driver().captureChanged(hwnd);
    }
    return TRUE;
}

HWND WinQueryCapture(HWND) {
    Lock lk(wmMutex());
    return captureHwnd && findLocked(captureHwnd) ? captureHwnd : 0;
}
