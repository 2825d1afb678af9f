#include "core/dataobject.h"

#include <cmath>
#include <memory>

#include "core/equation.h"
#include "core/transformer.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/tabletext.h"

DataObject::DataObject() {
    models.setOwner(this);
}

DataObject::DataObject(EqnCollection::Unfilled unfilled) : models(unfilled) {
    models.setOwner(this);
}

DataObject::DataObject(const DataObject& other)
    : XYData(other), models(other.models), omitted(other.omitted), variable(other.variable) {
    models.setOwner(this);
}

ObjStream& DataObject::read(ObjStream& s) {
    XYData::read(s);
    models.read(s);
    omitted.read(s);
    s.get(variable);
    // The two reserved references: nothing uses what a file holds there.
    for (int i = 0; i < 2; ++i) delete s.readObject();
    // A record that failed part way may hold arrays that do not match: the models are bound
    // only to a dataset read whole (a window stored at the ends holding every read is then found
    // to be the window nobody narrowed, which reads the x).
    models.setOwner(s.status == ObjStream::Good ? this : nullptr);
    models.unsetWholeWindows();
    return s;
}

ObjStream& DataObject::write(ObjStream& s) const {
    XYData::write(s);
    models.write(s);
    omitted.write(s);
    s.put(variable);
    s.writeObject(nullptr);
    s.writeObject(nullptr);
    return s;
}

BaseObj* DataObject::newFromStream(ObjStream& s) {
    // Without the default model: reading replaces the models, whatever the record holds.
    auto* dataset = new DataObject(EqnCollection::Unfilled{});
    dataset->read(s);
    return dataset;
}

bool DataObject::omittedAt(int i) const {
    return omitted.contains(static_cast<float>(x(i)));
}

int DataObject::skipOmittedForward(int i) const {
    if (omitted.empty()) return i;
    int j = i < 0 ? 0 : i;
    while (j < count() && omittedAt(j)) ++j;
    return j;
}

int DataObject::skipOmittedBackward(int i) const {
    if (omitted.empty()) return i;
    int j = i >= count() ? count() - 1 : i;
    while (j >= 0 && omittedAt(j)) --j;
    return j;
}

int DataObject::firstIndex(int mode) const {
    switch (mode) {
    case RANGE_NOT_OMITTED:
        return skipOmittedForward(0);
    case RANGE_MODEL_WINDOW:
        return skipOmittedForward(modelWindow().first);
    case RANGE_DROP_OMITTED:
        const_cast<Ranger&>(omitted).freeAll();
        return 0;
    default:
        return 0;
    }
}

int DataObject::lastIndex(int mode) const {
    switch (mode) {
    case RANGE_NOT_OMITTED:
        return skipOmittedBackward(count() - 1);
    case RANGE_MODEL_WINDOW:
        return skipOmittedBackward(modelWindow().last);
    case RANGE_DROP_OMITTED:
        const_cast<Ranger&>(omitted).freeAll();
        return count() - 1;
    default:
        return count() - 1;
    }
}

bool DataObject::isValid(int i) const {
    if (i < 0 || i >= count()) return false;
    // The window's ends answer for one point at once: finding its run of points would walk them
    // all, at every call of a loop over them.
    // A model without a text confines nothing (validBounds).
    const Equation& m = *currentModel();
    if (m.text.isEmpty()) return true;
    return m.windowEnds().holds(x(i)) && (omitted.empty() || !omittedAt(i));
}

PointRange DataObject::modelWindow() const {
    return currentModel()->windowPointsIn(*this);
}

XYBas::ValidBounds DataObject::validBounds() const {
    if (currentModel()->text.isEmpty()) return {0, count() - 1, true};
    // Without omitted ranges the window is all there is to ask.
    const PointRange window = modelWindow();
    if (window.whole) return {window.first, window.last, omitted.empty()};
    // Points between the window's first and last that it leaves out are asked one by one.
    return {window.first, window.last, false, true, currentModel()->windowEnds(), omitted.empty()};
}

bool DataObject::isValidWithin(int i, const ValidBounds& b) const {
    if (i < 0 || i >= count() || i < b.first || i > b.last) return false;
    if (b.everyPoint) return true;
    return (!b.checkX || b.window.holds(x(i))) && !omittedAt(i);
}

