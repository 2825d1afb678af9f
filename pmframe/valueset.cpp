#include "pmframe/valueset.h"

#include <cstring>
#include <vector>

#include "platform/pmwin.h"

ValueSet::ValueSet(int itemId, short rows, short columns, int kind)
    : PmControl(itemId), rows_(rows), columns_(columns), kind_(kind) {}

void ValueSet::attach() {
    PmWinBase::attach();
    if (rows_ <= 0 || columns_ <= 0) return;
    subclass();
    for (int row = 1; row <= rows_; ++row)
        for (int column = 1; column <= columns_; ++column) {
            const int index = column + columns_ * (row - 1);
            WinSendMsg(window_, VM_SETITEM,
                       MPFROM2SHORT(static_cast<SHORT>(row), static_cast<SHORT>(column)),
                       itemValue(index));
        }
}

const char* ValueSet::itemText(int) {
    return nullptr;
}
HBITMAP ValueSet::itemBitmap(int) {
    return 0;
}
HPOINTER ValueSet::itemIcon(int) {
    return 0;
}
LONG ValueSet::itemColorIndex(int) {
    return 0;
}
LONG ValueSet::itemRGB(int) {
    return 0;
}

MPARAM ValueSet::itemValue(int index) {
    switch (kind_) {
    case VIA_BITMAP:
        return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(itemBitmap(index)));
    case VIA_ICON:
        return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(itemIcon(index)));
    case VIA_TEXT: {
        const char* text = itemText(index);
        if (text && static_cast<int>(std::strlen(text)) > longest_)
            longest_ = static_cast<int>(std::strlen(text));
        return MPFROMP(const_cast<char*>(text));
    }
    case VIA_RGB:
        return MPFROMLONG(itemRGB(index));
    case VIA_COLORINDEX:
        return MPFROMLONG(itemColorIndex(index));
    default:
        return nullptr;
    }
}

void ValueSet::setItem(int index) {
    const MPARAM at = positionParam(index);
    if (!at) return;
    WinSendMsg(window_, VM_SETITEM, at, itemValue(index));
}

bool ValueSet::position(int index, int& row, int& column) const {
    if (index < 1 || columns_ <= 0 || index > rows_ * columns_) return false;
    row = (index - 1) / columns_ + 1;
    column = (index - 1) % columns_ + 1;
    return true;
}

MPARAM ValueSet::positionParam(int index) const {
    int row = 0, column = 0;
    if (!position(index, row, column)) return nullptr;
    return MPFROM2SHORT(static_cast<SHORT>(row), static_cast<SHORT>(column));
}

bool ValueSet::selectedPosition(int& row, int& column) const {
    const MRESULT at = WinSendMsg(window_, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    if (!at) return false;
    row = SHORT1FROMMR(at);
    column = SHORT2FROMMR(at);
    return true;
}

int ValueSet::selectedIndex() const {
    int row = 0, column = 0;
    if (!selectedPosition(row, column)) return 0;
    return column + columns_ * (row - 1);
}

MRESULT ValueSet::selectedItem() const {
    int row = 0, column = 0;
    if (kind_ == VIA_TEXT || !selectedPosition(row, column)) return nullptr;
    return itemAt(static_cast<short>(row), static_cast<short>(column));
}

MRESULT ValueSet::itemAt(short row, short column) const {
    if (kind_ == VIA_TEXT || row < 1 || column < 1 || row > rows_ || column > columns_)
        return nullptr;
    return WinSendMsg(window_, VM_QUERYITEM, MPFROM2SHORT(row, column), nullptr);
}

void ValueSet::selectItem(int index) {
    if (const MPARAM at = positionParam(index)) WinSendMsg(window_, VM_SELECTITEM, at, nullptr);
}

bool ValueSet::getText(Str& text) {
    int row = 0, column = 0;
    if (kind_ != VIA_TEXT) return false;
    std::vector<char> buffer(static_cast<std::size_t>(longest_) + 1, '\0');
    if (selectedPosition(row, column)) {
        VSTEXT query{buffer.data(), static_cast<ULONG>(buffer.size())};
        WinSendMsg(window_, VM_QUERYITEM,
                   MPFROM2SHORT(static_cast<SHORT>(row), static_cast<SHORT>(column)), &query);
    }
    text.assign(buffer.data());
    return true;
}
