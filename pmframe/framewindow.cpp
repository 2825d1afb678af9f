/*
 * Subclasses an existing frame window so that controls added by the framework take part in its
 * layout. The constructor binds the frame: it either takes over the subclassing from a FrameWindow
 * already bound to it, or subclasses anew. windowProc and onFormatFrame first let the frame's
 * previous procedure answer, then add the non-standard children after the frame's own entries.
 * findSwp only works while onFormatFrame has layout_ set. The destructor destroys the added
 * controls' windows and restores the previous procedure without destroying the frame.
 */
#include "pmframe/framewindow.h"

#include "platform/pmframewin.h"

namespace {

// Ids from FID_SYSMENU to FID_CLIENT are the frame's own controls, which already have layout
// entries; any other id counts as an added control.
bool isStandardFrameId(uint32_t id) {
    return id >= FID_SYSMENU && id <= FID_CLIENT;
}

} // namespace

FrameWindow::FrameWindow(HWND frame, PmWindowCol* owner) : ownerWindow_(owner) {
    window_ = frame;
    if (owner) frameFlags_ = owner->frameFlags();
    className_ = "FrameWindow";
    // Without a live frame nothing is subclassed or attached, but the object keeps the handle.
    if (!frame || !WinIsWindow(hab_, frame)) return;
    // A frame bound to another frame object already: this one takes its place (and the procedure
    // it replaced), so that the frame's messages never loop through the framework's procedure.
    const auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(frame, QWP_PFNWP));
    auto* bound = static_cast<PmMinWindow*>(WinQueryWindowPtr(frame, QWP_USER));
    // Takeover happens only when the bound object is a FrameWindow, the frame runs through
    // pmWindowProc, and that object holds a previous procedure. The old object loses both its
    // procedure and its window, so its destructor skips the frame.
    if (auto* previousObject = dynamic_cast<FrameWindow*>(bound);
        previousObject && current == pmWindowProc && previousObject->previousProc()) {
        previous_ = previousObject->previousProc();
        previousObject->setPreviousProc(nullptr);
        previousObject->setWindow(0);
        WinSetWindowPtr(frame, QWP_USER, static_cast<PmMinWindow*>(this));
        setFlag(WF_SUBCLASS, true);
    } else {
        subclass();
    }
    attach();
}

FrameWindow::~FrameWindow() {
    // The added controls' windows were made by their objects and go with them; a frame destroyed
    // already took them along.
    for (PmWinBase* control : children_)
        if (control->window() && WinIsWindow(hab_, control->window()))
            WinDestroyWindow(control->window());
    // The frame is restored only while its word still points to this object. The previous
    // procedure goes back only if the frame still runs through pmWindowProc.
    if (window_ && WinIsWindow(hab_, window_) && WinQueryWindowPtr(window_, QWP_USER) == this) {
        const auto current = reinterpret_cast<PFNWP>(WinQueryWindowPtr(window_, QWP_PFNWP));
        if (current == pmWindowProc && previous_) WinSubclassWindow(window_, previous_);
        WinSetWindowPtr(window_, QWP_USER, nullptr);
    }
    // The frame belongs to the owner window; nothing below may destroy it.
    window_ = 0;
    frame_ = 0;
}

MRESULT FrameWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_QUERYFRAMECTLCOUNT) {
        // Example: a frame reporting 5 own controls, with a status bar and a clock added, answers
        // 7; the total is kept in controlCount_.
        const LONG own = LONGFROMMR(callPrevious(msg, mp1, mp2));
        controlCount_ = static_cast<int16_t>(own + addedControlCount());
        return MRFROMLONG(controlCount_);
    }
    return PmWindowCol::windowProc(msg, mp1, mp2);
}

bool FrameWindow::showStatusHelp(int helpId, const char* text) {
    return ownerWindow_ ? ownerWindow_->showStatusHelp(helpId, text) : false;
}

bool FrameWindow::create(ULONG, ULONG, HMODULE) {
    return false;
}

MRESULT FrameWindow::onFormatFrame(MPARAM mp1, MPARAM mp2) {
    const LONG own = LONGFROMMR(callPrevious(WM_FORMATFRAME, mp1, mp2));
    auto* swp = static_cast<SWP*>(PVOIDFROMMP(mp1));
    if (!swp) return MRFROMLONG(own);
    layoutCount_ = static_cast<int16_t>(own + addedControlCount());
    layout_ = swp;
    // Entries after the frame's own are zeroed before the added controls fill them.
    for (LONG i = own; i < layoutCount_; ++i) swp[i] = SWP{};
    LONG next = own;
    for (PmWinBase* child : children_) {
        // Children with standard ids reuse the frame's own entry through findSwp, which needs
        // layout_ set above. The others take consecutive entries from own onward, in the same
        // count as addedControlCount.
        if (isStandardFrameId(child->itemId())) {
            if (SWP* entry = findSwp(static_cast<int>(child->itemId())))
                child->placeInFrame(*entry);
            continue;
        }
        child->placeInFrame(swp[next++]);
    }
    // layout_ points into the message's array, so it is cleared before returning; after that,
    // findSwp answers null.
    layout_ = nullptr;
    return MRFROMLONG(layoutCount_);
}

void FrameWindow::onInitMenu(USHORT menuId, HWND menu) {
    if (ownerWindow_) ownerWindow_->onInitMenu(menuId, menu);
}

void FrameWindow::addControl(PmWinBase* control) {
    if (!control) return;
    addChild(control);
    // Sending WM_UPDATEFRAME with the owner's frame flags makes the frame lay itself out again, so
    // the new control gets a place.
    if (window_)
        WinSendMsg(window_, WM_UPDATEFRAME, MPFROMLONG(static_cast<LONG>(frameFlags_)), nullptr);
}

SWP* FrameWindow::findSwp(int frameId) const {
    if (!layout_ || !window_) return nullptr;
    // The control is found by id among the frame's children, then matched to a layout entry by
    // window handle.
    const HWND control = WinWindowFromID(window_, static_cast<ULONG>(frameId));
    if (!control) return nullptr;
    for (int i = 0; i < layoutCount_; ++i)
        if (layout_[i].hwnd == control) return &layout_[i];
    return nullptr;
}

int FrameWindow::addedControlCount() const {
    int n = 0;
    for (const PmWinBase* child : children_)
        if (!isStandardFrameId(child->itemId())) ++n;
    return n;
}
