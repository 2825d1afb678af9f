#pragma once

#include <cstdint>

class BaseObj;
class ObjStream;

// A stream factory: a new object of the class, default-constructed, then read from the stream.
using ObjFactory = BaseObj* (*)(ObjStream&);

struct ClassEntry {
    int32_t id;
    ObjFactory factory;
};

// Enters the class; a later registration of the same id is never found.
void registerClass(int32_t id, ObjFactory factory);
// The first entry registered under the id, or null.
const ClassEntry* findClass(int32_t id);
// True while nothing is registered.
bool classRegistryEmpty();
// Deletes every entry.
void freeClassRegistry();

// The factory every persistent class provides as its static newFromStream.
template <class T>
BaseObj* streamFactory(ObjStream& s) {
    T* obj = new T();
    obj->read(s);
    return obj;
}
