/*
 * Drives check-box and radio-button items of a dialog through button messages, finding each box of
 * a run by its id under the parent window. A PmCheckBox covers the ids itemId_ through lastId_.
 * Its value_ holds either one box's check state or the run's bit mask, and attach pushes it into
 * the items once the windows exist. A PmRadioButtons keeps the checked index in checked_;
 * setChecked and attach apply it, and checkedIndex refreshes it from the windows.
 */
#include "pmframe/pmcheckbox.h"

#include "platform/pmwin.h"

namespace {

// A null handle answers 0 without any message being sent, so a box that cannot be found reads as
// unchecked.
MRESULT queryCheck(HWND box) {
    return box ? WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr) : nullptr;
}

} // namespace

// ---- PmCheckBox ----

PmCheckBox::PmCheckBox(int itemId, int state) : PmControl(itemId), value_(state), lastId_(itemId) {}

PmCheckBox::PmCheckBox(int firstId, int lastId, int mask)
    : PmControl(firstId), value_(mask), lastId_(lastId) {}

// The first id maps to the control's own window. Other ids are looked up under the parent, and
// without a parent they give 0, which every caller skips.
HWND PmCheckBox::boxWindow(int itemId) const {
    if (itemId == static_cast<int>(itemId_)) return window_;
    return parent_ ? WinWindowFromID(parent_, static_cast<ULONG>(itemId)) : 0;
}

// For a single box lastId_ equals the first id, so the loop runs exactly once.
void PmCheckBox::enable(bool on) {
    for (int id = static_cast<int>(itemId_); id <= lastId_; ++id)
        if (const HWND box = boxWindow(id)) WinEnableWindow(box, on ? TRUE : FALSE);
}

void PmCheckBox::attach() {
    PmWinBase::attach();
    // Any lastId_ other than the first id makes value_ a mask; a single box treats it as a check
    // state of 0, 1 or 2.
    if (lastId_ != static_cast<int>(itemId_))
        setMask(static_cast<unsigned>(value_));
    else
        setCheck(value_);
}

void PmCheckBox::setCheck(int state) {
    if (window_) WinSendMsg(window_, BM_SETCHECK, MPFROMSHORT(static_cast<SHORT>(state)), nullptr);
}

void PmCheckBox::setCheckOf(int itemId, int state) {
    if (const HWND box = boxWindow(itemId))
        WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(static_cast<SHORT>(state)), nullptr);
}

bool PmCheckBox::isChecked() const {
    return LONGFROMMR(queryCheck(window_)) != 0;
}

bool PmCheckBox::isCheckedOf(int itemId) const {
    return checkStateOf(itemId) != 0;
}

int PmCheckBox::checkStateOf(int itemId) const {
    return static_cast<int>(LONGFROMMR(queryCheck(boxWindow(itemId))));
}

// Bits are taken from an unsigned, so at most 32 boxes are set. For example, mask 5 on a run of
// three boxes checks first and first + 2 and clears first + 1. value_ keeps the whole mask, even
// bits beyond the boxes present.
void PmCheckBox::setMask(unsigned mask) {
    const int n = boxCount();
    for (int k = 0; k < n && k < 32; ++k)
        setCheckOf(static_cast<int>(itemId_) + k, (mask >> k) & 1u ? 1 : 0);
    value_ = static_cast<int>(mask);
}

// Undetermined boxes count as checked. The result is stored, so a later attach reapplies what the
// user left.
int PmCheckBox::mask() {
    unsigned bits = 0;
    const int n = boxCount();
    for (int k = 0; k < n && k < 32; ++k)
        if (isCheckedOf(static_cast<int>(itemId_) + k)) bits |= 1u << k;
    value_ = static_cast<int>(bits);
    return value_;
}

void PmCheckBox::getStates(BaseArray<uint8_t>& states) const {
    // When lastId_ lies below the first id the count would be negative; it is clamped, giving an
    // empty array.
    const int n = boxCount() > 0 ? boxCount() : 0;
    states.setSize(n);
    for (int k = 0; k < n; ++k)
        states[k] = static_cast<uint8_t>(checkStateOf(static_cast<int>(itemId_) + k));
}

void PmCheckBox::setStates(const BaseArray<uint8_t>& states) {
    const int n = boxCount();
    // Only the smaller of the box count and the entry count is written; surplus entries or boxes
    // are left alone.
    for (int k = 0; k < n && k < states.count(); ++k)
        setCheckOf(static_cast<int>(itemId_) + k, states[k]);
}

// ---- PmRadioButtons ----

PmRadioButtons::PmRadioButtons(int firstId, int lastId, int checkedIndex)
    : PmControl(firstId), lastId_(lastId), checked_(checkedIndex) {}

void PmRadioButtons::enable(bool on) {
    // The first button goes through the base so its enabled state is kept. Buttons from first + 1
    // on are enabled directly and need the parent to be found.
    PmMinWindow::enable(on);
    if (!parent_) return;
    for (int id = static_cast<int>(itemId_) + 1; id <= lastId_; ++id)
        if (const HWND button = WinWindowFromID(parent_, static_cast<ULONG>(id)))
            WinEnableWindow(button, on ? TRUE : FALSE);
}

void PmRadioButtons::attach() {
    PmWinBase::attach();
    setChecked(checked_);
}

bool PmRadioButtons::setChecked(int index) {
    // An out-of-range index leaves checked_ unchanged. For example, ids 10..12 accept the indexes
    // 0..2. An in-range index is stored even when no window exists yet, so attach applies it
    // later.
    if (index < 0 || static_cast<int>(itemId_) + index > lastId_) return false;
    checked_ = index;
    if (!parent_ || !WinIsWindow(0, parent_)) return false;
    const HWND button = WinWindowFromID(parent_, itemId_ + static_cast<ULONG>(index));
    if (!button) return false;
    // BM_SETCHECK checks one button and leaves its neighbours alone: the others of the group
    // are cleared, so that one button shows set and checkedIndex reads the one shown.
    for (int id = static_cast<int>(itemId_); id <= lastId_; ++id)
        if (const HWND other = WinWindowFromID(parent_, static_cast<ULONG>(id)); other != button)
            WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), nullptr);
    // The result is whether the button's answer to BM_SETCHECK is nonzero.
    return WinSendMsg(button, BM_SETCHECK, MPFROMSHORT(1), nullptr) != nullptr;
}

int PmRadioButtons::checkedIndex() {
    if (!parent_) return -1;
    // The scan runs in id order and stops at the first checked button.
    for (int id = static_cast<int>(itemId_); id <= lastId_; ++id) {
        const HWND button = WinWindowFromID(parent_, static_cast<ULONG>(id));
        if (button && LONGFROMMR(queryCheck(button)) != 0) {
            checked_ = id - static_cast<int>(itemId_);
            return checked_;
        }
    }
    return -1;
}
