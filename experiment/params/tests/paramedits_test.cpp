// The window-free work of the parameter dialogs: typed numbers, stored edits, copies between
// models, and the constraint and grid settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "experiment/params/paramedits.h"

namespace {

TEST(ParamEdits, OnlyAWholeFiniteNumberIsAccepted) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5}, {"  -2e3 ", true, -2000}, {"+.25", true, 0.25}, {"", false, 0},
        {"   ", false, 0},  {"1.2.3", false, 0},      {"1e", false, 0},     {"-", false, 0},
        {"e5", false, 0},   {"1e999", false, 0},      {"1e-400", false, 0}, {"5-3", false, 0},
    };
    for (const Case& c : cases) {
        double out = -99;
        EXPECT_EQ(parseWholeNumber(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -99) << c.text;
    }
}

TEST(ParamEdits, AShownNumberLeftAloneReadsBackExactly) {
    ShownNumber shown;
    double out = 0;
    // Nothing shown yet: the text is read as typed.
    ASSERT_TRUE(shown.read("238.94", out));
    EXPECT_EQ(out, 238.94);
    shown.shown(238.94212918, "238.94");
    ASSERT_TRUE(shown.read("238.94", out));
    EXPECT_EQ(out, 238.94212918);
    // Typed over, in double precision.
    ASSERT_TRUE(shown.read("238.94212918123", out));
    EXPECT_EQ(out, 238.94212918123);
    EXPECT_FALSE(shown.read("238..94", out));
    shown.forget();
    ASSERT_TRUE(shown.read("238.94", out));
    EXPECT_EQ(out, 238.94);
}

TEST(ParamEdits, StoringTellsWhetherAnythingChanged) {
    EqnParam p("k", 0.1);
    EXPECT_FALSE(storeParamEdits(p, 0.1, false));
    EXPECT_TRUE(storeParamEdits(p, 0.1, true));
    EXPECT_TRUE(p.isFixed());
    EXPECT_TRUE(storeParamEdits(p, 0.2, true));
    EXPECT_EQ(p.value, 0.2);
    EXPECT_FALSE(storeParamEdits(p, 0.2, true));

    Equation m("line", "m*x + b");
    m.xFrom = 0.1f;
    m.xTo = 5.0f;
    // 0.1 as a double narrows to the float the model holds: no change.
    EXPECT_FALSE(storeWindowEdits(m, 0.1, 5.0));
    EXPECT_TRUE(storeWindowEdits(m, 0.1, 6.0));
    EXPECT_EQ(m.xTo, 6.0f);
}

// A window typed 0 to 0 is the window not set that a file storing 0 and 0 opens with: it holds
// every read and shows the ends that hold them (the smallest and largest x, x listed out of order
// here), rather than stand for the reads at x 0 until a save and an open.
TEST(ParamEdits, AWindowTyped0To0HoldsEveryRead) {
    ensureCoreStartup();
    std::unique_ptr<DataObject> d(makeDataset("d", {1, 0, 5, 0, 2}, {1, 2, 3, 4, 5}));
    Equation& m = *d->currentModel();
    m.xFrom = 1.0f;
    m.xTo = 2.0f;
    EXPECT_TRUE(storeWindowEdits(m, 0.0, 0.0));
    EXPECT_TRUE(m.isWindowUnset());
    float from = -1.0f, to = -1.0f;
    m.shownWindow(from, to);
    EXPECT_EQ(from, 0.0f);
    EXPECT_EQ(to, 5.0f);
    EXPECT_EQ(m.windowPoints().count(), 5);
    // Typing it again changes nothing.
    EXPECT_FALSE(storeWindowEdits(m, 0.0, 0.0));
}

TEST(ParamEdits, ListLinesMarkFixedBeforeConstrained) {
    EqnParam plain("a", 0), fixed("b", 0), constrained("c", 0), both("d", 0);
    fixed.fixed = 1;
    constrained.setConstraint(EqnParam::Greater, 0, 1);
    both.fixed = 1;
    both.setConstraint(EqnParam::Between, 0, 1);
    EXPECT_EQ(std::string(paramLine(plain, true).text()), "  a");
    EXPECT_EQ(std::string(paramLine(fixed, true).text()), "\xFB b");
    EXPECT_EQ(std::string(paramLine(constrained, true).text()), "\xF9 c");
    EXPECT_EQ(std::string(paramLine(both, true).text()), "\xFB d");
    EXPECT_EQ(std::string(paramLine(both, false).text()), "d");
}

// A model with the named parameters, each value its position + 1.
Equation modelWith(std::initializer_list<const char*> names) {
    Equation m("m", "");
    double v = 1;
    for (const char* n : names) m.insert(new EqnParam(n, v++));
    return m;
}

