#pragma once

#include <cstdint>
#include <memory>

#include "foundation/baseobj.h"

// A raw byte block kept in the settings store, persistent with class id 4.
//
// Stored record: size (int32), then size raw bytes.
class StructObj : public BaseObj {
public:
    static constexpr int32_t ClassId = 4;

    // An empty block (size 0), as the stream factory starts it.
    StructObj() = default;
    // A copy of size bytes from data; a null data or a size of 0 or below gives an empty block.
    StructObj(const void* data, int32_t size);
    // A new copy with its own block.
    StructObj(const StructObj& other);
    StructObj& operator=(const StructObj&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new StructObj(*this); }
    // Replaces the block by the record's. A size that is negative or larger than the data left
    // sets status -2 and leaves the block as it was; so does a stream that is already bad.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 4: an empty block, then read.
    static BaseObj* newFromStream(ObjStream& s);

    // The block (null when empty) and its size in bytes.
    const uint8_t* data() const { return bytes_.get(); }
    int32_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    int32_t size_ = 0;
};
