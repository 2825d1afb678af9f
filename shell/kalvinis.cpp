/*
 * Holds the program's settings record: the main window rectangle, the data path and a flag,
 * followed by collection items that include remembered experiment window records. read and write
 * handle the three fixed fields in the same order before the collection's items, so the two must
 * change together. rememberWindows replaces the items with records of the given experiments, and
 * reopenWindows turns the stored window records into a load job made from their file names and
 * rectangles.
 */
#include "shell/kalvinis.h"

#include <strings.h>

#include "core/experiment.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "shell/exploadwork.h"
#include "shell/expwininirec.h"

KalvInis::KalvInis() : Collection(5, 5), dataPath("") {}

KalvInis::KalvInis(const KalvInis& other)
    : Collection(other), mainRect(other.mainRect), dataPath(other.dataPath), flag(other.flag) {}

ObjStream& KalvInis::read(ObjStream& s) {
    readRect(s, mainRect);
    dataPath.read(s);
    s.get(flag);
    return Collection::read(s);
}

ObjStream& KalvInis::write(ObjStream& s) const {
    writeRect(s, mainRect);
    dataPath.write(s);
    s.put(flag);
    return Collection::write(s);
}

BaseObj* KalvInis::newFromStream(ObjStream& s) {
    return streamFactory<KalvInis>(s);
}

BaseObj* KalvInis::readItem(ObjStream& s) {
    // Each item goes through readWholeItem, so an item that the stream could not read whole comes
    // back as null rather than half filled.
    return readWholeItem(s);
}

void KalvInis::defaultRect(const WindowRect& desktop, bool keep) {
    if (keep) return;
    const int32_t desktopWidth = desktop.xRight - desktop.xLeft;
    const int32_t desktopHeight = desktop.yTop - desktop.yBottom;
    // The default is the desktop divided by 1.2 and centred: a 1200 by 900 desktop at 0,0 gives
    // 1000 by 750, starting at 100,75.
    const auto width = static_cast<int32_t>(desktopWidth / 1.2);
    const auto height = static_cast<int32_t>(desktopHeight / 1.2);
    mainRect.xLeft = desktop.xLeft + (desktopWidth - width) / 2;
    mainRect.yBottom = desktop.yBottom + (desktopHeight - height) / 2;
    mainRect.xRight = mainRect.xLeft + width;
    mainRect.yTop = mainRect.yBottom + height;
}

void KalvInis::rememberWindows(const std::vector<const Experiment*>& experiments) {
    freeAll();
    for (const Experiment* experiment : experiments)
        if (experiment) insert(new ExpWinIniRec(*experiment));
}

void KalvInis::rememberFile(const ExpWinIniRec& record) {
    // When a file is already remembered, compared without regard to case, its first record stays
    // and the new one is dropped.
    for (const ExpWinIniRec* held : windowRecords())
        if (strcasecmp(held->fileName.text(), record.fileName.text()) == 0) return;
    insert(new ExpWinIniRec(record));
}

std::vector<const ExpWinIniRec*> KalvInis::windowRecords() const {
    std::vector<const ExpWinIniRec*> records;
    forEach([&](BaseObj* item) {
        if (item && item->classId() == ExpWinIniRec::ClassId)
            records.push_back(static_cast<const ExpWinIniRec*>(item));
    });
    return records;
}

Stringcol* KalvInis::fileNames() const {
    const auto records = windowRecords();
    // With no window records the answer is null, not an empty list.
    if (records.empty()) return nullptr;
    auto* names = new Stringcol(static_cast<int>(records.size()), 10);
    for (const ExpWinIniRec* record : records) names->add(record->fileName.text());
    return names;
}

std::vector<WindowRect> KalvInis::windowRects() const {
    std::vector<WindowRect> rects;
    for (const ExpWinIniRec* record : windowRecords()) rects.push_back(record->rect);
    return rects;
}

std::unique_ptr<ExpLoadWork> KalvInis::reopenWindows() const {
    return ExpLoadWork::make(fileNames(), false, windowRects());
}
