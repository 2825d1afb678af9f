/*
 * Registers each of the seven array classes with the registry: its class id paired with its
 * newFromStream factory, which builds that class from a stream.
 */
#include "foundation/typedarrays.h"

void registerArrayClasses() {
    registerClass(FloatArray::ClassId, FloatArray::newFromStream);
    registerClass(IntArray::ClassId, IntArray::newFromStream);
    registerClass(DoubleArray::ClassId, DoubleArray::newFromStream);
    registerClass(LongArray::ClassId, LongArray::newFromStream);
    registerClass(ShortArray::ClassId, ShortArray::newFromStream);
    registerClass(CharArray::ClassId, CharArray::newFromStream);
    registerClass(UCharArray::ClassId, UCharArray::newFromStream);
}
