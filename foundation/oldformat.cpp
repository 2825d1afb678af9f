/*
 * Reads the fields of the old experiment-file records through the object stream's raw reads. The
 * scalar readers share readOldValue, which answers 0 for a value not read whole. The array, text,
 * tag and header-lines readers build on these. The array and header-lines readers check the data
 * left with expectBytes before they allocate or loop.
 */
#include "foundation/oldformat.h"

#include <cstring>
#include <vector>

#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/typedarrays.h"

namespace {

// One value, or 0 when it cannot be read whole.
template <class T>
T readOldValue(ObjStream& s) {
    T value{};
    if (s.status != ObjStream::Good) return T{};
    s.get(value);
    // A short read fills only part of value, so the status is looked at again and a partial value
    // gives 0.
    return s.status == ObjStream::Good ? value : T{};
}

} // namespace

uint16_t readOldWord(ObjStream& s) {
    return readOldValue<uint16_t>(s);
}

int16_t readOldShort(ObjStream& s) {
    return readOldValue<int16_t>(s);
}

uint8_t readOldByte(ObjStream& s) {
    return readOldValue<uint8_t>(s);
}

uint8_t readOldChar(ObjStream& s) {
    return readOldByte(s);
}

double readOldFloat(ObjStream& s) {
    return static_cast<double>(readOldValue<float>(s));
}

int readOldFloatArray(DoubleArray& array, ObjStream& s) {
    const uint16_t n = readOldWord(s);
    if (s.status != ObjStream::Good) return 0;
    if (n == 0) {
        array.setSize(0);
        return 0;
    }
    // n is at most 65535, so the product cannot overflow; n 3 needs 12 bytes still in the data.
    if (!s.expectBytes(static_cast<int64_t>(n) * 4)) return 0;
    // The floats go to a temporary first, so a failed read leaves the array as it was.
    std::vector<float> values(n);
    s.getArray(values.data(), n);
    if (s.status != ObjStream::Good) return 0;
    if (!array.setSize(n)) {
        s.status = ObjStream::ReadFailed;
        return 0;
    }
    for (int i = 0; i < n; ++i) array[i] = static_cast<double>(values[static_cast<std::size_t>(i)]);
    return n;
}

char* readOldText(char* buffer, ObjStream& s) {
    buffer[0] = '\0';
    const uint8_t n = readOldByte(s);
    if (n == 0) return buffer;
    s.readBytes(buffer, n);
    // n is at most 255, so a 256-byte buffer holds text and terminator; a short read leaves it
    // empty.
    buffer[s.status == ObjStream::Good ? n : 0] = '\0';
    return buffer;
}

bool readOldTag(ObjStream& s, uint16_t expected, bool failOnMismatch) {
    const uint16_t tag = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    if (tag == expected) return true;
    if (failOnMismatch) s.status = ObjStream::ReadFailed;
    return false;
}

bool readOldHeaderLines(Stringcol& lines, ObjStream& s) {
    if (!readOldTag(s, OldTag::HeaderLines, false)) return false;
    const uint16_t count = readOldWord(s);
    readOldWord(s); // in the place of a list's limit; not used
    lines.setDelta(readOldWord(s));
    // Every text takes at least its length byte.
    if (!s.expectBytes(count)) return false;
    Str text;
    for (int i = 0; i < count; ++i) {
        if (!text.readOld(s)) {
            s.status = ObjStream::ReadFailed;
            return false;
        }
        lines.add(text.text());
    }
    // The trailing byte is consumed so the next record starts at its tag.
    readOldByte(s);
    return s.status == ObjStream::Good;
}
