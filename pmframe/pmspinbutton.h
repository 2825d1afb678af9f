#pragma once

#include "pmframe/pmcontrol.h"

// A numeric spin button with its value and limits kept in the object.
class PmLongSpinButton : public PmControl {
public:
    PmLongSpinButton(int itemId, long value, long lower, long upper);

    // PmWinBase::attach; text limit 8, the limits and the value into the item; with status help
    // (WF_POINTERHELP) the item is subclassed, so its inner field's pointer reports this control.
    void attach() override;

    // which 0: the lower limit, 1: the upper, 2: both; then both limits into the item.
    void setLimits(long lower, long upper, short which);
    // Stored and shown.
    void setValue(long value);
    // The item's value (stored) when its text is a valid value; false, out untouched, otherwise.
    bool getValue(long& out);
    bool getValue(int& out);
    bool getValue(short& out);
    // The current value; 0 when the item rejects its text.
    long value();

    long lower() const { return lower_; }
    long upper() const { return upper_; }
    long storedValue() const { return value_; }

private:
    int32_t value_;
    int32_t lower_;
    int32_t upper_;
};
