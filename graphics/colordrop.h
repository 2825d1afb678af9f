#pragma once

#include <cstdint>

#include "platform/pmdef.h"

class Graphic;

// Sent by the colour tool to the window under the pointer when a colour is dropped there: mp1 is
// a ColorDrop* (convert the tool's record to this base before packing it), mp2 is 0. Windows that
// do not know the message ignore it.
inline constexpr ULONG UM_COLOR_DROP = 0x112C;

// What a dropped colour carries to a graph window. The colour travels as RGB, since each window
// has its own colour table: the receiving window turns it into an index of its own table and hands
// that index back to record. The record logs what it recolours so that the tool can undo it.
class ColorDrop {
public:
    ColorDrop() = default;
    ColorDrop(const ColorDrop&) = default;
    ColorDrop& operator=(const ColorDrop&) = default;
    virtual ~ColorDrop() = default;

    // The dropped colour, (r << 16) + (g << 8) + b.
    virtual int32_t rgb() const = 0;
    // Logs the graphic's present colours (once per graphic), then gives the graphic alone (not its
    // members) colour index `index` as its foreground or background, as the tool was set.
    virtual void record(Graphic& graphic, int index) = 0;
};
