/*
 * Holds a fit model: its name and text, its fit results, an x window over a bound dataset, and a
 * collection of EqnParam that the collection accepts and owns. parse checks the text by building
 * an EqnTree over the bound dataset, records Validated and the error, and then drops the tree;
 * tree() builds a new one whenever the dataset has changed since the last. While the text is
 * parsed, startNaming, noteNamed and finishNaming mark the parameters the text never names, and
 * isFree leaves those out, together with fixed ones, of every free-parameter list and vector. The
 * window ends xFrom and xTo are read against the dataset, and a window not set stands for every x
 * that is a number. read and write keep one field order, and readOld reads the older record
 * layout.
 */
#include "core/equation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <typeinfo>

#include "core/eqnparam.h"
#include "core/eqntree.h"
#include "core/minmax.h"
#include "core/xybas.h"
#include "foundation/classregistry.h"
#include "foundation/numbertext.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/stringcol.h"
#include "foundation/typedarrays.h"

namespace {

// Folds only the ASCII letters A to Z and compares every other byte as it is, stopping at the
// first difference or at a shared terminator: "Amp" and "aMP" match, while "Amp" and "Ampl" differ
// at the terminator.
bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

} // namespace

Equation::Equation() = default;

Equation::Equation(const char* name, const char* text) : name(name), text(text) {}

// The parsed tree is not carried over, so the copy builds its own the first time tree() is called.
Equation::Equation(const Equation& other)
    : Collection(other), name(other.name), text(other.text), xFrom(other.xFrom), xTo(other.xTo),
      iterations(other.iterations), chiSquare(other.chiSquare),
      relativeChange(other.relativeChange), dataset(other.dataset), pointIndex(other.pointIndex),
      modelFlags(other.modelFlags), errorCode(other.errorCode), errorText(other.errorText) {}

Equation::~Equation() {
    // The tree points at the parameters: it goes first.
    deleteTree();
}

// Must read in exactly the order write puts, meaning name, text, the six scalar fields and then
// the parameters, or every later field is misread.
ObjStream& Equation::read(ObjStream& s) {
    name.read(s);
    text.read(s);
    s.getFields(xFrom, xTo, iterations, chiSquare, relativeChange, modelFlags);
    Collection::read(s);
    pack(); // a parameter that failed to read leaves no hole behind
    return s;
}

ObjStream& Equation::write(ObjStream& s) const {
    name.write(s);
    text.write(s);
    s.put(xFrom);
    s.put(xTo);
    s.put(iterations);
    s.put(chiSquare);
    s.put(relativeChange);
    s.put(modelFlags);
    return Collection::write(s);
}

bool Equation::acceptsItem(const BaseObj& item) const {
    // The exact class first: asked for every parameter a file holds.
    return typeid(item) == typeid(EqnParam) || dynamic_cast<const EqnParam*>(&item) != nullptr;
}

BaseObj* Equation::newFromStream(ObjStream& s) {
    return streamFactory<Equation>(s);
}

// The old record reads as a tag, a byte that is dropped, name, text, the two window ends,
// iterations, chi-square, relative change, a fitted byte, the parameter count and limit, an
// ignored word, and then the parameters.
bool Equation::readOld(ObjStream& s) {
    if (s.status != ObjStream::Good) return false;
    const uint16_t tag = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    if (tag != OldTag::Model && (tag < OldTag::ModelFirstAlt || tag > OldTag::ModelLastAlt)) {
        // Whatever else stands here, it is no model record: reading on would misread the rest.
        s.status = ObjStream::ReadFailed;
        return false;
    }
    readOldByte(s);
    name.readOld(s);
    text.readOld(s);
    xFrom = static_cast<float>(readOldFloat(s));
    xTo = static_cast<float>(readOldFloat(s));
    iterations = readOldWord(s);
    chiSquare = readOldFloat(s);
    relativeChange = readOldFloat(s);
    // Only the Fitted bit follows the stored byte; every other flag keeps its current value.
    if (readOldChar(s) != 0)
        modelFlags |= Fitted;
    else
        modelFlags &= ~Fitted;
    const int16_t paramCount = readOldShort(s);
    const int16_t paramLimit = readOldShort(s);
    readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    // A negative count is refused before the loop, which would otherwise read nothing and report
    // success.
    if (paramCount < 0) {
        s.status = ObjStream::ReadFailed;
        return false;
    }
    // A limit of 0 would refuse every insertion; the limit only sizes the list.
    if (paramLimit > 0) setLimit(static_cast<uint32_t>(paramLimit));
    // When a parameter fails to read, that half-read one is deleted, but the parameters inserted
    // before it stay in the model.
    for (int i = 0; i < paramCount; ++i) {
        auto* p = new EqnParam();
        if (!p->readOld(s)) {
            delete p;
            s.status = ObjStream::ReadFailed;
            return false;
        }
        insert(p);
    }
    return s.status == ObjStream::Good;
}

