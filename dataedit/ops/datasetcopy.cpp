#include "dataedit/ops/datasetcopy.h"

#include <memory>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/ranger.h"

namespace {

// A copy with the source's capacity, which the stored record holds (Str's assignment leaves room
// for one more character, so the file would change).
void copyText(Str& target, const Str& source) {
    std::destroy_at(&target);
    std::construct_at(&target, source);
}

void copyBase(XYBas& t, const XYBas& s) {
    copyText(t.name, s.name);
    copyText(t.description, s.description);
    t.headerLines.assign(s.headerLines);
    t.headerLines.setLimit(s.headerLines.limit());
    copyText(t.xUnit, s.xUnit);
    copyText(t.yUnit, s.yUnit);
    t.xArray = s.xArray;
    t.yArray = s.yArray;
    t.xErrors = s.xErrors;
    t.yErrors = s.yErrors;
    t.yMax = s.yMax;
    t.yMin = s.yMin;
    t.x0 = s.x0;
    t.dx = s.dx;
    t.colour = s.colour;
    t.thickLine = s.thickLine;
    t.markerSymbol = s.markerSymbol;
    t.markerSize = s.markerSize;
    t.reservedStyle = s.reservedStyle;
    t.changed = s.changed;
    t.flags = s.flags;
}

// Replaces the items of a sorted collection by clones of other's, in other's order (already
// sorted), without the collection's own insertion rules.
// The stored record holds the limit too: it is set back to the source's.
template <class C>
void replaceItems(C& target, const C& source) {
    target.freeAll();
    for (int i = 0; i < source.count(); ++i) target.atInsert(i, source.at(i)->clone());
    target.setLimit(source.limit());
}

} // namespace

void copyDatasetInto(XYBas& target, const XYBas& source) {
    if (&target == &source) return;
    copyBase(target, source);
    auto* t = dynamic_cast<DataObject*>(&target);
    const auto* s = dynamic_cast<const DataObject*>(&source);
    if (!t || !s) return;
    // Clones carry no tree; bound to target they parse against it on their next use.
    replaceItems(t->models, s->models);
    for (int i = 0; i < t->models.count(); ++i) t->models.model(i)->dataset = t;
    t->models.setCurrentIndex(s->models.currentIndex());
    replaceItems(t->omitted, s->omitted);
    t->omitted.reserved1 = s->omitted.reserved1;
    t->omitted.reserved2 = s->omitted.reserved2;
    t->variable = s->variable;
}
