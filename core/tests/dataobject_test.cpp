#include "core/dataobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "foundation/objstream.h"
#include "foundation/str.h"

namespace {

std::unique_ptr<DataObject> sixPoints() {
    return std::unique_ptr<DataObject>(
        makeDataset("run.td", {0, 1, 2, 3, 4, 5}, {1, 3, 5, 7, 9, 11}));
}

// The dataset as a tagged object of a current file (format version 10).
std::string taggedRecord(const DataObject& d) {
    ObjMStream out;
    out.version = 10;
    out.writeObject(&d);
    return out.bytes();
}

// The object read from a tagged record of a current file; the stream's status goes to status.
std::unique_ptr<BaseObj> readTagged(const std::string& bytes, int16_t& status) {
    ObjMStream in(bytes);
    in.version = 10;
    std::unique_ptr<BaseObj> object(in.readObject());
    status = in.status;
    return object;
}

} // namespace

TEST(DataObjectTest, NewDatasetHasOneDefaultModelAndNoRanges) {
    ensureCoreStartup();
    DataObject d;
    EXPECT_EQ(d.models.count(), 1);
    EXPECT_STREQ(d.currentModel()->name.text(), "Linear Regression");
    EXPECT_EQ(d.currentModel()->dataset, &d);
    EXPECT_TRUE(d.omitted.empty());
    DataObject copy(d);
    EXPECT_EQ(copy.currentModel()->dataset, &copy);
}

TEST(DataObjectTest, OmittedRangesShapeTheIndexRange) {
    auto d = sixPoints();
    d->omitted.addRange(2.0f, 4.0f);
    EXPECT_EQ(d->firstIndex(RANGE_NOT_OMITTED), 0);
    EXPECT_EQ(d->lastIndex(RANGE_NOT_OMITTED), 5);
    EXPECT_FALSE(d->isValid(3));
    EXPECT_TRUE(d->isValid(1));

    // With an empty equation text every point counts.
    d->currentModel()->text = "";
    EXPECT_TRUE(d->isValid(3));
}

TEST(DataObjectTest, SkippingOmittedPointsLandsOnlyOnPointsThatCount) {
    struct Case {
        float lo, hi;
        int first, last;
    };
    // Every point omitted: an empty range (first past last). Points at the ends omitted: the
    // first and last points that count, point 0 included.
    const Case cases[] = {{0.0f, 9.0f, 6, -1},
                          {-1.0f, 9.0f, 6, -1},
                          {1.0f, 5.0f, 0, 0},
                          {0.0f, 4.0f, 5, 5},
                          {4.5f, 9.0f, 0, 4}};
    for (const Case& c : cases) {
        auto d = sixPoints();
        d->omitted.addRange(c.lo, c.hi);
        const int first = d->firstIndex(RANGE_NOT_OMITTED);
        const int last = d->lastIndex(RANGE_NOT_OMITTED);
        EXPECT_EQ(first, c.first) << c.lo << ".." << c.hi;
        EXPECT_EQ(last, c.last) << c.lo << ".." << c.hi;
        for (int i = first; i <= last; ++i) EXPECT_TRUE(d->isValid(i)) << i;
    }
}

TEST(DataObjectTest, ModeThreeDropsTheRanges) {
    auto d = sixPoints();
    d->omitted.addRange(2.0f, 4.0f);
    EXPECT_EQ(d->lastIndex(RANGE_DROP_OMITTED), 5);
    EXPECT_TRUE(d->omitted.empty());
}

TEST(DataObjectTest, ShiftOriginInXDropsTheRanges) {
    auto d = sixPoints();
    d->omitted.addRange(2.0f, 4.0f);
    EXPECT_TRUE(d->shiftOrigin(SHIFT_X, 10.0f, 0.0f));
    EXPECT_TRUE(d->omitted.empty());
}

TEST(DataObjectTest, ResidualsAbsoluteAndRelative) {
    std::unique_ptr<DataObject> d(makeDataset("c:\\data\\run.td", {0, 1, 2, 3}, {0, 2, 4, 8}));
    Equation& m = *d->currentModel();
    m.findParam("m")->value = 2.0;
    ASSERT_TRUE(m.isValid(true, nullptr));

    std::unique_ptr<DataObject> absolute(d->residuals(false));
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(absolute->count(), 4);
    EXPECT_DOUBLE_EQ(absolute->y(3), 2.0);
    EXPECT_STREQ(absolute->name.text(), "Residual_run");

    std::unique_ptr<DataObject> relative(d->residuals(true));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->count(), 3); // the point with y = 0 is dropped
    EXPECT_DOUBLE_EQ(relative->y(2), 0.25);
}

