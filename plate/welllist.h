#pragma once

#include <vector>

#include "foundation/bitlist.h"

class PlateModel;

// Wells (by index) in plate order: row by row, or column by column (each column top to bottom)
// when columnwise. Two wells never compare equal.
class WellList {
public:
    WellList(const Bitlist& wells, bool columnwise);
    const std::vector<int>& wells() const { return wells_; }

private:
    std::vector<int> wells_;
};

// The "Assign Sample #" numbering of the selected wells: every one the same number, or serially
// (in WellList order, from the last with backward) starting at number and going up by one after
// every reps wells. A serial run that would pass 99 (100 is the Control) changes nothing and
// answers false.
bool assignSampleNumbers(PlateModel& plate, const Bitlist& selection, int number, bool serial,
                         bool columnwise, bool backward, int reps);
