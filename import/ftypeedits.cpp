/*
 * Carries out the table edits on an FTypeList held in memory. Every extension passes through
 * tableExtension before it is stored, compared or added, so find matches regardless of case. Only
 * entries of code 1024 are added or removed, and nothing is written to the table file here.
 */
#include "import/ftypeedits.h"

#include <cstring>

#include "import/filetypes.h"

namespace ftypeedits {

bool acceptableExtension(std::string_view text) {
    return text.find_first_of("; \t") == std::string_view::npos;
}

Str tableExtension(std::string_view text) {
    Str extension = Str::fromText(text);
    extension.toUpper();
    return extension;
}

bool store(FTypeList& list, int index, std::string_view text, bool enabled) {
    if (index < 0 || index >= list.count()) return false;
    FTypeObj* entry = list.entry(index);
    const Str extension = tableExtension(text);
    const uint8_t flag = enabled ? 1 : 0;
    // Flags compare as truth values, so a stored 2 counts as enabled; an edit that leaves both the
    // flag and the extension as they were reports no change.
    if ((entry->enabled != 0) == enabled &&
        std::strcmp(entry->extension.text(), extension.text()) == 0)
        return false;
    entry->extension = extension;
    entry->enabled = flag;
    return true;
}

int find(const FTypeList& list, std::string_view text) {
    const Str extension = tableExtension(text);
    for (int i = 0; i < list.count(); ++i)
        if (std::strcmp(list.entry(i)->extension.text(), extension.text()) == 0) return i;
    return -1;
}

int add(FTypeList& list, std::string_view text, bool enabled) {
    if (text.empty() || find(list, text) >= 0) return -1;
    list.insert(new FTypeObj(FT_ASCII, tableExtension(text).text(), enabled));
    return list.count() - 1;
}

bool remove(FTypeList& list, int index) {
    if (index < 0 || index >= list.count() || list.entry(index)->code != FT_ASCII) return false;
    list.free(list.entry(index));
    return true;
}

} // namespace ftypeedits
