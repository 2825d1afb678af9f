#include "pmframe/libraryclasses.h"

#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/grrect.h"
#include "foundation/point.h"
#include "foundation/pointarray.h"
#include "foundation/str.h"
#include "foundation/stringcol.h"
#include "foundation/typedarrays.h"
#include "pmframe/filelist.h"
#include "pmframe/filerec.h"
#include "pmframe/structobj.h"
#include "pmframe/sysobj.h"

void registerLibraryClasses() {
    registerClass(Collection::ClassId, Collection::newFromStream);
    registerClass(Bitlist::ClassId, Bitlist::newFromStream);
    registerClass(Str::ClassId, Str::newFromStream);
    registerClass(Stringcol::ClassId, Stringcol::newFromStream);
    registerClass(FileRec::ClassId, FileRec::newFromStream);
    registerClass(FileList::ClassId, FileList::newFromStream);
    registerClass(Point::ClassId, Point::newFromStream);
    registerClass(PointArray::ClassId, PointArray::newFromStream);
    registerClass(GrRect::ClassId, GrRect::newFromStream);
    registerClass(SysObj::ClassId, SysObj::newFromStream);
    registerClass(StructObj::ClassId, StructObj::newFromStream);
    registerArrayClasses();
}