bool DataObject::shiftOrigin(unsigned axes, float newX0, float newY0) {
    if (!(axes & SHIFT_X)) return XYData::shiftOrigin(axes, newX0, newY0);
    // Every x moves by the first x's distance from the new origin (the first that is a number,
    // as shiftArray takes it); the windows move with them.
    double offset = 0.0;
    if (count() > 0 && xArray.empty())
        offset = x0 - newX0;
    else
        shiftOffset(xArray, newX0, offset);
    bool moved = false;
    models.shiftWindows(offset, [&] { moved = XYData::shiftOrigin(axes, newX0, newY0); });
    omitted.freeAll();
    return moved;
}

FitData* DataObject::fitData() {
    return new FitData(this);
}

DataObject* DataObject::residuals(bool relative) {
    Equation& m = *currentModel();
    DoubleArray values;
    int first = 0;
    int last = 0;
    if (!m.evaluateWindow(values, first, last) || last <= first) return nullptr;
    std::unique_ptr<DataObject> result(static_cast<DataObject*>(newEmpty()));
    DoubleArray xs(last - first + 1);
    DoubleArray ys(last - first + 1);
    int kept = 0;
    const XWindow window = m.windowEnds();
    const bool whole = m.windowPoints().whole;
    for (int i = first; i <= last && i - first < values.count(); ++i) {
        if (!whole && !window.holds(x(i))) continue;
        const double f = values[i - first];
        const double yi = y(i);
        if (!relative) {
            xs[kept] = x(i);
            ys[kept++] = yi - f;
        } else if (yi != 0.0) {
            xs[kept] = x(i);
            ys[kept++] = (yi - f) / std::fabs(yi);
        }
    }
    if (kept < 2) return nullptr;
    xs.resize(kept);
    ys.resize(kept);
    result->setData(&xs, &ys);
    result->name = Str("Residual_") + name.fileName();
    result->description = Str("Residual of dataset ") + name + " and model " + m.name + ".";
    result->updateRange();
    result->colour = colour;
    result->variable = variable;
    return result.release();
}

bool DataObject::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::Dataset, true)) return false;
    readOldByte(s);
    name.readOld(s);
    description.readOld(s);
    // A dataset record without its header lines is out of step with the file.
    if (!headerLines.readOld(s) && s.status == ObjStream::Good) s.status = ObjStream::ReadFailed;
    xUnit.readOld(s);
    yUnit.readOld(s);
    readOldFloatArray(yArray, s);
    readOldFloatArray(xArray, s);
    // Stored x values that do not match the y values point to a damaged record.
    if (!checkArrays()) s.status = ObjStream::ReadFailed;
    x0 = readOldFloat(s);
    dx = readOldFloat(s);
    yMax = readOldFloat(s);
    yMin = readOldFloat(s);
    Transformer dropped;
    dropped.readOld(s);
    variable = readOldFloat(s);
    // The models are bound once the whole record is in.
    models.setOwner(nullptr);
    models.readOld(s);
    omitted.readOld(s);
    readOldWord(s);
    readOldWord(s);
    updateRange();
    models.setOwner(s.status == ObjStream::Good ? this : nullptr);
    models.unsetWholeWindows();
    return s.status == ObjStream::Good;
}

void DataObject::regressionSummary(Str& out) const {
    PointRange window{0, lastIndex(RANGE_ALL)};
    double x1 = x(0);
    double x2 = x(window.last);
    XWindow ends;
    int index = -1;
    if (const Equation* line = models.findByName("Linear Regression", index)) {
        float from = 0.0f, to = 0.0f;
        line->shownWindow(from, to);
        x1 = from;
        x2 = to;
        window = line->windowPointsIn(*this);
        ends = line->windowEnds();
    }
    double slope = 0.0;
    double intercept = 0.0;
    double sdSlope = 0.0;
    double sdIntercept = 0.0;
    // The points the line went through: a point whose y is missing is not among them, nor one
    // between the window's first and last point whose x the window leaves out. A window without
    // points has no line (linearRegression would take its ends the other way round).
    bool sloped = false;
    const int points = window.empty() ? 0
                                      : linearRegression(window.first, window.last, slope,
                                                         intercept, sdSlope, sdIntercept, false,
                                                         window.whole ? nullptr : &ends, &sloped);
    out = name.fileNameExt();
    if (sloped) {
        appendTabNumber(out, slope);
        appendTabNumber(out, sdSlope);
        appendTabNumber(out, intercept);
        appendTabNumber(out, sdIntercept);
    } else {
        // Fewer than two points, or points all at one x, draw no line: its cells stay empty
        // rather than show a 0.
        for (int cell = 0; cell < 4; ++cell) out.appendChar('\t');
    }
    appendTabNumber(out, variable);
    appendTabInt(out, points);
    appendTabNumber(out, x1);
    appendTabNumber(out, x2);
}
