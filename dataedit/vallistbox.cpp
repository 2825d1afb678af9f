#include "dataedit/vallistbox.h"

ValListBox::ValListBox(int itemId, const std::vector<ValueGroup>* groups, bool multiple)
    : PmListBox(itemId, nullptr, multiple), groups_(groups) {}

int ValListBox::itemCount() const {
    return groups_ ? static_cast<int>(groups_->size()) : 0;
}

bool ValListBox::itemText(int index, Str& text) {
    if (index < 0 || index >= itemCount()) return false;
    text = Str(static_cast<float>((*groups_)[static_cast<size_t>(index)].value));
    return true;
}
