#pragma once

// Seeded random fits of the kinetic models people fit: lines, single and double exponentials,
// rises, Michaelis-Menten, Hill, a line in log(c), square roots whose minimum may lie at the edge
// of their domain; started near (within some 30 %) or far (a tenth to ten times, now and then of
// the other sign) from the parameters that made the reads, one in four with a parameter held at
// its start. Each fit is made again from its seed alone, so one that goes wrong can be named.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "foundation/typedarrays.h"

namespace randomfits {

// One fit: its model, the parameters that made the reads, its start and the reads.
struct RandomFit {
    uint32_t seed = 0;
    std::string family;
    std::string text;
    std::vector<std::string> names;
    std::vector<double> truth;
    std::vector<double> start;
    int held = -1; // the parameter fixed at its start value, -1 for none
    bool far = false;
    std::vector<double> x, y;
};

namespace detail {

struct Family {
    const char* name;
    const char* text;
    std::vector<std::string> names;
};

inline const std::vector<Family>& families() {
    static const std::vector<Family> list{
        {"line", "m*x + b", {"m", "b"}},
        {"exp", "A*exp(-k*x) + C", {"A", "k", "C"}},
        {"dexp", "A1*exp(-k1*x) + A2*exp(-k2*x) + C", {"A1", "k1", "A2", "k2", "C"}},
        {"rise", "A*(1 - exp(-k*x)) + C", {"A", "k", "C"}},
        {"mm", "Vm*x/(K + x)", {"Vm", "K"}},
        {"hill", "Vm*x^h/(K^h + x^h)", {"Vm", "h", "K"}},
        {"logline", "log(c) + m*x", {"c", "m"}},
        {"sqrtedge", "b + k*sqrt(T - x)", {"b", "k", "T"}},
        {"sqrtv", "sqrt(v)*x + c", {"v", "c"}},
    };
    return list;
}

} // namespace detail

// The fit of the given seed.
inline RandomFit make(uint32_t seed) {
    std::mt19937_64 rng(seed * 2654435761u + 12345u);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto normal = [&]() { return std::normal_distribution<double>(0.0, 1.0)(rng); };
    const auto& families = detail::families();
    const auto& f = families[rng() % families.size()];
    RandomFit r;
    r.seed = seed;
    r.family = f.name;
    r.text = f.text;
    r.names = f.names;
    const int n = 6 + static_cast<int>(rng() % 35);
    double xmax = std::pow(10.0, uniform(-0.5, 2.0));
    std::vector<double>& t = r.truth;
    const std::string fam = f.name;
    double noise = std::pow(10.0, uniform(-3.0, -1.0));
    if (fam == "line") {
        t = {uniform(-5, 5), uniform(-10, 10)};
    } else if (fam == "exp" || fam == "rise") {
        t = {uniform(1, 100), uniform(0.5, 5) / xmax, uniform(-5, 5)};
    } else if (fam == "dexp") {
        const double k2 = uniform(0.5, 3) / xmax;
        t = {uniform(5, 100), k2 * uniform(3, 50), uniform(5, 100), k2, uniform(0, 10)};
    } else if (fam == "mm") {
        t = {uniform(1, 200), uniform(0.1, 1) * xmax};
    } else if (fam == "hill") {
        t = {uniform(1, 200), uniform(0.5, 6), uniform(0.1, 1) * xmax};
    } else if (fam == "logline") {
        t = {std::pow(10.0, uniform(-3, 3)), uniform(-5, 5)};
    } else if (fam == "sqrtedge") {
        t = {uniform(-10, 1000), uniform(0.5, 5), xmax * (1 + std::pow(10.0, uniform(-6, -1)))};
    } else { // sqrtv: a slope near 0 puts the minimum at the edge v = 0
        const double s = uniform(-0.5, 2.0);
        t = {s * std::fabs(s), uniform(-5, 20)};
    }
    std::vector<double> xs(n);
    for (double& v : xs) v = uniform(0.0, xmax);
    std::sort(xs.begin(), xs.end());
    if (fam == "mm" || fam == "hill" || fam == "logline" || fam == "sqrtv")
        for (double& v : xs) v = std::max(v, 1e-3 * xmax);
    r.x = xs;
    // The reads: the model at the truth plus a noise relative to the values' spread.
    std::vector<double> clean(n);
    for (int i = 0; i < n; ++i) {
        const double x = xs[i];
        double v = 0.0;
        if (fam == "line")
            v = t[0] * x + t[1];
        else if (fam == "exp")
            v = t[0] * std::exp(-t[1] * x) + t[2];
        else if (fam == "rise")
            v = t[0] * (1 - std::exp(-t[1] * x)) + t[2];
        else if (fam == "dexp")
            v = t[0] * std::exp(-t[1] * x) + t[2] * std::exp(-t[3] * x) + t[4];
        else if (fam == "mm")
            v = t[0] * x / (t[1] + x);
        else if (fam == "hill")
            v = t[0] * std::pow(x, t[1]) / (std::pow(t[2], t[1]) + std::pow(x, t[1]));
        else if (fam == "logline")
            v = std::log(t[0]) + t[1] * x;
        else if (fam == "sqrtedge")
            v = t[0] + t[1] * std::sqrt(t[2] - x);
        else
            v = (t[0] >= 0 ? std::sqrt(t[0]) : -std::sqrt(-t[0])) * x + t[1];
        clean[i] = v;
    }
    const auto [lo, hi] = std::minmax_element(clean.begin(), clean.end());
    const double spread = std::max(*hi - *lo, 1e-3 * std::max(1.0, std::fabs(*hi)));
    r.y.resize(n);
    for (int i = 0; i < n; ++i) r.y[i] = clean[i] + noise * spread * normal();
    if (fam == "sqrtv" && t[0] < 0) r.truth[0] = 0.01;
    // The start: near (within some 30 %) or far (a tenth to ten times).
    r.far = rng() % 2 == 1;
    r.start = r.truth;
    for (std::size_t j = 0; j < r.start.size(); ++j) {
        double& s = r.start[j];
        if (r.far)
            s *= std::pow(10.0, uniform(-1, 1)) * (rng() % 10 == 0 ? -1.0 : 1.0);
        else
            s *= 1 + 0.3 * normal();
        if (s == 0.0) s = uniform(0.1, 1);
    }
    // Domains: a start the model can be evaluated at.
    if (fam == "logline") r.start[0] = std::fabs(r.start[0]);
    if (fam == "sqrtv") r.start[0] = std::fabs(r.start[0]);
    if (fam == "sqrtedge") r.start[2] = std::max(r.start[2], xs.back() * (1 + 1e-3));
    if (fam == "hill" || fam == "mm") r.start.back() = std::fabs(r.start.back());
    if (rng() % 4 == 0) r.held = static_cast<int>(rng() % r.start.size());
    return r;
}

// The dataset of the fit with its model at the given parameter values (the start when empty).
inline std::unique_ptr<DataObject> dataset(const RandomFit& r, const std::vector<double>& at = {}) {
    ensureCoreStartup();
    auto d = std::make_unique<DataObject>();
    d->name = "random";
    d->xArray = DoubleArray(static_cast<int>(r.x.size()), r.x.data());
    d->yArray = DoubleArray(static_cast<int>(r.y.size()), r.y.data());
    d->updateRange();
    d->models.selectOrAdd("M", r.text.c_str());
    Equation& model = *d->currentModel();
    model.isValid(true, nullptr);
    const std::vector<double>& values = at.empty() ? r.start : at;
    for (std::size_t j = 0; j < r.names.size(); ++j) {
        EqnParam* p = model.findParam(r.names[j].c_str());
        p->value = values[j];
        if (static_cast<int>(j) == r.held) p->fixed = 1;
    }
    return d;
}

// The parameters of a model in the fit's order.
inline std::vector<double> valuesOf(const RandomFit& r, const Equation& model) {
    std::vector<double> v;
    for (const auto& name : r.names) v.push_back(model.findParam(name.c_str())->value);
    return v;
}

// The chi-square a tight fit started at these values reaches (the held parameter stays held).
inline double tightChiSquare(const RandomFit& r, const std::vector<double>& at, double ended,
                             int* converged = nullptr) {
    std::unique_ptr<DataObject> d = dataset(r, at);
    EqnNLR fit(d->currentModel(), 0.95);
    const bool ok = fit.fit(1e-14, 20000);
    if (converged) *converged = ok ? 1 : 0;
    const double reached = fit.oldChiSquare();
    if (!(reached >= 0.0) || !std::isfinite(reached)) return ended;
    return std::min(reached, ended);
}

} // namespace randomfits
