#pragma once

#include <cstdint>

class Axis;

// What the axis editor shows of one axis, and the rules by which it is checked and stored back.
struct AxisSettings {
    // The field a refusal points at.
    enum class Field { None, From, Start };

    bool axisLine = false, oppositeLine = false;
    int32_t lowPosition = 0, highPosition = 0;
    bool logarithmic = false, autoRange = false;
    double from = 0, to = 0;
    bool majorOnAxis = false, majorOnOpposite = false;
    bool minorOnAxis = false, minorOnOpposite = false;
    bool autoInterval = false;
    double start = 0;
    int32_t intervals = 0, length = 0, minorIntervals = 0;
    bool autoFormat = false, scientific = false;
    int32_t decimals = 0;
    int32_t lineType = 7, lineWidth = 1;

    static AxisSettings of(const Axis& axis);

    bool majorTicks() const { return majorOnAxis || majorOnOpposite; }
    bool minorTicks() const { return minorOnAxis || minorOnOpposite; }

    // Null when the settings can be drawn; otherwise the complaint, with the field to go to:
    // a logarithmic range or first tick not above 0 ("Invalid logarithmic range."), or given
    // intervals whose step is not positive or too small to advance from the first tick.
    const char* check(Field& field) const;

    // Stores into the axis what the editor stores: a placement only when its line is drawn and it
    // lies from -20 to 125; the first tick and intervals only with major ticks and without the
    // automatic interval, the length only with major ticks, the minor intervals only with minor
    // ticks, format and decimals only without the automatic format.
    void storeInto(Axis& axis) const;
};

// The settings of a logarithmic axis when the user switches to that scale: a positive from is
// kept; otherwise a positive to takes the graph's positive range for the axis, and 0.1 to 1 stand
// in when there is none.
void logarithmicRange(const Axis& axis, double& from, double& to);
