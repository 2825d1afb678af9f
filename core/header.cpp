/*
 * Replaces a header's lines with copies of another's, builds a Header from a stream, and reads the
 * old record format.
 */
#include "core/header.h"

#include "foundation/classregistry.h"
#include "foundation/oldformat.h"

void Header::assign(const Header& other) {
    freeAll();
    // The step comes from other, not from this header.
    delta_ = other.delta();
    addCopies(other);
}

BaseObj* Header::newFromStream(ObjStream& s) {
    return streamFactory<Header>(s);
}

bool Header::readOld(ObjStream& s) {
    return readOldHeaderLines(*this, s);
}
