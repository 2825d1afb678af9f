#include "foundation/classregistry.h"

// The persistent classes of the class library, registered once at start-up in this order.
void registerLibraryClasses() {}
