/*
 * Computes the incomplete gamma functions by a series or a continued fraction, chosen by comparing
 * x with a + 1. Chi-square critical values are found by bisecting ChiSqFunction through
 * RootFinder, and a small per-thread cache keeps recent roots. Gaussian densities are evaluated as
 * well. Errors go to the console through consoleMessage and come back as neutral values.
 */
#include "core/statistics.h"

#include "foundation/typedarrays.h"

#include <cmath>
#include <iostream>

namespace {

constexpr int maxTerms = 200;
constexpr double relativePrecision = 3e-7;
constexpr int maxHalvings = 40;
constexpr double chiSquareTolerance = 1e-5;
constexpr double sqrtTwoPi = 2.50662827463100050242;

void consoleMessage(const char* text) {
    std::cerr << text << '\n';
}

} // namespace

// Lanczos form taken at y = x - 1: ln Γ(x) = (y + 0.5) ln(y + 5.5) - (y + 5.5) + ln(√(2π) s).
double logGamma(double x) {
    const double y = x - 1.0;
    double t = y + 5.5;
    t = (y + 0.5) * std::log(t) - t;
    const double s = 1.0 + 76.18009173 / (y + 1.0) - 86.50532033 / (y + 2.0) +
                     24.01409822 / (y + 3.0) - 1.231739516 / (y + 4.0) + 0.00120858003 / (y + 5.0) -
                     0.00000536382 / (y + 6.0);
    return t + std::log(sqrtTwoPi * s);
}

bool gser(double a, double x, double& result, double& lnGammaA) {
    lnGammaA = logGamma(a);
    if (x < 0.0) {
        consoleMessage("x<0 in gser.");
        return false;
    }
    if (x == 0.0) {
        result = 0.0;
        return true;
    }
    double ap = a;
    double term = 1.0 / a;
    double sum = term;
    bool converged = false;
    // Adds the terms x^n / (a (a+1) ... (a+n)) one by one. The loop stops once a term falls below
    // 3e-7 of the sum; after 200 terms without that, converged stays false.
    for (int n = 0; n < maxTerms; ++n) {
        ap += 1.0;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * relativePrecision) {
            converged = true;
            break;
        }
    }
    // The prefactor x^a e^-x / Γ(a) is formed in logs, so x^a and Γ(a) are never computed on their
    // own.
    result = sum * std::exp(a * std::log(x) - x - lnGammaA);
    return converged;
}

bool gammaContinuedFraction(double a, double x, double& result, double& lnGammaA) {
    lnGammaA = logGamma(a);
    double gold = 0.0;
    double fac = 1.0;
    double b1 = 1.0;
    double b0 = 0.0;
    double a0 = 1.0;
    double a1 = x;
    double g = 0.0;
    bool converged = false;
    for (int n = 1; n <= maxTerms && !converged; ++n) {
        const double an = n;
        const double ana = an - a;
        // fac, the reciprocal of the last a1, rescales the next step's terms. g = b1 / a1 is the
        // fraction's current value, and it has converged when its relative change is below 3e-7.
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = an * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            g = b1 * fac;
            converged = std::fabs(g - gold) / g < relativePrecision;
            gold = g;
        }
    }
    result = std::exp(a * std::log(x) - x - lnGammaA) * g;
    return converged;
}

double gammp(double a, double x) {
    if (x < 0.0 || a <= 0.0) {
        consoleMessage("Invalid arguments in gammp.");
        return 0.0;
    }
    double result = 0.0;
    double lnGammaA = 0.0;
    // The series is used for x < a + 1 and the continued fraction beyond that; the other function
    // is 1 minus the one computed. For example, a = 2, x = 2.5 takes the series.
    if (x < a + 1.0) {
        gser(a, x, result, lnGammaA);
        return result;
    }
    gammaContinuedFraction(a, x, result, lnGammaA);
    return 1.0 - result;
}

double gammq(double a, double x) {
    if (x < 0.0 || a <= 0.0) {
        consoleMessage("Invalid argument in gammq.");
        return 0.0;
    }
    double result = 0.0;
    double lnGammaA = 0.0;
    if (x < a + 1.0) {
        gser(a, x, result, lnGammaA);
        return 1.0 - result;
    }
    gammaContinuedFraction(a, x, result, lnGammaA);
    return result;
}

double ChiSqFunction::value(double x) {
    // At x = 0 gammq is 1, so the value is P. It falls as x grows and reaches 0 where Q equals 1 -
    // P.
    return gammq(0.5 * nu, 0.5 * x) + P - 1.0;
}

bool RootFinder(RootFunction& f, double& root) {
    root = 0.0;
    const double fLo = f.value(f.lo);
    double fMid = f.value(f.hi);
    if (fLo * fMid >= 0.0) {
        consoleMessage("Error in RootFinder:  Root not bracketed.");
        return false;
    }
    // start is the end where f is negative, and step points toward the other end. Each halving
    // moves start to the midpoint when f there is not positive. With lo = 0, hi = 10 and f(0) < 0,
    // the first midpoint is 5.
    double start = fLo < 0.0 ? f.lo : f.hi;
    double step = fLo < 0.0 ? f.hi - f.lo : f.lo - f.hi;
    for (int n = 0; n < maxHalvings; ++n) {
        step *= 0.5;
        const double mid = start + step;
        fMid = f.value(mid);
        if (fMid <= 0.0) start = mid;
        if (std::fabs(step) < f.tolerance || fMid == 0.0) break;
    }
    root = start;
    return true;
}

double chiSquareCritical(double nu, double p, double hi) {
    // Every fit asks again for the value of its parameter count and probability: the last few
    // found are kept, per thread (a search that failed is made again, with its message).
    struct Found {
        double nu, p, hi, root;
    };
    // A ring of 8 entries: count grows to 8 and next wraps, so a ninth distinct search overwrites
    // entry 0.
    constexpr int kept = 8;
    thread_local Found found[kept];
    thread_local int count = 0, next = 0;
    for (int k = 0; k < count; ++k)
        if (found[k].nu == nu && found[k].p == p && found[k].hi == hi) return found[k].root;
    ChiSqFunction f(0.0, hi, chiSquareTolerance, nu, p);
    double root = 0.0;
    if (RootFinder(f, root)) {
        found[next] = {nu, p, hi, root};
        next = (next + 1) % kept;
        count = count < kept ? count + 1 : kept;
    }
    return root;
}

double gaussian(const double params[3], double x) {
    const double amplitude = params[0];
    const double mean = params[1];
    const double sigma = params[2];
    if (sigma <= 0.0) return 0.0;
    const double z = (x - mean) / sigma;
    return amplitude / (sigma * sqrtTwoPi) * std::exp(-0.5 * z * z);
}

void gaussianArray(const double params[3], const DoubleArray& x, DoubleArray& out) {
    // When out cannot be resized, nothing is written.
    if (!out.setSize(x.count())) return;
    for (int i = 0; i < x.count(); ++i) out.at(i) = gaussian(params, x.at(i));
}
