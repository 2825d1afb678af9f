#pragma once

#include <cstdint>

#include "foundation/stringcol.h"

// The header lines kept from an imported data file (class id 2002): a string collection made with
// limit 10 and step 10 inside every dataset. Its stored record is the Stringcol record.
class Header : public Stringcol {
public:
    static constexpr int32_t ClassId = 2002;

    // Limit 10, step 10, appending.
    Header() = default;
    Header(const Header& other) = default;
    Header& operator=(const Header&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Header(*this); }

    // Replaces the lines by those of other (copies), with other's step.
    void assign(const Header& other);

    // The stream factory of class id 2002: a new Header, then the Stringcol record.
    static BaseObj* newFromStream(ObjStream& s);
    // Reads the old header-lines record (tag 1011) and adds its lines. False on another tag
    // (status left alone, nothing added) or on a line that cannot be read (status -2).
    bool readOld(ObjStream& s);
};
