#pragma once

#include <cstdint>

class ObjStream;

// The root of every class of the program. A persistent class answers a non-zero classId, has a
// stream factory registered under that id, and keeps read and write exact mirrors of each other.
class BaseObj {
public:
    BaseObj() = default;
    BaseObj(const BaseObj&) = default;
    BaseObj& operator=(const BaseObj&) = default;
    virtual ~BaseObj() = default;

    // 0 for classes that are never stored.
    virtual int32_t classId() const { return 0; }
    // A new copy made by the class's copy constructor; the caller owns it.
    virtual BaseObj* clone() const = 0;
    // Reads the object's own fields (without the class id) from the stream.
    virtual ObjStream& read(ObjStream& s) { return s; }
    // Writes the object's own fields (without the class id) to the stream.
    virtual ObjStream& write(ObjStream& s) const { return s; }
};