TEST(ParamEdits, CopyGoesByPositionAndOnlyTheChosenFields) {
    Equation source = modelWith({"a", "b", "c"});
    EqnParam& b = *source.param(1);
    b.value = 42;
    b.fixed = 1;
    b.setConstraint(EqnParam::Between, 1, 9);
    b.gridFrom = 2;
    b.gridTo = 8;
    b.gridDivisions = 6;
    b.gridLogarithmic = 1;
    *source.param(2) = EqnParam("c", 77);

    // Values only, of the second parameter: the target's second parameter (another name) gets
    // the value and nothing else.
    Equation target = modelWith({"x", "y", "z"});
    ASSERT_TRUE(copyParams(source, {1}, CopyValues, target));
    EXPECT_EQ(target.param(1)->value, 42);
    EXPECT_EQ(std::string(target.param(1)->name.text()), "y");
    EXPECT_FALSE(target.param(1)->isFixed());
    EXPECT_FALSE(target.param(1)->hasConstraint());
    EXPECT_EQ(target.param(0)->value, 1);
    EXPECT_EQ(target.param(2)->value, 3);

    // Fixes, constraints and grids; a target with fewer parameters takes what it has.
    Equation shorter = modelWith({"p", "q"});
    ASSERT_TRUE(copyParams(source, {1, 2}, CopyFixes | CopyConstraints | CopyGrids, shorter));
    const EqnParam& q = *shorter.param(1);
    EXPECT_EQ(q.value, 2);
    EXPECT_TRUE(q.isFixed());
    EXPECT_EQ(q.constraintType, EqnParam::Between);
    EXPECT_EQ(q.limit1, 1.0f);
    EXPECT_EQ(q.limit2, 9.0f);
    EXPECT_EQ(q.gridFrom, 2.0f);
    EXPECT_EQ(q.gridTo, 8.0f);
    EXPECT_EQ(q.gridDivisions, 6);
    EXPECT_EQ(q.gridLogarithmic, 1);

    // Nothing chosen: nothing copied.
    EXPECT_FALSE(copyParams(source, {}, CopyValues, target));
    EXPECT_FALSE(copyParams(source, {0}, 0, target));
}

TEST(ParamEdits, SecondLimitLabelByType) {
    const char* expected[] = {nullptr, "Delta:",   "Delta:",  nullptr,
                              nullptr, "Limit 2:", "Limit 2:"};
    for (int type = 0; type <= 6; ++type) {
        const char* label = secondLimitLabel(type);
        if (expected[type])
            EXPECT_STREQ(label, expected[type]) << type;
        else
            EXPECT_EQ(label, nullptr) << type;
    }
}

TEST(ParamEdits, ConstraintsOrderRangesAndRefuseAZeroDelta) {
    struct Case {
        int type;
        double limit1, limit2;
        bool ok;
        float stored1, stored2;
    };
    const Case cases[] = {
        {EqnParam::Between, 5, 2, true, 2, 5},      {EqnParam::Outside, 5, 2, true, 2, 5},
        {EqnParam::Greater, 5, 2, true, 5, 2},      {EqnParam::Less, 5, -2, true, 5, -2},
        {EqnParam::AtLeast, 5, 7, true, 5, 7},      {EqnParam::AtMost, 5, 2, true, 5, 2},
        {EqnParam::NoConstraint, 3, 4, true, 3, 4}, {EqnParam::Greater, 5, 0.0, false, 0, 0},
        {EqnParam::Less, 5, -0.0, false, 0, 0},
    };
    for (const Case& c : cases) {
        EqnParam p("k", 1);
        std::string refusal;
        EXPECT_EQ(storeConstraint(p, c.type, c.limit1, c.limit2, refusal), c.ok) << c.type;
        if (c.ok) {
            EXPECT_EQ(p.constraintType, c.type);
            EXPECT_EQ(p.limit1, c.stored1);
            EXPECT_EQ(p.limit2, c.stored2);
            EXPECT_TRUE(refusal.empty());
        } else {
            EXPECT_EQ(refusal, "Delta cannot be zero for constraints '>' and '<'.");
            EXPECT_EQ(p.constraintType, EqnParam::NoConstraint);
        }
    }
}

TEST(ParamEdits, GridRangesAreOrderedAndMustNotBeEmpty) {
    EqnParam p("k", 1);
    std::string refusal;
    ASSERT_TRUE(storeGrid(p, 10, 1, 9, true, refusal));
    EXPECT_EQ(p.gridFrom, 1.0f);
    EXPECT_EQ(p.gridTo, 10.0f);
    EXPECT_EQ(p.gridDivisions, 9);
    EXPECT_EQ(p.gridLogarithmic, 1);

    // Empty, also when only single precision makes it so: refused, nothing changed.
    for (double to : {3.0, 3.00000001}) {
        EXPECT_FALSE(storeGrid(p, 3, to, 4, false, refusal));
        EXPECT_EQ(refusal, "Error:  A non-zero grid range must be entered.");
        EXPECT_EQ(p.gridFrom, 1.0f);
        EXPECT_EQ(p.gridDivisions, 9);
    }
}

} // namespace