// The tree goes before freeAll because it points into the parameters. Each parameter is cloned,
// and parse then stores the other model's text and recomputes Validated. When parse reaches the
// tree it also overwrites the copied errorCode and errorText.
void Equation::assign(const Equation& other) {
    if (&other == this) return;
    deleteTree();
    freeAll();
    name = other.name;
    xFrom = other.xFrom;
    xTo = other.xTo;
    iterations = other.iterations;
    chiSquare = other.chiSquare;
    relativeChange = other.relativeChange;
    modelFlags = other.modelFlags;
    errorCode = other.errorCode;
    errorText = other.errorText;
    for (int i = 0; i < other.count(); ++i) insert(other.param(i)->clone());
    parse(other.text.text(), nullptr);
}

// --- validation

bool Equation::parse(const char* newText, std::ostream* trace) {
    // Validated is cleared first, so every early return leaves the model unvalidated.
    modelFlags &= ~Validated;
    if (!newText || !*newText) return false;
    const std::string textCopy(newText); // newText may be this model's own text
    text.assign(textCopy.c_str());
    // Without a dataset, and without the ParseWithoutDataset flag, the text is stored but not
    // checked, and the answer is false.
    if (!dataset && !(modelFlags & ParseWithoutDataset)) return false;

    // tree(false) yields a tree for the current dataset without parsing the old text. setText
    // below parses the new text, and while doing so EqnTree::parse refreshes which parameters the
    // text names.
    EqnTree* parseTree = tree(false);
    parseTree->setTraceStream(trace);
    if (trace && trace->good()) {
        if (dataset)
            *trace << "Evaluating model " << name.text() << " applied to dataset "
                   << dataset->displayName(false).text() << ".\n";
        else
            *trace << "Testing parsed model " << name.text() << ".\n";
    }
    const bool ok = parseTree->setText(textCopy.c_str());
    parseTree->setTraceStream(nullptr);
    errorCode = parseTree->errorCode();
    if (errorCode != 0) parseTree->errorText(errorText);
    if (errorCode == 0 && ok) modelFlags |= Validated;
    // The tree is dropped after each check, and evaluation builds a fresh one through tree(true).
    deleteTree();
    return ok;
}

// When reparse is false, this only reports the flag left by the last parse.
bool Equation::isValid(bool reparse, std::ostream* trace) {
    if (reparse) parse(text.text(), trace);
    return (modelFlags & Validated) != 0;
}

// With reparse true, each call feeds the text to the tree again, so the caller sees that parse's
// errorCode.
EqnTree* Equation::tree(bool reparse) {
    // A tree reads the dataset it was parsed against: a model bound to another one parses anew.
    if (tree_ && treeDataset_ != dataset) deleteTree();
    if (!tree_) {
        tree_ = std::make_unique<EqnTree>(*this);
        treeDataset_ = dataset;
    }
    if (reparse) tree_->setText(text.text());
    return tree_.get();
}

void Equation::deleteTree() {
    tree_.reset();
}

// --- parameters

EqnParam* Equation::param(int i) const {
    // The cast holds because acceptsItem admits only EqnParam and its subclasses into the
    // collection.
    return static_cast<EqnParam*>(at(i));
}

// Matches names exactly, whereas findOrAddParam ignores letter case. With parameters "A" and "a",
// findParam("a") finds the second one, but findOrAddParam("a") returns the first.
EqnParam* Equation::findParam(const char* paramName) const {
    for (int i = 0; i < count(); ++i)
        if (std::strcmp(param(i)->name.text(), paramName) == 0) return param(i);
    return nullptr;
}

EqnParam* Equation::findOrAddParam(const char* paramName) {
    for (int i = 0; i < count(); ++i)
        if (equalIgnoringAsciiCase(param(i)->name.text(), paramName)) return param(i);
    // A name not present yet becomes a new parameter of value 0, appended after the others.
    auto* added = new EqnParam(paramName, 0.0);
    insert(added);
    return added;
}

