#pragma once

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/point.h"

// An axis's mapping of values to pixels, copied out of the axis so that a loop over many values
// maps them inline: `map` gives exactly what Axis::toPixel gives (Axis::toPixel is made of it).
class PixelMap {
public:
    PixelMap(double from, double scale, int32_t start, int32_t end, bool logarithmic)
        : from_(from), scale_(scale), start_(start), end_(end), logarithmic_(logarithmic) {}

    // The pixel of the value; true when it lies on the axis. A value the axis has no place for
    // (not a number, not above 0 on a logarithmic axis) is on no pixel (false, pixel 0), even of
    // an axis that starts at pixel 0: a missing value is a gap, not a point at the axis's start.
    bool map(double value, int& pixel) const {
        double position = 0.0;
        if (logarithmic_) {
            if (!(value > 0)) {
                pixel = 0;
                return false;
            }
            position = std::log10(value / from_) * scale_ + start_;
        } else {
            position = (value - from_) * scale_ + start_;
        }
        if (std::isnan(position)) {
            pixel = 0;
            return false;
        }
        pixel = toCoordinate(position);
        return start_ <= pixel && pixel <= end_;
    }
    // The value's place along the axis in pixels before truncation (on a logarithmic axis, after
    // the logarithm): what `map` truncates. False where the axis has no place for the value: not a
    // finite number, not above 0 on a logarithmic axis, or beyond what a double holds.
    bool place(double value, double& position) const {
        if (logarithmic_) {
            if (!(value > 0)) return false;
            position = std::log10(value / from_) * scale_ + start_;
        } else {
            position = (value - from_) * scale_ + start_;
        }
        return std::isfinite(position);
    }
    // The axis's first and last pixel.
    int32_t start() const { return start_; }
    int32_t end() const { return end_; }
    // coord::fromDouble, with one comparison on the usual path: the processor's truncation
    // answers INT32_MIN for NaN and for values out of range, and only then are the rules asked.
    static int32_t toCoordinate(double v) {
#if defined(__SSE2__)
        const int32_t t = _mm_cvttsd_si32(_mm_set_sd(v));
        if (t != INT32_MIN) return t;
#endif
        return coord::fromDouble(v);
    }
    bool logarithmic() const {
        return logarithmic_;
    }
    // Whether both map every value to the same pixel (two maps of a NaN scale or origin alike).
    bool operator==(const PixelMap& other) const {
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return same(from_, other.from_) && same(scale_, other.scale_) && start_ == other.start_ &&
               end_ == other.end_ && logarithmic_ == other.logarithmic_;
    }

private:
    double from_;
    double scale_;
    int32_t start_;
    int32_t end_;
    bool logarithmic_;
};
