#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/equation.h"
#include "core/experiment.h"
#include "foundation/tabletext.h"
#include "import/ascentloader.h"
#include "plate/resulttable.h"
#include "plate/templateedit.h"
#include "plate/tests/platetestsupport.h"
#include "plate/welllist.h"
#include "plate/wellstatistics.h"
#include "plate/welltexts.h"

namespace {

// The kinetic columns fixture imported with all-zero wells dropped (95 datasets: A6 is gone).
std::unique_ptr<Experiment> importKineticPlate(bool deleteZeros) {
    ensureShellStartup();
    const PlateOptionsHandler previous = setPlateOptionsHandler([deleteZeros](AscentLdr& l) {
        l.layout.deleteZeros = deleteZeros;
        return true;
    });
    auto e = std::make_unique<Experiment>();
    e->name = "/data/columns_kinetic.expm";
    AscentLdr loader;
    const auto file = std::filesystem::path(KALVOR_TEST_DATA_DIR
                                            "/../../../import/tests/data/columns_kinetic.plt")
                          .lexically_normal();
    loader.setFile(file.c_str());
    loader.analyse();
    if (loader.configure() && loader.readFile()) {
        for (int i = 0; loader.hasDataset(i); ++i) {
            auto* d = new DataObject();
            if (loader.readDataset(*d, i))
                e->insert(d);
            else
                delete d;
        }
    }
    setPlateOptionsHandler(previous);
    return e;
}

TEST(PlateModelBinding, WellsFollowTheWellTheirDatasetCarries) {
    auto e = importKineticPlate(true);
    ASSERT_EQ(e->count(), 95);
    PlateModel plate;
    plate.setExperiment(e.get());
    EXPECT_EQ(plate.well(5)->dataset, nullptr); // A6 was all zeros
    ASSERT_NE(plate.well(6)->dataset, nullptr);
    EXPECT_EQ(plate.datasetIndexOf(6), 5);
    EXPECT_EQ(plate.datasetIndexOf(95), 94);
    // A7 reads 61, 62, 63 at 0, 30 and 60 seconds.
    const PlateWell& a7 = *plate.well(6);
    EXPECT_DOUBLE_EQ(a7.meanY, 62.0);
    EXPECT_DOUBLE_EQ(a7.sdY, 1.0);
    EXPECT_DOUBLE_EQ(a7.meanX, 30.0);
    EXPECT_NEAR(a7.slope, 1.0 / 30, 1e-12);
    EXPECT_EQ(plate.regressionStart, 0.0);
    EXPECT_EQ(plate.regressionStop, 60.0);
    EXPECT_EQ(plate.maxPoints, 2);
}

TEST(PlateModelBinding, ByPositionOnlyWhenNoDatasetCarriesAWell) {
    ensureShellStartup();
    Experiment e;
    e.insert(makeDataset("a", {0, 1}, {1, 3}));
    e.insert(makeDataset("b", {0, 1}, {5, 9}));
    PlateModel plate;
    plate.setExperiment(&e);
    EXPECT_EQ(plate.datasetIndexOf(0), 0);
    EXPECT_EQ(plate.datasetIndexOf(1), 1);
    EXPECT_EQ(plate.well(2)->dataset, nullptr);
    EXPECT_DOUBLE_EQ(plate.well(1)->slope, 4.0);
    // Deleted wells stay out of the range.
    plate.well(1)->deleted = true;
    plate.computeRange(true);
    EXPECT_EQ(plate.yMin, 1.0);
    EXPECT_EQ(plate.yMax, 3.0);
    plate.well(1)->deleted = false;
    // Once a dataset carries a well, the others bind to none; the first carrier wins.
    Stringcol lines;
    lines.add("Well: C3");
    e.dataset(1)->appendHeader(lines);
    e.insert(makeDataset("c", {0, 1}, {0, 0}));
    e.dataset(2)->appendHeader(lines);
    plate.rebindWells();
    EXPECT_EQ(plate.datasetIndexOf(26), 1);
    EXPECT_EQ(plate.well(0)->dataset, nullptr);
}

TEST(PlateModelMarkup, AssignClearAndTemplateSetOnDemand) {
    PlateFixture f;
    PlateModel& plate = f.plate;
    EXPECT_FALSE(plate.assignSample(3));
    plate.selection.set(4);
    plate.selection.set(5);
    EXPECT_TRUE(plate.assignSample(100));
    EXPECT_EQ(plate.well(5)->sampleNumber, 100);
    EXPECT_FALSE(plate.selection.any());
    plate.well(7)->deleted = true;
    plate.selection.set(4);
    plate.clearMarkup(); // the selected well only
    EXPECT_EQ(plate.well(4)->sampleNumber, 0);
    EXPECT_EQ(plate.well(5)->sampleNumber, 100);
    plate.clearSelection();
    MPTemplates& set = plate.templateSet(); // built from the markup
    ASSERT_EQ(set.count(), 1);
    EXPECT_STREQ(set.templateAt(0)->recordAt(0)->wellText.text(), "Well A6");
    plate.clearMarkup(); // all wells
    EXPECT_FALSE(plate.hasMarkup());
}

TEST(PlateModelMarkup, SampleNumbersByWellList) {
    PlateFixture f;
    Bitlist sel(96);
    for (int w : {1, 12, 0}) sel.set(static_cast<uint32_t>(w));
    EXPECT_EQ(WellList(sel, true).wells(), (std::vector<int>{0, 12, 1}));
    EXPECT_EQ(WellList(sel, false).wells(), (std::vector<int>{0, 1, 12}));
    // Rowwise backward from 1: B1 1, A2 2, A1 3.
    ASSERT_TRUE(assignSampleNumbers(f.plate, sel, 1, true, false, true, 1));
    EXPECT_EQ(f.plate.well(12)->sampleNumber, 1);
    EXPECT_EQ(f.plate.well(1)->sampleNumber, 2);
    EXPECT_EQ(f.plate.well(0)->sampleNumber, 3);
    // Six wells columnwise from 5, reps 2: 5, 5, 6, 6, 7, 7.
    Bitlist six(96);
    for (int w : {0, 1, 2, 12, 13, 14}) six.set(static_cast<uint32_t>(w));
    ASSERT_TRUE(assignSampleNumbers(f.plate, six, 5, true, true, false, 2));
    const int expected[][2] = {{0, 5}, {12, 5}, {1, 6}, {13, 6}, {2, 7}, {14, 7}};
    for (const auto& [w, n] : expected) EXPECT_EQ(f.plate.well(w)->sampleNumber, n) << w;
    // 88 wells serially from 1, by 8, columnwise: columns 2 to 12 get 1 to 11; a run past 99
    // is refused and changes nothing.
    Bitlist all(96);
    for (int w = 0; w < 96; ++w)
        if (w % 12) all.set(static_cast<uint32_t>(w));
    ASSERT_TRUE(assignSampleNumbers(f.plate, all, 1, true, true, false, 8));
    EXPECT_EQ(f.plate.well(95)->sampleNumber, 11);
    EXPECT_EQ(f.plate.well(13)->sampleNumber, 1);
    EXPECT_FALSE(assignSampleNumbers(f.plate, all, 50, true, false, false, 1));
    EXPECT_EQ(f.plate.well(95)->sampleNumber, 11);
}

class TemplateEditTest : public ::testing::Test, public PlateFixture {};

TEST_F(TemplateEditTest, DilutionsAndValues) {
    std::unique_ptr<MicroPlTemplate> t(
        makeTemplate({{100, {0}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}}));
    t->find(100)->value = 7;
    EXPECT_EQ(generateValues(*t, 1, 100, 0.5f, false, false, false),
              "4 sample dilutions evaluated.");
    const float forward[] = {7, 100, 50, 25, 12.5f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(t->recordAt(i)->value, forward[i]);
    EXPECT_EQ(t->dilute(4, 100, 0.5f, true, false), 4);
    EXPECT_FLOAT_EQ(t->recordAt(1)->value, 12.5f);
    EXPECT_FLOAT_EQ(t->recordAt(0)->value, 7);
    EXPECT_EQ(t->dilute(1, 3, 0, false, true), 4);
    EXPECT_FLOAT_EQ(t->recordAt(4)->value, 3);
    EXPECT_EQ(generateValues(*t, 1, 0, 2, false, false, false), "Cannot dilute from 0.");
    EXPECT_EQ(generateValues(*t, 1, 5, 0, false, false, false), "Cannot dilute from 0.");
    EXPECT_EQ(t->valuesFromSampleNumbers(), 4);
    EXPECT_FLOAT_EQ(t->recordAt(3)->value, 3);
}

TEST_F(TemplateEditTest, OverlapMeansSharingAWell) {
    std::unique_ptr<MicroPlTemplate> big(makeTemplate({{1, {0, 1, 2, 12, 14, 24, 25, 26}}}));
    std::unique_ptr<MicroPlTemplate> inside(makeTemplate({{1, {13}}}));
    std::unique_ptr<MicroPlTemplate> cross(makeTemplate({{1, {1, 13, 25}}}));
    std::unique_ptr<MicroPlTemplate> apart(makeTemplate({{1, {40}}}));
    EXPECT_FALSE(big->overlaps(*inside)); // enclosed, but no well shared
    EXPECT_FALSE(inside->overlaps(*big));
    EXPECT_TRUE(big->overlaps(*cross));
    EXPECT_TRUE(cross->overlaps(*big));
    EXPECT_FALSE(big->overlaps(*apart));
}

TEST_F(TemplateEditTest, ReplicateRowwiseAsksAboutCoveredTemplatesAndRenumbers) {
    MPTemplates set(plate);
    set.add(makeTemplate({{100, {0, 1}}, {1, {12, 13}}})); // rows A-B
    set.add(makeTemplate({{1, {25}}}));                    // C2
    set.add(makeTemplate({{1, {95}}}));                    // H12
    const TemplateFits fits = fitsOf(*set.templateAt(0));
    EXPECT_EQ(fits.rowFits, 3);
    EXPECT_EQ(fits.colFits, 5);
    EXPECT_EQ(replicateTemplate(set, 0, 4, true), "Number of replicates is out of range.");
    // The first copy (rows C-D) covers template 2: No keeps it and drops the copy.
    ui.answers = {0};
    EXPECT_EQ(replicateTemplate(set, 0, 2, true), "1 new templates created.");
    EXPECT_EQ(ui.log.back(),
              "ask: New Template #0 overwrites 1 previous templates.  Discard these templates?");
    ASSERT_EQ(set.count(), 4);
    EXPECT_EQ(set.templateAt(3)->number, 4);
    EXPECT_TRUE(set.templateAt(3)->find(1)->wells.test(60)); // F1 from B1
    // Yes discards template 2: the rest are numbered 1 to count, the copies after them.
    ui.answers = {1};
    EXPECT_EQ(set.replicate(0, 1, 2), 1);
    ASSERT_EQ(set.count(), 4);
    for (int i = 0; i < set.count(); ++i) EXPECT_EQ(set.templateAt(i)->number, i + 1);
    EXPECT_TRUE(set.templateAt(3)->find(100)->wells.test(24)); // C1 from A1
    // Cancel at the second copy drops the first accepted one too.
    ui.answers = {-1};
    set.add(makeTemplate({{1, {4}}})); // A5: the second column copy covers it
    EXPECT_EQ(set.replicate(0, 2, 1), 0);
    EXPECT_EQ(set.count(), 5);
    // A column copy never wraps into the next row.
    std::unique_ptr<TemplateRec> moved(set.templateAt(1)->recordAt(0)->shiftedCopy(1, 1));
    EXPECT_FALSE(moved->wells.any()); // H12 has no column to its right
}

TEST_F(TemplateEditTest, GenerateReducesAndSubdivides) {
    ensureShellStartup();
    Experiment e;
    e.name = "/data/run.expm";
    // Control on A1-A2 (y 10 and 14), sample 1 on B1-B2 (y 30, 34), sample 2 on C1 deleted.
    const double ys[][2] = {{10, 10}, {14, 14}, {30, 30}, {34, 34}, {1, 1}};
    for (const auto& y : ys) e.insert(makeDataset("w", {0, 1}, {y[0], y[1]}));
    for (int i = 0; i < 5; ++i) {
        Stringcol l;
        l.add(
            ("Well: " + std::string(1, static_cast<char>('A' + i / 2)) + std::to_string(i % 2 + 1))
                .c_str());
        e.dataset(i)->appendHeader(l);
    }
    plate.setExperiment(&e);
    MPTemplates set(plate);
    set.add(makeTemplate({{100, {0, 1}}, {1, {12, 13}}, {2, {24}}}));
    set.templateAt(0)->find(1)->value = 5;
    set.templateAt(0)->find(2)->value = 2;
    plate.well(24)->deleted = true;
    set.exportMask = 8 | 16 | 1; // Mean X and Slope, no Mean Y: reduced by Mean X
    set.treatment = 1;
    set.valueUnits = "uM";
    set.fileName = "/data/p.mpt";
    Bitlist all(96);
    all.set(0);
    EXPECT_EQ(set.generate({"bad/name"}, true, true, all), 0);
    EXPECT_EQ(ui.log.back(), "error: Invalid experiment name bad/name.");
    EXPECT_EQ(set.generate({"x", "y"}, true, true, all), 0); // names do not fit the templates
    set.exportMask = 4 | 1;
    ASSERT_EQ(set.generate({"run_Exp1"}, true, true, all), 1);
    ASSERT_EQ(ui.opened.size(), 2u);
    const Experiment& reduced = *ui.opened[0];
    EXPECT_STREQ(reduced.name.text(), "/data/run_Exp1.expm");
    EXPECT_STREQ(reduced.description.text(),
                 "Experiment generated from /data/run.expm using Microplate Template /data/p.mpt.");
    ASSERT_EQ(reduced.count(), 1);
    const XYBas& d = *reduced.dataset(0);
    ASSERT_EQ(d.count(), 2); // Control and sample 1; sample 2 has no usable well
    EXPECT_DOUBLE_EQ(d.x(0), 0.0);
    EXPECT_DOUBLE_EQ(d.x(1), 5.0);
    EXPECT_DOUBLE_EQ(d.y(1), 20.0); // 32 - 12
    EXPECT_NEAR(d.yError(1), std::sqrt(8.0 + 8.0), 1e-12);
    EXPECT_STREQ(d.xUnit.text(), "uM");
    EXPECT_STREQ(d.name.text(), "run_Exp1_data.expm");
    const Experiment& data = *ui.opened[1];
    EXPECT_STREQ(data.name.text(), "/data/Data_run_Exp1.expm");
    ASSERT_EQ(data.count(), 4); // the deleted well is left out
    EXPECT_DOUBLE_EQ(data.datasetAt(2)->variable, 5.0);
    // A name in use is asked about; No skips it.
    ui.namesInUse = {"/data/run_Exp1.expm", "/data/Data_run_Exp1.expm"};
    ui.answers = {0, 0};
    EXPECT_EQ(set.generate({"run_Exp1"}, true, true, all), 0);
    EXPECT_EQ(ui.opened.size(), 2u);
    // Reducing a template whose wells are all deleted gives no experiment.
    for (int i = 0; i < 96; ++i) plate.well(i)->deleted = true;
    std::unique_ptr<Experiment> none(set.templateAt(0)->reduce("/data/n.expm", 4, 0));
    EXPECT_EQ(none, nullptr);
}

} // namespace

namespace {

// The plate's one-pass statistics equal the dataset's own numerics to the last bit, for implicit
// and stored x, a regression window inside the points, and a model window that limits the points.
TEST(WellStatistics, SameAsTheDatasetNumerics) {
    ensureShellStartup();
    std::unique_ptr<DataObject> implicitX(
        makeDataset("a", {0, 30, 60, 90, 120}, {1.5, 2.25, 2.0, 7.1, 3.3}));
    std::unique_ptr<DataObject> storedX(
        makeDataset("b", {0, 1, 4, 9, 16}, {0.1, 0.1, 0.1, 0.1, 0.7}));
    std::unique_ptr<DataObject> windowed(makeDataset("c", {0, 1, 2, 3, 4}, {5, 1, 2, 3, 9}));
    windowed->currentModel()->text = "y = a*x";
    windowed->currentModel()->xFrom = 1;
    windowed->currentModel()->xTo = 3;
    // Values whose sums are taken twice: a spread too small for plain squares, and a first value
    // far from the others.
    std::unique_ptr<DataObject> tiny(
        makeDataset("t", {0, 30, 60, 90, 120},
                    {1e-150 * (1 + 3e-6), 1e-150 * (1 + 1e-6), 1e-150 * (1 + 4e-6), 1e-150,
                     1e-150 * (1 + 2e-6)}));
    std::unique_ptr<DataObject> farOut(makeDataset("f", {}, {}));
    for (int i = 0; i < 40; ++i) {
        farOut->xArray.appendValue(5.0 * i);
        farOut->yArray.appendValue(i == 0 ? 1e6 : 1.0 + 0.01 * ((i * 7) % 11));
    }
    implicitX->xArray = DoubleArray();
    implicitX->x0 = 0;
    implicitX->dx = 30;
    ASSERT_FALSE(storedX->xArray.empty());
    for (const XYBas* d :
         {static_cast<const XYBas*>(implicitX.get()), static_cast<const XYBas*>(storedX.get()),
          static_cast<const XYBas*>(windowed.get()), static_cast<const XYBas*>(tiny.get()),
          static_cast<const XYBas*>(farOut.get())}) {
        for (const auto& [from, to] :
             {std::pair{0.0, 200.0}, std::pair{1.0, 60.0}, std::pair{4.0, 4.0}}) {
            PlateWell w;
            computeWellStatistics(d, from, to, w);
            PlateWell e;
            d->meanAndSD(e.meanX, e.sdX, true);
            d->meanAndSD(e.meanY, e.sdY, false);
            const PointRange line = regressionPoints(*d, from, to);
            if (line.count() >= 2)
                d->linearRegression(line.first, line.last, e.slope, e.intercept, e.sdSlope,
                                    e.sdIntercept, false);
            const double got[] = {w.meanX, w.sdX,       w.meanY,   w.sdY,
                                  w.slope, w.intercept, w.sdSlope, w.sdIntercept};
            const double want[] = {e.meanX, e.sdX,       e.meanY,   e.sdY,
                                   e.slope, e.intercept, e.sdSlope, e.sdIntercept};
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(got[k], want[k]) << d->name.text() << " " << from << " " << k;
        }
    }
    // The model window leaves points out of the means.
    PlateWell w;
    computeWellStatistics(windowed.get(), 0, 4, w);
    EXPECT_DOUBLE_EQ(w.meanY, 2.0);
}

// Equal x values give a well no line, and a level far above the spread keeps its SD, on the
// one-pass path (implicit and stored x) and the general one (a model text) alike.
TEST(WellStatistics, EqualXGiveNoLineAndALevelKeepsItsSpread) {
    ensureShellStartup();
    for (int kind = 0; kind < 3; ++kind) {
        std::unique_ptr<DataObject> equalX(makeDataset("e", {}, {}));
        const std::vector<double> xs(10, 0.1);
        const std::vector<double> ys = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        equalX->xArray = DoubleArray(10, xs.data());
        equalX->yArray = DoubleArray(10, ys.data());
        std::unique_ptr<DataObject> level(
            makeDataset("l", {0, 1, 2}, {100000.1, 100000.2, 100000.3}));
        if (kind == 1) {
            equalX->xArray = DoubleArray();
            equalX->x0 = 0.1;
            equalX->dx = 0;
        }
        for (DataObject* d : {equalX.get(), level.get()}) {
            if (kind == 2) {
                d->currentModel()->text = "y = a*x";
                d->currentModel()->xFrom = -1;
                d->currentModel()->xTo = 5;
            }
        }
        PlateWell w;
        computeWellStatistics(equalX.get(), -1, 5, w);
        EXPECT_EQ(w.meanX, 0.1) << kind;
        EXPECT_EQ(w.sdX, 0.0) << kind;
        EXPECT_EQ(w.slope, 0.0) << kind;
        EXPECT_EQ(w.intercept, 0.0) << kind;
        EXPECT_EQ(w.sdSlope, 0.0) << kind;
        EXPECT_EQ(w.sdIntercept, 0.0) << kind;
        computeWellStatistics(level.get(), -1, 5, w);
        EXPECT_NEAR(w.sdY, 0.1, 1e-10) << kind;
        EXPECT_NEAR(w.slope, 0.1, 1e-10) << kind;
        EXPECT_NEAR(w.sdSlope, 0.0, 1e-10) << kind;
    }
}

// A well of values at the ends of the number range keeps their mean, SD and line: subnormal
// values, spreads whose squares underflow, values whose squares overflow. (The model's default
// window is kept in single precision: x beyond it gives the window no point.)
TEST(WellStatistics, ValuesAtTheEndsOfTheNumberRange) {
    ensureShellStartup();
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        double meanX, sdX, meanY, sdY, slope;
    };
    const double spread = std::ldexp(1.0, -538); // 1.1e-162: 1e-150 +- spread are exact
    const Case cases[] = {
        {"subnormal y", {0, 30, 60}, {1e-310, 2e-310, 3e-310}, 30, 30, 2e-310, 1e-310, 1e-310 / 30},
        {"a spread of 1e-162 about 1e-150",
         {0, 30, 60},
         {1e-150, 1e-150 - spread, 1e-150 + spread},
         30,
         30,
         1e-150,
         spread,
         spread / 60},
        {"y of 1e160", {0, 30, 60}, {1e160, 2e160, 3e160}, 30, 30, 2e160, 1e160, 1e160 / 30},
    };
    const auto near = [](double got, double want) {
        return std::fabs(got - want) <= 1e-9 * std::fabs(want);
    };
    for (const Case& c : cases) {
        std::unique_ptr<DataObject> d(makeDataset("e", {}, {}));
        d->xArray = DoubleArray(3, c.xs.data());
        d->yArray = DoubleArray(3, c.ys.data());
        PlateWell w;
        computeWellStatistics(d.get(), -1, 1e300, w);
        EXPECT_PRED2(near, w.meanX, c.meanX) << c.what;
        EXPECT_PRED2(near, w.sdX, c.sdX) << c.what;
        EXPECT_PRED2(near, w.meanY, c.meanY) << c.what;
        EXPECT_PRED2(near, w.sdY, c.sdY) << c.what;
        EXPECT_PRED2(near, w.slope, c.slope) << c.what;
    }
}

// A well of a dataset with a missing value (not a number) shows the statistics of the values it
// has: its y mean, SD and line are those of the dataset without the missing points, through the
// one-pass path (implicit and stored x) and the dataset's own numerics (a model window), alike.
TEST(WellStatistics, LeaveMissingValuesOut) {
    ensureShellStartup();
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> ys;
    };
    const Case cases[] = {
        {"first missing", {nan, 2.25, 2.0, 7.1, 3.3, 4.0}},
        {"middle missing", {1.5, 2.25, nan, 7.1, 3.3, 4.0}},
        {"two missing", {nan, 2.25, nan, 7.1, 3.3, 4.0}},
        {"one left", {nan, nan, 2.0, nan, nan, nan}},
    };
    const std::vector<double> xs = {0, 30, 60, 90, 120, 150};
    for (const Case& c : cases) {
        std::vector<double> keptX, keptY;
        for (size_t i = 0; i < xs.size(); ++i)
            if (!std::isnan(c.ys[i])) keptX.push_back(xs[i]), keptY.push_back(c.ys[i]);
        for (int kind = 0; kind < 3; ++kind) {
            std::unique_ptr<DataObject> d(makeDataset("d", {}, {}));
            d->xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
            d->yArray = DoubleArray(static_cast<int>(c.ys.size()), c.ys.data());
            std::unique_ptr<DataObject> kept(makeDataset("kept", {}, {}));
            kept->xArray = DoubleArray(static_cast<int>(keptX.size()), keptX.data());
            kept->yArray = DoubleArray(static_cast<int>(keptY.size()), keptY.data());
            if (kind == 1) {
                d->xArray = DoubleArray();
                d->x0 = 0;
                d->dx = 30;
            }
            if (kind == 2) {
                // A model text sends the well through the dataset's own numerics.
                for (DataObject* o : {d.get(), kept.get()}) {
                    o->currentModel()->text = "y = a*x";
                    o->currentModel()->xFrom = 0;
                    o->currentModel()->xTo = 150;
                }
            }
            const std::string what = std::string(c.what) + " " + std::to_string(kind);
            PlateWell w, k;
            computeWellStatistics(d.get(), 0, 150, w);
            computeWellStatistics(kept.get(), 0, 150, k);
            EXPECT_DOUBLE_EQ(w.meanY, k.meanY) << what;
            EXPECT_DOUBLE_EQ(w.sdY, k.sdY) << what;
            EXPECT_DOUBLE_EQ(w.slope, k.slope) << what;
            EXPECT_DOUBLE_EQ(w.intercept, k.intercept) << what;
            EXPECT_DOUBLE_EQ(w.sdSlope, k.sdSlope) << what;
            EXPECT_DOUBLE_EQ(w.sdIntercept, k.sdIntercept) << what;
            // Every x is a number: the x mean is that of all of them.
            EXPECT_DOUBLE_EQ(w.meanX, 75.0) << what;
            // And the one-pass path gives the dataset numerics' values to the bit.
            PlateWell e;
            d->meanAndSD(e.meanY, e.sdY, false);
            d->linearRegression(0, d->count() - 1, e.slope, e.intercept, e.sdSlope, e.sdIntercept,
                                false);
            EXPECT_EQ(w.meanY, e.meanY) << what;
            EXPECT_EQ(w.sdY, e.sdY) << what;
            EXPECT_EQ(w.slope, e.slope) << what;
            EXPECT_EQ(w.sdSlope, e.sdSlope) << what;
        }
    }
}

} // namespace

