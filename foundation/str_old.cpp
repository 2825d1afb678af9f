// Str's reader of the old binary format's text record.
#include <cstring>
#include <string_view>

#include "foundation/objstream.h"
#include "foundation/str.h"

// Reads the length byte n; a bad stream or n = 0 empties the text. The bytes land in a zeroed
// array, so strnlen stops at a zero among them: n 3 with "AB\0" gives "AB", capacity 4.
bool Str::readOld(ObjStream& s) {
    uint8_t n = 0;
    if (s.status == ObjStream::Good) s.get(n);
    if (s.status != ObjStream::Good || n == 0) {
        truncate(0);
        return s.status == ObjStream::Good;
    }
    char chars[256] = {};
    s.readBytes(chars, n);
    if (s.status != ObjStream::Good) {
        truncate(0);
        return false;
    }
    setCapacity(n + 1);
    store(std::string_view(chars, strnlen(chars, n)), n + 1);
    return true;
}
