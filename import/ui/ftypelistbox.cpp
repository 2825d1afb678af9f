#include "import/ui/ftypelistbox.h"

#include "import/filetypes.h"

FTypeListBox::FTypeListBox(int itemId, FTypeList* list) : PmListBox(itemId, list, false) {}

bool FTypeListBox::itemText(int index, Str& text) {
    auto* list = static_cast<FTypeList*>(items());
    if (!list || index < 0 || index >= list->count()) return false;
    list->entry(index)->listText(text);
    return true;
}
