#include "core/flatrange.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Half the narrowest span a widened range is given: an axis divides its pixels by its span, and a
// span much below this would give it no finite scale.
constexpr double MinHalfSpan = 1e-290;

} // namespace

bool isFlatRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    if (lo == hi) return true;
    // A rounding to single precision moves a value by at most half a unit in its last place, and
    // one below single precision's normal values by at most half its smallest value.
    const double size = std::max(std::fabs(lo), std::fabs(hi));
    return std::fabs(hi - lo) <= std::max(size * FLT_EPSILON, static_cast<double>(FLT_TRUE_MIN));
}

bool widenFlatRange(double& lo, double& hi) {
    if (!isFlatRange(lo, hi)) return false;
    const double value = lo + (hi - lo) / 2;
    // Ends a single-precision rounding apart may be two values (y 1e-50, 0, 0 keep 0 and 1e-50):
    // the range about their middle holds both, with room.
    double half = std::max(std::fabs(value) / 2, std::fabs(hi - lo));
    if (!(half >= MinHalfSpan)) half = 1.0;
    lo = std::max(value - half, -DBL_MAX);
    hi = std::min(value + half, DBL_MAX);
    return true;
}
