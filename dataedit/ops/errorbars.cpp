#include "dataedit/ops/errorbars.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "core/dataobject.h"
#include "core/dcevaluator.h"
#include "core/experiment.h"
#include "dataedit/ops/datasetlock.h"
#include "dataedit/ops/undosession.h"

void ErrorTree::parse() {
    if (root()) return;
    DCEvaluator evaluator(dataset_, &pointIndex);
    evaluator.setTraceStream(traceStream());
    adoptParse(evaluator.parse(text().text()), evaluator);
}

Str errorStatusText(const XYBas& t) {
    Str s = t.displayName(false);
    s.append(": ");
    s.append(t.xErrors.empty() ? "no x errors;  " : "x errors assigned;  ");
    s.append(t.yErrors.empty() ? "no y errors; " : "y errors assigned.");
    return s;
}

Str errorDatasetName(const XYBas& target, bool isX) {
    return Str(isX ? "XErrors_" : "YErrors_") + target.displayName(false);
}

bool canExportErrors(const UndoSession& session, const XYBas& target, bool isX) {
    LockHold hold(session.lock());
    const Str name = errorDatasetName(target, isX);
    const Experiment& e = session.experiment();
    for (int i = 0; i < e.count(); ++i)
        if (std::strcmp(e.dataset(i)->name.text(), name.text()) == 0) return false;
    return true;
}

bool errorsToDataset(UndoSession& session, XYBas& target, bool isX, bool move) {
    LockHold hold(session.lock());
    DoubleArray& errors = isX ? target.xErrors : target.yErrors;
    if (errors.empty() || !canExportErrors(session, target, isX)) return false;
    std::unique_ptr<XYBas> made(target.newEmpty());
    auto* d = dynamic_cast<DataObject*>(made.get());
    if (!d) return false;
    made.release();
    d->x0 = target.x0;
    d->dx = target.dx;
    d->xArray = target.xArray;
    // The errors of the target's points, as many as it has.
    DoubleArray values(target.count());
    for (int i = 0; i < target.count(); ++i) values[i] = isX ? target.xError(i) : target.yError(i);
    d->setData(nullptr, &values);
    d->name = errorDatasetName(target, isX);
    session.appendDataset(d);
    if (move) {
        errors = DoubleArray();
        session.markChanged(&target);
    }
    return true;
}

bool errorsFromDataset(UndoSession& session, XYBas& target, XYBas* source, bool isX, bool move,
                       Str& error) {
    error.assign("");
    if (!source || source == &target) return false;
    LockHold hold(session.lock());
    if (source->count() != target.count()) {
        error.assign("Target and source datasets are not the same size.");
        return false;
    }
    DoubleArray values(source->count());
    for (int i = 0; i < source->count(); ++i) values[i] = source->y(i);
    (isX ? target.xErrors : target.yErrors) = values;
    session.markChanged(&target);
    if (move) session.removeDataset(source);
    return true;
}

bool errorsFromExpression(UndoSession& session, XYBas& target, const char* text, bool isX,
                          ExpressionFailure& failure) {
    failure = ExpressionFailure{};
    if (!text || !*text) {
        failure.message.assign("Please enter an expression.");
        return false;
    }
    LockHold hold(session.lock());
    std::ostringstream trace;
    ErrorTree tree(&target);
    tree.setTraceStream(&trace);
    const int n = target.count();
    DoubleArray errors(n);
    bool ok = tree.setText(text) && tree.root() && tree.root()->isValid();
    if (ok && n > 0) ok = tree.evaluateRange(&tree.pointIndex, 0, n - 1, errors.data());
    if (!ok) {
        failure.message = Str("Error:  ") + tree.errorMessage();
        failure.parserOutput = trace.str();
        return false;
    }
    (isX ? target.xErrors : target.yErrors) = errors;
    session.markChanged(&target);
    return true;
}

void showErrorBars(UndoSession& session, XYBas& target, bool isX, bool on) {
    LockHold hold(session.lock());
    const unsigned bits = isX ? XERROR_BARS : YERROR_BARS;
    if (on)
        target.flags |= bits;
    else
        target.flags &= ~bits;
}