namespace {

TEST(WellTexts, StatusLinesAndColours) {
    auto e = importKineticPlate(true);
    PlateModel plate;
    plate.setExperiment(e.get());
    EXPECT_EQ(wellStatusText(plate, 6),
              "Well A7  Y: 6.200E1  SD: 1.000E0    ||       Experiment: 0  Sample: undefined");
    EXPECT_EQ(wellStatusText(plate, 5), "Well A6    ||       Experiment: 0  Sample: undefined");
    EXPECT_EQ(wellDataLines(plate, 6),
              (std::vector<std::string>{"A7", "Y: 6.200E1", "SD: 1.000E0"}));
    EXPECT_EQ(wellDataLines(plate, 5), (std::vector<std::string>{"A6"}));
    plate.well(0)->templateNumber = 2;
    plate.well(0)->sampleNumber = 100;
    plate.templateView = 1;
    EXPECT_EQ(wellStatusText(plate, 0), "Well A1:   Experiment: 2  Sample: control");
    // Template 2 sample 6: (0, 127, 0) with white text; the Control is black.
    EXPECT_EQ(templateFill(2, 6), 0x007F00u);
    EXPECT_EQ(templateTextColour(0x007F00), 0xFFFFFFu);
    EXPECT_EQ(templateFill(2, 100), 0u);
    EXPECT_EQ(templateTextColour(templateFill(0, 0)), 0u);
}

} // namespace