// The caller owns the returned list.
Stringcol* Equation::paramNames() const {
    auto* names = new Stringcol();
    for (int i = 0; i < count(); ++i) names->add(param(i)->name.text());
    return names;
}

Stringcol* Equation::unnamedParams() const {
    auto* names = new Stringcol();
    for (int i = 0; i < count(); ++i)
        if (param(i)->notInEquation) names->add(param(i)->name.text());
    return names;
}

int Equation::fixedCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (param(i)->isFixed()) ++n;
    return n;
}

// Answers how many parameters were fixed before the call.
int Equation::unfixAll() {
    const int n = fixedCount();
    for (int i = 0; i < count(); ++i) param(i)->fixed = 0;
    return n;
}

int Equation::longestParamName() const {
    int longest = 0;
    for (int i = 0; i < count(); ++i) longest = maxInt(longest, param(i)->name.length());
    return longest;
}

// A parameter counts as free only when it is neither fixed nor absent from the equation.
// freeCount, freeParams, paramValues and setParamValues all use this test and walk in collection
// order, so their positions line up.
bool Equation::isFree(const EqnParam& p) {
    return !p.isFixed() && !p.notInEquation;
}

int Equation::freeCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (isFree(*param(i))) ++n;
    return n;
}

void Equation::freeParams(Collection& out) const {
    // The list becomes NotOwner before it is emptied and filled, so freeing it never deletes this
    // model's parameters.
    out.setFlags(NotOwner);
    out.freeAll();
    for (int i = 0; i < count(); ++i)
        if (isFree(*param(i))) out.insert(param(i));
}

// With parameters a (fixed), b and c and freeOnly set, out becomes [b, c]; without freeOnly it
// becomes [a, b, c].
void Equation::paramValues(DoubleArray& out, bool freeOnly) const {
    out.setSize(freeOnly ? freeCount() : count());
    int j = 0;
    for (int i = 0; i < count(); ++i)
        if (!freeOnly || isFree(*param(i))) out[j++] = param(i)->value;
}

void Equation::paramValuesAndCL(DoubleArray& values, DoubleArray& limits, bool freeOnly) const {
    const int n = freeOnly ? freeCount() : count();
    values.setSize(n);
    limits.setSize(n);
    int j = 0;
    for (int i = 0; i < count(); ++i) {
        if (freeOnly && !isFree(*param(i))) continue;
        values[j] = param(i)->value;
        limits[j++] = param(i)->cl;
    }
}

void Equation::setParamValues(const DoubleArray& values, bool freeOnly) {
    // A vector of the wrong length is ignored silently, and no value changes.
    if (values.count() != (freeOnly ? freeCount() : count())) return;
    int j = 0;
    for (int i = 0; i < count(); ++i)
        if (!freeOnly || isFree(*param(i))) param(i)->value = values[j++];
}

// Parameters that are not free keep their value but have sd and cl reset to 0.
void Equation::setParamResults(const DoubleArray& values, const DoubleArray& sds,
                               const DoubleArray& limits, bool freeOnly) {
    if (values.count() != (freeOnly ? freeCount() : count())) return;
    int j = 0;
    for (int i = 0; i < count(); ++i) {
        EqnParam& p = *param(i);
        if (freeOnly && !isFree(p)) {
            p.sd = 0.0;
            p.cl = 0.0;
            continue;
        }
        p.value = values[j];
        // Shorter error vectors than values are a caller's fault; they never read past the end.
        p.sd = j < sds.count() ? sds[j] : 0.0;
        p.cl = j < limits.count() ? limits[j] : 0.0;
        ++j;
    }
}

void Equation::resetFit() {
    iterations = 0;
    for (int i = 0; i < count(); ++i) param(i)->reset();
}

// Fixed parameters are left as they are, while every other parameter is moved into its constraint.
void Equation::applyConstraints() {
    for (int i = 0; i < count(); ++i)
        if (!param(i)->isFixed()) param(i)->applyConstraint();
}

// Opens the naming pass that EqnTree::parse drives: every parameter is marked absent, and each
// symbol the parser binds clears that mark through noteNamed.
void Equation::startNaming() {
    for (int i = 0; i < count(); ++i) param(i)->notInEquation = true;
}

void Equation::noteNamed(EqnParam& p) {
    p.notInEquation = false;
}

