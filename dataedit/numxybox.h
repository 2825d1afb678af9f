#pragma once

#include <string>
#include <vector>

#include "pmframe/pmlistbox.h"

class XYBas;

// The auxiliary list of the transform: one line per dataset of the list it was filled from, the
// dataset's position (the n of x(n) and y(n)), ": " and its display name. It keeps the lines'
// texts, never the datasets, so that a dataset freed by another window leaves no dangling line.
class NumXYBox : public PmListBox {
public:
    explicit NumXYBox(int itemId);

    // The lines of the datasets, in order (the caller holds what guards them); the former line
    // stays selected when it still exists.
    void fill(const std::vector<XYBas*>& datasets);
    // "n: " and the dataset's display name without directory and extension.
    static Str label(int n, const XYBas& dataset);

    int itemCount() const override;
    bool itemText(int index, Str& text) override;

private:
    std::vector<std::string> lines_;
};
