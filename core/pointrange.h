#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// An inclusive range of point indexes; empty when first > last, so that a walk over it visits
// nothing.
struct PointRange {
    int first = 0;
    int last = -1;
    // Whether every point from first to last belongs to the range's window. False when a point in
    // between has a missing x (not a number), or x out of order puts one outside the window: a
    // walk over the range then asks XWindow::holds of each point's x.
    bool whole = true;
    // Whether the points in between that the window leaves out are only points with a missing x:
    // false when x is out of order, so that no run of points is the window's.
    bool inOrder = true;
    bool empty() const { return last < first; }
    int count() const { return empty() ? 0 : last - first + 1; }
};

// The x values an x window takes: those that are numbers and lie between its two ends, the lower
// end whichever was given first. Each end is widened by half a unit in the last place of its
// single-precision rounding, the precision a window's ends are kept in: an end typed at a read's x
// still takes that read, and nothing further from the end than the end's own rounding is taken.
struct XWindow {
    double lo = 0.0;
    double hi = -1.0;

    static XWindow between(double from, double to) {
        if (std::isnan(from) || std::isnan(to)) return {};
        const double low = std::min(from, to);
        const double high = std::max(from, to);
        return {low - halfUnit(low), high + halfUnit(high)};
    }
    // Whether two ends are a window not set: 0 and 0, as a model's window (and a plate's) is
    // kept and stored, and as a file that stores it is read.
    static bool unset(double from, double to) { return from == 0.0 && to == 0.0; }
    // The window two kept ends stand for: every x that is a number for a window not set, the x
    // between them (between) for any other ends.
    static XWindow ofEnds(double from, double to) {
        if (unset(from, to)) return {-HUGE_VAL, HUGE_VAL};
        return between(from, to);
    }
    // False for a missing x (not a number) and for any x in a window with a missing end.
    // Both tests always made (no branch between them), so that a walk over many x can be
    // vectorised.
    bool holds(double x) const { return (lo <= x) & (x <= hi); }
    // Whether every x that is a number is held (the window not set).
    bool holdsEveryNumber() const { return lo == -HUGE_VAL && hi == HUGE_VAL; }

private:
    // Half the distance from |e| rounded to single precision to the next single-precision value
    // away from 0 (at the largest value, where the next is infinite, the unit of that value's own
    // binade: what it rounds from reaches that far); 0 for an end that is not finite.
    static double halfUnit(double e) {
        if (!std::isfinite(e)) return 0.0;
        const float f = std::fabs(static_cast<float>(e));
        if (!std::isfinite(f)) return 0.0;
        // The next value up is the next bit pattern of a finite non-negative float: no library
        // call, since isValid makes a window for every point it is asked about.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        const float next = std::bit_cast<float>(bits + 1u);
        if (std::isfinite(next)) return (static_cast<double>(next) - f) / 2.0;
        return (static_cast<double>(f) - std::bit_cast<float>(bits - 1u)) / 2.0;
    }
};
