/*
 * Shows a colour table as an owner-drawn list box and wraps it in a pick list. Each row is a
 * swatch filled with its colour index after the table is installed into the item's presentation
 * space. `chooseColor` loads the owner window's own table, pops the list up at the pointer and
 * hands back the picked row.
 */
#include "graphics/colorlistbox.h"

#include "graphics/colortable.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"
#include "platform/resstyles.h"
#include "pmframe/pmapp.h"

ColorListBox::ColorListBox(int itemId, ColorTable* colors, int initialIndex)
    : PmListBox(itemId, nullptr, false), colors_(colors),
      rows_(Stringcol::newBlank(colors ? colors->used : 0, 1)) {
    items_ = rows_.get();
    setCurrentIndex(initialIndex);
}

ColorListBox::ColorListBox(ColorTable* colors, int initialIndex)
    : ColorListBox(PopupList::ListId, colors, initialIndex) {}

void ColorListBox::attach() {
    if (window_) WinSetWindowBits(window_, QWL_STYLE, LS_OWNERDRAW, LS_OWNERDRAW);
    PmListBox::attach();
}

bool ColorListBox::drawItem(OWNERITEM* item) {
    const RECTL& r = item->rclItem;
    POINTL lowerLeft{r.xLeft, r.yBottom}, upperRight{r.xRight - 1, r.yTop - 1};
    if (item->fsState) {
        GpiSetColor(item->hps, CLR_BLACK);
        GpiMove(item->hps, &lowerLeft);
        GpiBox(item->hps, DRO_OUTLINEFILL, &upperRight, 0, 0);
        // Example: a row 16 pixels high gives an inset of 2, so the black frame shows two pixels
        // around the swatch.
        const LONG inset = (r.yTop - r.yBottom) / 4 / 2;
        lowerLeft = {lowerLeft.x + inset, lowerLeft.y + inset};
        upperRight = {upperRight.x - inset, upperRight.y - inset};
    }
    // The table is installed before each swatch, so the item's index picks the table's colour.
    if (colors_) colors_->install(item->hps);
    GpiSetColor(item->hps, static_cast<LONG>(item->idItem));
    GpiMove(item->hps, &lowerLeft);
    GpiBox(item->hps, DRO_FILL, &upperRight, 0, 0);
    // Setting both states to 0 keeps the list box from drawing its own highlight over the frame.
    item->fsState = item->fsStateOld = 0;
    return true;
}

int32_t ColorListBox::selectedColor() {
    // Before the window exists, the row given at construction counts as the selection.
    const int row = window() ? selection() : currentIndex();
    if (!colors_ || row < 0 || row >= colors_->used) return -1;
    return colors_->rgbAt(row);
}

bool ColorListBox::selectColor(int32_t rgb) {
    if (!colors_) return false;
    for (int i = 0; i < colors_->used; ++i)
        if (colors_->rgbAt(i) == rgb) return select(i);
    return false;
}

namespace {

HWND ownerOrMainWindow(HWND owner) {
    return owner ? owner : PmApp::mainHwnd();
}

} // namespace

std::unique_ptr<PopupList> makeColorPopup(ColorTable* colors, int initialIndex, HWND owner) {
    return std::make_unique<PopupList>(ownerOrMainWindow(owner),
                                       new ColorListBox(colors, initialIndex));
}

bool chooseColor(int& index, HWND owner) {
    owner = ownerOrMainWindow(owner);
    ColorTable colors;
    if (const HPS hps = WinGetPS(owner)) {
        colors.loadFromPS(hps);
        WinReleasePS(hps);
    }
    // Declared after the table, so the popup (and its list) goes first.
    const std::unique_ptr<PopupList> popup = makeColorPopup(&colors, index, owner);
    const int picked = popup->choose();
    // A negative answer from choose, as for Escape, leaves index untouched.
    if (picked < 0) return false;
    index = picked;
    return true;
}
