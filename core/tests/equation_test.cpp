/*
 * Checks Equation, the model that turns text into parameters and evaluates them against an XY
 * dataset. The EquationTest fixture holds a ten-point dataset with y = 2x + 1, and bound() gives a
 * model attached to it, since parse needs a dataset unless ParseWithoutDataset is set. The tests
 * cover parsing, parameters that leave the text, fixed parameters and value vectors, evaluation
 * over an x window, fit status and description texts, and table rows. They also cover copying and
 * stored records in both the current and old formats. EquationRecordTest rebuilds the class
 * registry around each test so that readObject can create EqnParam and Equation objects by class
 * id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/eqnparam.h"
#include "core/eqntree.h"
#include "core/equation.h"
#include "core/minmax.h"
#include "core/tests/modeltestdata.h"
#include "core/tests/recordbytes.h"
#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"

namespace {

// Copying the lines into a vector lets gtest compare and print them as a whole.
std::vector<std::string> linesOf(const Stringcol& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.count(); ++i) out.emplace_back(lines.textAt(i));
    return out;
}

// paramNames returns a new Stringcol that the caller owns.
std::vector<std::string> paramNamesOf(const Equation& model) {
    std::unique_ptr<Stringcol> names(model.paramNames());
    return linesOf(*names);
}

class EquationTest : public ::testing::Test {
protected:
    // The dataset is named run1 and has x from 0 to 9, as the window and row tests show.
    XYData data = makeDataset(10, [](double x) { return 2 * x + 1; });

    // The parse result is ignored, and callers check isValid, errorCode and errorText instead. The
    // model is returned by value and keeps its dataset pointer.
    Equation bound(const char* text) {
        Equation model("Test", "");
        model.dataset = &data;
        model.parse(text, nullptr);
        return model;
    }
};

// Parameter names match regardless of case, keeping the first spelling, but x must be lowercase,
// so "X" becomes a parameter and gives code 20. Names such as Pi, Sin or a trailing exp that are
// not called become parameters. The text is stored as given even when parsing fails.
TEST_F(EquationTest, ParsingFindsParameters) {
    struct Case {
        const char* text;
        bool ok;
        int32_t code;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"m*x + b", true, 0, {"m", "b"}},
        {"k*x + K", true, 0, {"k"}},             // names match whatever their case
        {"M*X + b", false, 20, {"M", "X", "b"}}, // X is a parameter: no x
        {"2*3", false, 20, {}},
        {"y = k*x", true, 0, {"k"}},
        {"A*exp(-k*x) + y0", true, 0, {"A", "k", "y0"}},
        {"Pi*x + Sin", true, 0, {"Pi", "Sin"}},
        {"x*k + exp", true, 0, {"k", "exp"}}, // a function name ending the text
        {"x*(k+", false, 6, {"k"}},
        {"x*exp)", false, 4, {}}, // a function without its argument
    };
    for (const Case& c : cases) {
        Equation model = bound(c.text);
        EXPECT_EQ(model.isValid(false, nullptr), c.ok) << c.text;
        EXPECT_EQ(model.errorCode, c.code) << c.text;
        EXPECT_EQ(paramNamesOf(model), c.params) << c.text;
        EXPECT_STREQ(model.text.text(), c.text);
    }
    Equation noX = bound("2*3");
    EXPECT_STREQ(noX.errorText.text(), "No reference to x.");
}

// Without a dataset or the flag, parse fails but still stores the text. Empty text fails and keeps
// the previous text.
TEST_F(EquationTest, ParseWithoutDatasetOnlyStoresText) {
    Equation model("Free", "");
    EXPECT_FALSE(model.parse("m*x + b", nullptr));
    EXPECT_STREQ(model.text.text(), "m*x + b");
    EXPECT_FALSE(model.isValid(false, nullptr));
    EXPECT_EQ(model.paramCount(), 0);
    EXPECT_FALSE(model.parse("", nullptr));
    EXPECT_STREQ(model.text.text(), "m*x + b");

    model.modelFlags |= Equation::ParseWithoutDataset;
    std::ostringstream trace;
    EXPECT_TRUE(model.parse("m*x + b", &trace));
    EXPECT_NE(trace.str().find("Testing parsed model Free."), std::string::npos);
    EXPECT_NE(trace.str().find("Symbol m referenced to Model parameter."), std::string::npos);
}

TEST_F(EquationTest, TraceNamesTheDataset) {
    Equation model("Lin", "");
    model.dataset = &data;
    std::ostringstream trace;
    model.parse("m*x", &trace);
    // rfind with position 0 checks that the trace starts with this line.
    EXPECT_EQ(trace.str().rfind("Evaluating model Lin applied to dataset run1.", 0), 0u);
}

// A parameter the edited text no longer names stays in the model but leaves the fits.
TEST_F(EquationTest, ParameterNoLongerNamedLeavesTheFit) {
    Equation model = bound("a*x + b + c");
    model.findParam("b")->value = 4.0;
    model.findParam("b")->sd = 9.0;
    std::ostringstream trace;
    // b stays in the list in its place, and the trace notes that it is no longer in the equation.
    ASSERT_TRUE(model.parse("a*x + c", &trace));
    EXPECT_EQ(paramNamesOf(model), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(trace.str().find("Parameter b does not occur in the equation"), std::string::npos);
    std::unique_ptr<Stringcol> unnamed(model.unnamedParams());
    EXPECT_EQ(linesOf(*unnamed), std::vector<std::string>{"b"});

    // Only a and c count as free. freeParams collects them in list order, so c is at index 1.
    EXPECT_EQ(model.freeCount(), 2);
    Collection free;
    model.freeParams(free);
    ASSERT_EQ(free.count(), 2);
    EXPECT_EQ(free.at(1), model.findParam("c"));

    DoubleArray values;
    // With true, only free parameters are returned, which is 2 values here.
    model.paramValues(values, true);
    EXPECT_EQ(values.count(), 2);
    const double fitted[] = {5.0, 6.0};
    const double sds[] = {0.5, 0.6};
    // The result vectors are matched to the free parameters in order: 5 goes to a and 6 to c.
    model.setParamResults(DoubleArray(2, fitted), DoubleArray(2, sds), DoubleArray(2, sds), true);
    EXPECT_EQ(model.findParam("a")->value, 5.0);
    EXPECT_EQ(model.findParam("c")->value, 6.0);
    EXPECT_EQ(model.findParam("b")->value, 4.0); // kept, with no error of a fit it took no part in
    EXPECT_EQ(model.findParam("b")->sd, 0.0);

    // Named again, it takes part again; evaluation does not disturb the marks.
    ASSERT_TRUE(model.parse("a*x + b", nullptr));
    EXPECT_EQ(model.freeCount(), 2);
    EXPECT_TRUE(model.findParam("c")->notInEquation);
    DoubleArray window;
    int first = 0;
    int last = 0;
    EXPECT_TRUE(model.evaluateWindow(window, first, last));
    EXPECT_TRUE(model.findParam("c")->notInEquation);
    EXPECT_FALSE(model.findParam("b")->notInEquation);
}

// With the flag false, setParamValues assigns the vector to all parameters in order. With true it
// expects one value per free parameter and ignores a vector of any other length.
TEST_F(EquationTest, FixedParametersAndVectors) {
    Equation model = bound("a*x + b + c");
    model.findParam("b")->fixed = 1;
    EXPECT_EQ(model.fixedCount(), 1);
    const double three[] = {1, 2, 3};
    model.setParamValues(DoubleArray(3, three), false);
    EXPECT_EQ(model.findParam("c")->value, 3.0);
    model.setParamValues(DoubleArray(3, three), true); // wrong length: nothing
    EXPECT_EQ(model.findParam("a")->value, 1.0);
    const double two[] = {7, 8};
    // a gets 7 and c gets 8, while the fixed b keeps its 2.
    model.setParamValues(DoubleArray(2, two), true);
    EXPECT_EQ(model.findParam("a")->value, 7.0);
    EXPECT_EQ(model.findParam("b")->value, 2.0);
    EXPECT_EQ(model.findParam("c")->value, 8.0);
    DoubleArray values;
    DoubleArray limits;
    model.findParam("c")->cl = 0.25;
    // The limits are those of free parameters, so index 1 is c with 0.25.
    model.paramValuesAndCL(values, limits, true);
    ASSERT_EQ(limits.count(), 2);
    EXPECT_EQ(limits[1], 0.25);
    // Shorter error vectors are never read past their end.
    model.setParamResults(DoubleArray(2, two), DoubleArray(), DoubleArray(1, two), true);
    EXPECT_EQ(model.findParam("c")->sd, 0.0);
    EXPECT_EQ(model.findParam("a")->cl, 7.0);
    // unfixAll returns how many parameters it unfixed.
    EXPECT_EQ(model.unfixAll(), 1);
    EXPECT_EQ(model.fixedCount(), 0);
    // resetFit sets values to zero, so c goes from 8 to 0.
    model.resetFit();
    EXPECT_EQ(model.findParam("c")->value, 0.0);
}

TEST_F(EquationTest, WindowIndicesAndEvaluation) {
    Equation model = bound("a*x + b");
    model.findParam("a")->value = 2.0;
    model.findParam("b")->value = 1.0;
    // The window nobody narrowed shows the ends that hold every read.
    float from = -1.0f, to = -1.0f;
    model.shownWindow(from, to);
    EXPECT_EQ(from, 0.0f);
    EXPECT_EQ(to, 9.0f);
    // residualNorm is 0 because a = 2 and b = 1 reproduce y exactly.
    EXPECT_EQ(model.windowCount(), 10);
    EXPECT_DOUBLE_EQ(model.residualNorm(), 0.0);

    model.xFrom = 2.0f;
    model.xTo = 5.0f;
    DoubleArray values;
    int first = 0;
    int last = 0;
    // x from 2 to 5 gives indices 2 to 5 inclusive, so 4 values, 2(j + 2) + 1.
    ASSERT_TRUE(model.evaluateWindow(values, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 5);
    ASSERT_EQ(values.count(), 4);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(values[j], 2.0 * (j + 2) + 1.0);

    model.findParam("b")->value = 3.0; // no reparse needed for new values
    ASSERT_TRUE(model.evaluateWindow(values, first, last));
    EXPECT_EQ(values[0], 7.0);
    EXPECT_DOUBLE_EQ(model.residualNorm(), 4.0); // four points 2 above y

    model.xTo = 50.0f; // beyond the data: the last point
    // An xTo beyond the data clamps to the last index, 9.
    EXPECT_TRUE(model.windowIndices(first, last));
    EXPECT_EQ(last, 9);
    model.xFrom = 3.0f;
    model.xTo = 3.0f; // one point is no window
    EXPECT_FALSE(model.windowIndices(first, last));
    EXPECT_FALSE(model.evaluateWindow(values, first, last));

    Equation unbound("Free", "a*x");
    // A model with no dataset has no window, and its residual norm is 0.
    EXPECT_FALSE(unbound.windowIndices(first, last));
    EXPECT_EQ(unbound.residualNorm(), 0.0);
}

TEST_F(EquationTest, EvaluationErrorStopsAtThePoint) {
    // The five points have x from -2 to 2, so index 2 is x = 0, where a/x fails.
    XYData around = makeDataset(
        5, [](double x) { return x; }, -2.0);
    Equation model("Inverse", "");
    model.dataset = &around;
    model.parse("a/x", nullptr);
    model.findParam("a")->value = 1.0;
    model.xFrom = -2.0f;
    model.xTo = 2.0f;
    DoubleArray values;
    int first = 0;
    int last = 0;
    // The whole window is filled: values[0] is 1 / -2 and the failing point is 0, and the call
    // returns false.
    EXPECT_FALSE(model.evaluateWindow(values, first, last));
    ASSERT_EQ(values.count(), 5);
    EXPECT_EQ(values[0], -0.5);
    EXPECT_EQ(values[2], 0.0);
    // The code stays with the tree once; the call after that parses anew.
    EXPECT_FALSE(model.evaluateWindow(values, first, last));
    model.xFrom = 1.0f;
    // Starting at x = 1 keeps the window at x = 1 and 2, so values[1] is 1/2.
    EXPECT_TRUE(model.evaluateWindow(values, first, last));
    EXPECT_EQ(values[1], 0.5);
}

TEST_F(EquationTest, ReboundModelReadsItsNewDataset) {
    Equation model = bound("a*x");
    model.findParam("a")->value = 1.0;
    DoubleArray values;
    int first = 0;
    int last = 0;
    ASSERT_TRUE(model.evaluateWindow(values, first, last));
    XYData other = makeDataset(
        10, [](double x) { return x; }, 100.0);
    model.dataset = &other;
    model.xFrom = 100.0f;
    model.xTo = 109.0f;
    // After the pointer changes, evaluation reads the new x values starting at 100.
    ASSERT_TRUE(model.evaluateWindow(values, first, last));
    EXPECT_EQ(values[0], 100.0);
}

// With no iterations the status is "Not fitted". Iterations with a remaining relative change give
// "Partially fitted". setFitted(false) also resets relativeChange to 1.
TEST_F(EquationTest, FitStatusAndDescription) {
    Equation model = bound("a*x + b");
    EXPECT_STREQ(model.fitStatus().text(), "Not fitted");
    model.iterations = 5;
    model.relativeChange = 0.3;
    EXPECT_STREQ(model.fitStatus().text(), "Partially fitted");
    model.setFitted(true);
    EXPECT_STREQ(model.fitStatus().text(), "Fitted");
    model.setFitted(false);
    EXPECT_STREQ(model.fitStatus().text(), "Not fitted");
    EXPECT_EQ(model.relativeChange, 1.0);

    model.relativeChange = 0.5;
    model.chiSquare = 0.00125;
    model.findParam("a")->fixed = 1;
    model.findParam("b")->setConstraint(EqnParam::AtLeast, 0, 0);
    model.findParam("b")->rule = "intercept0";
    std::unique_ptr<Stringcol> lines(model.description());
    // The chi value is formatted as a mantissa with three decimals and an E exponent. The lines
    // also count fixed parameters, constraints and assigned rules, and state the validation.
    EXPECT_EQ(linesOf(*lines), (std::vector<std::string>{"2 Parameters (fitted:  chi = 1.250E-3)",
                                                         "Fixed: 1  Constraints: 1",
                                                         "Estimation rules:  1 assigned.",
                                                         "Equation parsed and validated."}));
    Equation broken = bound("a*(x");
    lines.reset(broken.description());
    // A parameter found before the parse failed is still counted.
    EXPECT_EQ(linesOf(*lines)[0], "1 Parameters (not fitted.)");
    EXPECT_EQ(linesOf(*lines)[3], "Error in equation:  unmatched parenthesis");
    Equation fresh("New", "a*x");
    lines.reset(fresh.description());
    // A model given its text at construction has not been parsed, so it is not yet validated.
    EXPECT_EQ(linesOf(*lines)[3], "Equation not yet validated.");
}

TEST_F(EquationTest, ParameterTableTexts) {
    Equation model = bound("k*x + amplitude");
    Str names;
    Str dashes;
    // Each column's dashes in the second row follow the width of its header, for example 4 dashes
    // under "k" and 10 under "amplitude".
    model.parameterHeader(names, dashes, false, false);
    EXPECT_STREQ(names.text(), "Name\tk\tamplitude");
    EXPECT_STREQ(dashes.text(), "------------\t----\t----------");
    // With both flags, a Fit column is added, SD and CL follow each name, and Iterations,
    // ChiSquare and Tolerance close the row.
    model.parameterHeader(names, dashes, true, true);
    EXPECT_STREQ(names.text(),
                 "Name\tFit\tk\tSD\tCL\tamplitude\tSD\tCL\tIterations\tChiSquare\tTolerance");

    model.findParam("k")->value = 0.5;
    model.findParam("amplitude")->value = 12345.6;
    model.iterations = 7;
    model.setFitted(true);
    Str row;
    model.parameterRow(row, true, false);
    EXPECT_STREQ(row.text(), "run1\t \xFB    \t0.500\t1.235E4\t7\t0.0\t1.000");

    struct Cell {
        double x;
        const char* text;
    };
    // 0.5 is written with three decimals, 0.005 and 12345.6 as a mantissa with E and an exponent,
    // and zero as "0.0".
    for (const Cell& c : {Cell{0.5, "\t0.500"}, Cell{0.005, "\t5.000E-3"},
                          Cell{12345.6, "\t1.235E4"}, Cell{0.0, "\t0.0"}}) {
        Str line("");
        appendNumberCell(line, c.x);
        EXPECT_STREQ(line.text(), c.text) << c.x;
    }
    Equation unbound("Free", "k*x");
    // With no dataset, the row stays empty.
    unbound.parameterRow(row, true, true);
    EXPECT_STREQ(row.text(), "");
}

TEST_F(EquationTest, CopiesAssignmentAndSameness) {
    Equation model = bound("a*x + b");
    model.findParam("a")->value = 3.0;
    model.iterations = 4;
    // clone copies the parameters into new objects, so the pointers differ, and keeps the dataset
    // pointer.
    std::unique_ptr<Equation> copy(static_cast<Equation*>(model.clone()));
    EXPECT_TRUE(copy->sameAs(model));
    EXPECT_EQ(copy->dataset, &data);
    EXPECT_NE(copy->findParam("a"), model.findParam("a"));
    EXPECT_EQ(copy->findParam("a")->value, 3.0);

    XYData other = makeDataset(5, [](double x) { return x; });
    Equation target("Old", "q*x");
    target.dataset = &other;
    // assign copies the model's parameters, counters and validity but keeps the target's own
    // dataset.
    target.assign(model);
    EXPECT_TRUE(target.sameAs(model));
    EXPECT_EQ(target.dataset, &other);
    EXPECT_EQ(target.iterations, 4);
    EXPECT_TRUE(target.isValid(false, nullptr));

    // sameAs takes the name and the parameter list into account, so a renamed copy or an extra
    // parameter makes models differ.
    Equation renamed(model);
    renamed.name = "Other";
    EXPECT_FALSE(renamed.sameAs(model));
    Equation moreParams = bound("a*x + b + c");
    EXPECT_FALSE(moreParams.sameAs(model));
}

TEST(Equation, BuiltinLinearModel) {
    std::unique_ptr<Equation> model(builtinLinearModel());
    EXPECT_STREQ(model->name.text(), "Linear Regression");
    EXPECT_STREQ(model->text.text(), "m*x + b");
    ASSERT_EQ(model->paramCount(), 2);
    EXPECT_EQ(model->param(0)->value, 1.0);
    EXPECT_STREQ(model->param(0)->rule.text(), "slope0");
    EXPECT_STREQ(model->param(1)->rule.text(), "intercept0");
    EXPECT_EQ(model->modelFlags, 0u);
    EXPECT_EQ(minInt(-3, 2), -3);
    EXPECT_EQ(maxInt(-3, 2), 2);
}

class EquationRecordTest : public ::testing::Test {
protected:
    // The registry is freed first so that registrations from earlier tests do not carry over.
    void SetUp() override {
        freeClassRegistry();
        registerFoundationClasses();
        registerClass(EqnParam::ClassId, EqnParam::newFromStream);
        registerClass(Equation::ClassId, Equation::newFromStream);
    }
    void TearDown() override { freeClassRegistry(); }
};

TEST_F(EquationRecordTest, StoredRecordRoundTrips) {
    XYData data = makeDataset(10, [](double x) { return x; });
    Equation model("Decay", "");
    model.dataset = &data;
    ASSERT_TRUE(model.parse("A*exp(-k*x)", nullptr));
    model.findParam("A")->value = 2.5;
    model.findParam("k")->setConstraint(EqnParam::Greater, 0, 0.0001);
    model.xFrom = 1.0f;
    model.xTo = 8.0f;
    model.iterations = 12;
    model.chiSquare = 0.125;
    model.relativeChange = 1e-9;
    model.setFitted(true);
    // errorCode is not stored and comes back as 0. The dataset pointer is not stored either and
    // comes back null.
    model.errorCode = 3;

    ObjMStream out;
    out.version = 10;
    out.writeObject(&model);
    ASSERT_EQ(out.status, ObjStream::Good);

    ObjMStream in(out.bytes());
    in.version = 10;
    std::unique_ptr<BaseObj> read(in.readObject());
    ASSERT_EQ(in.status, ObjStream::Good);
    auto* back = dynamic_cast<Equation*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->sameAs(model));
    EXPECT_EQ(back->xFrom, 1.0f);
    EXPECT_EQ(back->xTo, 8.0f);
    EXPECT_EQ(back->iterations, 12);
    EXPECT_EQ(back->chiSquare, 0.125);
    EXPECT_EQ(back->relativeChange, 1e-9);
    EXPECT_EQ(back->modelFlags, Equation::Fitted | Equation::Validated);
    EXPECT_EQ(back->findParam("A")->value, 2.5);
    EXPECT_EQ(back->findParam("k")->constraintType, EqnParam::Greater);
    EXPECT_EQ(back->errorCode, 0);
    EXPECT_EQ(back->dataset, nullptr);

    ObjMStream again;
    again.version = 10;
    again.writeObject(back);
    // Writing the read model again gives the same bytes, so nothing is lost or added in the round
    // trip.
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST_F(EquationRecordTest, RecordWithAForeignItemFails) {
    Equation model("M", "a*x");
    // A Str is put among the parameters, which the reader must refuse.
    model.insert(new Str("not a parameter"));
    ObjMStream out;
    out.version = 10;
    out.writeObject(&model);
    ObjMStream in(out.bytes());
    in.version = 10;
    std::unique_ptr<BaseObj> read(in.readObject());
    EXPECT_EQ(in.status, ObjStream::ReadFailed);
    if (auto* back = dynamic_cast<Equation*>(read.get())) {
        // Whatever the failed read kept must be non-null entries.
        for (int i = 0; i < back->count(); ++i) EXPECT_NE(back->at(i), nullptr);
    }
}

// This is an old parameter record with tag 1021 in which every field but the name and value is
// zero.
RecordBytes oldParam(const char* name, float value) {
    RecordBytes r;
    r.u16(1021).oldText(name).f32(value).f32(0).f32(0).byte(0).byte(0);
    r.f32(0).f32(0).f32(0).f32(0).i16(0).byte(0);
    return r;
}

// After the tag, a byte and the two texts come xFrom, xTo, a 16-bit iteration count, chi square
// and relative change as floats, and the fitted byte. Then come the parameter count, a 16-bit
// value that limit() returns, a zero word and the parameter records.
std::string oldModel(uint16_t tag, int16_t count, const std::string& params) {
    RecordBytes r;
    r.u16(tag).byte(0).oldText("Lin").oldText("m*x + b").f32(1.0f).f32(9.0f).u16(6);
    r.f32(0.5f).f32(0.25f).byte(1).i16(count).i16(5).u16(0).raw(params);
    return r.bytes();
}

TEST(EquationOld, OldRecordReads) {
    const std::string params = oldParam("m", 3.0f).bytes() + oldParam("b", 1.0f).bytes();
    // Tags 1022, 1040 and 1046 are all accepted for an old model.
    for (uint16_t tag : {uint16_t{1022}, uint16_t{1040}, uint16_t{1046}}) {
        ObjMStream in(oldModel(tag, 2, params));
        Equation model;
        ASSERT_TRUE(model.readOld(in)) << tag;
        EXPECT_EQ(in.bytesLeft(), 0);
        EXPECT_STREQ(model.name.text(), "Lin");
        EXPECT_STREQ(model.text.text(), "m*x + b");
        EXPECT_EQ(model.xTo, 9.0f);
        EXPECT_EQ(model.iterations, 6);
        EXPECT_EQ(model.chiSquare, 0.5);
        EXPECT_EQ(model.relativeChange, 0.25);
        EXPECT_TRUE(model.isFitted());
        EXPECT_EQ(model.limit(), 5u);
        EXPECT_EQ(paramNamesOf(model), (std::vector<std::string>{"m", "b"}));
        EXPECT_EQ(model.findParam("m")->value, 3.0);
    }
}

TEST(EquationOld, BadOldRecordsFail) {
    const std::string good = oldParam("m", 3.0f).bytes();
    RecordBytes wrongParam;
    // The 2-byte tag of a good parameter is swapped for 1022, a tag that readOld refuses for a
    // parameter.
    wrongParam.u16(1022).raw(good.substr(2));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases are a parameter tag used as a model tag, a model tag used as a parameter tag, a
    // count below zero, and a count of 2 with only one record present.
    const Case cases[] = {
        {"model tag", oldModel(1021, 1, good)},
        {"parameter tag", oldModel(1022, 1, wrongParam.bytes())},
        {"negative count", oldModel(1022, -1, good)},
        {"cut short", oldModel(1022, 2, good)},
    };
    for (const Case& c : cases) {
        ObjMStream in(c.bytes);
        Equation model;
        EXPECT_FALSE(model.readOld(in)) << c.what;
        EXPECT_EQ(in.status, ObjStream::ReadFailed) << c.what;
        // A model left behind by a failed read never holds null items.
        for (int i = 0; i < model.count(); ++i) EXPECT_NE(model.at(i), nullptr) << c.what;
    }
}

} // namespace

namespace {

// A function call whose bracket closes right before the last bracket of the text.
TEST(EquationParse, FunctionCallClosingTheText) {
    for (const char* text : {"b1*(1-exp(-b2*x))", "(sqrt(x))", "a*(x + sin(x))"}) {
        Equation model("M", "");
        // The flag lets parse run with no dataset attached.
        model.modelFlags |= Equation::ParseWithoutDataset;
        EXPECT_TRUE(model.parse(text, nullptr)) << text << ": " << model.errorText.text();
    }
}

} // namespace
