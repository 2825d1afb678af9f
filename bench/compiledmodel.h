#pragma once

#include "core/eqnnlr.h"

// A four-parameter model compiled as C++ at x with the parameters a; when dyda is given, also
// its central differences in each parameter with the engine's own steps (what EqnNLR computes
// for a typed model). For the benchmarks that set a compiled model beside the typed one.
template <class Model, class Params, class Derivatives>
double compiledPoint(Model model, const Params& a, double x, Derivatives* dyda) {
    double b[4];
    for (int j = 0; j < 4; ++j) b[j] = a[j];
    const double value = model(x, b);
    if (!dyda) return value;
    for (int j = 0; j < 4; ++j) {
        const double aj = b[j];
        const double h = EqnNLR::stepFor(aj);
        const double up = aj + h;
        const double down = aj - h;
        b[j] = up;
        const double plus = model(x, b);
        b[j] = down;
        const double minus = model(x, b);
        b[j] = aj;
        (*dyda)[j] = (plus - minus) / (up - down);
    }
    return value;
}
