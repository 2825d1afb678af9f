#pragma once

#include <cstdint>

#include "foundation/baseobj.h"

class XYBas;

// The record of a transform once applied to a dataset. Datasets of older files carry it; the
// program reads it so that the fields behind it are found, and drops it. It is never written by
// a dataset.
//
// Stored record (without a class id), 18 bytes: kind (uint8), mode (uint8), first index (int32),
// last index (int32), value (double). The old-format record (tag 1012) is 12 bytes: tag, kind,
// mode, first and last index as one-based int16, value as float.
class Transformer : public BaseObj {
public:
    static constexpr int32_t ClassId = 2300;
    static constexpr int StoredBytes = 18;

    uint8_t kind = 0;
    uint8_t mode = 0;
    XYBas* dataset = nullptr;       // not owned; never stored
    XYBas* secondDataset = nullptr; // not owned; never stored
    int32_t firstIndex = 0;
    int32_t lastIndex = 0;
    double value = 0.0;

    Transformer() = default;
    Transformer(const Transformer&) = default;
    Transformer& operator=(const Transformer&) = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Transformer(*this); }
    // The 18 bytes; both dataset references become null.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // A new record read from the stream (the factory of class id 2300).
    static BaseObj* newFromStream(ObjStream& s);
    // The old record of tag 1012, the indexes made zero-based. Another tag sets status -2, reads
    // nothing further and answers false; otherwise true while the status is 0.
    bool readOld(ObjStream& s);
};
