#include "experiment/fit/nlrdata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/tests/fittestsupport.h"

namespace {

// Six points, the model's window over the middle ones.
TEST(NLRDataTest, CopyOfTheWindowsPointsTakenAtTheHandshake) {
    ensureCoreStartup();
    std::unique_ptr<DataObject> d(
        makeDataset("run.td", {0, 1, 2, 3, 4, 5}, {0, 2.1, 3.9, 6.2, 7.9, 50}));
    d->colour = 0x00ff00;
    d->models.selectOrAdd("Line", "b1*x");
    Equation& model = *d->currentModel();
    model.xFrom = 0.5f;
    model.xTo = 3.5f;
    ASSERT_TRUE(model.isValid(true, nullptr));
    model.findParam("b1")->value = 1.0;
    std::atomic<double> epsilon{1e-10};
    FitNLR fit(&model, 0.95, &epsilon, 100, nullptr);

    NLRData curve(*d);
    EXPECT_STREQ(curve.name.text(), "Fit_run.td");
    EXPECT_EQ(curve.colour, 0x00ff00);
    EXPECT_EQ(curve.thickLine, 1);
    EXPECT_EQ(curve.count(), 6);
    EXPECT_FALSE(curve.hasValues());
    EXPECT_EQ(curve.y(2), 0.0);

    fit.cycle();
    curve.take(fit);
    ASSERT_TRUE(curve.hasValues());
    ASSERT_EQ(fit.firstPoint(), 1);
    EXPECT_EQ(curve.firstIndex(RANGE_ALL), 1);
    const int last = fit.nPoints();
    ASSERT_LT(last, 5);
    EXPECT_EQ(curve.lastIndex(RANGE_ALL), last);
    std::vector<double> shown;
    for (int i = 1; i <= last; ++i) {
        EXPECT_EQ(curve.x(i), d->x(i));
        EXPECT_EQ(curve.y(i), fit.ymod()[i - 1]);
        shown.push_back(curve.y(i));
    }
    // Outside the window: 0.0, not the dataset's values.
    EXPECT_EQ(curve.x(5), 0.0);
    EXPECT_EQ(curve.y(5), 0.0);
    EXPECT_EQ(curve.y(0), 0.0);
    EXPECT_EQ(curve.storedY(1, 4), nullptr);
    EXPECT_EQ(curve.yMin, fit.lowestModelValue());
    EXPECT_EQ(curve.yMax, fit.highestModelValue());

    // The next cycle rewrites the fit's arrays, not the copy.
    fit.cycle();
    for (int i = 1; i <= last; ++i) EXPECT_EQ(curve.y(i), shown[i - 1]);
    curve.take(fit);
    EXPECT_EQ(curve.y(last), fit.ymod()[last - 1]);

    std::unique_ptr<BaseObj> copy(curve.clone());
    auto* plain = dynamic_cast<XYData*>(copy.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->y(last), curve.y(last));
    EXPECT_EQ(plain->x(3), 3.0);
}

} // namespace
