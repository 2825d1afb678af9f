#include "pmframe/pmspinbutton.h"

#include "platform/pmwin.h"

PmLongSpinButton::PmLongSpinButton(int itemId, long value, long lower, long upper)
    : PmControl(itemId), value_(static_cast<int32_t>(value)), lower_(static_cast<int32_t>(lower)),
      upper_(static_cast<int32_t>(upper)) {}

void PmLongSpinButton::attach() {
    PmWinBase::attach();
    WinSendMsg(window_, SPBM_SETTEXTLIMIT, MPFROMSHORT(8), nullptr);
    WinSendMsg(window_, SPBM_SETLIMITS, MPFROMLONG(upper_), MPFROMLONG(lower_));
    WinSendMsg(window_, SPBM_SETCURRENTVALUE, MPFROMLONG(value_), nullptr);
    if (hasFlag(WF_POINTERHELP)) subclass();
}

void PmLongSpinButton::setLimits(long lower, long upper, short which) {
    if (which == 0 || which == 2) lower_ = static_cast<int32_t>(lower);
    if (which == 1 || which == 2) upper_ = static_cast<int32_t>(upper);
    WinSendMsg(window_, SPBM_SETLIMITS, MPFROMLONG(upper_), MPFROMLONG(lower_));
}

void PmLongSpinButton::setValue(long value) {
    value_ = static_cast<int32_t>(value);
    WinSendMsg(window_, SPBM_SETCURRENTVALUE, MPFROMLONG(value_), nullptr);
}

bool PmLongSpinButton::getValue(long& out) {
    if (!window_) return false;
    LONG v = 0;
    if (!WinSendMsg(window_, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)))
        return false;
    value_ = v;
    out = v;
    return true;
}

bool PmLongSpinButton::getValue(int& out) {
    long v = 0;
    if (!getValue(v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool PmLongSpinButton::getValue(short& out) {
    long v = 0;
    if (!getValue(v)) return false;
    out = static_cast<short>(v);
    return true;
}

long PmLongSpinButton::value() {
    long v = 0;
    return getValue(v) ? v : 0;
}
