#include "graphics/graphicsclasses.h"

#include "foundation/classregistry.h"
#include "graphics/colortable.h"
#include "graphics/plot.h"

void registerGraphicsClasses() {
    registerClass(Graphic::ClassId, Graphic::newFromStream);
    registerClass(GraphicList::ClassId, GraphicList::newFromStream);
    registerClass(MultiGraphic::ClassId, MultiGraphic::newFromStream);
    registerClass(GrText::ClassId, GrText::newFromStream);
    registerClass(XAxis::ClassId, XAxis::newFromStream);
    registerClass(YAxis::ClassId, YAxis::newFromStream);
    registerClass(Plot::ClassId, Plot::newFromStream);
    registerClass(ColorTable::ClassId, ColorTable::newFromStream);
    // Text lines come last: without them no text, and so no axis, could be written or read.
    registerClass(GrTextLine::ClassId, GrTextLine::newFromStream);
}
