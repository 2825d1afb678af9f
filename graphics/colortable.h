#pragma once

#include <cstdint>

#include "foundation/typedarrays.h"
#include "platform/pmdef.h"

// (r << 16) + (g << 8) + b.
constexpr int32_t makeRgb(int r, int g, int b) {
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// The RGB colours a window installs as the logical colour table of its presentation spaces
// (class id 352): colour index i draws entry i. The array may hold up to 7 allocated entries
// beyond `used`.
//
// Stream record: the LongArray record (allocated length, that many RGB words), then used (int16).
class ColorTable : public LongArray {
public:
    static constexpr int32_t ClassId = 352;

    uint16_t used = 0;

    ColorTable() = default;
    ColorTable(const ColorTable&) = default;
    ColorTable& operator=(const ColorTable&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new ColorTable(*this); }
    // A used count beyond the array read sets status -2 and leaves the table empty.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // The first used entry equal to rgb; a colour not yet there is appended, so the answer is
    // always a valid index.
    int indexOf(int32_t rgb);
    bool contains(int32_t rgb) const;
    // -3: entry 0; -2: white; -1: black; 0..used-1: the entry; any other index: 0.
    int32_t rgbAt(int index) const;
    // Grows the array by 8 entries when full, then stores the colour at `used`.
    void append(int32_t rgb);
    // Copies the presentation space's default table; true when every entry was read. A space
    // that already has a logical table leaves this table as it was (false).
    bool loadFromPS(HPS hps);
    // Installs the table into the presentation space (loading the default one first when empty).
    bool install(HPS hps);
};
