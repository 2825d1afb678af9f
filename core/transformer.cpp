/*
 * Reads and writes the transform record field by field, and reads its older tagged form; either
 * read clears both dataset pointers, which write never puts into the record.
 */
#include "core/transformer.h"

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"

// The fields are taken in the order write puts them, so a record written here reads back
// unchanged.
ObjStream& Transformer::read(ObjStream& s) {
    s.get(kind);
    s.get(mode);
    s.get(firstIndex);
    s.get(lastIndex);
    s.get(value);
    dataset = nullptr;
    secondDataset = nullptr;
    return s;
}

ObjStream& Transformer::write(ObjStream& s) const {
    s.put(kind);
    s.put(mode);
    s.put(firstIndex);
    s.put(lastIndex);
    s.put(value);
    return s;
}

BaseObj* Transformer::newFromStream(ObjStream& s) {
    return streamFactory<Transformer>(s);
}

bool Transformer::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::Transform, true)) return false;
    kind = readOldByte(s);
    mode = readOldByte(s);
    // Old indexes are one-based: stored 1 and 10 become 0 and 9.
    firstIndex = readOldShort(s) - 1;
    lastIndex = readOldShort(s) - 1;
    value = readOldFloat(s);
    dataset = nullptr;
    secondDataset = nullptr;
    // A short read leaves a failed status, so the answer is false.
    return s.status == ObjStream::Good;
}
