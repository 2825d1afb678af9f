#pragma once

#include <cstdint>

#include "pmframe/pmcontrol.h"

// A slider item used as a progress bar: its arm shows a percentage, 0 to 100 filling the shaft
// whatever the number of increments its template gives it. The arm is set in pixels of the shaft
// (the range, queried on attach), so the bar is full at 100 even for a coarse scale.
class PmSlider : public PmControl {
public:
    explicit PmSlider(int itemId) : PmControl(itemId) {}

    // The base attach; the shaft's length kept as range; the stored per cent applied when one
    // was set before, else the item's arm position taken over.
    void attach() override;
    // Moves the arm to percent (clamped to 0..100) and keeps it.
    void setPercent(int percent);
    // The per cent last set or taken over (-1 before any).
    int percent() const { return percent_; }
    // The shaft's length in pixels (0 before attach).
    int range() const { return range_; }

private:
    int16_t range_ = 0;
    int percent_ = -1;
};
