#pragma once

// Models and starts from which a parameter's derivative becomes 0 at every read (exp(-b*x) with
// b*x past some 40 at every x, a rate started where it has no influence, an amplitude started
// tiny): the library's fit and the dialog's cycles both take them. Each case names the start, a
// start from which the fit reaches the true minimum, and, when known, the parameter that must be
// told as stalled.

#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"

namespace heldcases {

struct Values {
    std::vector<std::pair<const char*, double>> values;
};

struct Case {
    const char* what;
    const char* text;
    const std::vector<double>* xs;
    const std::vector<double>* ys;
    Values start;
    Values good;          // a start that reaches the minimum
    const char* stalled;  // the parameter the fit must stop on; null: any honest end
    double stalledAt = 0; // its value there when it is known exactly (0: not checked)
};

inline const std::vector<double> boxX{1, 2, 3, 5, 7, 10};
inline const std::vector<double> boxY{109, 149, 149, 191, 213, 224};
inline const std::vector<double> misraX{77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                                        378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
inline const std::vector<double> misraY{10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                                        44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
// 3*exp(-0.15*x) + 0.5 at x 0..9 with a little of the reads' scatter.
inline const std::vector<double> decayX{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
inline const std::vector<double> decayY{3.52, 3.07, 2.69, 2.37, 2.13, 1.89, 1.74, 1.56, 1.41, 1.29};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"BoxBOD from 1, 1",
         "b1*(1-exp(-b2*x))",
         &boxX,
         &boxY,
         {{{"b1", 1}, {"b2", 1}}},
         {{{"b1", 100}, {"b2", 0.75}}},
         "b2"},
        {"BoxBOD from 1, 50",
         "b1*(1-exp(-b2*x))",
         &boxX,
         &boxY,
         {{{"b1", 1}, {"b2", 50}}},
         {{{"b1", 100}, {"b2", 0.75}}},
         "b2",
         50},
        {"Misra1a from 1, 1",
         "b1*(1-exp(-b2*x))",
         &misraX,
         &misraY,
         {{{"b1", 1}, {"b2", 1}}},
         {{{"b1", 500}, {"b2", 1e-4}}},
         "b2",
         1},
        {"sqrt of a parameter",
         "sqrt(a)*(1-exp(-b*x))",
         &boxX,
         &boxY,
         {{{"a", 1}, {"b", 50}}},
         {{{"a", 10000}, {"b", 0.75}}},
         "b",
         50},
        {"log of a parameter",
         "b1*(1-exp(-log(c)*x))",
         &boxX,
         &boxY,
         {{{"b1", 1}, {"c", 1e30}}},
         {{{"b1", 100}, {"c", 2}}},
         "c",
         1e30},
        {"decay from A 1e-13, k 0.1, C 1",
         "A*exp(-k*x)+C",
         &decayX,
         &decayY,
         {{{"A", 1e-13}, {"k", 0.1}, {"C", 1}}},
         {{{"A", 1}, {"k", 0.1}, {"C", 1}}},
         nullptr},
        {"decay from A 1e-300, k 0.1, C 1",
         "A*exp(-k*x)+C",
         &decayX,
         &decayY,
         {{{"A", 1e-300}, {"k", 0.1}, {"C", 1}}},
         {{{"A", 1}, {"k", 0.1}, {"C", 1}}},
         nullptr},
        {"decay from A -1e-12, k 1, C 0",
         "A*exp(-k*x)+C",
         &decayX,
         &decayY,
         {{{"A", -1e-12}, {"k", 1}, {"C", 0}}},
         {{{"A", 1}, {"k", 0.1}, {"C", 1}}},
         nullptr},
        {"decay from A 1e-10, k 0.01, C 2",
         "A*exp(-k*x)+C",
         &decayX,
         &decayY,
         {{{"A", 1e-10}, {"k", 0.01}, {"C", 2}}},
         {{{"A", 1}, {"k", 0.1}, {"C", 1}}},
         nullptr},
        {"decay from A 1e-13, k 60, C 1",
         "A*exp(-k*x)+C",
         &decayX,
         &decayY,
         {{{"A", 1e-13}, {"k", 60}, {"C", 1}}},
         {{{"A", 1}, {"k", 0.1}, {"C", 1}}},
         "k",
         60},
    };
    return all;
}

// A dataset of the case's reads holding its model (parsed) at the values.
inline DataObject* datasetAt(const Case& c, const Values& at) {
    auto* d = new DataObject();
    d->name = "held";
    d->xArray = DoubleArray(static_cast<int>(c.xs->size()), c.xs->data());
    d->yArray = DoubleArray(static_cast<int>(c.ys->size()), c.ys->data());
    d->updateRange();
    d->models.selectOrAdd("M", c.text);
    Equation& model = *d->currentModel();
    model.isValid(true, nullptr);
    for (const auto& [name, value] : at.values) model.findParam(name)->value = value;
    return d;
}

} // namespace heldcases