namespace {

// The lines of a file.
std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Endpoint reads: every read of a well at one time. A well's statistics take all its reads,
// and so do its texts, the result table and the .out export; expected values are numpy's.
TEST(PlateEndpointReads, EveryReadOfAWellCounts) {
    PlateFixture f;
    const std::vector<std::vector<double>> reads = {
        {100, 102.5, 97.25, 101, 99.5, 100.75},
        {80, 81, 79.5, 80.5, 80.25, 79.75},
        {90, 90, 90, 90, 90, 90.6},
        {120, 118, 121, 119.5, 122, 120.5},
        {110, 111.5, 109, 110.25, 112, 108.5},
        {130, 130, 130, 130, 130, 130},
    };
    const double mean[] = {100.16666666666667, 80.16666666666667,  90.10000000000001,
                           120.16666666666667, 110.20833333333333, 130.0};
    const double sd[] = {1.7583135859870576, 0.5400617248673217, 0.2449489742783155,
                         1.3662601021279464, 1.3639709185560618, 0.0};
    Experiment e;
    e.name = "/data/endpoint.expm";
    for (const std::vector<double>& r : reads) {
        DataObject* d = makeDataset("w", {60, 60, 60, 60, 60, 60}, {});
        d->yArray = DoubleArray(static_cast<int>(r.size()), r.data());
        d->updateRange();
        e.insert(d);
    }
    f.plate.setExperiment(&e);
    for (int w = 0; w < 6; ++w) {
        EXPECT_NEAR(f.plate.well(w)->meanY, mean[w], 1e-12) << w;
        EXPECT_NEAR(f.plate.well(w)->sdY, sd[w], 1e-12) << w;
        EXPECT_EQ(f.plate.well(w)->meanX, 60.0) << w;
        EXPECT_EQ(f.plate.well(w)->slope, 0.0) << w;
    }
    EXPECT_EQ(wellDataLines(f.plate, 0),
              (std::vector<std::string>{"A1", "Y: 1.002E2", "SD: 1.758E0"}));

    // Control A1-A3, sample 1 A4-A6: the groups' mean and SD of the wells' means.
    MPTemplates set(f.plate);
    set.add(f.makeTemplate({{100, {0, 1, 2}}, {1, {3, 4, 5}}}));
    set.exportMask = ResultColumn::WellId | ResultColumn::MeanY | ResultColumn::YSD;
    const std::vector<std::string> expected = {"Well ID\tMean Y\tY SD", "-------\t------\t----",
                                               "Wells A1, A2, A3\t90.144\t10.000",
                                               "Wells A4, A5, A6\t120.125\t9.896"};
    std::unique_ptr<TableText> table(set.resultTable());
    ASSERT_EQ(table->count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table->textAt(i), expected[static_cast<size_t>(i)]);
    const auto file = PlateFixture::scratch("endpoint") / "endpoint.out";
    ASSERT_TRUE(set.exportResults(file.c_str()));
    EXPECT_EQ(fileLines(file), expected);
}

// Triplicate reads at 0, 10 and 20: the well's means and its line take all nine.
TEST(PlateEndpointReads, ReplicatesAtTheWindowsEndsCount) {
    PlateFixture f;
    Experiment e;
    e.insert(
        makeDataset("t", {0, 0, 0, 10, 10, 10, 20, 20, 20}, {1, 2, 3, 11, 12, 13, 21, 22, 23}));
    f.plate.setExperiment(&e);
    EXPECT_EQ(f.plate.regressionStart, 0.0);
    EXPECT_EQ(f.plate.regressionStop, 20.0);
    const PlateWell& w = *f.plate.well(0);
    EXPECT_NEAR(w.meanY, 12.0, 1e-12);
    EXPECT_NEAR(w.sdY, 8.703447592764606, 1e-12);
    EXPECT_NEAR(w.meanX, 10.0, 1e-12);
    EXPECT_NEAR(w.slope, 1.0, 1e-12);
    // A regression window whose end falls between reads takes none beyond it: 0..15 holds the
    // reads at 0 and 10, whose line has the slope 1 too.
    f.plate.regressionStop = 15.0;
    f.plate.recomputeStatistics();
    EXPECT_NEAR(f.plate.well(0)->slope, 1.0, 1e-12);
    // The same on the one-pass path, which a dataset whose model has no text takes.
    e.datasetAt(0)->currentModel()->text = "";
    f.plate.recomputeStatistics();
    EXPECT_NEAR(f.plate.well(0)->slope, 1.0, 1e-12);
    f.plate.regressionStop = 20.0;
    f.plate.recomputeStatistics();
    EXPECT_NEAR(f.plate.well(0)->slope, 1.0, 1e-12);
    EXPECT_NEAR(f.plate.well(0)->meanY, 12.0, 1e-12);
}

// A regression window that holds fewer than two reads of a well gives it no line: its slope and
// SD show "---", not a slope of 0, on both paths of the statistics, no best line is drawn through
// it, and the group's mean slope in the result table leaves the well out ("---" where no well of
// the group has a line).
TEST(PlateEndpointReads, AWindowOfTooFewReadsGivesNoSlope) {
    PlateFixture f;
    Experiment e;
    e.insert(makeDataset("a", {0, 10, 20, 30}, {1, 11, 21, 31})); // slope 1
    e.insert(makeDataset("b", {0, 10, 14, 20}, {5, 25, 33, 45})); // slope 2
    f.plate.setExperiment(&e);
    f.plate.contents = PlateModel::ShowWellId | PlateModel::ShowSlope | PlateModel::ShowSlopeSD;
    MPTemplates set(f.plate);
    set.add(f.makeTemplate({{1, {0, 1}}}));
    set.exportMask = ResultColumn::WellId | ResultColumn::Slope | ResultColumn::SlopeSD;
    const auto groupRow = [&set] {
        std::unique_ptr<TableText> table(set.resultTable());
        return std::string(table->textAt(table->count() - 1));
    };
    const auto window = [&f](double start, double stop) {
        f.plate.regressionStart = start;
        f.plate.regressionStop = stop;
        f.plate.recomputeStatistics();
    };
    const std::vector<std::string> noLine = {"A1", "Slp: ---", "SD: ---"};
    for (const bool onePass : {false, true}) {
        SCOPED_TRACE(onePass ? "one pass" : "general");
        if (onePass)
            for (int i = 0; i < 2; ++i) e.datasetAt(i)->currentModel()->text = "";
        window(5, 25);
        EXPECT_NE(wellDataLines(f.plate, 0), noLine);
        EXPECT_EQ(groupRow(), "Wells A1, A2\t1.500\t0.707");
        // One read of A1 in the window (two of A2): A1 has no line, the group's slope is A2's.
        window(5, 15);
        EXPECT_EQ(wellDataLines(f.plate, 0), noLine);
        EXPECT_EQ(f.plate.well(0)->linePoints, 0);
        EXPECT_NEAR(f.plate.well(1)->slope, 2.0, 1e-12);
        EXPECT_EQ(groupRow(), "Wells A1, A2\t2.000\t0.0");
        // No read of either: no figure at all.
        window(40, 50);
        EXPECT_EQ(wellDataLines(f.plate, 0), noLine);
        EXPECT_EQ(groupRow(), "Wells A1, A2\t---\t---");
    }
}

// Reads all at one x within the regression window, however many, give a well no line either: its
// slope shows "---", not 0, on both paths, and the group's mean slope leaves it out.
TEST(PlateEndpointReads, ReadsAllAtOneXGiveNoSlope) {
    PlateFixture f;
    Experiment e;
    e.insert(makeDataset("a", {0, 1, 2, 2, 3}, {1, 2, 5, 7, 4}));
    e.insert(makeDataset("b", {5, 5, 5, 5}, {10, 11, 12, 13})); // endpoint reads
    e.insert(makeDataset("c", {1, 2, 4, 6}, {2, 4, 8, 12}));    // slope 2
    f.plate.setExperiment(&e);
    f.plate.contents = PlateModel::ShowWellId | PlateModel::ShowSlope | PlateModel::ShowSlopeSD;
    MPTemplates set(f.plate);
    set.add(f.makeTemplate({{1, {0, 1, 2}}}));
    set.exportMask = ResultColumn::WellId | ResultColumn::Slope | ResultColumn::SlopeSD;
    const std::vector<std::string> noLine = {"Slp: ---", "SD: ---"};
    struct Case {
        double start, stop;
        int oneX;          // the well whose reads in the window lie at one x
        const char* group; // the group's row
    };
    const Case cases[] = {
        {2, 2, 0, "Wells A1, A2, A3\t---\t---"},   // A1's two reads at 2; A3 has one
        {4, 6, 1, "Wells A1, A2, A3\t2.000\t0.0"}, // A2's four at 5; A3's line alone
    };
    for (const bool onePass : {false, true}) {
        SCOPED_TRACE(onePass ? "one pass" : "general");
        if (onePass)
            for (int i = 0; i < 3; ++i) e.datasetAt(i)->currentModel()->text = "";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.start);
            f.plate.regressionStart = c.start;
            f.plate.regressionStop = c.stop;
            f.plate.recomputeStatistics();
            const std::vector<std::string> lines = wellDataLines(f.plate, c.oneX);
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), noLine);
            EXPECT_EQ(f.plate.well(c.oneX)->linePoints, 0);
            std::unique_ptr<TableText> table(set.resultTable());
            EXPECT_EQ(std::string(table->textAt(table->count() - 1)), c.group);
        }
    }
}

// Reads listed from the last time to the first: the regression window, given either way round,
// takes every read within it.
TEST(PlateEndpointReads, ReadsListedBackwardsCount) {
    PlateFixture f;
    Experiment e;
    e.insert(
        makeDataset("t", {20, 20, 20, 10, 10, 10, 0, 0, 0}, {21, 22, 23, 11, 12, 13, 1, 2, 3}));
    f.plate.setExperiment(&e);
    for (const auto& [start, stop] :
         {std::pair{0.0, 20.0}, std::pair{20.0, 0.0}, std::pair{0.0, 15.0}, std::pair{15.0, 0.0}}) {
        f.plate.regressionStart = start;
        f.plate.regressionStop = stop;
        f.plate.recomputeStatistics();
        EXPECT_NEAR(f.plate.well(0)->slope, 1.0, 1e-12) << start << ".." << stop;
        EXPECT_NEAR(f.plate.well(0)->intercept, 2.0, 1e-12) << start << ".." << stop;
    }
}

} // namespace
