/*
 * Implements a window object that keeps a frame handle, a title and a collection of child window
 * objects, and routes PM messages among them. attach takes the frame as the window's parent and
 * attaches every child; addChild attaches later children at once when attachPending_ is clear.
 * windowProc handles activation, closing (first the modal check, then canClose over all children),
 * owner-drawn items handed to the child with the item's id, and pointer help, passing the rest to
 * PmWinBase. The status bar and clock are made on first use through frameWindow, and their
 * pointers are cleared whenever the frame object is replaced or reset.
 */
#include "pmframe/pmwindowcol.h"

#include <functional>

#include "pmframe/framewindow.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmclock.h"
#include "pmframe/statusbar.h"

PmWindowCol::PmWindowCol() : hab_(PmApp::hab()) {}

PmWindowCol::PmWindowCol(const char* title) : hab_(PmApp::hab()), title_(title ? title : "") {}

// The window is forgotten first, so the application's active-window record never refers to an
// object being destroyed. WinIsWindow guards each destroy, so a client window that already went
// with its frame (PM destroys children with their parent) is not destroyed twice.
PmWindowCol::~PmWindowCol() {
    PmApp::forgetWindow(this);
    if (frame_ && WinIsWindow(hab_, frame_)) WinDestroyWindow(frame_);
    // A window whose "frame" is the desktop (a dialog, a window made on the desktop) must not
    // outlive its object either.
    if (window_ && WinIsWindow(hab_, window_)) WinDestroyWindow(window_);
    frameObject_.reset();
    statusBar_ = nullptr;
    clock_ = nullptr;
}

MRESULT PmWindowCol::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    // A nonzero low word of mp1 means the window is being activated. Both branches still go on to
    // PmWinBase.
    case WM_ACTIVATE:
        if (SHORT1FROMMP(mp1)) {
            setFlag(WF_ACTIVE, true);
            // The frame's status line and clock show the active state (and this window's texts).
            if (frameObject_)
                for (PmWinBase* control : frameObject_->children())
                    if (control->window()) WinInvalidateRect(control->window(), nullptr, FALSE);
            PmApp::setActiveWindow(this);
        } else {
            setFlag(WF_ACTIVE, false);
        }
        return PmWinBase::windowProc(msg, mp1, mp2);
    case WM_CLOSE:
        // Returning nullptr swallows WM_CLOSE, so the window stays open.
        if (blockedByModal()) {
            // A modal window opened from this one runs: this window stays, and the modal window
            // comes to the front with the alarm, as a click on this window brings it.
            WinSetActiveWindow(HWND_DESKTOP, frame_ && frame_ != HWND_DESKTOP ? frame_ : window_);
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return nullptr;
        }
        // canClose is given WM_CLOSE as its reason. Only when every child agrees does the previous
        // procedure get the message and close the window.
        return canClose(static_cast<int>(WM_CLOSE)) ? callPrevious(msg, mp1, mp2) : nullptr;
    case WM_INITMENU:
        onInitMenu(SHORT1FROMMP(mp1), HWNDFROMMP(mp2));
        return nullptr;
    case WM_DRAWITEM:
    // The child is found by the item id in the low word of mp1. An unknown id answers nullptr and
    // nothing is drawn or measured. The message is renamed to UM_DRAWITEM or UM_MEASUREITEM for
    // the child's own procedure.
    case WM_MEASUREITEM: {
        PmWinBase* child = children_.findId(static_cast<int>(SHORT1FROMMP(mp1)));
        if (!child) return nullptr;
        return child->windowProc(msg == WM_DRAWITEM ? UM_DRAWITEM : UM_MEASUREITEM, mp1, mp2);
    }
    case WM_CONTROLPOINTER:
        // Status help is shown for the control id only with WF_POINTERHELP set. The message goes
        // on to the previous procedure in either case, so the pointer is still set.
        if (hasFlag(WF_POINTERHELP)) showStatusHelp(SHORT1FROMMP(mp1), nullptr);
        return callPrevious(msg, mp1, mp2);
    case WM_FORMATFRAME:
        return onFormatFrame(mp1, mp2);
    default:
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
}

bool PmWindowCol::blockedByModal() const {
    // The frame counts as the top window unless it is missing or is the desktop itself. A top
    // window that exists but is disabled is taken as blocked by a modal window.
    const HWND top = frame_ && frame_ != HWND_DESKTOP ? frame_ : window_;
    return top && WinIsWindow(hab_, top) && !WinIsWindowEnabled(top);
}

void PmWindowCol::attach() {
    // The parent may be HWND_DESKTOP for a window made on the desktop, which the close and modal
    // checks allow for.
    frame_ = WinQueryWindow(window_, QW_PARENT);
    for (PmWinBase* child : children_) {
        child->setOwner(this);
        child->attach();
    }
    // Marking happens only after every child has attached, so no child is marked attached while
    // its siblings are still unattached.
    markAttached();
    if (!title_.isEmpty()) WinSetWindowText(frame_, title_.text());
}

void PmWindowCol::markAttached() {
    for (PmWinBase* child : children_) child->markAttached();
    PmWinBase::markAttached();
}

MRESULT PmWindowCol::onCreate() {
    PmWinBase::onCreate();
    if (!title_.isEmpty() && frame_) WinSetWindowText(frame_, title_.text());
    return nullptr;
}

