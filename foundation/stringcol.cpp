/*
 * Keeps Str lines as BaseObj items of a SortedCollection and reaches them through checked casts,
 * so null or non-Str items count as absent lines with empty text. Each insertion goes through
 * insert, which the sorted flag routes to appending or to the sorted insertion by compare. A
 * refused line shows as an unchanged count, and only lines made here are then deleted.
 */
#include "foundation/stringcol.h"

#include <algorithm>
#include <cstring>

#include "foundation/objstream.h"

namespace {

// Keys arrive as void pointers to BaseObj; the checked cast turns a null or non-Str item into
// null.
const Str* asStr(const void* key) {
    return dynamic_cast<const Str*>(static_cast<const BaseObj*>(key));
}

// A missing line compares as empty text, below any non-empty text.
const char* textOf(const void* key) {
    const Str* line = asStr(key);
    return line ? line->text() : "";
}

} // namespace

Stringcol::Stringcol() : SortedCollection(10, 10) {}

Stringcol::Stringcol(int limit, int delta) : SortedCollection(limit, delta) {}

// The flag is set before loading so each loaded line takes the chosen insertion.
Stringcol::Stringcol(const char* file, bool sorted) : SortedCollection(20, 20) {
    sorted_ = sorted ? 1 : 0;
    loadFile(file, 0);
}

Stringcol::Stringcol(const Stringcol& other) : SortedCollection(other), sorted_(0) {}

// On a bad status after the flag, the collection record is left unread.
ObjStream& Stringcol::read(ObjStream& s) {
    s.get(sorted_);
    if (s.status != ObjStream::Good) return s;
    return SortedCollection::read(s);
}

ObjStream& Stringcol::write(ObjStream& s) const {
    s.put(sorted_);
    return SortedCollection::write(s);
}

bool Stringcol::acceptsItem(const BaseObj& item) const {
    return item.classId() == Str::ClassId && dynamic_cast<const Str*>(&item) != nullptr;
}

BaseObj* Stringcol::newFromStream(ObjStream& s) {
    auto* lines = new Stringcol();
    lines->read(s);
    return lines;
}

Stringcol* Stringcol::newBlank(int count, int width) {
    auto* lines = new Stringcol(std::max(count, 1), 5);
    for (int i = 0; i < count; ++i) {
        Str* line = newLine();
        if (width > 0) line->fill(' ', width);
        lines->insert(line);
    }
    return lines;
}

void Stringcol::insert(BaseObj* line) {
    if (sorted_)
        SortedCollection::insert(line);
    else
        atInsert(count(), line);
}

int Stringcol::compare(const void*, const void*) const {
    return 1;
}

void Stringcol::add(const char* text) {
    auto* line = new Str(text);
    if (!addStr(line)) delete line;
}

void Stringcol::addEmpty(int n) {
    for (int i = 0; i < n; ++i) {
        Str* line = newLine();
        if (!addStr(line)) delete line;
    }
}

Str* Stringcol::newLine() {
    return new Str();
}

// ours remembers whether the line was made here, so a refused line of the caller is never deleted.
bool Stringcol::addStr(Str* line) {
    const bool ours = line == nullptr;
    if (ours) line = newLine();
    const int before = count();
    insert(line);
    if (count() != before) return true;
    // Refused: a line made here would otherwise be lost.
    if (ours) delete line;
    return false;
}

// Inserting into the collection being iterated would change its items during the loop; the copy
// gives a fixed set.
void Stringcol::addCopies(const Stringcol& other) {
    if (&other == this) {
        const Stringcol copy(other);
        addCopies(copy);
        return;
    }
    for (const BaseObj* item : other.items_) {
        // A null item (possible in a collection read from a file) is copied as an empty line.
        const Str* line = asStr(item);
        Str* copy = line ? new Str(*line) : newLine();
        if (!addStr(copy)) delete copy;
    }
}

// addAll deletes other, which here would be this collection.
void Stringcol::takeAll(Stringcol* other) {
    if (other == this) return;
    addAll(other, true);
}

Str* Stringcol::strAt(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return dynamic_cast<Str*>(items_[static_cast<std::size_t>(i)]);
}

const char* Stringcol::textAt(int i) const {
    const Str* line = strAt(i);
    return line ? line->text() : nullptr;
}

int Stringcol::longestLength() const {
    int longest = 0;
    for (const BaseObj* item : items_)
        longest = std::max(longest, asStr(item) ? asStr(item)->length() : 0);
    return longest;
}

// Summed in 64 bits so many long lines cannot overflow an int.
int64_t Stringcol::totalLength() const {
    int64_t total = 0;
    for (const BaseObj* item : items_) total += asStr(item) ? asStr(item)->length() : 0;
    return total;
}

void Stringcol::toUpper() {
    for (int i = 0; i < count(); ++i)
        if (Str* line = strAt(i)) line->toUpper();
}

void Stringcol::stripPaths(int mode) {
    if (mode != 0 && mode != 1) return;
    for (int i = 0; i < count(); ++i) {
        Str* line = strAt(i);
        if (!line) continue;
        // The part is a separate Str because assign copies from it into the line.
        const Str part = mode == 0 ? line->fileName() : line->fileNameExt();
        line->assign(part.text());
    }
}

bool Stringcol::equals(const Stringcol* other) const {
    if (!other || other->count() != count()) return false;
    // The search for each line starts where the previous one matched: with this [B, A] and other
    // [A, B], B is found at 1, then A searched from 1 fails, giving false.
    int pos = 0;
    for (const BaseObj* item : items_) {
        const Str* line = asStr(item);
        if (!line || !other->findFrom(line->text(), pos)) return false;
    }
    return true;
}

bool Stringcol::findFrom(const char* text, int& pos) const {
    if (!text) return false;
    // A negative pos starts at 0.
    for (int i = std::max(pos, 0); i < count(); ++i) {
        const Str* line = strAt(i);
        if (line && std::strcmp(line->text(), text) == 0) {
            pos = i;
            return true;
        }
    }
    return false;
}

bool Stringcol::findText(const char* text, bool matchCase, int& index) const {
    if (!text) return false;
    // Without matchCase the wanted text and each line are compared as upper-case copies.
    const Str wanted = matchCase ? Str(text) : Str(text).upper();
    for (int i = 0; i < count(); ++i) {
        const Str* line = strAt(i);
        if (!line) continue;
        const bool equal = matchCase ? std::strcmp(line->text(), wanted.text()) == 0
                                     : std::strcmp(line->upper().text(), wanted.text()) == 0;
        if (equal) {
            index = i;
            return true;
        }
    }
    return false;
}

SortedStringcol::SortedStringcol() {
    sorted_ = 1;
}

// The strcmp result becomes -1, 0 or 1; "ABC" against "ABD" gives -1. With EqualKeys equal texts
// answer 1, so a duplicate is inserted instead of refused.
int SortedStringcol::compare(const void* key1, const void* key2) const {
    const int c = std::strcmp(textOf(key1), textOf(key2));
    if (c > 0) return 1;
    if (c < 0) return -1;
    return (flags_ & EqualKeys) ? 1 : 0;
}

// read takes the sorted flag from the stream, so a stored 0 replaces the 1 set by the constructor.
BaseObj* SortedStringcol::newFromStreamSorted(ObjStream& s) {
    auto* lines = new SortedStringcol();
    lines->read(s);
    return lines;
}
