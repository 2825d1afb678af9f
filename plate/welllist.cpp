/*
 * Collects the set bits of a well selection into a list of well indices, optionally regrouped
 * column by column, and writes sample numbers into those wells, either all alike or in serial
 * runs, checking that the whole serial run fits before any well is changed.
 */
#include "plate/welllist.h"

#include <algorithm>

#include "plate/platemodel.h"

WellList::WellList(const Bitlist& wells, bool columnwise) {
    for (int pos = -1; wells.next(pos, true);)
        if (pos < PlateModel::WellCount) wells_.push_back(pos);
    if (columnwise)
        std::stable_sort(wells_.begin(), wells_.end(), [](int a, int b) {
            // The sort is stable, so wells in the same column keep their row order and each column
            // reads top down.
            return a % PlateModel::Columns < b % PlateModel::Columns;
        });
}

bool assignSampleNumbers(PlateModel& plate, const Bitlist& selection, int number, bool serial,
                         bool columnwise, bool backward, int reps) {
    const WellList list(selection, columnwise);
    std::vector<int> order = list.wells();
    if (!serial) {
        for (int w : order) plate.well(w)->sampleNumber = static_cast<uint8_t>(number);
        return true;
    }
    if (reps < 1) reps = 1;
    const int count = static_cast<int>(order.size());
    // The highest number the run reaches: 10 wells with reps 3 give (10 - 1) / 3 = 3 steps, so the
    // run goes from number to number + 3.
    const int last = number + (count > 0 ? (count - 1) / reps : 0);
    if (number < 1 || last > 99) return false;
    if (backward) std::reverse(order.begin(), order.end());
    for (int i = 0; i < count; ++i)
        plate.well(order[static_cast<std::size_t>(i)])->sampleNumber =
            static_cast<uint8_t>(number + i / reps);
    return true;
}
