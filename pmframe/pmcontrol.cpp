/*
 * Implements the dialog-item control objects. PmControl forwards pointer queries to the owner and
 * checks the subclass setup. BmpButton paints a bitmap face for a user button, and PmLabel turns a
 * matched mnemonic into focus on its linked item.
 */
#include "pmframe/pmcontrol.h"

#include <string>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"

// ---- PmControl ----

MRESULT PmControl::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROLPOINTER) {
        // The pointer over an inner window (a combo box's field, a spin button's field) counts
        // as over this control.
        if (const HWND owner = WinQueryWindow(window_, QW_OWNER))
            return WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(static_cast<SHORT>(itemId_)),
                              mp2);
    }
    return PmWinBase::windowProc(msg, mp1, mp2);
}

bool PmControl::validate(int reason, Str& message) {
    if (reason != VALIDATE_SETUP) return true;
    // Only a control flagged WF_SUBCLASS that still has no previous procedure fails; a control
    // without that flag passes.
    if (!hasFlag(WF_SUBCLASS) || previous_) return true;
    const std::string text =
        "Uninitialized control procedure (id = " + std::to_string(itemId_) + ").";
    message.append(text.c_str());
    return false;
}

// ---- BmpButton ----

BmpButton::BmpButton(int itemId, int bitmapId)
    : PmControl(itemId), bitmapId_(bitmapId != 0 ? bitmapId : itemId) {}

BmpButton::~BmpButton() {
    if (bitmap_) GpiDeleteBitmap(bitmap_);
}

MRESULT BmpButton::drawItem(USERBUTTON* record) {
    if (!record) return nullptr;
    RECTL box{};
    WinQueryWindowRect(window_, &box);
    if (!bitmap_) {
        // When no presentation space comes back or the load fails, bitmap_ stays 0. The load is
        // then tried again on the next paint, and nothing is drawn meanwhile.
        if (const HPS ps = WinGetPS(window_)) {
            bitmap_ = GpiLoadBitmap(ps, 0, static_cast<ULONG>(bitmapId_), box.xRight - box.xLeft,
                                    box.yTop - box.yBottom);
            WinReleasePS(ps);
        }
    }
    bool inverted = (record->fsState & BDS_HILITED) != 0;
    // latched reverses the sense: a latched button shows inverted while not pressed and normal
    // while pressed.
    if (latched) inverted = !inverted;
    POINTL corner{box.xLeft, box.yBottom};
    if (bitmap_)
        WinDrawBitmap(record->hps, bitmap_, nullptr, &corner, CLR_BACKGROUND, CLR_BACKGROUND,
                      inverted ? DBM_INVERT : DBM_NORMAL);
    record->fsState = 0;
    record->fsStateOld = 0;
    return nullptr;
}

// ---- PmLabel ----

PmLabel::PmLabel(int itemId, int linkedId) : PmControl(itemId), linkedId_(linkedId) {
    setFlag(WF_SUBCLASS, true);
}

MRESULT PmLabel::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_MATCHMNEMONIC) return PmControl::windowProc(msg, mp1, mp2);
    // The item's own procedure decides whether the mnemonic matches. Only a match with a nonzero
    // linkedId_ moves the focus; otherwise its answer is returned as is.
    MRESULT matched = callPrevious(msg, mp1, mp2);
    if (!linkedId_ || !matched) return matched;
    if (const HWND linked = WinWindowFromID(parent_, static_cast<ULONG>(linkedId_)))
        WinSetFocus(HWND_DESKTOP, linked);
    return nullptr;
}
