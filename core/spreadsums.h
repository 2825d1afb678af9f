#pragma once

// Sums for means, standard deviations and straight lines that a level far above the spread cannot
// swamp. Plain sums of values and their squares lose the spread to rounding when the values lie
// close together (equal x values keep a residue that reads as a spread, y = 100000.1 .. 100000.3
// give an SD of 0.10001): here every value enters as its deviation from a point of the data,
// first the first value, so that equal values give exactly no spread. When that point lies far
// out (the deviations' own sum swamps their squares), or the deviations are so small or large
// that their squares would leave the range of full precision (subnormal values, squares that
// underflow to 0 or overflow, deviations beyond the largest double), the values are walked again
// about the mean found, scaled by a power of two, until the sums serve (a few walks at most). The
// data are in memory, and for the usual data one walk is all it takes.
//
// The dataset numerics and a plate well's statistics both use these, so that they agree to the
// last bit over the same values in the same order.

#include <algorithm>
#include <cmath>
#include <cstdint>

// The sums of one quantity's values about a centre, the deviations scaled by a power of two.
struct SpreadSums {
    double n = 0;
    double centre = 0;  // the deviations are taken from this value...
    double scale = 1;   // ... and multiplied by this power of two (1 in the first walk)
    double sum = 0;     // of the scaled deviations
    double squares = 0; // of the squared scaled deviations

    // Starts the sums about a value (the first one used): centre := v, scale 1.
    void start(double v) {
        *this = SpreadSums();
        centre = v;
    }
    // Adds a value in the first walk (scale 1).
    void add(double v) {
        ++count_;
        deviation(v);
    }
    // Adds a value in a walk with a scale.
    void addScaled(double v) {
        ++count_;
        scaledDeviation(v);
    }
    // Takes the count of the values added: due after every walk.
    void counted() { n = static_cast<double>(count_); }
    // add and addScaled without the count (the caller counts); return the (scaled) deviation.
    double deviation(double v) {
        const double d = v - centre;
        sum += d;
        squares += d * d;
        return d;
    }
    // Scaled before the difference is taken: values further apart than the largest double have
    // a scaled deviation (the scaling of each is exact, so the deviation rounds as it would).
    double scaledDeviation(double v) {
        const double d = v * scale - centre * scale;
        sum += d;
        squares += d * d;
        return d;
    }
    // Takes the count of a walk that the caller counted.
    void counted(int64_t count) {
        count_ = count;
        counted();
    }
    // Whether the sums need another walk over the same values: then centre and scale are those of
    // that walk and the sums are 0. False, with nothing changed, when these sums serve, and when
    // a value is no number (nothing mends that).
    bool refine() {
        if (n == 0 || std::isnan(squares)) return false;
        const int exponent = std::ilogb(scale);
        if (!std::isfinite(squares) || !std::isfinite(sum)) {
            // Squares or deviations beyond the largest double (or a value that is infinite, which
            // the smallest scale leaves so): the values scaled down as far as the doubles go.
            if (exponent <= MinExponent) return false;
            const double c = centre;
            start(c);
            scale = std::ldexp(1.0, MinExponent);
            return true;
        }
        double newCentre = centre;
        double newScale = scale;
        // The squares about the centre exceed those about the mean by sum^2 / n; where that
        // excess is most of them, their difference keeps few digits.
        if (squares > 16 * centred()) newCentre = mean();
        // Typical (scaled) deviations below 2^-300 or above 2^300 are brought near 1, so that their
        // squares and products stay clear of the subnormal range and of overflow.
        const double typical = squares > 0 ? std::sqrt(squares / n) : std::fabs(sum) / n;
        if (typical > 0 && (typical < 0x1p-300 || typical > 0x1p300))
            newScale = std::ldexp(
                1.0, std::clamp(exponent - std::ilogb(typical), MinExponent, MaxExponent));
        else if (typical == 0 && exponent == 0 && n >= 2 && std::fabs(centre) < 0x1p-400)
            // No spread, or deviations whose squares all underflow to 0 and whose sum cancels
            // (only values this close to 0 can differ by so little): the values scaled up as far
            // as the doubles go, where the least deviation (2^-1074) has a square of full
            // precision and the largest one whose square underflows a square far from overflow.
            newScale = std::ldexp(1.0, MaxExponent);
        if (newCentre == centre && newScale == scale) return false;
        start(newCentre);
        scale = newScale;
        return true;
    }
    // The walks that refine may ask for after the first: enough for the rare data that need a
    // scale first and then a centre.
    static constexpr int MaxRefinements = 3;
    // Zeros the sums for another walk about the same centre and scale.
    void restart() {
        const double c = centre, s = scale;
        start(c);
        scale = s;
    }
    // The mean of the values; the centre without values. Values scaled down (beyond 2^300) are
    // averaged in scaled units, where the mean deviation of values of either sign near the largest
    // double does not overflow on its way to a mean that does not.
    double mean() const {
        if (n == 0) return centre;
        if (scale < 1) return (centre * scale + sum / n) / scale;
        return centre + sum / n / scale;
    }
    // The sum of the squared scaled deviations from the mean; rounding never makes it negative (a
    // number that is not one stays so).
    double centred() const {
        const double c = n > 0 ? squares - sum * sum / n : 0.0;
        return c < 0 ? 0.0 : c;
    }
    // The sample standard deviation; 0 below two values.
    double sd() const { return n >= 2 ? std::sqrt(centred() / (n - 1)) / scale : 0.0; }

private:
    // The powers of two the scale keeps to: 2^-1022 is the least normal double, 2^1023 the
    // greatest power of two.
    static constexpr int MinExponent = -1022, MaxExponent = 1023;

