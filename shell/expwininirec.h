#pragma once

#include <cstdint>

#include "core/coreui.h"
#include "foundation/baseobj.h"
#include "foundation/str.h"

class Experiment;

// One remembered experiment window (class id 2122): the experiment's file, the frame rectangle
// (x, y, x + width, y + height in desktop pixels) and whether the experiment was read-only.
//
// Stored record: xLeft, yBottom, xRight, yTop (int32 each), the file name as a Str record, the
// read-only byte.
class ExpWinIniRec : public BaseObj {
public:
    static constexpr int32_t ClassId = 2122;

    Str fileName;
    WindowRect rect;
    uint8_t readOnly = 0;

    // Empty name, rectangle 0, not read-only.
    ExpWinIniRec();
    // The given values; the name's capacity is shrunk to its text.
    ExpWinIniRec(const char* name, const WindowRect& frame, bool isReadOnly);
    // The experiment's name and read-only mark; the rectangle is its window's frame as the window
    // layer reports it, or the experiment's own remembered rectangle when it has no window.
    explicit ExpWinIniRec(const Experiment& experiment);
    ExpWinIniRec(const ExpWinIniRec&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new ExpWinIniRec(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 2122.
    static BaseObj* newFromStream(ObjStream& s);
};

// The next tagged object of the stream, or null when it could not be read whole (a half-read
// object is deleted rather than kept with made-up fields).
BaseObj* readWholeItem(ObjStream& s);

// A rectangle as four int32 fields, and back.
void writeRect(ObjStream& s, const WindowRect& r);
void readRect(ObjStream& s, WindowRect& r);