// x far below (and far above) 1 that are not evenly spaced stay as given, in the Dataset Editor's
// apply (setData) and in residuals: the squares of their gaps were lost to 0, and x {1e-300,
// 5e-300, 2e-300, 7e-300, 0} became {1e-300, 8e-301, 6e-301, 4e-301, 2e-301}.
TEST(DataObjectTest, XOfAnyMagnitudeStayAsGiven) {
    const std::vector<std::vector<double>> cases = {
        {1e-300, 5e-300, 2e-300, 7e-300, 0},
        {0, 1e-170, 3e-170, 2e-170, 4e-170},
        {-4e-310, 1e-310, -2e-310, 3e-310},
        {1e200, 3e200, 2e200, 4e200},
    };
    for (const auto& xs : cases) {
        SCOPED_TRACE(xs[1]);
        const int n = static_cast<int>(xs.size());
        const DoubleArray x(n, xs.data());
        DoubleArray y(n);
        for (int i = 0; i < n; ++i) y[i] = i + 1;
        std::unique_ptr<DataObject> d(makeDataset("d", {}, {}));
        d->setData(&x, &y);
        EXPECT_EQ(d->xArray.count(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(d->x(i), xs[i]) << i;
        d->currentModel()->findParam("m")->value = 1.0;
        ASSERT_TRUE(d->currentModel()->isValid(true, nullptr));
        std::unique_ptr<DataObject> residual(d->residuals(false));
        ASSERT_NE(residual, nullptr);
        ASSERT_EQ(residual->count(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(residual->x(i), xs[i]) << i;
    }
}

// A curve's points are exactly the reads its model's window takes, at their x and the model's
// value there: no read of the window's run whose x out of order lies outside, and none whose x is
// missing. Model m*x + b at m 2, b 1.
TEST(DataObjectTest, FitCurveHoldsExactlyTheWindowsReads) {
    const double missing = std::nan("");
    struct Case {
        const char* what;
        std::initializer_list<double> xs;
        float from, to;
        std::vector<double> curveX;
        std::vector<int> sources;
    };
    const Case cases[] = {
        {"x in order", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 7, {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}},
        {"x out of order", {5, 1, 7, 9, 2, 6}, 4, 8, {5, 7, 6}, {0, 2, 5}},
        {"a missing x inside", {3, 4, missing, 5, 6, 9}, 4, 6, {4, 5, 6}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> d(makeDataset("src", c.xs, {}));
        d->yArray.setSize(d->xArray.count());
        d->yArray.fill(1.0);
        Equation& m = *d->currentModel();
        m.xFrom = c.from;
        m.xTo = c.to;
        m.findParam("m")->value = 2.0;
        m.findParam("b")->value = 1.0;
        ASSERT_TRUE(m.isValid(true, nullptr));
        std::unique_ptr<FitData> curve(d->fitData());
        ASSERT_EQ(curve->count(), static_cast<int>(c.curveX.size()));
        EXPECT_EQ(curve->firstIndex(RANGE_ALL), 0);
        EXPECT_EQ(curve->lastIndex(RANGE_MODEL_WINDOW), curve->count() - 1);
        for (int k = 0; k < curve->count(); ++k) {
            EXPECT_EQ(curve->x(k), c.curveX[std::size_t(k)]) << k;
            EXPECT_DOUBLE_EQ(curve->y(k), 2.0 * c.curveX[std::size_t(k)] + 1.0) << k;
            EXPECT_EQ(curve->sourceIndex(k), c.sources[std::size_t(k)]) << k;
            EXPECT_EQ(curve->pointAt(c.sources[std::size_t(k)]), k);
        }
        EXPECT_EQ(curve->pointAt(c.sources.front() - 1), -1);
        EXPECT_TRUE(curve->flags & DF_OWNED);
        EXPECT_STREQ(curve->name.text(), "Fit_src");
        std::unique_ptr<BaseObj> copy(curve->clone());
        EXPECT_EQ(copy->classId(), XYData::ClassId);
    }
    // A model that cannot be evaluated draws no curve.
    std::unique_ptr<DataObject> d(makeDataset("src", {0, 1, 2}, {1, 2, 3}));
    d->models.selectOrAdd("Broken", "m*x +");
    std::unique_ptr<FitData> curve(d->fitData());
    EXPECT_EQ(curve->count(), 0);
}

TEST(DataObjectTest, ReservedReferencesAreDroppedAndWrittenEmpty) {
    auto d = sixPoints();
    d->variable = 2.5;
    ObjMStream out;
    out.version = 10;
    d->write(out);
    std::string bytes = out.bytes();
    ASSERT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));

    // A file holding objects in both places: they are read and deleted.
    std::string withObjects = bytes.substr(0, bytes.size() - 8);
    ObjMStream strings;
    const Str first("first");
    const Str second("second");
    strings.writeObject(&first);
    strings.writeObject(&second);
    withObjects += strings.bytes();
    DataObject back;
    ObjMStream in(withObjects);
    in.version = 10;
    back.read(in);
    ASSERT_EQ(in.status, 0);
    EXPECT_EQ(back.variable, 2.5);
    EXPECT_EQ(back.currentModel()->dataset, &back);
    ObjMStream again;
    again.version = 10;
    back.write(again);
    EXPECT_EQ(again.bytes(), bytes);
}

// A dataset read from a stream holds the models it was stored with, and no copy of the default
// model beside them: the stored one current, each bound to the dataset. A record without models
// gets the default model, and one cut anywhere in front of its two reserved references (data
// ending where one begins end the record) fails but still answers its current model.
TEST(DataObjectTest, ReadBackHoldsItsStoredModelsOnly) {
    auto d = sixPoints();
    d->models.selectOrAdd("Decay", "A*exp(-k*x)");
    d->models.setCurrentIndex(1); // "Decay" sorts first: the default model is current
    const std::string bytes = taggedRecord(*d);
    int16_t status = 1;
    std::unique_ptr<BaseObj> object = readTagged(bytes, status);
    auto* back = dynamic_cast<DataObject*>(object.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(back->models.count(), 2);
    EXPECT_EQ(back->models.currentIndex(), 1);
    EXPECT_STREQ(back->currentModel()->name.text(), "Linear Regression");
    EXPECT_STREQ(back->models.model(0)->name.text(), "Decay");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(back->models.model(i)->dataset, back) << i;
    EXPECT_EQ(taggedRecord(*back), bytes);

    auto bare = sixPoints();
    bare->models.freeAll();
    std::unique_ptr<BaseObj> bareObject = readTagged(taggedRecord(*bare), status);
    auto* bareBack = dynamic_cast<DataObject*>(bareObject.get());
    ASSERT_NE(bareBack, nullptr);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(bareBack->models.count(), 1);
    EXPECT_STREQ(bareBack->currentModel()->name.text(), "Linear Regression");

    for (std::size_t n = 1; n + 8 < bytes.size(); ++n) {
        std::unique_ptr<BaseObj> part = readTagged(bytes.substr(0, n), status);
        EXPECT_NE(status, 0) << "prefix of " << n << " bytes";
        if (auto* partial = dynamic_cast<DataObject*>(part.get())) {
            ASSERT_GE(partial->models.count(), 1) << "prefix of " << n << " bytes";
            EXPECT_NE(partial->currentModel(), nullptr);
        }
    }
}

// The mean over the model's window and outside the omitted ranges, as isValid tells point by
// point; and the same over 300,000 points with stored x, where asking isValid for its window at
// every point took minutes (the window is found by a scan of x).
TEST(DataObjectTest, MeanAndSdCountExactlyThePointsIsValidAdmits) {
    struct Case {
        double from, to;
        float omitLo, omitHi;
    };
    for (const Case c : {Case{0, 5, 9, 9}, Case{1, 4, 9, 9}, Case{1, 4, 2, 3}, Case{4, 1, 9, 9},
                         Case{-3, 2.5, 0, 0}}) {
        auto d = sixPoints();
        d->currentModel()->xFrom = c.from;
        d->currentModel()->xTo = c.to;
        d->omitted.addRange(c.omitLo, c.omitHi);
        double sum = 0;
        int n = 0;
        for (int i = 0; i < d->count(); ++i) {
            if (d->isValid(i)) sum += d->y(i), ++n;
        }
        double mean = -1, sd = -1;
        EXPECT_EQ(d->meanAndSD(mean, sd, false), n > 0) << c.from << ".." << c.to;
        if (n > 0) {
            EXPECT_DOUBLE_EQ(mean, sum / n) << c.from << ".." << c.to;
        }
    }

    const int n = 300000;
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) xs[i] = 0.5 * i + (i % 3) * 0.01, ys[i] = i % 7;
    auto big = std::make_unique<DataObject>();
    big->xArray = DoubleArray(n, xs.data());
    big->yArray = DoubleArray(n, ys.data());
    big->updateRange();
    big->currentModel()->text = "y = m*x + b";
    big->currentModel()->xFrom = xs[1000];
    big->currentModel()->xTo = xs[n - 1001];
    double mean = 0, sd = 0;
    ASSERT_TRUE(big->meanAndSD(mean, sd, false));
    // The window's ends: the first and the last point whose x the window holds (half a unit of
    // the single-precision rounding of the ends the model holds).
    const XWindow window = big->currentModel()->windowEnds();
    int lo = 0, hi = n - 1;
    while (!window.holds(xs[lo])) ++lo;
    while (!window.holds(xs[hi])) --hi;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) sum += ys[i];
    EXPECT_DOUBLE_EQ(mean, sum / (hi - lo + 1));
}

// The "#points" of a dataset's regression row counts the points its line went through.
TEST(DataObjectTest, RegressionSummaryCountsThePointsUsed) {
    ensureCoreStartup();
    const double nan = std::nan("");
    for (int usable : {10, 9, 8, 1, 0}) {
        std::vector<double> xs, ys;
        for (int i = 0; i < 10; ++i) {
            xs.push_back(i);
            // The missing values spread over the points, the first and last among them.
            ys.push_back((i * 7) % 10 < usable ? 2.0 * i + 1 : nan);
        }
        std::unique_ptr<DataObject> d(makeDataset("run.td", {}, {}));
        d->xArray = DoubleArray(10, xs.data());
        d->yArray = DoubleArray(10, ys.data());
        Str row;
        d->regressionSummary(row);
        std::vector<std::string> fields;
        std::string field;
        for (const char* c = row.text();; ++c) {
            if (*c == '\t' || *c == '\0') {
                fields.push_back(field);
                field.clear();
                if (*c == '\0') break;
            } else {
                field += *c;
            }
        }
        ASSERT_EQ(fields.size(), 9u) << row.text();
        EXPECT_EQ(fields[6], std::to_string(usable)) << row.text();
    }
}

namespace {

// The x of a dataset: the values given, or implicit x (x0 + i * dx) when none are.
struct XShape {
    std::vector<double> xs;
    double x0 = 0, dx = 0;
};

struct WindowCase {
    const char* what;
    const XShape& x;
    const std::vector<double>& ys;
    double from, to;
    // Expected: the points the window takes (mode 2 gives exactly them), their mean and SD
    // of y, and the slope of the Linear Regressions row.
    int points;
    double mean, sd, slope;
};

// The case's dataset, its current model's window set to from..to.
std::unique_ptr<DataObject> windowed(const WindowCase& c) {
    std::unique_ptr<DataObject> d(makeDataset("run.td", {}, {}));
    d->yArray = DoubleArray(static_cast<int>(c.ys.size()), c.ys.data());
    if (!c.x.xs.empty()) d->xArray = DoubleArray(static_cast<int>(c.x.xs.size()), c.x.xs.data());
    d->x0 = c.x.x0;
    d->dx = c.x.dx;
    d->updateRange();
    d->currentModel()->xFrom = static_cast<float>(c.from);
    d->currentModel()->xTo = static_cast<float>(c.to);
    return d;
}

// The tab-separated fields of a Linear Regressions row.
std::vector<std::string> rowFields(const DataObject& d) {
    Str row;
    d.regressionSummary(row);
    std::vector<std::string> fields(1);
    for (const char* c = row.text(); *c; ++c) {
        if (*c == '\t')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

} // namespace

// A window nobody narrowed takes every point, also where x lies beyond single precision (its ends
// in single precision are infinite) or out of order: Statistics, the Linear Regressions row and
// the fit see the whole dataset.
TEST(DataObjectTest, AWholeWindowTakesEveryPoint) {
    struct Case {
        const char* what;
        std::initializer_list<double> xs, ys;
        double meanX, sdX, meanY, sdY, slope;
    };
    const Case cases[] = {
        {"x beyond single precision",
         {1e160, 2e160, 3e160},
         {1, 2, 4},
         2e160,
         1e160,
         2.3333333333333335,
         1.5275252316519468,
         1.5e-160},
        {"x out of order",
         {0, 10, 5, 3},
         {1, 2, 4, 8},
         4.5,
         4.2031734043061642,
         3.75,
         3.095695936834452,
         -3.5 / 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DataObject> d(makeDataset("run.td", c.xs, c.ys));
        ASSERT_TRUE(d->currentModel()->hasWholeWindow());
        for (int i = 0; i < d->count(); ++i) EXPECT_TRUE(d->isValid(i)) << i;
        double mean = 0, sd = 0;
        ASSERT_TRUE(d->meanAndSD(mean, sd, true));
        EXPECT_NEAR(mean / c.meanX, 1.0, 1e-14);
        EXPECT_NEAR(sd / c.sdX, 1.0, 1e-14);
        ASSERT_TRUE(d->meanAndSD(mean, sd, false));
        EXPECT_NEAR(mean, c.meanY, 1e-14);
        EXPECT_NEAR(sd, c.sdY, 1e-14);
        Equation& model = *d->currentModel();
        ASSERT_TRUE(model.isValid(true, nullptr));
        EXPECT_EQ(model.windowCount(), d->count());
        double slope = 0, intercept = 0, sdSlope = 0, sdIntercept = 0;
        const PointRange window = model.windowPoints();
        d->linearRegression(window.first, window.last, slope, intercept, sdSlope, sdIntercept,
                            false);
        EXPECT_NEAR(slope / c.slope, 1.0, 1e-12);
    }
}

// A model window takes every point whose x lies within it, replicates at either end included,
// and no point beyond it: the same points for validity, mode 2, Statistics, the fit and the
// Linear Regressions row. Expected means, SDs and slopes are numpy's over the points inside.
TEST(DataObjectTest, AWindowTakesThePointsWithinIt) {
    const XShape at60{{60, 60, 60, 60, 60, 60}}, implicitAt60{{}, 60, 0};
    const XShape triplicates{{0, 0, 0, 10, 10, 10, 20, 20, 20}}, lastTwice{{0, 5, 10, 15, 15}};
    const XShape four{{0, 10, 20, 30}}, implicitFour{{}, 0, 10}, falling{{}, 30, -10};
    const XShape fallingStored{{30, 20, 10, 0}};
    const XShape tenths{{0.1, 0.3, 0.5, 0.7}}, implicitTenths{{}, 0.1, 0.2};
    const std::vector<double> reads = {100, 102.5, 97.25, 101, 99.5, 100.75};
    const std::vector<double> tripleReads = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    const std::vector<double> fiveReads = {0, 1, 2, 3, 5}, fourReads = {1, 2, 4, 8};
    const double readsMean = 100.16666666666667, readsSd = 1.7583135859870576;
    const float from01 = 0.1f, to07 = 0.7f; // 0.7f is below 0.7: an end in single precision
    const WindowCase cases[] = {
        {"six reads at one time", at60, reads, 60, 60, 6, readsMean, readsSd, 0.0},
        {"implicit reads at one time", implicitAt60, reads, 60, 60, 6, readsMean, readsSd, 0.0},
        {"triplicates", triplicates, tripleReads, 0, 20, 9, 12.0, 8.703447592764606, 1.0},
        {"duplicates at the last time", lastTwice, fiveReads, 0, 15, 5, 2.2, 1.9235384061671346,
         0.27058823529411763},
        {"end between points", four, fourReads, 0, 15, 2, 1.5, 0.7071067811865476, 0.1},
        {"both ends between points", four, fourReads, 5, 25, 2, 3.0, 1.4142135623730951, 0.2},
        {"end between implicit points", implicitFour, fourReads, 0, 15, 2, 1.5, 0.7071067811865476,
         0.1},
        {"both ends between implicit points", implicitFour, fourReads, 5, 25, 2, 3.0,
         1.4142135623730951, 0.2},
        {"falling implicit x", falling, fourReads, 25, 5, 2, 3.0, 1.4142135623730951, -0.2},
        {"falling stored x", fallingStored, fourReads, 25, 5, 2, 3.0, 1.4142135623730951, -0.2},
        {"falling stored x, whole", fallingStored, fourReads, 30, 0, 4, 3.75, 3.095695936834452,
         -0.23},
        {"single-precision ends, stored x", tenths, fourReads, from01, to07, 4, 3.75,
         3.095695936834452, 11.5},
        {"single-precision ends, implicit x", implicitTenths, fourReads, from01, to07, 4, 3.75,
         3.095695936834452, 11.5},
        {"no point inside", four, fourReads, 12, 18, 0, 0, 0, 0},
        {"past the last point", four, fourReads, 40, 50, 0, 0, 0, 0},
        {"before the first point", four, fourReads, -20, -10, 0, 0, 0, 0},
        {"past implicit points", implicitFour, fourReads, 40, 50, 0, 0, 0, 0},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = windowed(c);
        std::vector<int> valid;
        for (int i = 0; i < d->count(); ++i)
            if (d->isValid(i)) valid.push_back(i);
        EXPECT_EQ(static_cast<int>(valid.size()), c.points);
        const int first = d->firstIndex(RANGE_MODEL_WINDOW);
        const int last = d->lastIndex(RANGE_MODEL_WINDOW);
        if (!valid.empty()) {
            EXPECT_EQ(first, valid.front());
            EXPECT_EQ(last, valid.back());
            EXPECT_EQ(last - first + 1, c.points); // one run of points
        } else if (c.points == 0) {
            EXPECT_GT(first, last);
        }

        double mean = -1, sd = -1;
        EXPECT_EQ(d->meanAndSD(mean, sd, false), c.points > 0);
        EXPECT_NEAR(mean, c.mean, 1e-12);
        EXPECT_NEAR(sd, c.sd, 1e-12);

        // The fit takes the same points; a window of fewer than two is refused.
        Equation& model = *d->currentModel();
        ASSERT_TRUE(model.isValid(true, nullptr));
        const int fitted = c.points >= 2 ? c.points : 0;
        EXPECT_EQ(model.windowCount(), fitted);
        EXPECT_EQ(EqnNLR(&model, 0.05).nPoints(), fitted);

        const std::vector<std::string> row = rowFields(*d);
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[6], std::to_string(c.points));
        EXPECT_NEAR(std::atof(row[1].c_str()), c.slope, 5e-4);
    }
}

// Reads at the edges of the numbers: a read at the largest single-precision value as printed
// (3.4028235e38, a little above it) is held by the window nobody narrowed and by a window typed
// at it, and reads all at an infinite x are all at one x: the Linear Regressions row leaves its
// line's cells empty rather than show "nan".
TEST(DataObjectTest, ReadsAtTheLargestAndAnInfiniteXAreTakenAsAnyOther) {
    const double largest = 3.4028235e38, inf = HUGE_VAL;
    std::unique_ptr<DataObject> d(makeDataset("d.dat", {1, 2, 3, largest}, {1, 2, 3, 4}));
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed 1 to 3.4028235e38" : "nobody narrowed");
        if (typed) {
            d->currentModel()->xFrom = 1.0f;
            d->currentModel()->xTo = static_cast<float>(largest);
        }
        int valid = 0;
        for (int i = 0; i < d->count(); ++i) valid += d->isValid(i) ? 1 : 0;
        EXPECT_EQ(valid, 4);
        double mean = 0, sd = 0;
        ASSERT_TRUE(d->meanAndSD(mean, sd, false));
        EXPECT_EQ(mean, 2.5);
        EXPECT_EQ(rowFields(*d)[6], "4");
        EXPECT_EQ(d->currentModel()->windowCount(), 4);
    }

    std::unique_ptr<DataObject> atInf(makeDataset("d.dat", {inf, inf, inf}, {1, 2, 3}));
    Str row;
    atInf->regressionSummary(row);
    EXPECT_STREQ(row.text(), "d.dat\t\t\t\t\t0.0\t3\t3.403E38\tinf");
    // Some reads at a finite x and one at an infinite x draw no line either.
    std::unique_ptr<DataObject> oneInf(makeDataset("e.dat", {1, 2, inf}, {1, 2, 3}));
    oneInf->regressionSummary(row);
    EXPECT_EQ(rowFields(*oneInf)[1], "") << row.text();
}

// The order of the x that a window over stored x goes by is never stale, whatever writes the x:
// a write through a pointer taken before the window was first found is seen at the next use.
TEST(DataObjectTest, AWindowSeesAWriteThroughAPointerTakenBefore) {
    std::unique_ptr<DataObject> d(makeDataset("d", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}));
    d->currentModel()->xFrom = 3.5f;
    d->currentModel()->xTo = 4.5f;
    double* xs = d->xArray.data();
    double mean = 0, sd = 0;
    ASSERT_TRUE(d->meanAndSD(mean, sd, false));
    EXPECT_EQ(mean, 4.0);
    EXPECT_EQ(d->currentModel()->windowPoints().count(), 1);
    xs[1] = 4;
    const PointRange r = d->currentModel()->windowPoints();
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 3);
    ASSERT_TRUE(d->meanAndSD(mean, sd, false));
    EXPECT_EQ(mean, 3.0) << "the reads at x 4, y 2 and 4";
    EXPECT_EQ(rowFields(*d)[6], "2");
}
