#pragma once

#include <vector>

class XYBas;
class XYBox;

// Selections of dataset lists held by the datasets themselves rather than by line: a tool that
// removes or appends datasets selects again the datasets that are still there, wherever they now
// stand, instead of whatever came to stand at the old lines.

// The datasets of the selected lines, in list order.
std::vector<XYBas*> pickedDatasets(XYBox& box);
// Selects exactly the lines of those datasets that the list still shows (none: nothing selected).
void pickDatasets(XYBox& box, const std::vector<XYBas*>& datasets);
// The list line of the dataset; -1 when the list does not show it.
int lineOf(XYBox& box, const XYBas* dataset);

// The datasets a list has selected, taken while the lines still stand for them (whenever the
// selection changes) and selected again after the list is refilled over a changed experiment.
class HeldPicks {
public:
    explicit HeldPicks(XYBox& box) : box_(box) {}
    // The selection now, as datasets.
    void take() { held_ = pickedDatasets(box_); }
    // The held datasets still listed become the selection again (and the held ones).
    void reselect() {
        pickDatasets(box_, held_);
        take();
    }

private:
    XYBox& box_;
    std::vector<XYBas*> held_;
};
