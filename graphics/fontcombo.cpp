/*
 * Builds the lists behind two font drop-downs: face names gathered from the installed outline
 * fonts, and a fixed list of point sizes. Each box keeps its own list and points the base combo
 * box's items at it. It reads its choice from the live control, or from the stored current index
 * while no window exists.
 */
#include "graphics/fontcombo.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/pmgpi.h"
#include "platform/pmwin.h"

std::unique_ptr<SortedStringcol> outlineFamilies(HPS hps) {
    auto families = std::make_unique<SortedStringcol>();
    const HPS space = hps ? hps : WinGetPS(HWND_DESKTOP);
    if (!space) return families;
    LONG wanted = 0;
    // The first query, with no buffer and nothing wanted, only returns how many public fonts
    // exist; the second fills that many metrics.
    const LONG total =
        GpiQueryFonts(space, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), nullptr);
    if (total > 0) {
        std::vector<FONTMETRICS> metrics(static_cast<std::size_t>(total));
        wanted = total;
        GpiQueryFonts(space, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), metrics.data());
        for (LONG i = 0; i < wanted && i < total; ++i) {
            const FONTMETRICS& m = metrics[static_cast<std::size_t>(i)];
            if (!(m.fsDefn & FM_DEFN_OUTLINE)) continue;
            // The family name is bounded by its array in case it fills the array without a
            // terminator.
            const std::string name(m.szFamilyname, strnlen(m.szFamilyname, sizeof m.szFamilyname));
            int at = 0;
            if (!families->findText(name.c_str(), true, at)) families->add(name.c_str());
        }
    }
    // Only a space borrowed from the desktop is released; the caller's space stays.
    if (!hps) WinReleasePS(space);
    return families;
}

FontComboBox::FontComboBox(int itemId, const char* face)
    : PmComboBox(itemId, nullptr, 0), families_(outlineFamilies(NULLHANDLE)) {
    items_ = families_.get();
    int at = 0;
    if (face && families_->findText(face, true, at)) setCurrentIndex(at);
}

Str FontComboBox::selectedFace() {
    Str face;
    const int row = selection();
    if (row >= 0 && row < families_->count()) face.assign(families_->textAt(row));
    return face;
}

int FontSizeComboBox::sizeAt(int row) {
    if (row < 0 || row >= SizeCount) return 0;
    // Rows 0 to 12 give 6 to 18 and later rows step by 4; for example, row 15 gives 22 + 4 * 2 =
    // 30.
    return row < 13 ? 6 + row : 22 + 4 * (row - 13);
}

int FontSizeComboBox::rowForSize(int size) {
    for (int row = 0; row < SizeCount; ++row)
        if (sizeAt(row) >= size) return row;
    return -1;
}

FontSizeComboBox::FontSizeComboBox(int itemId, int size)
    : PmComboBox(itemId, nullptr, static_cast<short>(rowForSize(size))), asked_(size) {
    for (int row = 0; row < SizeCount; ++row) {
        Str text;
        text.appendInt(sizeAt(row));
        sizes_.add(text.text());
    }
    items_ = &sizes_;
}

int FontSizeComboBox::selectedSize() {
    const int row = window() ? selection() : currentIndex();
    const int size = sizeAt(row);
    // With no row selected sizeAt gives 0, and the last requested size is returned instead.
    return size > 0 ? size : asked_;
}

bool FontSizeComboBox::selectSize(int size) {
    const int row = rowForSize(size);
    if (row < 0) return false;
    asked_ = size;
    if (window())
        select(row);
    else
        setCurrentIndex(row);
    return true;
}
