#include "core/dcolbase.h"

#include <ctime>

#include "core/dataextent.h"
#include "core/xybas.h"
#include "foundation/datetext.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/tabletext.h"
#include "foundation/typedarrays.h"

namespace {

int32_t now() {
    return static_cast<int32_t>(std::time(nullptr));
}

} // namespace

DColBase::DColBase() : Collection(8, 8), selection(0), created(now()) {
    delta_ = 8;
}

DColBase::DColBase(const char* name)
    : Collection(8, 8), name(name), modified(1), selection(8), created(now()) {
    delta_ = 8;
}

DColBase::DColBase(const DColBase& other)
    : Collection(other), name(other.name), description(other.description),
      variableName(other.variableName), readOnly(other.readOnly), reservedFlag(other.reservedFlag),
      modified(other.modified), selection(other.selection), created(other.created),
      sortKey(other.sortKey) {}

ObjStream& DColBase::read(ObjStream& s) {
    freeAll();
    Collection::read(s);
    pack();
    // The datasets belong to this collection: a copy must not share them, whatever flags a
    // damaged file carries.
    setFlags(flags() & ~(CopiesShare | NotOwner));
    name.read(s);
    description.read(s);
    variableName.read(s);
    selection.read(s);
    s.get(created);
    s.get(readOnly);
    s.get(reservedFlag);
    s.get(sortKey);
    modified = 0;
    return s;
}

ObjStream& DColBase::write(ObjStream& s) const {
    Collection::write(s);
    name.write(s);
    description.write(s);
    variableName.write(s);
    selection.write(s);
    s.put(created);
    s.put(readOnly);
    s.put(reservedFlag);
    s.put(sortKey);
    return s;
}

bool DColBase::acceptsItem(const BaseObj& item) const {
    return dynamic_cast<const XYBas*>(&item) != nullptr;
}

XYBas* DColBase::newElement() const {
    return new XYData();
}

XYBas* DColBase::dataset(int i) const {
    return static_cast<XYBas*>(at(i));
}

TableText* DColBase::report(bool withHeader) const {
    auto* table = new TableText(20, 10);
    table->add((Str("Experiment: ") + name).text());
    table->add((Str("Created: ") + dateTimeText(created)).text());
    Str countLine;
    countLine.appendInt(count());
    countLine.append(" datasets.");
    table->add(countLine.text());
    if (!description.isEmpty()) table->add(description.text());
    if (!variableName.isEmpty()) table->add((Str("Experimental variable: ") + variableName).text());
    table->add("");
    if (count() > 0) {
        table->add("Name\t# Points\tXMin\tXMax\tYMin\tYMax");
        table->add("------------\t----------\t----------\t----------\t----------\t----------");
        for (int i = 0; i < count(); ++i) {
            const XYBas& d = *dataset(i);
            Str line = d.displayName(false);
            line.appendChar('\t');
            line.appendInt(d.count());
            appendTabNumber(line, d.x(d.firstIndex(0)));
            appendTabNumber(line, d.x(d.lastIndex(0)));
            appendTabNumber(line, d.yMin);
            appendTabNumber(line, d.yMax);
            table->add(line.text());
        }
        table->recomputeTabs();
    }
    if (withHeader) {
        for (int i = 0; i < count(); ++i) {
            const XYBas& d = *dataset(i);
            if (d.headerLines.empty()) continue;
            table->add("");
            table->add("--------------------------- Header Information -------------------------");
            table->addCopies(d.headerLines);
            break;
        }
    }
    return table;
}

Str DColBase::title() const {
    Str text = name;
    if (modified) text.append(" *");
    if (readOnly) text = Str("[") + text + "]";
    text.toUpper();
    return text;
}

Stringcol* DColBase::nameList(bool withExtension) const {
    if (empty()) return nullptr;
    auto* names = new Stringcol(5, 5);
    for (int i = 0; i < count(); ++i) names->add(dataset(i)->displayName(withExtension).text());
    return names;
}

bool DColBase::dataRange(int& maxLast, double& xMin, double& xMax, double& yMin,
                         double& yMax) const {
    if (empty()) return false;
    // Dataset 0 stands for the selection when none is selected.
    const int firstSelected = selection.first(true);
    const bool none = firstSelected < 0 || firstSelected >= count();
    DataExtent extent;
    for (int i = 0; i < count(); ++i)
        if (none ? i == 0 : selection.test(static_cast<uint32_t>(i))) extent.add(*dataset(i));
    if (extent.empty()) return false;
    maxLast = extent.maxLast;
    xMin = extent.xMin;
    xMax = extent.xMax;
    yMin = extent.yMin;
    yMax = extent.yMax;
    return true;
}

void DColBase::rangeOfWindow(int from, int to, double& xMin, double& xMax, double& yMin,
                             double& yMax) const {
    if (empty()) return;
    const XYBas& seed = *dataset(0);
    xMin = xMax = seed.x(from);
    yMin = yMax = seed.y(from);
    for (int i = 0; i < count(); ++i) {
        const XYBas& d = *dataset(i);
        if (d.x(from) < xMin) xMin = d.x(from);
        if (d.x(to) > xMax) xMax = d.x(to);
        const int end = std::min(to, d.lastIndex(0));
        for (int k = from; k <= end; ++k) {
            if (d.y(k) < yMin) yMin = d.y(k);
            if (d.y(k) > yMax) yMax = d.y(k);
        }
    }
}

void DColBase::autoColours(const LongArray& colours, int skip, bool clearFixed) {
    if (colours.count() == 0) return;
    int k = 0;
    for (int i = 0; i < count(); ++i) {
        XYBas& d = *dataset(i);
        if (clearFixed) d.flags &= ~DF_FIXED_COLOUR;
        if (d.flags & DF_FIXED_COLOUR) continue;
        if (k == skip) ++k;
        if (k >= colours.count()) k = 0;
        d.colour = colours[k];
        ++k;
    }
}

void DColBase::setLineWidths(bool thin, bool clearFixed) {
    for (int i = 0; i < count(); ++i) {
        XYBas& d = *dataset(i);
        if (clearFixed) d.flags &= ~DF_FIXED_WIDTH;
        if (!(d.flags & DF_FIXED_WIDTH)) d.thickLine = thin ? 0 : 1;
    }
}

int DColBase::pointCount(int mode) const {
    int total = 0;
    for (int i = 0; i < count(); ++i) {
        const XYBas& d = *dataset(i);
        const int n = d.count();
        if (mode == 0) {
            total += n;
            if (d.flags & DF_SHOWN) total += n;
        } else if (mode == 2) {
            total += n;
        } else {
            if (d.flags & DF_SHOWN) total += n;
            if (d.flags & DF_FIT_SHOWN) total += n;
        }
    }
    return total;
}
