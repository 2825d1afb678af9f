/*
 * Moves one axis's settings between the axis and the editor's flat AxisSettings form. `of` reads
 * each flag bit and field out of the axis. `check` refuses settings that could not be drawn.
 * `storeInto` writes them back bit by bit and skips values whose controls are off.
 * `logarithmicRange` supplies a usable positive range when an axis is switched to the logarithmic
 * scale.
 */
#include "graphics/axissettings.h"

#include <cmath>

#include "graphics/axis.h"

// Each boolean is one bit of axis.flags, tested by masking; the numbers are copied as they stand,
// with no range check.
AxisSettings AxisSettings::of(const Axis& axis) {
    AxisSettings s;
    const uint32_t f = axis.flags;
    s.axisLine = f & Axis::AxisLine;
    s.oppositeLine = f & Axis::OppositeLine;
    s.lowPosition = axis.lowPlacement;
    s.highPosition = axis.highPlacement;
    s.logarithmic = f & Axis::Logarithmic;
    s.autoRange = f & Axis::AutoRange;
    s.from = axis.from;
    s.to = axis.to;
    s.majorOnAxis = f & Axis::MajorOnAxis;
    s.majorOnOpposite = f & Axis::MajorOnOpposite;
    s.minorOnAxis = f & Axis::MinorOnAxis;
    s.minorOnOpposite = f & Axis::MinorOnOpposite;
    s.autoInterval = f & Axis::AutoInterval;
    s.start = axis.firstTick;
    s.intervals = axis.majorIntervals;
    s.length = axis.tickLength;
    s.minorIntervals = axis.minorIntervals;
    s.autoFormat = f & Axis::AutoFormat;
    s.scientific = f & Axis::Scientific;
    s.decimals = axis.decimals;
    s.lineType = axis.lineType;
    s.lineWidth = axis.lineWidth;
    return s;
}

const char* AxisSettings::check(Field& field) const {
    field = Field::None;
    // The test is written as !(from > 0 && to > 0), so a NaN end is refused too, since every
    // comparison with NaN is false.
    if (logarithmic && !(from > 0 && to > 0)) {
        field = Field::From;
        return "Invalid logarithmic range.";
    }
    // Without major ticks, or with the automatic interval, the first tick and the intervals are
    // not used, so nothing more is checked.
    if (!majorTicks() || autoInterval) return nullptr;
    if (logarithmic) {
        // The marks start at this decade and multiply up from it.
        if (!(start > 0)) {
            field = Field::Start;
            return "Invalid logarithmic range.";
        }
        return nullptr;
    }
    // 0 intervals let the axis choose its own; with the automatic range the end is not known
    // here (the tick builder stops on a step that does not advance).
    if (intervals <= 0 || autoRange) return nullptr;
    // Example: to 10, start 0 and intervals 5 give step 2. The second test catches a step so small
    // beside start that adding it leaves start unchanged, such as start 1e20 with step 1.
    const double step = (to - start) / intervals;
    if (!(step > 0) || !(start + step > start) || !std::isfinite(step)) {
        field = Field::Start;
        return "Invalid tick interval.";
    }
    return nullptr;
}

namespace {

uint32_t withBit(uint32_t flags, uint32_t bit, bool on) {
    return on ? flags | bit : flags & ~bit;
}

} // namespace

void AxisSettings::storeInto(Axis& axis) const {
    uint32_t f = axis.flags;
    f = withBit(f, Axis::AxisLine, axisLine);
    f = withBit(f, Axis::OppositeLine, oppositeLine);
    // A placement outside -20..125, or one belonging to an undrawn line, leaves the axis's old
    // value in place.
    if (axisLine && lowPosition >= -20 && lowPosition <= 125) axis.lowPlacement = lowPosition;
    if (oppositeLine && highPosition >= -20 && highPosition <= 125)
        axis.highPlacement = highPosition;
    f = withBit(f, Axis::Logarithmic, logarithmic);
    f = withBit(f, Axis::AutoRange, autoRange);
    axis.from = from;
    axis.to = to;
    f = withBit(f, Axis::MajorOnAxis, majorOnAxis);
    f = withBit(f, Axis::MajorOnOpposite, majorOnOpposite);
    f = withBit(f, Axis::MinorOnAxis, minorOnAxis);
    f = withBit(f, Axis::MinorOnOpposite, minorOnOpposite);
    if (majorTicks()) {
        f = withBit(f, Axis::AutoInterval, autoInterval);
        if (!autoInterval) {
            axis.firstTick = start;
            axis.majorIntervals = static_cast<int16_t>(intervals);
        }
        axis.tickLength = static_cast<int16_t>(length);
    }
    if (minorTicks()) axis.minorIntervals = static_cast<int16_t>(minorIntervals);
    f = withBit(f, Axis::AutoFormat, autoFormat);
    if (!autoFormat) {
        f = withBit(f, Axis::Scientific, scientific);
        if (!scientific) axis.decimals = decimals;
    }
    // The flags are written once, after every bit has been worked out in f, so any bit not set
    // above keeps its old state.
    axis.flags = f;
    axis.lineType = lineType;
    axis.lineWidth = lineWidth;
}

void logarithmicRange(const Axis& axis, double& from, double& to) {
    // Example: from 0 and to 50 ask the axis for its positive range; when there is none, or it
    // does not rise, 0.1 to 1 is used.
    if (from > 0) return;
    if (!(to > 0)) {
        from = 0.1;
        to = 1.0;
        return;
    }
    double lo = 0, hi = 0;
    if (axis.positiveRange(lo, hi) && lo > 0 && hi > lo) {
        from = lo;
        to = hi;
    } else {
        from = 0.1;
        to = 1.0;
    }
}