    int64_t count_ = 0;
};

// The sums of a straight line: those of x and of y, and of the products of their deviations.
struct LineSums {
    SpreadSums x, y;
    double products = 0;

    void start(double xv, double yv) {
        x.start(xv);
        y.start(yv);
        products = 0;
        count_ = 0;
    }
    void add(double xv, double yv) {
        ++count_;
        products += x.deviation(xv) * y.deviation(yv);
    }
    void addScaled(double xv, double yv) {
        ++count_;
        products += x.scaledDeviation(xv) * y.scaledDeviation(yv);
    }
    void counted() {
        x.counted(count_);
        y.counted(count_);
    }
    // SpreadSums::refine for both; another walk over both when either needs one.
    bool refine() {
        const bool again = x.refine() | y.refine();
        if (!again) return false;
        if (x.n > 0) x.restart();
        if (y.n > 0) y.restart();
        products = 0;
        count_ = 0;
        return true;
    }

private:
    int64_t count_ = 0;
};

// What a walk adds its values to: add is the first walk's (unscaled), the second's scales.
template <class Sums>
struct ScaledWalk {
    Sums& sums;
    void add(double v) { sums.addScaled(v); }
    void add(double xv, double yv) { sums.addScaled(xv, yv); }
};

// The sums of a first walk, refined: walked again while refine asks (a few times at most). Out
// of line, and given copies of the sums and of the walk: neither the sums of the first walk nor
// what it reads have their address taken by a call, so that the compiler keeps them in registers
// through that walk, the only one for the usual data (were an address taken, the values read
// could be the sums, for all it knows, and each value would cost a store and a load).
template <class Sums, class Walk>
[[gnu::noinline]] Sums refined(Sums sums, Walk walk) {
    ScaledWalk<Sums> scaled{sums};
    // refine readies the sums for the walk it asks for: it is asked only where a walk may follow.
    for (int again = 0; again < SpreadSums::MaxRefinements; ++again) {
        if (!sums.refine()) break;
        walk(scaled);
        sums.counted();
    }
    return sums;
}

// Walks the values walk(sums) feeds (it calls sums.add for each, in order, the same each time;
// walk takes its argument as auto&), about the first value, and again while refine asks.
template <class Sums, class Walk>
void sumsAbout(Sums& sums, const Walk& walk) {
    walk(sums);
    sums.counted();
    sums = refined(sums, walk);
}

// The least-squares line y = slope * x + intercept with the standard deviations of both (n - 2
// degrees of freedom). All four 0 with fewer than two points or no spread of x; the two SDs 0 for
// two points.
struct LineFit {
    double slope = 0, intercept = 0, sdSlope = 0, sdIntercept = 0;
    double meanX = 0, meanY = 0;
    double scaledSlope = 0; // in the scaled deviations of the sums

