#include "core/eqnestimator.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/exprnode.h"
#include "core/xybas.h"

namespace {

// The window index of a statistic's name and the group it belongs to; false for other names.
bool statisticOf(const char* name, EqnStats& stats, double*& group) {
    int index = -1;
    const size_t length = std::strlen(name);
    if (length == 2 && (name[0] == 'x' || name[0] == 'y')) {
        group = name[0] == 'x' ? stats.meanX : stats.meanY;
        index = name[1] - '0';
    } else {
        const char* rest = nullptr;
        if (std::strncmp(name, "intercept", 9) == 0) {
            group = stats.intercept;
            rest = name + 9;
        } else if (std::strncmp(name, "slope", 5) == 0) {
            group = stats.slope;
            rest = name + 5;
        } else {
            return false;
        }
        // The digits at the start of the rest; none is window 0.
        const char* end = rest;
        while (*end >= '0' && *end <= '9') ++end;
        index = 0;
        if (end != rest && std::from_chars(rest, end, index).ec != std::errc()) return false;
    }
    if (index < 0 || index > 3) return false;
    group += index;
    return true;
}

} // namespace

bool EqnEstimator::lookupSymbol(const char* name, ExprNode*& out) {
    if (Evaluator::lookupSymbol(name, out)) return true;
    double* element = nullptr;
    if (!statisticOf(name, stats_, element)) return false;
    out = new SymNode2(element);
    return true;
}

void windowMeans(double& meanX, double& meanY, int from, int to, const XYBas* dataset) {
    meanX = 0.0;
    meanY = 0.0;
    // An empty range has no mean; 0 rather than 0/0.
    if (!dataset || from >= to || to > dataset->count()) return;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int i = from; i < to; ++i) {
        sumX += dataset->x(i);
        sumY += dataset->y(i);
    }
    meanX = sumX / (to - from);
    meanY = sumY / (to - from);
}

EqnStats* Equation::computeStats(EqnStats* out) const {
    if (!dataset) return nullptr;
    EqnStats* stats = out ? out : new EqnStats();
    const int n = dataset->count();
    int w = n <= 100 ? n / 10 : 10;
    if (w < 2) w = 2;
    const int centre = (n - w) / 2;
    struct Window {
        int from, to;
    };
    // Means over from <= i < to, the line over from..to: each mean leaves out the point that
    // closes its line.
    const Window windows[4] = {{0, n - 1}, {0, w}, {centre, centre + w}, {n - w - 1, n - 1}};
    for (int k = 0; k < 4; ++k) {
        windowMeans(stats->meanX[k], stats->meanY[k], windows[k].from, windows[k].to, dataset);
        double sdSlope = 0.0;
        double sdIntercept = 0.0;
        dataset->linearRegression(windows[k].from, windows[k].to, stats->slope[k],
                                  stats->intercept[k], sdSlope, sdIntercept, false);
    }
    return stats;
}

void Equation::estimate() {
    EqnStats stats; // zeros without a dataset
    computeStats(&stats);
    for (int i = 0; i < count(); ++i) {
        EqnParam& p = *param(i);
        if (p.rule.isEmpty()) continue;
        EqnEstimator estimator(*this, stats);
        std::unique_ptr<TopNode> rule(estimator.parse(p.rule.text()));
        if (rule && rule->isValid()) p.value = rule->evaluate(); // 0.0 when evaluation fails
    }
    setFitted(false);
}
