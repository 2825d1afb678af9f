/*
 * Pairs each foundation class id with its stream factory, so an object stream can build an object
 * from the id it reads; the typed arrays are registered by their own function, after these.
 */
#include "foundation/foundationclasses.h"

#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/grrect.h"
#include "foundation/point.h"
#include "foundation/pointarray.h"
#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "foundation/typedarrays.h"

void registerFoundationClasses() {
    registerClass(Collection::ClassId, Collection::newFromStream);
    registerClass(Bitlist::ClassId, Bitlist::newFromStream);
    registerClass(Str::ClassId, Str::newFromStream);
    registerClass(Stringcol::ClassId, Stringcol::newFromStream);
    registerClass(Point::ClassId, Point::newFromStream);
    registerClass(PointArray::ClassId, PointArray::newFromStream);
    registerClass(GrRect::ClassId, GrRect::newFromStream);
    registerArrayClasses();
}
