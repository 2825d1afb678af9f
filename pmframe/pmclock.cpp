/*
 * Draws the clock in a static child window of the frame. createWindow starts a one-second timer
 * whose ticks only invalidate the window, and onPaint then redraws the time. placeInFrame carves
 * the clock's place out of the title bar's SWP during frame layout.
 */
#include "pmframe/pmclock.h"

#include "foundation/datetext.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmstyles.h"
#include "pmframe/framewindow.h"
#include "pmframe/pmapp.h"

PmClock::PmClock(FrameWindow* frameObject) : frameObject_(frameObject) {
    itemId_ = FID_CLOCK;
}

PmClock::~PmClock() {
    // timerId_ is nonzero only once createWindow has started the timer, so a clock whose creation
    // failed stops nothing.
    if (window_ && timerId_) WinStopTimer(PmApp::hab(), window_, timerId_);
}

bool PmClock::createWindow() {
    // An explicit parent takes precedence over the frame object's window.
    const HWND frame = parent_ ? parent_ : (frameObject_ ? frameObject_->window() : 0);
    if (!frame) return false;
    window_ = WinCreateWindow(frame, WC_STATIC, "PmClock", WS_VISIBLE | SS_TEXT, 0, 0, 0, 0, frame,
                              HWND_TOP, static_cast<ULONG>(itemId_), nullptr, nullptr);
    if (!window_) return false;
    subclass();
    WinInvalidateRect(window_, nullptr, FALSE);
    timerId_ = TimerId;
    WinStartTimer(PmApp::hab(), window_, timerId_, 1000);
    return true;
}

void PmClock::placeInFrame(SWP& swp) {
    swp.hwnd = window_;
    swp.fl = SWP_SIZE | SWP_MOVE;
    swp.hwndInsertBehind = HWND_TOP;
    SWP* title = frameObject_ ? frameObject_->findSwp(FID_TITLEBAR) : nullptr;
    if (title) {
        swp.cy = title->cy;
        // For example, a 20-pixel title bar gives a clock 70 pixels wide, flush with the title's
        // right end. The title loses those 70 pixels so the two do not overlap.
        swp.cx = static_cast<LONG>(title->cy * 3.5);
        swp.x = title->x + title->cx - swp.cx;
        swp.y = title->y;
        title->cx -= swp.cx;
    }
    attachPending_ = false;
}

MRESULT PmClock::onPaint() {
    const HWND frame = frameObject_ ? frameObject_->window() : WinQueryWindow(window_, QW_PARENT);
    const HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    // The title bar's highlight state picks the active or inactive system colours, so the clock
    // follows the frame's activation.
    const bool active = title && WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr) != nullptr;
    const LONG fore = WinQuerySysColor(
        HWND_DESKTOP, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, 0);
    const LONG back = WinQuerySysColor(
        HWND_DESKTOP, active ? SYSCLR_ACTIVETITLETEXTBGND : SYSCLR_INACTIVETITLETEXTBGND, 0);
    const HPS hps = WinBeginPaint(window_, 0, nullptr);
    if (!hps) return nullptr;
    // The colour table is switched to RGB mode so the system colour values are used as RGB for the
    // fill and the text.
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{};
    WinQueryWindowRect(window_, &r);
    WinFillRect(hps, &r, back);
    const Str now = nowText();
    WinDrawText(hps, -1, now.text(), &r, fore, back, DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
    return nullptr;
}

MRESULT PmClock::onTimer(USHORT) {
    WinInvalidateRect(window_, nullptr, FALSE);
    return nullptr;
}
