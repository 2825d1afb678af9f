/*
 * Gives the class registry, for each of eight core classes, its class id paired with the
 * newFromStream factory that builds an instance from an ObjStream.
 */
#include "core/coreclasses.h"

#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/header.h"
#include "core/ranger.h"
#include "foundation/classregistry.h"

// The calls keep the order the header lists; a new persistent core class needs its own line here
// with its ClassId and newFromStream.
void registerCoreClasses() {
    registerClass(Header::ClassId, Header::newFromStream);
    registerClass(DataObject::ClassId, DataObject::newFromStream);
    registerClass(EqnCollection::ClassId, EqnCollection::newFromStream);
    registerClass(Equation::ClassId, Equation::newFromStream);
    registerClass(EqnParam::ClassId, EqnParam::newFromStream);
    registerClass(Ranger::ClassId, Ranger::newFromStream);
    registerClass(RangeRecord::ClassId, RangeRecord::newFromStream);
    registerClass(Experiment::ClassId, Experiment::newFromStream);
}
