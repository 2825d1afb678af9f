#pragma once

// Fits that a damped step brings close to the relative change of the fit dialog's epsilon while
// they still stand far from their minimum: every NIST problem the expression language states, from
// both starts, a line in log(c) started where the gradient is steep, and a square root started
// just inside its domain over 10,000 reads. Each case knows the least chi-square its model can
// reach, found without the engine, so that a fit told converged can be held to it. The library's
// fit and the dialog's cycles both take them.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "foundation/typedarrays.h"

namespace minimumcases {

// The fit dialog's own settings.
constexpr double dialogEpsilon = 1e-4;
constexpr int dialogMaxCycles = 200;
// How far above its minimum a fit told converged at the dialog's epsilon may stand.
constexpr double withinMinimum = 1.001;

struct MinimumCase {
    std::string what;
    // A new dataset holding the model at its start as the current one (parsed).
    std::unique_ptr<DataObject> (*make)(const MinimumCase&);
    // The least chi-square of the model over the reads.
    double (*minimum)(const MinimumCase&);
    std::string nist;
    int start = 0;
    // The undamped step from where the damped ones stall gets there: the fit must converge.
    bool converges = false;
    // Names the case in a test's messages.
    friend void PrintTo(const MinimumCase& c, std::ostream* os) { *os << c.what; }
};

// A description's letters and digits only: a test's name.
inline std::string testName(const std::string& what) {
    std::string name;
    for (char ch : what)
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

// The case's description as a test's name.
inline std::string caseName(const MinimumCase& c) {
    return testName(c.what);
}

// The least squares of y = u + m*x over the reads.
inline double lineMinimum(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    return syy - sxy * sxy / sxx;
}

inline std::unique_ptr<DataObject> datasetOf(const char* name, const std::vector<double>& x,
                                             const std::vector<double>& y, const char* text,
                                             std::vector<std::pair<const char*, double>> start) {
    ensureCoreStartup();
    auto d = std::make_unique<DataObject>();
    d->name = name;
    d->xArray = DoubleArray(static_cast<int>(x.size()), x.data());
    d->yArray = DoubleArray(static_cast<int>(y.size()), y.data());
    d->updateRange();
    d->models.selectOrAdd("M", text);
    Equation& model = *d->currentModel();
    model.isValid(true, nullptr);
    for (const auto& [param, value] : start) model.findParam(param)->value = value;
    return d;
}

// log(c) + m*x: linear in log(c) and m, least squares at c 0.3389, m -1.7819.
inline const std::vector<double> logX{0, 1.459, 2.918, 4.377, 5.836, 7.296, 8.755};
inline const std::vector<double> logY{-1.083, -3.690, -6.280, -8.875, -11.472, -14.086, -16.689};

inline std::unique_ptr<DataObject> logLine(const MinimumCase&) {
    return datasetOf("logline", logX, logY, "log(c) + m*x", {{"c", 0.8452}, {"m", 12559.5}});
}

// 1000 + 2*sqrt(1.00001 - x) with a normal noise of 1e-3, x evenly over 0 .. 0.9999.
struct EdgeReads {
    std::vector<double> x, y;
};

inline const EdgeReads& edgeReads() {
    static const EdgeReads reads = [] {
        constexpr int n = 10000;
        EdgeReads r;
        uint64_t state = 0x2545f4914f6cdd1dULL;
        auto uniform = [&state] { // xorshift64*, in (0, 1)
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            return ((state * 0x2545f4914f6cdd1dULL >> 11) + 0.5) * 0x1.0p-53;
        };
        for (int i = 0; i < n; ++i) {
            const double x = 0.9999 * i / (n - 1);
            const double noise =
                std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform()) * 1e-3;
            r.x.push_back(x);
            r.y.push_back(1000 + 2 * std::sqrt(1.00001 - x) + noise);
        }
        return r;
    }();
    return reads;
}

// The least squares of b + k*sqrt(T - x) at T: b and k by their linear regression.
inline double edgeAt(double T) {
    const EdgeReads& r = edgeReads();
    std::vector<double> s;
    for (double x : r.x) s.push_back(std::sqrt(T - x));
    return lineMinimum(s, r.y);
}

// The least squares over T, by golden sections of log(T - 0.9999) after a scan.
inline double edgeMinimum(const MinimumCase&) {
    static const double least = [] {
        auto f = [](double u) { return edgeAt(0.9999 + std::exp(u)); };
        constexpr double scan = 0.1;
        double best = f(std::log(1e-9)), bestU = std::log(1e-9);
        for (double u = bestU + scan; u < 0.0; u += scan)
            if (const double v = f(u); v < best) best = v, bestU = u;
        const double g = (std::sqrt(5.0) - 1) / 2;
        double lo = bestU - scan, hi = bestU + scan;
        double u1 = hi - g * (hi - lo), u2 = lo + g * (hi - lo);
        double f1 = f(u1), f2 = f(u2);
        for (int k = 0; k < 80; ++k) {
            if (f1 < f2) {
                hi = u2, u2 = u1, f2 = f1;
                u1 = hi - g * (hi - lo), f1 = f(u1);
            } else {
                lo = u1, u1 = u2, f1 = f2;
                u2 = lo + g * (hi - lo), f2 = f(u2);
            }
        }
        return std::min(f1, f2);
    }();
    return least;
}

inline std::unique_ptr<DataObject> edge(const MinimumCase&) {
    const EdgeReads& r = edgeReads();
    return datasetOf("edge", r.x, r.y, "b + k*sqrt(T - x)",
                     {{"T", 1.00003}, {"b", 1000}, {"k", 0.001}});
}

inline double logLineMinimum(const MinimumCase&) {
    return lineMinimum(logX, logY);
}

inline double certifiedMinimum(const MinimumCase& c) {
    nist::Problem problem;
    std::string error;
    return nist::readProblem(c.nist, problem, error) ? problem.certifiedRss : 0.0;
}

inline std::unique_ptr<DataObject> nistProblem(const MinimumCase& c) {
    ensureCoreStartup();
    nist::Problem problem;
    std::string error;
    if (!nist::readProblem(c.nist, problem, error)) return nullptr;
    std::unique_ptr<DataObject> d = nist::userDataset(problem, nist::findModel(c.nist)->text);
    Equation& model = *d->currentModel();
    if (!model.isValid(false, nullptr) || !nist::setStart(model, problem, c.start)) return nullptr;
    return d;
}

inline const std::vector<MinimumCase>& cases() {
    static const std::vector<MinimumCase> all = [] {
        std::vector<MinimumCase> out;
        out.push_back(
            {"log(c) + m*x from c 0.8452, m 12559.5", logLine, logLineMinimum, "", 0, true});
        out.push_back({"sqrt over 10,000 reads from T 1.00003", edge, edgeMinimum, "", 0, true});
        for (const nist::Model& model : nist::models()) {
            if (!*model.text) continue;
            nist::Problem problem;
            std::string error;
            if (!nist::readProblem(model.name, problem, error)) continue;
            for (int start : {1, 2})
                out.push_back({std::string(model.name) + " from start " + std::to_string(start),
                               nistProblem, certifiedMinimum, model.name, start, false});
        }
        return out;
    }();
    return all;
}

} // namespace minimumcases
