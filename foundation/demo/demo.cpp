// A small demonstration of the foundation classes, run by the README's run command until the
// program itself is built: stores an object in a memory stream and reads it back.
#include <cstdio>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/str.h"

int main() {
    registerClass(Str::ClassId, Str::newFromStream);
    ObjMStream s;
    s.writeObject(nullptr);
    std::printf("Kalvor foundation demo: wrote %zu bytes, status %d\n", s.bytes().size(), s.status);
    BaseObj* back = s.readObject();
    std::printf("read back %s, status %d\n", back ? "an object" : "no object", s.status);
    delete back;
    return 0;
}
