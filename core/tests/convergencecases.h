#pragma once

// Fits whose convergence a single solve of the normal equations misjudges: where a parameter has
// lost nearly all its influence the system cannot be solved or predicts nothing true (a Hill curve
// whose K and rate act alike, an exponential whose rate ran off), where it is ill-conditioned its
// prediction is rounding (a double exponential at its minimum), and at the edge of the model's
// domain (a square root at 0) the step it predicts cannot be taken. A fit stands at a minimum where
// a tight fit from there goes no more than 0.1 % lower.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/minimumcases.h"

namespace convergencecases {

struct ConvergenceCase {
    std::string what;
    std::string text;
    std::vector<double> x, y;
    // The start, in the order the text names the parameters; a held one is fixed there.
    std::vector<std::pair<const char*, double>> start;
    const char* held = nullptr;
    // At the dialog's settings the fit must complete within this many cycles (0: it may stop,
    // but is told completed only at a minimum).
    int completesWithin = 0;
    // The minimum lies on the edge of the model's domain at this parameter: the fit completes or
    // stops naming it, never at the maximum of cycles.
    const char* edge = nullptr;
    friend void PrintTo(const ConvergenceCase& c, std::ostream* os) { *os << c.what; }
};

// The case's description as a test's name.
inline std::string caseName(const ConvergenceCase& c) {
    return minimumcases::testName(c.what);
}

inline std::unique_ptr<DataObject> make(const ConvergenceCase& c) {
    std::unique_ptr<DataObject> d =
        minimumcases::datasetOf("reads", c.x, c.y, c.text.c_str(), c.start);
    if (c.held) d->currentModel()->findParam(c.held)->fixed = 1;
    return d;
}

// The model's free parameters as a fit left them, handed to a tight fit from there: the chi-square
// it reaches (at most the one it started from).
inline double tightFrom(const ConvergenceCase& c, const Equation& ended, double chiSquare) {
    std::unique_ptr<DataObject> d = make(c);
    Equation& model = *d->currentModel();
    for (const auto& [name, value] : c.start) {
        (void)value;
        model.findParam(name)->value = ended.findParam(name)->value;
    }
    EqnNLR tight(&model, 0.95);
    tight.fit(1e-14, 20000);
    const double reached = tight.oldChiSquare();
    return reached >= 0.0 && reached < chiSquare ? reached : chiSquare;
}

// Whether a fit that ended at chiSquare stands at a minimum: a tight fit from there goes no more
// than 0.1 % lower.
inline bool atMinimum(const ConvergenceCase& c, const Equation& ended, double chiSquare) {
    return tightFrom(c, ended, chiSquare) * 1.001 >= chiSquare;
}

inline const std::vector<ConvergenceCase>& cases() {
    static const std::vector<ConvergenceCase> list{
        {"Hill with its rate lost beside K",
         "Vm*x^h/(K^h + x^h)",
         {3.5128258100099075, 4.8079721652520977, 22.516662752046468, 26.030613311286533,
          31.559816213455935, 31.991287908476661, 46.122710642909276},
         {1.0449863633200667, 4.4083484114370544, 96.059763915691335, 100.6735125495062,
          105.50770796998225, 105.12779229376821, 108.97480647918415},
         {{"Vm", 170.287}, {"h", 5.2868}, {"K", 2.89755}}},
        {"A single exponential with its rate run off",
         "A*exp(-k*x) + C",
         {0.037849186151354262, 0.12656022466441741, 0.45260114506594423, 0.52833475669873797,
          0.73511512952882541, 1.2251904800088778, 1.227747635830774, 1.2758454944538102,
          1.9026242390231154, 1.9784310235675457, 2.9826587579597987, 3.2601981005697103,
          3.5011039365348888, 3.9010839767956895},
         {19.469912559671648, 16.772705892628402, 13.35954739939725, 12.362982139933441,
          9.4337777536155176, 8.1368218789591946, 6.0982606810222455, 5.7055247757525906,
          3.906344478759614, 4.4320410828945977, 2.4287977697730061, 4.5637832607729809,
          3.3518833530108485, 4.7185711289964836},
         {{"A", 52.0799}, {"k", 16.1487}, {"C", 0.758218}}},
        {"A double exponential at an ill-conditioned minimum",
         "A1*exp(-k1*x) + A2*exp(-k2*x) + C",
         {0.37992783565679239, 5.2056161847018814, 5.7100438229833426, 7.1263061452073764,
          8.9546351051118496,  14.348021133394987, 15.381793750130992, 21.823079146654127,
          24.313563021832223,  25.850268710296561, 31.72391495449893,  41.873253784228815,
          46.593686715442765,  52.36728014491171,  54.267377948046061, 56.620700450722779,
          69.931451484143722,  72.450636668993965, 73.892346525685312, 75.672521334001686,
          77.274345747733747},
         {74.07483233829231,  47.941504131166319, 45.832302563257684, 41.667875088323775,
          36.522859236101866, 24.39516519930087,  22.583445783329289, 15.293870211357167,
          13.694623200736771, 12.976895762177682, 11.315117280038971, 8.4808914550401173,
          7.7920860460657515, 8.1832294019426826, 6.5570320765231225, 7.339784431218483,
          5.9071577348057271, 6.324288076977437,  6.3375084103400008, 6.1332016299845913,
          7.0422856259261248},
         {{"A1", 11.9669}, {"k1", 4.43489}, {"A2", 65.025}, {"k2", 0.0897499}, {"C", 6.86902}},
         nullptr,
         10},
        {"A square root whose minimum is the edge of its domain",
         "sqrt(v)*x + c",
         {0.22393819220858258, 0.28814753206246269, 0.46801379549635369, 3.5325153643882778,
          3.5662596653198353, 4.2688653264745131},
         {15.012917146199651, 15.063086747529345, 15.117500105048988, 16.660498133542667,
          16.479643323989638, 17.022140587365957},
         {{"v", 0.264385}, {"c", 17.0239}},
         "c",
         0,
         "v"},
    };
    return list;
}

} // namespace convergencecases
