#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "core/dcevaluator.h"
#include "core/tests/modeltestdata.h"
#include "foundation/collection.h"

namespace {

// The values of text at the points 0..n-1, or the parse error code as the only element. The
// values of the whole range at once (where x and y are read as arrays) must be the same.
std::vector<double> valuesOver(DCEvaluator& evaluator, int& index, const char* text, int n) {
    std::unique_ptr<TopNode> tree(evaluator.parse(text));
    if (!tree) return {-1000.0 - evaluator.errorCode()};
    std::vector<double> out;
    for (index = 0; index < n; ++index) out.push_back(tree->evaluate());
    std::vector<double> ranged(n, -1.0);
    EXPECT_TRUE(tree->evaluateRange(&index, 0, n - 1, ranged.data())) << text;
    EXPECT_EQ(ranged, out) << text << " over the range";
    return out;
}

TEST(DCEvaluator, DatasetSymbols) {
    XYData data = makeDataset({1, 2, 4}, {10, 20, 30});
    int index = 0;
    DCEvaluator evaluator(&data, &index);
    EXPECT_EQ(valuesOver(evaluator, index, "2*x + i", 3), (std::vector<double>{2, 5, 10}));
    EXPECT_TRUE(evaluator.xUsed());
    // Past the dataset's points x and y read 0.
    EXPECT_EQ(valuesOver(evaluator, index, "y", 4), (std::vector<double>{10, 20, 30, 0}));
    DCEvaluator upper(&data, &index);
    EXPECT_EQ(valuesOver(upper, index, "X", 1), std::vector<double>{-1004.0});
    EXPECT_FALSE(upper.xUsed());

    // Implicit x: computed, not stored.
    XYData implicit;
    const double ys[] = {10, 20, 30};
    implicit.yArray = DoubleArray(3, ys);
    implicit.x0 = 0.5;
    implicit.dx = 0.25;
    DCEvaluator computed(&implicit, &index);
    EXPECT_EQ(valuesOver(computed, index, "x*y", 3), (std::vector<double>{5, 15, 30}));

    DCEvaluator none(nullptr, &index);
    EXPECT_EQ(valuesOver(none, index, "x + y + 1", 2), (std::vector<double>{1, 1}));

    std::ostringstream trace;
    DCEvaluator traced(&data, &index);
    traced.setTraceStream(&trace);
    valuesOver(traced, index, "x+y+i", 1);
    EXPECT_NE(trace.str().find("Symbol x referenced to dataset X."), std::string::npos);
    EXPECT_NE(trace.str().find("Symbol y referenced to dataset Y."), std::string::npos);
    EXPECT_NE(trace.str().find("Symbol i referenced to dataset index."), std::string::npos);
}

TEST(DCListEvaluator, IndexedDatasets) {
    Collection list;
    list.insert(new XYData(makeDataset({0, 1}, {1, 2})));
    list.insert(new XYData(makeDataset({0, 1}, {10, 20})));
    list.insert(new XYData(makeDataset({5, 6}, {100, 200})));
    int index = 0;
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"y(1)", {10, 20}},
        {"y(7)", {0, 0}},
        {"y(1.9)", {10, 20}},
        {"x[2]", {5, 6}},
        {"y{0} + x", {1, 3}},
        {"(y(1)) + 5", {15, 25}},
        {"y(1)+2", {12, 22}}, // the index is the bracket alone
        {"sqrt(y(2)) + 1", {11, std::sqrt(200.0) + 1}},
        {"sin(x)", {0, std::sin(1.0)}},
        {"yield(2)", {100, 200}}, // any name beginning with y before a bracket
        {"y (1)", {-1006}},       // a blank: plain y, then a bracket where an operator belongs
        {"y()", {-1004}},         // no index expression: an undefined name
    };
    for (const Case& c : cases) {
        DCListEvaluator evaluator(&list, 0, &index);
        EXPECT_EQ(valuesOver(evaluator, index, c.text, 2), c.values) << c.text;
    }
    DCListEvaluator outside(&list, 9, &index);
    EXPECT_EQ(valuesOver(outside, index, "x + y(1)", 2), (std::vector<double>{10, 20}));
}

} // namespace
