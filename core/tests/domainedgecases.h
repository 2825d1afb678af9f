#pragma once

// Models fitted from a start just inside the edge of their domain, over many reads: every read
// evaluates at the start, but a difference step wider than the parameter's own relative step
// would cross the edge at the last reads.

#include <cmath>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "foundation/typedarrays.h"

namespace domainedge {

struct Case {
    const char* text;                // b, k and T, with the domain's edge at T
    int reads;                       // x evenly over 0 .. last
    double last;                     // the last x
    double T, b, k;                  // the start
    double trueT, trueB, trueK;      // the curve the reads follow
    double (*f)(double T, double x); // the model without b and k
};

// The reads of the case, holding its model as the current one at its start.
inline DataObject* dataset(const Case& c) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = "edge";
    DoubleArray xs(c.reads);
    DoubleArray ys(c.reads);
    for (int i = 0; i < c.reads; ++i) {
        xs[i] = c.last * i / (c.reads - 1);
        ys[i] = c.trueB + c.trueK * c.f(c.trueT, xs[i]);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    d->models.selectOrAdd("Edge", c.text);
    Equation& model = *d->currentModel();
    model.findParam("T")->value = c.T;
    model.findParam("b")->value = c.b;
    model.findParam("k")->value = c.k;
    return d;
}

inline double squareRoot(double T, double x) {
    return std::sqrt(T - x);
}
inline double logarithm(double T, double x) {
    return std::log(T - x);
}
inline double threeHalves(double T, double x) {
    return std::pow(T - x, 1.5);
}
inline double rootAbove(double T, double x) {
    return std::sqrt(x - T);
}

// Beside b 1000 the relative step of T (6e-6 x T) moves k*sqrt(T - x) by less than the rounding
// of the values, and the step widened for it crosses T - x = 0 past x 0.994: within the first
// 4,096 reads only for the fits of one share.
inline const Case cases[] = {
    {"b + k*sqrt(T - x)", 4000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015,
     squareRoot},
    {"b + k*sqrt(T - x)", 10000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015,
     squareRoot},
    {"b + k*sqrt(T - x)", 100000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015,
     squareRoot},
    {"b + k*log(T - x)", 4000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015, logarithm},
    {"b + k*log(T - x)", 10000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015, logarithm},
    {"b + k*log(T - x)", 100000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015,
     logarithm},
    // A power of a negative base, and a larger T beside larger values: the cap of the widened
    // step follows the values (6e-6 x 1e5), far past the edge.
    {"b + k*(T - x)^1.5", 10000, 0.9999, 1.00003, 1000, 0.001, 1.0001, 1000.0005, 0.0015,
     threeHalves},
    {"b + k*log(T - x)", 50000, 99.99, 100.003, 1e5, 0.1, 100.01, 1e5 + 0.05, 0.15, logarithm},
    // The edge at the first read, where the first share measures the widened step.
    {"b + k*sqrt(x - T)", 100000, 0.9999, -3e-5, 1000, 0.001, -1e-4, 1000.0005, 0.0015, rootAbove},
};

} // namespace domainedge