void Equation::finishNaming(bool parsed, std::ostream* trace) {
    for (int i = 0; i < count(); ++i) {
        EqnParam& p = *param(i);
        // Which names a text that did not parse would have named is unknown.
        if (!parsed) p.notInEquation = false;
        if (p.notInEquation && trace && trace->good())
            *trace << "Parameter " << p.name.text()
                   << " does not occur in the equation and is left out of fits.\n";
    }
}

// --- fit state

void Equation::setFitted(bool fitted) {
    // Clearing the fit also sets relativeChange to 1, which fitStatus and description both read as
    // no partial fit.
    if (fitted) {
        modelFlags |= Fitted;
    } else {
        modelFlags &= ~Fitted;
        relativeChange = 1.0;
    }
}

Str Equation::fitStatus() const {
    if (modelFlags & Fitted) return Str("Fitted");
    // For example, 5 iterations with a relative change of 0.02, and no Fitted bit, give "Partially
    // fitted".
    if (iterations != 0 && relativeChange < 1.0) return Str("Partially fitted");
    return Str("Not fitted");
}

// --- x window and evaluation

namespace {

// The window that holds every x of d that is a number: its smallest and largest x, from the end
// its points start at (for x in order its first and last x; for x that falls, from its first,
// the largest, down to its last). False, with the ends untouched, when no x is a number.
bool wholeEnds(const XYBas& d, float& from, float& to) {
    // Trace with x of 3, 1, NaN, 2: the NaN is skipped, lo is 1 and hi is 3, the first x is 3 and
    // the last is 2, so the x fall and the window runs from 3 to 1.
    const int first = d.firstIndex(RANGE_ALL);
    const int last = d.lastIndex(RANGE_ALL);
    double lo = 0.0, hi = 0.0, firstX = 0.0, lastX = 0.0;
    bool any = false;
    for (int i = first; i <= last; ++i) {
        const double x = d.x(i);
        if (std::isnan(x)) continue;
        if (!any) lo = hi = firstX = x;
        any = true;
        lastX = x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    if (!any) return false;
    // An end is kept in single precision, which XWindow widens to hold the read it rounds; an x
    // beyond that precision's range becomes its largest value at the inner end, so that the
    // window still holds it (an infinite inner end would hold nothing).
    const float maxFloat = std::numeric_limits<float>::max();
    float low = static_cast<float>(lo);
    float high = static_cast<float>(hi);
    if (std::isinf(low) && low > 0) low = maxFloat;
    if (std::isinf(high) && high < 0) high = -maxFloat;
    const bool falling = lastX < firstX;
    from = falling ? high : low;
    to = falling ? low : high;
    return true;
}

} // namespace

// Without a dataset this answers false and leaves from and to unchanged.
bool Equation::wholeWindow(float& from, float& to) const {
    return dataset && wholeEnds(*dataset, from, to);
}

// A window that is set is returned as it is. A window not set is widened to the whole extent, and
// keeps its stored ends when there is no dataset.
void Equation::shownWindow(float& from, float& to) const {
    from = xFrom;
    to = xTo;
    if (isWindowUnset()) wholeWindow(from, to);
}

// Compares the ends exactly, so a window that differs from the whole extent by one float step does
// not count as whole.
bool Equation::hasWholeWindow() const {
    if (isWindowUnset()) return true;
    float from = 0.0f;
    float to = 0.0f;
    return wholeWindow(from, to) && from == xFrom && to == xTo;
}

// A window equal to the old dataset's whole extent is cleared, so it follows the new dataset's
// extent. A narrower window keeps its ends, and binding to null leaves the window as it is.
void Equation::bindTo(XYBas* target) {
    if (target && dataset && dataset != target && hasWholeWindow()) xFrom = xTo = 0.0f;
    dataset = target;
}

// Moves both ends by minus offset. held[i] nonzero says that point i must lie inside the window
// afterwards, and only the first min(count, held.size()) points are checked.
void Equation::followShift(double offset, const std::vector<char>& held) {
    if (isWindowUnset() || !dataset || !std::isfinite(offset)) return;
    const int n = std::min(dataset->count(), static_cast<int>(held.size()));
    const auto takesHeld = [&] {
        const XWindow w = windowEnds();
        for (int i = 0; i < n; ++i)
            if (w.holds(dataset->x(i)) != (held[static_cast<size_t>(i)] != 0)) return false;
        return true;
    };
    const auto place = [this](double from, double to) {
        xFrom = static_cast<float>(from);
        xTo = static_cast<float>(to);
        // Ends that land on 0 and 0 would read as the window not set: the least values about 0
        // hold the reads at 0 alone.
        if (isWindowUnset()) {
            xFrom = -std::numeric_limits<float>::denorm_min();
            xTo = std::numeric_limits<float>::denorm_min();
        }
    };
    // The direction is taken before the shift, so the rebuilt window runs the same way.
    const bool rising = xFrom <= xTo;
    place(xFrom - offset, xTo - offset);
    if (takesHeld()) return;
    // Single precision near the new x may not part reads the old ends parted (or may part reads
    // the old ends rounded together): the ends go to the reads held.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    // Trace with held x of 2.0 and 2.5 in a rising window: the ends become 2.0 and 2.5, and in a
    // falling window they become 2.5 and 2.0.
    for (int i = 0; i < n; ++i) {
        if (!held[static_cast<size_t>(i)]) continue;
        lo = std::min(lo, dataset->x(i));
        hi = std::max(hi, dataset->x(i));
    }
    // When no point is held, the shifted ends stay as they are.
    if (lo > hi) return;
    place(rising ? lo : hi, rising ? hi : lo);
}

PointRange Equation::windowPoints() const {
    return dataset ? windowPointsIn(*dataset) : PointRange{};
}

PointRange Equation::windowPointsIn(const XYBas& d) const {
    // The ends are the window whatever they equal; a window not set holds every x that is a
    // number, whatever the x are now.
    return d.pointsOfWindow(xFrom, xTo);
}

XWindow Equation::windowEnds() const {
    return XWindow::ofEnds(xFrom, xTo);
}

// At least two points are needed. A window over the single index 4 gives first and last both 4, so
// the answer is false and windowCount answers 0.
bool Equation::windowIndices(int& first, int& last) const {
    if (!dataset) return false;
    const PointRange window = windowPoints();
    first = window.first;
    last = window.last;
    return first >= 0 && last > first;
}

int Equation::windowCount() const {
    int first = 0;
    int last = 0;
    return windowIndices(first, last) ? last - first + 1 : 0;
}

// values is sized before the tree's error is checked, so a failed parse answers false with values
// already sized. Each call parses the text again through tree(true).
bool Equation::evaluateWindow(DoubleArray& values, int& first, int& last) {
    if (!(modelFlags & Validated) || !windowIndices(first, last)) return false;
    EqnTree* evaluated = tree(true);
    values.setSize(last - first + 1);
    if (evaluated->errorCode() != 0) return false;
    return evaluated->evaluateRange(&pointIndex, first, last, values.data());
}

// Returns the square root of the summed squared differences between y and the model over the
// window. When evaluation stops before sizing values, the sum is empty and the result is 0.
double Equation::residualNorm() {
    if (!dataset) return 0.0;
    DoubleArray values;
    int first = 0;
    int last = -1;
    evaluateWindow(values, first, last);
    double sum = 0.0;
    for (int j = 0; j < values.count(); ++j) {
        const double d = dataset->y(first + j) - values[j];
        sum += d * d;
    }
    return std::sqrt(sum);
}

bool Equation::endRates(double& slope1, double& intercept1, double& slope2,
                        double& intercept2) const {
    // A window that is set with equal ends holds no run to fit, so it is refused.
    if (!dataset || (xFrom == xTo && !isWindowUnset())) return false;
    double sdSlope = 0.0;
    double sdIntercept = 0.0;
    // Lines through runs of points need x in order: a window over x out of order has none.
    const PointRange window = windowPoints();
    if (!window.inOrder) return false;
    // Fits one line from the window start through at most ten points further, capped at lastIndex,
    // and one line from lastIndex minus ten (never below 1) through lastIndex. The standard
    // deviations are discarded.
    const int lastIndex = dataset->lastIndex(2);
    const int start = window.first;
    dataset->linearRegression(start, minInt(start + 10, lastIndex), slope1, intercept1, sdSlope,
                              sdIntercept, true);
    dataset->linearRegression(maxInt(lastIndex - 10, 1), lastIndex, slope2, intercept2, sdSlope,
                              sdIntercept, false);
    return true;
}

// --- texts

Stringcol* Equation::description() const {
    // The caller owns the returned lines, and the heading uses the same partial-fit test as
    // fitStatus.
    auto* lines = new Stringcol();
    std::string first = std::to_string(count()) + " Parameters ";
    if (iterations != 0 && relativeChange < 1.0)
        first += "(fitted:  chi = " + scientificString(chiSquare, 3) + ")";
    else
        first += "(not fitted.)";
    lines->add(first.c_str());

    int constrained = 0;
    int ruled = 0;
    for (int i = 0; i < count(); ++i) {
        if (param(i)->hasConstraint()) ++constrained;
        if (!param(i)->rule.isEmpty()) ++ruled;
    }
    lines->add(
        ("Fixed: " + std::to_string(fixedCount()) + "  Constraints: " + std::to_string(constrained))
            .c_str());
    lines->add(("Estimation rules:  " + std::to_string(ruled) + " assigned.").c_str());
    if (modelFlags & Validated)
        lines->add("Equation parsed and validated.");
    else if (errorCode != 0)
        lines->add((std::string("Error in equation:  ") + errorText.text()).c_str());
    else
        lines->add("Equation not yet validated.");
    return lines;
}

// Each dash run is the parameter name's length plus 3, capped at 10: "amp" gives 6 dashes and
// "amplitude" gives 10. When withErrors is set, the SD and CL columns repeat that run.
void Equation::parameterHeader(Str& names, Str& dashes, bool withFit, bool withErrors) const {
    names = "Name";
    dashes = "------------";
    if (withFit) {
        names.append("\tFit");
        dashes.append("\t---");
    }
    for (int i = 0; i < count(); ++i) {
        const EqnParam& p = *param(i);
        const std::string run(static_cast<size_t>(minInt(p.name.length() + 3, 10)), '-');
        names.appendChar('\t');
        names.append(p.name.text());
        dashes.append(("\t" + run).c_str());
        if (withErrors) {
            names.append("\tSD\tCL");
            dashes.append(("\t" + run + "\t" + run).c_str());
        }
    }
    if (withFit) {
        names.append("\tIterations\tChiSquare\tTolerance");
        dashes.append("\t----------\t----------\t----------");
    }
}

// The columns follow parameterHeader with the same flags, starting with the dataset's file name,
// and without a dataset the row stays empty.
void Equation::parameterRow(Str& out, bool withFit, bool withErrors) const {
    out = "";
    if (!dataset) return;
    out = dataset->name.fileName();
    if (withFit) out.append((modelFlags & Fitted) ? "\t \xFB    " : "\t      ");
    for (int i = 0; i < count(); ++i) {
        const EqnParam& p = *param(i);
        appendNumberCell(out, p.value);
        if (withErrors) {
            // An SD or CL that is NaN prints as "---" instead of a number.
            for (const double deviation : {p.sd, p.cl}) {
                if (std::isnan(deviation))
                    out.append("\t---");
                else
                    appendNumberCell(out, deviation);
            }
        }
    }
    if (withFit) {
        out.appendChar('\t');
        out.appendInt(iterations);
        appendNumberCell(out, chiSquare);
        appendNumberCell(out, relativeChange);
    }
}

// Compares names, text and the parameter names in order, never the parameter values, so two fits
// of one model compare as the same.
bool Equation::sameAs(const Equation& other) const {
    if (std::strcmp(name.text(), other.name.text()) != 0) return false;
    if (std::strcmp(text.text(), other.text.text()) != 0) return false;
    if (count() != other.count()) return false;
    for (int i = 0; i < count(); ++i)
        if (std::strcmp(param(i)->name.text(), other.param(i)->name.text()) != 0) return false;
    return true;
}

// The caller owns the model. It is not parsed here, so it stays unvalidated until parse runs.
Equation* builtinLinearModel() {
    auto* model = new Equation("Linear Regression", "m*x + b");
    auto* slope = new EqnParam("m", 1.0);
    slope->rule = "slope0";
    auto* intercept = new EqnParam("b", 0.0);
    intercept->rule = "intercept0";
    model->insert(slope);
    model->insert(intercept);
    return model;
}

// Magnitudes above 10000 or below 0.01 go out in scientific form with 3 digits: 12345, 0.005 and 0
// are all scientific, while 3.5 goes through numberString.
void appendNumberCell(Str& line, double x) {
    const double magnitude = std::fabs(x);
    line.appendChar('\t');
    line.append(magnitude > 10000.0 || magnitude < 0.01 ? scientificString(x, 3).c_str()
                                                        : numberString(x, 3).c_str());
}
