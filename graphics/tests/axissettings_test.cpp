// The axis editor's checks and the rules by which it stores settings into an axis.

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/axis.h"
#include "graphics/axissettings.h"
#include "plotfixture.h"

namespace {

// One case for the editor's check: the switches and fields as the user left them, the message
// expected, and the field the check should point the user to.
struct CheckCase {
    const char* name;
    bool logarithmic, autoRange, autoInterval;
    double from, to, start;
    int intervals;
    const char* message; // null: accepted
    AxisSettings::Field field;
};

// Each case starts from fresh settings with major marks on the axis, so earlier cases leave
// nothing behind. Both the message and the reported field are compared.
TEST(AxisSettingsTest, RefusesRangesAndStepsThatCannotBeDrawn) {
    using F = AxisSettings::Field;
    // In the "step lost" case, 1e20 to 1e20 + 16384 in 25 intervals gives a step near 655. Doubles
    // near 1e20 lie 16384 apart, so adding that step to the start would not move it. The log cases
    // are refused whenever the range or the given start is not above zero, even with an automatic
    // range.
    const CheckCase cases[] = {
        {"linear given ticks", false, false, false, 0, 10, 0, 5, nullptr, F::None},
        {"start equal to end", false, false, false, 0, 10, 10, 5, "Invalid tick interval.",
         F::Start},
        {"start above end", false, false, false, 0, 10, 12, 5, "Invalid tick interval.", F::Start},
        {"step lost in the value", false, false, false, 1e20, 1e20 + 16384, 1e20, 25,
         "Invalid tick interval.", F::Start},
        {"zero intervals choose their own", false, false, false, 0, 10, 10, 0, nullptr, F::None},
        {"automatic interval", false, false, true, 0, 10, 10, 5, nullptr, F::None},
        {"log from at zero", true, false, true, 0, 10, 1, 1, "Invalid logarithmic range.", F::From},
        {"log to negative", true, false, true, 1, -10, 1, 1, "Invalid logarithmic range.", F::From},
        {"log with automatic range too", true, true, true, -5, 10, 1, 1,
         "Invalid logarithmic range.", F::From},
        {"log given start at zero", true, false, false, 1, 1000, 0, 3, "Invalid logarithmic range.",
         F::Start},
        {"log fine", true, false, false, 1, 1000, 1, 3, nullptr, F::None},
    };
    for (const CheckCase& c : cases) {
        AxisSettings s;
        s.majorOnAxis = true;
        s.logarithmic = c.logarithmic;
        s.autoRange = c.autoRange;
        s.autoInterval = c.autoInterval;
        s.from = c.from, s.to = c.to, s.start = c.start, s.intervals = c.intervals;
        // Starting at None means an accepted case also proves that check names no field when it
        // answers null.
        AxisSettings::Field field = F::None;
        const char* message = s.check(field);
        if (c.message)
            EXPECT_STREQ(message, c.message) << c.name;
        else
            EXPECT_EQ(message, nullptr) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
    }
}

// The editor leaves the axis's own values where its switches make a field unread. With every mark
// switch off, start, intervals, length and minor intervals stay 3, 4, 6 and 2. With Scientific
// set, decimals stay 1.
TEST(AxisSettingsTest, StoresOnlyWhatTheEditorReads) {
    XAxis axis(0, 100, "Time");
    axis.firstTick = 3;
    axis.majorIntervals = 4;
    axis.tickLength = 6;
    axis.minorIntervals = 2;
    axis.decimals = 1;
    AxisSettings s = AxisSettings::of(axis);
    s.lowPosition = -22; // passes the field's limits, but is no placement
    s.highPosition = 50;
    s.oppositeLine = true;
    s.majorOnAxis = s.majorOnOpposite = false;
    s.minorOnAxis = s.minorOnOpposite = false;
    s.start = 99, s.intervals = 9, s.length = 9, s.minorIntervals = 9;
    s.autoFormat = false;
    s.scientific = true;
    s.decimals = 7;
    s.from = 1, s.to = 2;
    s.lineType = 2, s.lineWidth = 3;
    s.storeInto(axis);
    // The low position of -22 lands as 0, while the high position of 50 is stored as given.
    EXPECT_EQ(axis.lowPlacement, 0);
    EXPECT_EQ(axis.highPlacement, 50);
    EXPECT_EQ(axis.firstTick, 3);
    EXPECT_EQ(axis.majorIntervals, 4);
    EXPECT_EQ(axis.tickLength, 6);
    EXPECT_EQ(axis.minorIntervals, 2);
    EXPECT_EQ(axis.decimals, 1); // scientific: the decimals field is not read
    EXPECT_TRUE(axis.flags & Axis::Scientific);
    EXPECT_FALSE(axis.flags & Axis::AutoFormat);
    EXPECT_EQ(axis.from, 1);
    EXPECT_EQ(axis.to, 2);
    EXPECT_EQ(axis.lineType, 2);
    EXPECT_EQ(axis.lineWidth, 3);
    // Read back, the settings are the ones stored.
    const AxisSettings back = AxisSettings::of(axis);
    EXPECT_TRUE(back.oppositeLine);
    EXPECT_TRUE(back.scientific); // the editor opens with Scientific set again
    EXPECT_FALSE(back.majorTicks());
}

TEST(AxisSettingsTest, SwitchingToLogarithmicFindsAPositiveRange) {
    RangeGraph graph;
    graph.addPlot();
    // Only the x data, -5 to 10, matters to logarithmicRange below. The y range just gives the
    // plot a layout.
    graph.layoutArea(-5, 10, 2, 50);
    const XAxis& x = *graph.plot()->xAxis;
    double from = -5, to = 10;
    logarithmicRange(x, from, to);
    EXPECT_GT(from, 0);
    EXPECT_GT(to, from);
    // No positive value at all falls back to 0.1 to 1.
    from = -5, to = -1;
    logarithmicRange(x, from, to);
    EXPECT_EQ(from, 0.1);
    EXPECT_EQ(to, 1.0);
    from = 2, to = -1; // a positive from is kept
    logarithmicRange(x, from, to);
    EXPECT_EQ(from, 2);
}

TEST(AxisSettingsTest, AcceptedSettingsLayOutWithBoundedMarks) {
    RangeGraph graph;
    graph.addPlot();
    XAxis& x = *graph.plot()->xAxis;
    AxisSettings s = AxisSettings::of(x);
    s.autoRange = false, s.autoInterval = false, s.majorOnAxis = true;
    // The range 0 to 10 in 5 intervals is a step of 2, giving major marks at 0, 2, 4, 6, 8 and 10.
    // That is why at least six ticks are expected after layout, and no more than MaxMarks.
    s.from = 0, s.to = 10, s.start = 0, s.intervals = 5;
    AxisSettings::Field field{};
    ASSERT_EQ(s.check(field), nullptr);
    s.storeInto(x);
    ASSERT_TRUE(graph.layoutArea(0, 10, 0, 10));
    EXPECT_GE(x.ticks.count(), 6);
    EXPECT_LE(x.ticks.count(), Axis::MaxMarks);
}

} // namespace
