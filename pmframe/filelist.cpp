/*
 * Keeps the sorted list of directory entries matching a pattern, each a FileRec. fill runs the
 * directory search, filters each entry through accept, builds it with makeRecord, and inserts it
 * under the current sort key. compare drives every insertion and re-sort. keepWhere drops entries
 * by a field and re-sorts under a new key. The list streams its sort key, pattern and items, and
 * hands out names or full paths built from the pattern's directory.
 */
#include "pmframe/filelist.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/objstream.h"
#include "platform/hostpath.h"

namespace {

int sign(int64_t difference) {
    // Taking an int64_t lets callers subtract two unsigned 32-bit fields without wrapping.
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int compareText(const char* a, const char* b) {
    return sign(std::strcmp(a, b));
}

// The text after the last '.' of the name; null when it has none.
const char* extensionText(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

int compareExtensions(const char* a, const char* b) {
    const char* extA = extensionText(a);
    const char* extB = extensionText(b);
    if (!extA || !extB) {
        // For example, "a" against "b.txt" gives -1, so the name without an extension sorts first.
        // Two names without one fall back to the plain name order.
        if (extA != extB) return extA ? 1 : -1; // without an extension first
        return compareText(a, b);
    }
    const int byExtension = compareText(extA, extB);
    // For example, "x.c" against "a.h" gives -1, since "c" comes before "h". Equal extensions are
    // ordered by the whole name.
    return byExtension != 0 ? byExtension : compareText(a, b);
}

} // namespace

FileList::FileList() : SortedCollection(10, 10), pattern_("") {}

FileList::FileList(const char* pattern, bool upperCase, bool fill)
    : SortedCollection(10, 10), pattern_(pattern ? pattern : ""), upperCase_(upperCase ? 1 : 0) {
    if (fill) this->fill();
}

FileList::FileList(const FileList& other)
    : SortedCollection(other), pattern_(other.pattern_), sortKey_(other.sortKey_),
      upperCase_(other.upperCase_), attributeMask_(other.attributeMask_) {}

ObjStream& FileList::read(ObjStream& s) {
    s.get(sortKey_);
    pattern_.read(s);
    // A failed header leaves the items unread rather than reading them out of step.
    if (s.status != ObjStream::Good) return s;
    SortedCollection::read(s);
    // A file list never holds an empty place; the entries stored as none are dropped.
    pack();
    return s;
}

ObjStream& FileList::write(ObjStream& s) const {
    s.put(sortKey_);
    pattern_.write(s);
    return SortedCollection::write(s);
}

bool FileList::acceptsItem(const BaseObj& item) const {
    return item.classId() == FileRec::ClassId && dynamic_cast<const FileRec*>(&item) != nullptr;
}

BaseObj* FileList::newFromStream(ObjStream& s) {
    auto* list = new FileList();
    list->read(s);
    return list;
}

int FileList::compare(const void* stored, const void* key) const {
    // A null pointer on either side compares as a default record.
    static const FileRec none;
    const auto& a = stored ? *static_cast<const FileRec*>(stored) : none;
    const auto& b = key ? *static_cast<const FileRec*>(key) : none;
    switch (sortKey_) {
    case ByAttributes:
        return sign(int64_t{a.attributes()} - b.attributes());
    case ByTime:
        return sign(int64_t{a.time()} - b.time());
    case ByDate:
        return sign(int64_t{a.date()} - b.date());
    case ByDateTime:
        return sign(int64_t{a.dateTime()} - b.dateTime());
    case BySize:
        return sign(int64_t{a.size()} - b.size());
    case ByExtension:
        return compareExtensions(a.name().text(), b.name().text());
    case Arrival:
        // The stored entry always compares smaller, so each insertion lands after every entry
        // already present.
        return -1; // every new entry is the larger: it goes to the end
    default:
        return compareText(a.name().text(), b.name().text());
    }
}

void FileList::fill() {
    for (const DirEntry& entry : searchDirectory(pattern_.text(), attributeMask_)) {
        if (!accept(entry)) continue;
        FileRec* record = makeRecord(entry);
        if (!record) continue;
        const int before = count();
        insert(record);
        // An equal key makes insert refuse the record without notice. The unchanged count detects
        // that, and the record is freed here.
        if (count() == before) delete record; // its key is present: refused
    }
}

void FileList::refresh(const char* pattern, bool keep) {
    // With keep set, the old entries stay, and new ones with keys already present are refused by
    // fill.
    if (!keep) freeAll();
    pattern_.assign(pattern ? pattern : "");
    fill();
}

bool FileList::accept(const DirEntry& entry) const {
    return !entry.name.empty();
}

FileRec* FileList::makeRecord(const DirEntry& entry) const {
    return new FileRec(entry, upperCase_ != 0);
}

const FileRec* FileList::entryAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return static_cast<const FileRec*>(at(index));
}

void FileList::nameAt(int index, Str& out) const {
    const FileRec* entry = entryAt(index);
    out.assign(entry ? entry->name().text() : "");
}

Str FileList::fullPathAt(int index) const {
    const std::string host = hostPath(pattern_.text());
    std::string_view directory, name;
    splitPath(host, directory, name);
    std::string path(directory);
    if (const FileRec* entry = entryAt(index)) path += entry->pathName();
    return Str::fromText(path);
}

void FileList::describeAt(int index, Str& out, const char* separator, int dateStyle,
                          int flags) const {
    const FileRec* entry = entryAt(index);
    if (entry)
        entry->describe(out, separator, dateStyle, flags);
    else
        out.assign("");
}

std::unique_ptr<Collection> FileList::names(bool fullPath) const {
    auto list = std::make_unique<Collection>(count() > 0 ? count() : 1, 5);
    for (int i = 0; i < count(); ++i) {
        if (fullPath)
            list->insert(new Str(fullPathAt(i)));
        else if (const FileRec* entry = entryAt(i))
            list->insert(new Str(entry->name()));
    }
    return list;
}

template <class Keep>
int FileList::keepWhere(char code, Keep keep) {
    // The walk runs from the end so that atFree shifts no index still to be visited. A null entry
    // is also removed.
    for (int i = count() - 1; i >= 0; --i)
        if (const FileRec* entry = entryAt(i); !entry || !keep(*entry)) atFree(i);
    sortKey_ = static_cast<uint8_t>(code);
    // Changing sortKey_ invalidates the old order, so the list must be re-sorted before count() is
    // reported.
    reSort();
    return count();
}

int FileList::keepInRange(char code, int64_t lo, int64_t hi) {
    return keepWhere(code, [&](const FileRec& entry) { return entry.fieldInRange(code, lo, hi); });
}

int FileList::keepAtLeast(char code, int64_t lo) {
    return keepWhere(code, [&](const FileRec& entry) { return entry.fieldAtLeast(code, lo); });
}

Str filePatternIn(const char* directory, const char* wildcard) {
    // An empty directory means ".", so the pattern becomes the current directory's absolute path
    // with one separator, followed by the wildcard name.
    std::string path = absoluteHostPath(directory && *directory ? directory : ".");
    if (path.empty() || path.back() != '/') path += '/';
    path += wildcard ? wildcard : "";
    return Str::fromText(path);
}
