#include "core/dataobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

TEST(DataObjectTest, FitCurveIsIndexedLikeItsSource) {
    std::unique_ptr<DataObject> d(
        makeDataset("src", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Equation& m = *d->currentModel();
    m.xFrom = 3.0f;
    m.xTo = 7.0f;
    m.findParam("m")->value = 2.0;
    m.findParam("b")->value = 1.0;
    ASSERT_TRUE(m.isValid(true, nullptr));
    std::unique_ptr<FitData> curve(d->fitData());
    EXPECT_EQ(curve->count(), 5);
    EXPECT_EQ(curve->firstIndex(0), 3);
    EXPECT_EQ(curve->lastIndex(2), 7);
    EXPECT_DOUBLE_EQ(curve->y(3), 7.0);
    EXPECT_DOUBLE_EQ(curve->x(3), 3.0);
    EXPECT_EQ(curve->y(2), 0.0);
    EXPECT_TRUE(curve->flags & DF_OWNED);
    EXPECT_STREQ(curve->name.text(), "Fit_src");
    std::unique_ptr<BaseObj> copy(curve->clone());
    EXPECT_EQ(copy->classId(), XYData::ClassId);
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
    // The window's ends as indexOf finds them (within its tolerance of x).
    const int lo = big->indexOf(xs[1000], false), hi = big->indexOf(xs[n - 1001], false);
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
        d->models.resetWindows();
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
