/*
 * Builds the line tool, a modal dialog holding two owner-drawn list boxes. Their rows are blank
 * strings painted as sample lines, one row per line type and one per width from 1 to 8. The dialog
 * keeps references to the caller's two values and writes them in ok from the lists' selections.
 * run reports whether the dialog ended with OK.
 */
#include "graphics/linetool.h"

#include <algorithm>

#include "graphics/linesample.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "resources/kalvorres.h"

namespace {

// The row's background, and the middle of the row where the sample runs (its colour set).
void drawRow(OWNERITEM* item, POINTL& from, POINTL& to) {
    const RECTL& r = item->rclItem;
    // Any non-zero state counts as selected: the row is filled black and its sample is drawn
    // white.
    const bool selected = item->fsState != 0;
    const POINTL lowerLeft{r.xLeft, r.yBottom}, upperRight{r.xRight - 1, r.yTop - 1};
    GpiSetColor(item->hps, selected ? CLR_BLACK : CLR_WHITE);
    GpiMove(item->hps, &lowerLeft);
    GpiBox(item->hps, DRO_FILL, &upperRight, 0, 0);
    // One height for both ends: measured from the top, a row of odd height would put the far
    // end a pixel above the near one.
    const LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    // The sample spans the middle two thirds of the row. In a row 120 wide and 15 high starting at
    // y 30, it runs from 20 in to 20 short of the right edge, at y 37.
    from = {r.xLeft + w / 6, r.yBottom + h / 2};
    to = {r.xRight - w / 6, from.y};
    GpiSetColor(item->hps, selected ? CLR_WHITE : CLR_BLACK);
    // The row shows its own selection.
    item->fsState = item->fsStateOld = 0;
}

} // namespace

LinetypeList::LinetypeList(int itemId, int lineType)
    : PmListBox(itemId, nullptr, false), rows_(Stringcol::newBlank(LineTypeRows, 1)) {
    // The blank strings give the list box its rows to owner-draw, and rows_ keeps them alive.
    items_ = rows_.get();
    setCurrentIndex(rowOfLineType(lineType));
}

bool LinetypeList::drawItem(OWNERITEM* item) {
    POINTL from{}, to{};
    drawRow(item, from, to);
    GpiSetLineWidth(item->hps, LINEWIDTH_THICK);
    GpiSetLineType(item->hps, lineTypeOfRow(static_cast<int>(item->idItem)));
    GpiMove(item->hps, &from);
    GpiLine(item->hps, &to);
    GpiSetLineType(item->hps, LINETYPE_SOLID);
    return true;
}

int LinetypeList::selectedLineType() {
    // Before the window exists, the stored current index is read; once it exists, the live
    // selection is read.
    return lineTypeOfRow(window() ? selection() : currentIndex());
}

LinewidthList::LinewidthList(int itemId, int width)
    : PmListBox(itemId, nullptr, false), rows_(Stringcol::newBlank(8, 1)) {
    items_ = rows_.get();
    // Widths out of range are clamped, e.g. 12 goes to row 7 (width 8) and 0 goes to row 0.
    setCurrentIndex(std::clamp(width, 1, 8) - 1);
}

bool LinewidthList::drawItem(OWNERITEM* item) {
    POINTL from{}, to{};
    drawRow(item, from, to);
    // Row index 0 draws width 1, up to row 7, which draws width 8.
    drawLineSample(item->hps, from, to, static_cast<int>(item->idItem) + 1);
    return true;
}

int LinewidthList::selectedWidth() {
    const int row = window() ? selection() : currentIndex();
    return std::max(row, 0) + 1;
}

bool LineTool::run(int& lineType, int& lineWidth) {
    LineTool tool(lineType, lineWidth);
    return tool.runModal() == DID_OK;
}

LineTool::LineTool(int& lineType, int& lineWidth)
    : PmDialog(DLG_LINETOOL, nullptr), types_(new LinetypeList(IDC_LT_TYPES, lineType)),
      widths_(new LinewidthList(IDC_LT_WIDTHS, lineWidth)), lineType_(lineType),
      lineWidth_(lineWidth) {
    addChild(types_);
    addChild(widths_);
}

LineTool::~LineTool() {
    if (window_ && WinIsWindow(anchorBlock(), window_)) WinDestroyWindow(window_);
}

bool LineTool::ok(int) {
    lineType_ = types_->selectedLineType();
    lineWidth_ = widths_->selectedWidth();
    return true;
}
