#include "dataedit/ops/replot.h"

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "foundation/bitlist.h"
#include "foundation/pathtext.h"

namespace {

double variableOf(const XYBas* d) {
    const auto* o = dynamic_cast<const DataObject*>(d);
    return o ? o->variable : 0.0;
}

Str variableLabel(const Experiment& e) {
    return e.variableName.isEmpty() ? Str("Variable") : e.variableName;
}

// The value of parameter p of the dataset's current model; false when it has none.
bool parameterValue(const Experiment& e, int i, int p, double& out) {
    const Equation* m = e.modelOf(i);
    if (!m || p < 0 || p >= m->paramCount()) return false;
    out = m->param(p)->value;
    return true;
}

bool valueOf(const Experiment& e, int i, int v, const ReplotVariables& vars, double& out) {
    const int p = vars.parameterOf(v);
    if (p < 0) {
        out = variableOf(e.dataset(i));
        return true;
    }
    return parameterValue(e, i, p, out);
}

Str labelOf(const Experiment& e, int v, const ReplotVariables& vars) {
    const int p = vars.parameterOf(v);
    if (p < 0) return variableLabel(e);
    const Equation* m = e.count() > 0 ? e.modelOf(0) : nullptr;
    return m && p < m->paramCount() ? m->param(p)->name : Str("");
}

} // namespace

ReplotVariables replotVariables(const Experiment& e) {
    ReplotVariables vars;
    if (e.count() == 0) return vars;
    const double first = variableOf(e.dataset(0));
    for (int i = 1; i < e.count(); ++i)
        if (variableOf(e.dataset(i)) != first) vars.hasVariable = true;
    if (vars.hasVariable) vars.names.push_back(variableLabel(e));
    if (const Equation* m = e.modelOf(0))
        for (int p = 0; p < m->paramCount(); ++p) vars.names.push_back(m->param(p)->name);
    return vars;
}

ReplotPoints replotValues(const Experiment& e, const Bitlist& chosen, int xVar, int yVar,
                          const ReplotVariables& vars) {
    ReplotPoints points;
    points.xLabel = labelOf(e, xVar, vars);
    points.yLabel = labelOf(e, yVar, vars);
    for (int i = 0; i < e.count(); ++i) {
        if (!chosen.test(static_cast<uint32_t>(i))) continue;
        double x = 0.0, y = 0.0;
        if (!valueOf(e, i, xVar, vars, x) || !valueOf(e, i, yVar, vars, y)) continue;
        points.x.push_back(x);
        points.y.push_back(y);
    }
    return points;
}

DataObject* makeReplot(const Experiment& e, const ReplotPoints& points) {
    auto* d = new DataObject();
    d->xUnit = points.xLabel;
    d->yUnit = points.yLabel;
    char stem[1024];
    d->name = Str(fileNameOf(stem, e.name.text())) + " Replot: " + points.yLabel + " vs. " +
              points.xLabel;
    const int n = static_cast<int>(points.x.size());
    DoubleArray xs(n, points.x.data()), ys(n, points.y.data());
    d->setData(&xs, &ys);
    return d;
}

std::string replotExperimentPath(const Experiment& e, const char* typedName) {
    const PathParts here = splitPath(e.name.text());
    const PathParts typed = splitPath(typedName ? typedName : "");
    return std::string(here.directory) + std::string(typed.name) + ".expm";
}
