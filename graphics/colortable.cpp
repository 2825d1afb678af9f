/*
 * Streams, searches and installs a window's logical colour table. The array is the allocated
 * storage, and used counts the live entries. `indexOf` and `append` grow the table as graphics
 * take new colours.
 */
#include "graphics/colortable.h"

#include "foundation/classregistry.h"
#include "platform/pmgpi.h"

ObjStream& ColorTable::read(ObjStream& s) {
    // `used` is reset first, so a failed read never leaves a stale count over a changed array.
    used = 0;
    LongArray::read(s);
    uint16_t n = 0;
    s.get(n);
    if (s.status != ObjStream::Good) {
        setSize(0);
        return s;
    }
    // A count larger than the entries just read would reach past the array, so the table is
    // emptied and the read fails.
    if (n > count()) {
        setSize(0);
        s.status = ObjStream::ReadFailed;
        return s;
    }
    used = n;
    return s;
}

ObjStream& ColorTable::write(ObjStream& s) const {
    LongArray::write(s);
    s.put<uint16_t>(used);
    return s;
}

BaseObj* ColorTable::newFromStream(ObjStream& s) {
    return streamFactory<ColorTable>(s);
}

int ColorTable::indexOf(int32_t rgb) {
    for (int i = 0; i < used; ++i)
        if ((*this)[i] == rgb) return i;
    append(rgb);
    return used - 1;
}

bool ColorTable::contains(int32_t rgb) const {
    for (int i = 0; i < used; ++i)
        if ((*this)[i] == rgb) return true;
    return false;
}

int32_t ColorTable::rgbAt(int index) const {
    switch (index) {
    case -3:
        return used > 0 ? (*this)[0] : 0;
    case -2:
        return 0xFFFFFF;
    case -1:
        return 0;
    default:
        return index >= 0 && index < used ? (*this)[index] : 0;
    }
}

void ColorTable::append(int32_t rgb) {
    if (used == 0xFFFF) return; // the stored count is 16-bit: the table is full
    // Example: with used 8 and count 8, the array grows to 16 before the colour goes in at index
    // 8. A failed resize leaves the colour out.
    if (used >= count() && !resize(count() + 8)) return;
    (*this)[used] = rgb;
    ++used;
}

bool ColorTable::loadFromPS(HPS hps) {
    LONG info[3]{};
    if (!GpiQueryColorData(hps, 3, info) || info[QCD_LCT_FORMAT] != LCOLF_DEFAULT) return false;
    const LONG n = info[QCD_LCT_HIINDEX] - info[QCD_LCT_LOINDEX] + 1;
    if (n <= 0 || n > 0xFFFF || !setSize(n)) return false;
    const LONG got = GpiQueryLogColorTable(hps, 0, 0, n, data());
    // A failed query, answering 0 or less, leaves no used entries even though the array was
    // resized.
    used = got > 0 ? static_cast<uint16_t>(got) : 0;
    return used == n;
}

bool ColorTable::install(HPS hps) {
    // An empty table is first filled from the presentation space's default, when that can be read.
    if (used == 0) loadFromPS(hps);
    return GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_CONSECRGB, 0, used, data()) != FALSE;
}
