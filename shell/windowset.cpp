#include "shell/windowset.h"

#include "foundation/atomicfile.h"
#include "foundation/collection.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/stringcol.h"
#include "shell/exploadwork.h"
#include "shell/expwininirec.h"

std::unique_ptr<Collection> windowSetRecords(const std::vector<const Experiment*>& experiments) {
    auto records = std::make_unique<Collection>(static_cast<int>(experiments.size()), 0);
    for (const Experiment* experiment : experiments)
        if (experiment) records->insert(new ExpWinIniRec(*experiment));
    return records;
}

bool saveWindowSet(const char* file, const std::vector<const Experiment*>& experiments) {
    const auto records = windowSetRecords(experiments);
    if (records->empty()) return false;
    return writeFileAtomically(file, [&](ObjFStream& stream) {
        // The collection's own record only: no file header and no class id of its own.
        records->write(stream);
        return stream.status == ObjStream::Good;
    });
}

namespace {

// A window set lists a window's file and place for each window open: a few kilobytes.
constexpr SavedFileKind WindowSetKind{std::size_t{16} << 20, "a window set"};

// The window records of a file; a record cut short is dropped, not kept half read.
class WindowSetRecords : public Collection {
public:
    BaseObj* readItem(ObjStream& s) override { return readWholeItem(s); }
};

} // namespace

bool WindowSetContents::empty() const {
    return !names || names->empty();
}

WindowSetContents readWindowSet(const char* file) {
    WindowSetContents contents;
    if (!file) return contents;
    // A save cut short is finished before the file is read, through whichever of its names.
    SavedFileOpen opened = openSavedFile(file, WindowSetKind);
    if (!opened.readable) {
        contents.refusal = std::move(opened.refusal);
        return contents;
    }
    if (!opened.read) return contents;
    ObjMStream stream(opened.bytes);
    WindowSetRecords records;
    records.read(stream);
    if (records.empty()) return contents;
    contents.names = std::make_unique<Stringcol>(records.count(), 0);
    // Names and rectangles are appended together, so that a foreign or unreadable item skipped
    // on the way cannot pair a rectangle with the wrong file.
    records.forEach([&](BaseObj* item) {
        if (!item || item->classId() != ExpWinIniRec::ClassId) return;
        const auto* record = static_cast<const ExpWinIniRec*>(item);
        contents.names->add(record->fileName.text());
        contents.rects.push_back(record->rect);
    });
    return contents;
}

std::unique_ptr<ExpLoadWork> loadWindowSet(const char* file, std::string* refusal) {
    WindowSetContents contents = readWindowSet(file);
    if (refusal) *refusal = contents.refusal;
    if (contents.empty()) return nullptr;
    return ExpLoadWork::make(contents.names.release(), false, std::move(contents.rects));
}
