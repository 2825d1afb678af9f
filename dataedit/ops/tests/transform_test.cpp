#include "dataedit/ops/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

TEST(Transform, SplitTarget) {
    struct Case {
        const char* text;
        const char* rest;
        bool isX;
    } cases[] = {
        {"x = x - 10", " x - 10", true},
        {"X = x - 10", " x - 10", true},
        {"y = y/y(0)", " y/y(0)", false},
        {"y = x*2", " x*2", false},
        {"2*y", "2*y", false},
        {"exp(x)", "exp(x)", false},
    };
    for (const Case& c : cases) {
        Str t(c.text);
        bool isX = !c.isX;
        splitTarget(t, isX);
        EXPECT_STREQ(t.text(), c.rest) << c.text;
        EXPECT_EQ(isX, c.isX) << c.text;
    }
}

TEST(Transform, TheSuffixOfANewNameGoesBeforeTheExtension) {
    const struct {
        const char *name, *suffix, *made;
    } cases[] = {
        {"a", "_t", "a_t"},
        {"dir/kinetics.dat", "_net", "dir/kinetics_net.dat"},
        {"dir.x/plain", "_t", "dir.x/plain_t"},
        {".hidden", "_t", ".hidden_t"},
        {"a.dat", "", "a.dat"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(transformedName(c.name, c.suffix).text(), c.made) << c.name;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        e.insert(makeDataset("a", {0, 1, 2}, {2, 4, 8}));
        e.insert(makeDataset("b", {0, 1, 2}, {4, 8, 16}));
        e.insert(makeDataset("c", {0, 1, 2}, {1, 1, 1}));
    }
    Experiment e;
};

TEST_F(TransformTest, YOverTheFirstDatasetOfTheList) {
    UndoSession s(e, nullptr);
    const std::vector<XYBas*> list = auxiliaryList(s, {});
    std::string output;
    ASSERT_TRUE(parseTransform("y = y/y(0)", list, output));
    EXPECT_NE(output.find("Parsing successful."), std::string::npos);
    int errors = 0;
    // With the first dataset among the sources, every dataset is divided by its values as they
    // were before Apply (not by the 1s it becomes).
    EXPECT_EQ(transformDatasets(s, {0, 1, 2}, "y = y/y(0)", list, false, nullptr, output, errors),
              3);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{0.5, 0.25, 0.125}));
    EXPECT_TRUE(s.isChanged(e.dataset(0)));
    EXPECT_TRUE(s.isChanged(e.dataset(1)));
}

TEST_F(TransformTest, EachSourceReadsTheOthersAsTheyWereBeforeApply) {
    UndoSession s(e, nullptr);
    const std::vector<XYBas*> list = auxiliaryList(s, {});
    std::string output;
    int errors = 0;
    EXPECT_EQ(transformDatasets(s, {0, 1}, "y = y(1) - y", list, false, nullptr, output, errors),
              2);
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{0, 0, 0}));
}

TEST_F(TransformTest, XTargetAndNewDestination) {
    UndoSession s(e, nullptr);
    const std::vector<XYBas*> list = auxiliaryList(s, {});
    std::string output;
    int errors = 0;
    EXPECT_EQ(transformDatasets(s, {0}, "X = x - 10", list, true, "_t", output, errors), 1);
    ASSERT_EQ(e.count(), 4);
    EXPECT_STREQ(e.dataset(3)->name.text(), "a_t");
    EXPECT_EQ(xsOf(*e.dataset(3)), (std::vector<double>{-10, -9, -8}));
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 1, 2}));
    // Cancel takes the new dataset away.
    s.cancel();
    EXPECT_EQ(e.count(), 3);
}

TEST_F(TransformTest, DivisionByZeroLeavesTheDatasetAndSaysSo) {
    UndoSession s(e, nullptr);
    const std::vector<XYBas*> list = auxiliaryList(s, {});
    std::string output;
    int errors = 0;
    EXPECT_EQ(transformDatasets(s, {0, 1}, "y = 1/x", list, false, nullptr, output, errors), 0);
    EXPECT_EQ(errors, 2);
    EXPECT_NE(output.find("\nError:  divide by zero"), std::string::npos) << output;
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{2, 4, 8}));
    EXPECT_FALSE(s.anyChanged());
}

TEST_F(TransformTest, ParseFailureAndOtherExperimentsNumberedOn) {
    UndoSession s(e, nullptr);
    std::string output;
    EXPECT_FALSE(parseTransform("y = 2*(y", auxiliaryList(s, {}), output));
    EXPECT_NE(output.find("Parsing failed.\nError: "), std::string::npos) << output;

    DataObject* other = makeDataset("other", {0, 1, 2}, {10, 20, 30});
    const std::vector<XYBas*> list = auxiliaryList(s, {other});
    ASSERT_EQ(list.size(), 4u);
    int errors = 0;
    EXPECT_EQ(transformDatasets(s, {2}, "y = y + y(3)", list, false, nullptr, output, errors), 1);
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{11, 21, 31}));
    delete other;
}

// The range a transform leaves on the dataset is the one updateRange gives, over several
// evaluation chunks, with values that are not numbers (left out wherever they stand: a missing
// first value does not make the range) and lengths that are not multiples of four.
TEST(Transform, TheYRangeIsTheOneUpdateRangeGives) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> wave(9003);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(0.37 * double(i)) * 1000.0;
    wave[1] = nan;
    wave[4097] = nan;
    wave[8996] = nan;       // the last of its lane in the last chunk
    wave[8999] = 1e7 + 0.3; // the extremes late, in different lanes, not exact as floats
    wave[6002] = -1e7 - 0.3;
    std::vector<double> firstNan = wave;
    firstNan[0] = nan;
    const std::vector<std::vector<double>> cases = {wave,
                                                    firstNan,
                                                    {3.0},
                                                    {1.0, 2.0, -5.5, 7.25, 0.1},
                                                    {nan, 1.0, 2.0},
                                                    {nan, nan},
                                                    std::vector<double>(4099, 4.5)};
    for (const std::vector<double>& ys : cases) {
        SCOPED_TRACE(ys.size());
        Experiment e;
        DataObject* d0 = rampDataset("d", static_cast<int>(ys.size()));
        d0->yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
        e.insert(d0);
        UndoSession s(e, nullptr);
        std::string output;
        int errors = 0;
        ASSERT_EQ(transformDatasets(s, {0}, "y = y*1", auxiliaryList(s, {}), false, nullptr, output,
                                    errors),
                  1);
        XYBas& d = *e.dataset(0);
        const double yMin = d.yMin;
        const double yMax = d.yMax;
        d.updateRange();
        EXPECT_EQ(std::memcmp(&yMin, &d.yMin, sizeof yMin), 0) << yMin << " vs " << d.yMin;
        EXPECT_EQ(std::memcmp(&yMax, &d.yMax, sizeof yMax), 0) << yMax << " vs " << d.yMax;
        // A missing value is never the range.
        EXPECT_FALSE(std::isnan(yMin));
        EXPECT_FALSE(std::isnan(yMax));
    }
}

} // namespace