    // The line of the sums; sdSlope and sdIntercept come with residuals(). The sums are taken as
    // a copy, as lineFrom takes them: their walk's own sums have their address taken by no call
    // (see refined).
    explicit LineFit(LineSums s) {
        const double cxx = s.x.centred();
        // Points all at one x have no spread of x (0), and neither have points whose x is
        // infinite, whose deviations are no numbers: no line goes through either.
        if (s.x.n < 2 || !(cxx > 0)) return;
        const double n = s.x.n;
        scaledSlope = (s.products - s.x.sum * s.y.sum / n) / cxx;
        sx_ = s.x.scale;
        sy_ = s.y.scale;
        meanX = s.x.mean();
        meanY = s.y.mean();
        slope = unscaled(scaledSlope);
        // The means in the scaled deviations' units, whose digits a mean of subnormal values
        // lacks once unscaled.
        scaledMeanX_ = s.x.centre * sx_ + s.x.sum / n;
        scaledMeanY_ = s.y.centre * sy_ + s.y.sum / n;
        // meanY - slope * meanX in scaled units: a mean x of 0 takes no part even where the
        // slope is beyond the doubles.
        intercept = std::ldexp(scaledMeanY_ - scaledSlope * scaledMeanX_, -std::ilogb(sy_));
        n_ = n;
        cxx_ = cxx;
    }
    // Whether the line has a slope: two points or more, not all at one x and none at an infinite
    // x (a line through points of one x is none, though its four figures read 0).
    bool hasSlope() const { return n_ >= 2; }
    // Whether the SDs need residuals: a line through more than two points.
    bool wantsResiduals() const { return n_ > 2; }
    // Whether the deviations are scaled: residual() then, else plainResidual().
    bool scaled() const { return sx_ != 1 || sy_ != 1; }
    // The scaled residual of a point (each value scaled before a difference is taken, as in
    // SpreadSums::scaledDeviation).
    double residual(double xv, double yv) const {
        return (yv * sy_ - scaledMeanY_) - scaledSlope * (xv * sx_ - scaledMeanX_);
    }
    double plainResidual(double xv, double yv) const {
        return (yv - meanY) - scaledSlope * (xv - meanX);
    }
    // The SDs from the sum of the squared residuals of the line's points.
    void residuals(double squaredResiduals) {
        if (!wantsResiduals()) return;
        // Square roots before quotients: s2 / cxx can leave the range where the slope's SD does
        // not (x and y of very different levels).
        const double s = std::sqrt(squaredResiduals / (n_ - 2));
        const double rootCxx = std::sqrt(cxx_);
        sdSlope = unscaled(s / rootCxx);
        const double t = (scaled() ? scaledMeanX_ : meanX) / rootCxx;
        sdIntercept = std::ldexp(s * std::sqrt(1 / n_ + t * t), -std::ilogb(sy_));
    }

private:
    // A quotient of scaled y by scaled x in the values' own units: v sx / sy, by the difference
    // of the scales' exponents, which no quotient of the scales can overflow.
    double unscaled(double v) const { return std::ldexp(v, std::ilogb(sx_) - std::ilogb(sy_)); }

    double n_ = 0, cxx_ = 0, sx_ = 1, sy_ = 1;
    double scaledMeanX_ = 0, scaledMeanY_ = 0;
};

// The spread of the values at(i) of the points from..to for which counts(i, at(i)) holds.
template <class At, class Counts>
SpreadSums spreadOf(int from, int to, const At& at, const Counts& counts) {
    SpreadSums sums;
    while (from <= to && !counts(from, at(from))) ++from;
    if (from > to) return sums;
    sums.start(at(from));
    // The walk keeps copies of what it reads (see refined).
    sumsAbout(sums, [=](auto& s) {
        for (int i = from; i <= to; ++i) {
            const double v = at(i);
            if (counts(i, v)) s.add(v);
        }
    });
    return sums;
}

// The line of sums taken over the points from..to for which used(i, xAt(i), yAt(i)) holds, with
// the SDs from a walk over the same points.
template <class XAt, class YAt, class Used>
LineFit lineFrom(LineSums sums, int from, int to, const XAt& xAt, const YAt& yAt,
                 const Used& used) {
    LineFit fit(sums);
    if (!fit.wantsResiduals()) return fit;
    const auto squaredResiduals = [&](const auto& residual) {
        double ss = 0;
        for (int i = from; i <= to; ++i) {
            const double x = xAt(i);
            const double y = yAt(i);
            if (!used(i, x, y)) continue;
            const double r = residual(x, y);
            ss += r * r;
        }
        return ss;
    };
    if (fit.scaled())
        fit.residuals(squaredResiduals([&fit](double x, double y) { return fit.residual(x, y); }));
    else
        fit.residuals(
            squaredResiduals([&fit](double x, double y) { return fit.plainResidual(x, y); }));
    return fit;
}

// The line over the points from..to for which used(i, xAt(i), yAt(i)) holds; their number goes to
// points.
template <class XAt, class YAt, class Used>
LineFit lineOf(int from, int to, const XAt& xAt, const YAt& yAt, const Used& used, int& points) {
    points = 0;
    while (from <= to && !used(from, xAt(from), yAt(from))) ++from;
    if (from > to) return LineFit(LineSums());
    LineSums sums;
    sums.start(xAt(from), yAt(from));
    // The walk keeps copies of what it reads (see refined).
    sumsAbout(sums, [=](auto& s) {
        for (int i = from; i <= to; ++i) {
            const double x = xAt(i);
            const double y = yAt(i);
            if (used(i, x, y)) s.add(x, y);
        }
    });
    points = static_cast<int>(sums.x.n);
    return lineFrom(sums, from, to, xAt, yAt, used);
}

// Whether neither value of a point is missing (not a number): a point with a place on a line.
inline bool bothNumbers(double x, double y) {
    return !std::isnan(x) && !std::isnan(y);
}
