#include "experiment/fitui/fplistbox.h"

#include "core/eqnparam.h"
#include "core/equation.h"
#include "foundation/numbertext.h"
#include "graphics/font.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include <cmath>

FPListBox::FPListBox(int itemId, Equation* model)
    : PmListBox(itemId, model, false), model_(model),
      rowHeight_(static_cast<int>(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR))) {
    if (model_) {
        count_ = model_->paramCount();
        loadValues();
    }
}

void FPListBox::loadValues() {
    model_->paramValues(start_, false);
    current_ = start_;
}

void FPListBox::setEquation(Equation* model) {
    model_ = model;
    measureColumns();
    // The list only forgets the previous model: it belongs to its fit item.
    items_ = nullptr;
    setItems(model, true);
}

void FPListBox::measureColumns() {
    names_.clear();
    nameWidth_ = 0;
    valueWidth_ = 0;
    count_ = model_ ? model_->paramCount() : 0;
    if (!model_) return;
    loadValues();
    const HPS hps = window() ? WinGetPS(window()) : 0;
    for (int i = 0; i < count_; ++i) {
        const EqnParam* param = model_->param(i);
        std::string name = param ? param->name.text() : "";
        name += ":  ";
        if (hps) {
            int32_t w = 0, h = 0;
            if (measureText(hps, name.c_str(), static_cast<int32_t>(name.size()), w, h) &&
                w > nameWidth_)
                nameWidth_ = w;
        }
        names_.push_back(std::move(name));
    }
    if (hps) WinReleasePS(hps);
    valueWidth_ = ValueWidth;
}

void FPListBox::attach() {
    measureColumns();
    if (window_) {
        LONG blue = CLR_DARKBLUE;
        WinSetPresParam(window_, PP_BACKGROUNDCOLORINDEX, sizeof blue, &blue);
        WinSetWindowBits(window_, QWL_STYLE, LS_OWNERDRAW, LS_OWNERDRAW);
    }
    PmListBox::attach();
    if (window_) WinSetWindowBits(window_, QWL_STYLE, WS_SYNCPAINT, WS_SYNCPAINT);
    // Measured once the window exists (the presentation space gives the widths).
    if (nameWidth_ == 0 && model_) measureColumns();
}

MRESULT FPListBox::measureItem(int, int) {
    return MRFROMLONG(rowHeight_);
}

bool FPListBox::itemText(int index, Str& text) {
    if (index < 0 || index >= static_cast<int>(names_.size())) return false;
    text.assign(names_[static_cast<std::size_t>(index)].c_str());
    return true;
}

void FPListBox::showValues(const DoubleArray& values) {
    if (!model_ || values.count() != count_) return;
    // Set whole before the redraw, which paints at once (WS_SYNCPAINT).
    current_ = values;
    if (window_) WinInvalidateRect(window_, nullptr, TRUE);
}

std::string FPListBox::valueText(double x) {
    char text[64];
    const double a = std::fabs(x);
    if (a > 10000.0 || a < 0.01) return formatScientific(text, x, 3);
    return formatNumber(text, x, 3);
}

std::string FPListBox::valueText(int index, bool start) const {
    const DoubleArray& values = start ? start_ : current_;
    if (index < 0 || index >= values.count()) return "";
    return valueText(values[index]);
}

bool FPListBox::drawItem(OWNERITEM* item) {
    const RECTL& r = item->rclItem;
    const HPS hps = item->hps;
    POINTL lowerLeft{r.xLeft, r.yBottom}, upperRight{r.xRight - 1, r.yTop - 1};
    GpiSetColor(hps, CLR_DARKBLUE);
    GpiSetBackColor(hps, CLR_DARKBLUE);
    GpiMove(hps, &lowerLeft);
    GpiBox(hps, DRO_FILL, &upperRight, 0, 0);
    const int index = static_cast<int>(item->idItem);
    if (index >= 0 && index < static_cast<int>(names_.size())) {
        POINTL at{r.xLeft, r.yBottom + 4};
        const std::string& name = names_[static_cast<std::size_t>(index)];
        GpiSetColor(hps, CLR_WHITE);
        GpiCharStringAt(hps, &at, static_cast<LONG>(name.size()), name.c_str());
        at.x += nameWidth_ + Gap;
        const std::string current = valueText(index, false);
        GpiCharStringAt(hps, &at, static_cast<LONG>(current.size()), current.c_str());
        at.x += valueWidth_ + Gap;
        const std::string start = valueText(index, true);
        GpiSetColor(hps, CLR_RED);
        GpiCharStringAt(hps, &at, static_cast<LONG>(start.size()), start.c_str());
    }
    item->fsState = item->fsStateOld = 0;
    return true;
}
