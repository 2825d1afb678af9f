#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/grrect.h"
#include "foundation/point.h"
#include "foundation/pointarray.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

// The persistent classes of the class library, registered once at start-up in this order.
// The file records and the settings-store records (23, 24, 2, 4) join with the window framework.
void registerLibraryClasses() {
    registerClass(Collection::ClassId, Collection::newFromStream);
    registerClass(Bitlist::ClassId, Bitlist::newFromStream);
    registerClass(Str::ClassId, Str::newFromStream);
    registerClass(Point::ClassId, Point::newFromStream);
    registerClass(PointArray::ClassId, PointArray::newFromStream);
    registerClass(GrRect::ClassId, GrRect::newFromStream);
    registerArrayClasses();
}