void PmWindowCol::onPlace() {
    const HWND parent = parent_ ? parent_ : HWND_DESKTOP;
    RECTL area{};
    // Without a frame, or when the parent's rectangle cannot be read, the window is neither moved
    // nor shown.
    if (!frame_ || !WinQueryWindowRect(parent, &area)) return;
    const LONG width = area.xRight - area.xLeft;
    const LONG height = area.yTop - area.yBottom;
    // The frame takes the parent's size divided by 1.2, centred both ways.
    const auto cx = static_cast<LONG>(width / 1.2);
    const auto cy = static_cast<LONG>(height / 1.2);
    WinSetWindowPos(frame_, 0, (width - cx) / 2, (height - cy) / 2, cx, cy,
                    SWP_SHOW | SWP_MOVE | SWP_SIZE);
    show(true);
}

MRESULT PmWindowCol::onQuit() {
    for (PmWinBase* child : children_) child->onQuit();
    return PmWinBase::onQuit();
}

bool PmWindowCol::showStatusHelp(int helpId, const char* text) {
    if (statusBar_) return statusBar_->showStatusHelp(helpId, text);
    return PmWinBase::showStatusHelp(helpId, text);
}

bool PmWindowCol::canClose(int reason) {
    // Stops at the first child that refuses. With no children the answer is true.
    for (PmWinBase* child : children_)
        if (!child->canClose(reason)) return false;
    return true;
}

int PmWindowCol::compareChildren(const PmWinBase* a, const PmWinBase* b) const {
    // std::less gives a total order even for pointers into unrelated objects, where the plain <
    // operator has no specified order. Equal pointers give 0, anything else not less gives 1.
    if (std::less<const PmWinBase*>()(a, b)) return -1;
    return a == b ? 0 : 1;
}

bool PmWindowCol::create(ULONG, ULONG, HMODULE) {
    return false;
}

MRESULT PmWindowCol::onFormatFrame(MPARAM mp1, MPARAM mp2) {
    return callPrevious(WM_FORMATFRAME, mp1, mp2);
}

void PmWindowCol::onInitMenu(USHORT, HWND) {}

PmWinBase* PmWindowCol::statusBar() {
    // makeFrameControl sets statusBar_ through addFrameControl by recognising the new control's
    // item id. This is also how clock() gets clock_.
    if (!statusBar_) makeFrameControl(FID_STATUSBAR);
    return statusBar_;
}

PmWinBase* PmWindowCol::clock() {
    if (!clock_) makeFrameControl(FID_CLOCK);
    return clock_;
}

FrameWindow* PmWindowCol::frameWindow() {
    if (!frameObject_) frameObject_ = std::make_unique<FrameWindow>(frame_, this);
    return frameObject_.get();
}

void PmWindowCol::setFrameWindow(std::unique_ptr<FrameWindow> frameObject) {
    // Both pointers referred to controls added to the old frame object, so they are cleared before
    // that object is replaced.
    statusBar_ = nullptr;
    clock_ = nullptr;
    frameObject_ = std::move(frameObject);
}

PmWinBase* PmWindowCol::addFrameControl(PmWinBase* control) {
    if (!control) return nullptr;
    // A control with any other id is still added to the frame; it only does not become the status
    // bar or clock.
    if (control->itemId() == FID_STATUSBAR) statusBar_ = control;
    if (control->itemId() == FID_CLOCK) clock_ = control;
    frameWindow()->addControl(control);
    return control;
}

PmWinBase* PmWindowCol::makeFrameControl(int id) {
    switch (id) {
    case FID_STATUSBAR:
        return addFrameControl(new StatusBar(frameWindow()));
    case FID_CLOCK:
        return addFrameControl(new PmClock(frameWindow()));
    default:
        return nullptr;
    }
}

void PmWindowCol::setTitle(const char* title) {
    title_ = title ? title : "";
    if (frame_) WinSetWindowText(frame_, title_.text());
}

bool PmWindowCol::setItemText(int id, const char* text) {
    // WinWindowFromID looks only among the direct children of window_. The answer is false when
    // there is no such item or the text cannot be set.
    const HWND item = WinWindowFromID(window_, static_cast<ULONG>(id));
    return item && WinSetWindowText(item, text);
}

void PmWindowCol::enableItem(int id, bool on) {
    const HWND item = WinWindowFromID(window_, static_cast<ULONG>(id));
    if (item) WinEnableWindow(item, on ? TRUE : FALSE);
}

void PmWindowCol::show(bool on) {
    WinShowWindow(frame_, on ? TRUE : FALSE);
    WinShowWindow(window_, on ? TRUE : FALSE);
}

bool PmWindowCol::registerClass() {
    if (registerPmClass(hab_, className_.text(), classStyle_)) return true;
    // WinGetLastError reads and clears the thread's error code. The value is dropped.
    WinGetLastError(hab_);
    return false;
}

void PmWindowCol::addChild(PmWinBase* child) {
    if (!child) return;
    child->setOwner(this);
    // When the collection does not take the child, nothing more is done, although its owner is
    // already set.
    if (!children_.insert(child)) return;
    // A clear attachPending_ means this window is attached already, so the child is attached now.
    // Otherwise attach() does it later with the other children.
    if (!attachPending_) {
        child->attach();
        child->markAttached();
    }
}

void PmWindowCol::removeChild(PmWinBase* child) {
    // The owner is cleared only when the child was actually in the collection.
    if (children_.remove(child)) child->setOwner(nullptr);
}

void PmWindowCol::deleteChild(PmWinBase* child) {
    children_.destroy(child);
}
