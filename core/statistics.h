#pragma once

class DoubleArray;

// Numerical statistics: log-gamma, the regularised incomplete gamma functions, a bisection root
// finder, the chi-square critical value and the Gaussian density. Bad arguments are reported on the
// console error stream and answered with a neutral result; nothing here throws.

// ln Γ(x) for x > 0 (six-term Lanczos series, about 1e-10 relative).
double logGamma(double x);

// Series for P(a, x). lnGammaA receives ln Γ(a). For x < 0 writes "x<0 in gser." and returns false
// with result unwritten; otherwise result receives the sum and the answer is whether it converged
// within 200 terms.
bool gser(double a, double x, double& result, double& lnGammaA);

// Continued fraction for Q(a, x) (meant for x >= a + 1). result receives the last value; the
// answer is whether it converged within 200 iterations.
bool gammaContinuedFraction(double a, double x, double& result, double& lnGammaA);

// The regularised lower incomplete gamma function P(a, x); 0.0 with a console message when x < 0
// or a <= 0.
double gammp(double a, double x);
// Q(a, x) = 1 - P(a, x); 0.0 with a console message when x < 0 or a <= 0.
double gammq(double a, double x);

// A function whose root RootFinder looks for on [lo, hi], down to an interval of tolerance.
class RootFunction {
public:
    double lo = 0.0;
    double hi = 0.0;
    double tolerance = 0.0;

    RootFunction() = default;
    RootFunction(double lo, double hi, double tolerance) : lo(lo), hi(hi), tolerance(tolerance) {}
    virtual ~RootFunction() = default;
    virtual double value(double x) = 0;
};

// gammq(nu/2, x/2) + P - 1: zero at the chi-square value exceeded with probability 1 - P.
class ChiSqFunction : public RootFunction {
public:
    double nu = 0.0;
    double P = 0.0;

    ChiSqFunction(double lo, double hi, double tolerance, double nu, double P)
        : RootFunction(lo, hi, tolerance), nu(nu), P(P) {}
    double value(double x) override;
};

// Bisection on [f.lo, f.hi], moving from the end where f is negative, for at most 40 halvings.
// root receives the last point where f was not positive. When f does not change sign over the
// interval, writes "Error in RootFinder:  Root not bracketed.", leaves root at 0 and returns false.
bool RootFinder(RootFunction& f, double& root);

// The x in [0, hi] where gammq(nu/2, x/2) = 1 - p, within 1e-5; 0.0 when it is not bracketed.
double chiSquareCritical(double nu, double p, double hi);

// The Gaussian density: amplitude / (sigma √(2π)) exp(-((x - mean) / sigma)² / 2); 0.0 when sigma
// <= 0. params holds amplitude, mean and sigma in this order.
double gaussian(const double params[3], double x);

// out is sized to x's count and receives gaussian(params, x[i]) for every element.
void gaussianArray(const double params[3], const DoubleArray& x, DoubleArray& out);
