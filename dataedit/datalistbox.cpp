#include "dataedit/datalistbox.h"

#include <cstring>
#include <string>

#include "dataedit/ops/xyarrays.h"
#include "foundation/numbertext.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"

namespace {

constexpr XYArrays::Column columns[] = {XYArrays::X, XYArrays::XError, XYArrays::Y,
                                        XYArrays::YError};

// The value as the columns show it.
std::string valueText(double value) {
    char buffer[48];
    return formatNumber(buffer, value, 4);
}

} // namespace

DataListBox::DataListBox(int itemId) : PmListBox(itemId, nullptr, true) {}

void DataListBox::attach() {
    if (window_) {
        WinSetWindowBits(window_, QWL_STYLE, LS_OWNERDRAW, LS_OWNERDRAW);
        itemHeight_ = static_cast<int>(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
        measure();
    }
    PmListBox::attach();
    if (window_) {
        LONG white = CLR_WHITE;
        WinSetPresParam(window_, PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
    }
}

void DataListBox::measure() {
    const HPS hps = window_ ? WinGetPS(window_) : NULLHANDLE;
    if (!hps) return;
    if (fonts_.count() <= 1) fixedFont_ = fonts_.add("Courier", 0, 10, hps);
    if (fonts_.count() > 1) fonts_.select(fixedFont_, hps);
    int average = 0;
    Font::metrics(hps, charHeight_, average);
    if (charHeight_ <= 0) charHeight_ = 10;
    const std::string widest = std::to_string((arrays_ ? arrays_->count() : 0) - 1);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, static_cast<LONG>(widest.size()), widest.c_str(), TXTBOX_COUNT, box);
    const double w = static_cast<double>(box[TXTBOX_CONCAT].x);
    indexWidth_ = static_cast<int>(w * 1.5);
    valueWidth_ = static_cast<int>(w * 11.0 / static_cast<double>(widest.size()));
    WinReleasePS(hps);
}

int DataListBox::itemCount() const {
    return arrays_ ? arrays_->count() : 0;
}

bool DataListBox::itemText(int index, Str& text) {
    if (index < 0 || index >= itemCount()) return false;
    std::string line = std::to_string(index) + ":";
    for (XYArrays::Column c : columns) line += " " + valueText(arrays_->value(index, c));
    text.assign(line.c_str());
    return true;
}

bool DataListBox::drawItem(OWNERITEM* item) {
    if (!item) return false;
    const HPS hps = item->hps;
    fonts_.realize(hps);
    if (fonts_.count() > 1) fonts_.select(fixedFont_, hps);
    const bool selected = item->fsState != 0;
    const LONG fore = selected ? CLR_WHITE : CLR_BLACK;
    const LONG back = selected ? CLR_BLACK : CLR_WHITE;
    RECTL r = item->rclItem;
    WinFillRect(hps, &r, back);
    // The text stands at the lower left of the item, inset by half the spare room on each side.
    const int dx = 5 / 2;
    const int dy = (itemHeight_ - charHeight_ - 2) / 2;
    POINTL at{r.xLeft + dx, r.yBottom + (dy > 0 ? dy : 0)};
    const int line = static_cast<int>(item->idItem);
    if (line >= 0 && line < itemCount()) {
        GpiSetColor(hps, fore);
        const std::string index = std::to_string(line) + ":";
        GpiCharStringAt(hps, &at, static_cast<LONG>(index.size()), index.c_str());
        at.x += indexWidth_;
        for (XYArrays::Column c : columns) {
            const std::string value = valueText(arrays_->value(line, c));
            GpiCharStringAt(hps, &at, static_cast<LONG>(value.size()), value.c_str());
            at.x += valueWidth_;
        }
    }
    item->fsState = item->fsStateOld = 0;
    return true;
}

void DataListBox::setArrays(XYArrays* arrays) {
    const int former = window_ ? selection() : currentIndex();
    arrays_ = arrays;
    // The index column is as wide as the largest index of these lines.
    measure();
    refill();
    const int n = itemCount();
    if (n == 0) return;
    const int line = former < 0 ? 0 : (former >= n ? n - 1 : former);
    select(line);
}
