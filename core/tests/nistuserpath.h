#pragma once

// A NIST problem fitted the way a user fits it: the data in an experiment dataset sorted by x,
// the model typed as text into an Equation, start values given to its parameters by name, and the
// fit run by EqnNLR. Shared by the test and the benchmark.

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/nistproblem.h"
#include "foundation/typedarrays.h"

namespace nist {

// The outcome of one fit, with the parameters in the certificate's order (b1, b2, ...).
struct UserPathResult {
    bool built = false; // the dataset, the model and its parameters were set up
    std::vector<double> params, sd;
    double rss = 0.0;
    int cycles = 0;
    bool converged = false;
};

// A new dataset of the problem's points in ascending x (ties keep the file's order), holding the
// model of that text as its current one. The default model must be loaded.
inline std::unique_ptr<DataObject> userDataset(const Problem& problem, const char* text) {
    std::vector<int> order(problem.points());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return problem.x[0][a] < problem.x[0][b]; });
    DoubleArray xs(problem.points());
    DoubleArray ys(problem.points());
    for (int i = 0; i < problem.points(); ++i) {
        xs[i] = problem.x[0][order[i]];
        ys[i] = problem.y[order[i]];
    }
    auto d = std::make_unique<DataObject>();
    d->name = problem.name.c_str();
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.selectOrAdd(problem.name.c_str(), text);
    return d;
}

// Gives the model's parameters b1, b2, ... the start values; false when the model does not have
// exactly the problem's parameters or does not cover every point.
inline bool setStart(Equation& model, const Problem& problem, int start) {
    if (model.paramCount() != problem.params() || model.windowCount() != problem.points())
        return false;
    for (int j = 0; j < problem.params(); ++j) {
        EqnParam* p = model.findParam(("b" + std::to_string(j + 1)).c_str());
        if (!p) return false;
        p->value = problem.start(start)[j];
    }
    return true;
}

// Fits the problem from the start through EqnNLR with epsilon 1e-14 and 20,000 cycles at most.
inline UserPathResult fitUserPath(const Problem& problem, const char* text, int start) {
    UserPathResult out;
    std::unique_ptr<DataObject> d = userDataset(problem, text);
    Equation& model = *d->currentModel();
    if (!model.isValid(false, nullptr) || !setStart(model, problem, start)) return out;
    out.built = true;
    EqnNLR fit(&model, 0.95);
    out.converged = fit.fit(1e-14, 20000);
    fit.storeResults();
    out.rss = model.chiSquare;
    out.cycles = fit.cycles();
    for (int j = 0; j < problem.params(); ++j) {
        const EqnParam& p = *model.findParam(("b" + std::to_string(j + 1)).c_str());
        out.params.push_back(p.value);
        out.sd.push_back(p.sd);
    }
    return out;
}

} // namespace nist
