#include "dataedit/numxybox.h"

#include <cstdio>

#include "core/xybas.h"

NumXYBox::NumXYBox(int itemId) : PmListBox(itemId, nullptr, false) {}

Str NumXYBox::label(int n, const XYBas& dataset) {
    char number[16];
    std::snprintf(number, sizeof number, "%d: ", n);
    Str s(number);
    s.append(dataset.displayName(false).text());
    return s;
}

void NumXYBox::fill(const std::vector<XYBas*>& datasets) {
    lines_.clear();
    for (size_t i = 0; i < datasets.size(); ++i)
        lines_.push_back(label(static_cast<int>(i), *datasets[i]).text());
    const int at = window() ? selection() : currentIndex();
    refill();
    if (at >= 0 && at < itemCount()) select(at);
}

int NumXYBox::itemCount() const {
    return static_cast<int>(lines_.size());
}

bool NumXYBox::itemText(int index, Str& text) {
    if (index < 0 || index >= itemCount()) return false;
    text.assign(lines_[static_cast<size_t>(index)].c_str());
    return true;
}
