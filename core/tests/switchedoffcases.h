#pragma once

// Models with a component switched off by a factor of zero (an amplitude fixed at 0, or a literal
// 0 times a term): the parameter inside the component cannot change the model, and the fit of the
// model must be that of the model without the component, that parameter undetermined. Its probes
// meet values where the component cannot be evaluated (t2 = 0 in x/t2, sqrt of a negative q) or
// overflows (0 times exp(1e6*x)). The library's fit and the dialog's cycles both take them.

#include <cmath>
#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"

namespace switchedoff {

using Values = std::vector<std::pair<const char*, double>>;

struct Case {
    const char* what;
    const char* text;
    const char* reduced; // the model without the switched-off component
    const std::vector<double>* xs;
    const std::vector<double>* ys;
    Values fixed; // held at these values
    Values start; // the free parameters' start values (those the text names)
    const char* idle;
};

// 30 reads of 3*exp(-0.5*x) + 0.2 at x 0, 0.5, .. 14.5, with a little scatter.
inline const std::vector<double>& decayX() {
    static const std::vector<double> xs = [] {
        std::vector<double> v;
        for (int i = 0; i < 30; ++i) v.push_back(0.5 * i);
        return v;
    }();
    return xs;
}
inline const std::vector<double>& decayY() {
    static const std::vector<double> ys = [] {
        std::vector<double> v;
        for (double x : decayX())
            v.push_back(3 * std::exp(-0.5 * x) + 0.2 + 0.01 * std::sin(7 * x));
        return v;
    }();
    return ys;
}
inline const std::vector<double> lineX{1, 2, 3, 4, 5, 6, 7};
inline const std::vector<double> lineY{2.9, 5.2, 6.8, 9.1, 11.2, 12.8, 15.1};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"exp(-x/t2) with A2 fixed at 0",
         "A1*exp(-x/t1) + A2*exp(-x/t2) + C",
         "A1*exp(-x/t1) + C",
         &decayX(),
         &decayY(),
         {{"A2", 0}},
         {{"A1", 1}, {"t1", 1}, {"t2", 2}, {"C", 0}},
         "t2"},
        {"exp(-k2*x) with A2 fixed at 0",
         "A1*exp(-k1*x) + A2*exp(-k2*x) + C",
         "A1*exp(-k1*x) + C",
         &decayX(),
         &decayY(),
         {{"A2", 0}},
         {{"A1", 1}, {"k1", 1}, {"k2", 0.5}, {"C", 0}},
         "k2"},
        {"0*exp(q*x)",
         "m*x + b + 0*exp(q*x)",
         "m*x + b",
         &lineX,
         &lineY,
         {},
         {{"m", 1}, {"b", 1}, {"q", 1}},
         "q"},
        {"0*sqrt(q)",
         "m*x + b + 0*sqrt(q)",
         "m*x + b",
         &lineX,
         &lineY,
         {},
         {{"m", 1}, {"b", 1}, {"q", 1}},
         "q"},
    };
    return all;
}

// A dataset of the case's reads holding the model of that text (the case's or its reduced one),
// parsed, at the case's values.
inline DataObject* datasetOf(const Case& c, const char* text) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = "off";
    d->xArray = DoubleArray(static_cast<int>(c.xs->size()), c.xs->data());
    d->yArray = DoubleArray(static_cast<int>(c.ys->size()), c.ys->data());
    d->updateRange();
    d->models.selectOrAdd("M", text);
    Equation& model = *d->currentModel();
    model.isValid(true, nullptr);
    for (const auto& [name, value] : c.start)
        if (EqnParam* p = model.findParam(name)) p->value = value;
    for (const auto& [name, value] : c.fixed) {
        if (EqnParam* p = model.findParam(name)) {
            p->value = value;
            p->fixed = 1;
        }
    }
    return d;
}

} // namespace switchedoff
