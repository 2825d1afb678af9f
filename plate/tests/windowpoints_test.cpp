// Every user of an x window against a plain filter of the points: the window's run of points,
// the valid points and Statistics, the Linear Regressions row, the fit and the plate's wells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "foundation/objstream.h"
#include "plate/tests/platetestsupport.h"
#include "plate/wellstatistics.h"

// Named: the test sources are built as one unit.
namespace windowpoints {

const double missing = std::nan("");

// The points a window takes, written plainly: x is a number and lies between the two ends in
// single precision, the lower end whichever is lower, or rounds to one of them.
std::vector<int> plainFilter(const std::vector<double>& xs, float from, float to) {
    const double lo = std::min(from, to), hi = std::max(from, to);
    std::vector<int> taken;
    for (int i = 0; i < static_cast<int>(xs.size()); ++i) {
        const double x = xs[static_cast<std::size_t>(i)];
        if (std::isnan(x)) continue;
        const float f = static_cast<float>(x);
        if ((lo <= x && x <= hi) || f == from || f == to) taken.push_back(i);
    }
    return taken;
}

struct Line {
    double slope = 0, intercept = 0;
    bool exists = false; // two points or more, and a spread of x
};

// The least-squares line of the points, two passes about the means.
Line plainLine(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::vector<int>& points) {
    Line l;
    const double n = static_cast<double>(points.size());
    if (points.size() < 2) return l;
    double mx = 0, my = 0;
    for (int i : points) mx += xs[std::size_t(i)], my += ys[std::size_t(i)];
    mx /= n, my /= n;
    double sxx = 0, sxy = 0;
    for (int i : points) {
        const double dx = xs[std::size_t(i)] - mx;
        sxx += dx * dx, sxy += dx * (ys[std::size_t(i)] - my);
    }
    if (!(sxx > 0)) return l;
    l.slope = sxy / sxx;
    l.intercept = my - l.slope * mx;
    l.exists = true;
    return l;
}

// A dataset of one of the shapes the window must handle, its x as x(i) gives them.
struct Shape {
    std::vector<double> xs;
    double x0 = 0, dx = 0; // implicit x when stored is false
    bool stored = true;
    std::string name;
};

Shape makeShape(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = kind == 8 ? 1 : 2 + static_cast<int>(rng() % 30);
    Shape s;
    const double start = std::floor(unit(rng) * 200 - 100);
    const double step = 0.25 + std::floor(unit(rng) * 40) / 8;
    std::vector<double> xs(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) xs[std::size_t(i)] = start + step * i + 0.01 * (rng() % 3);
    switch (kind) {
    case 0:
        s.name = "rising";
        break;
    case 1:
        s.name = "falling", std::reverse(xs.begin(), xs.end());
        break;
    case 2: // replicates: each x two or three times
        s.name = "replicates";
        for (int i = 0; i < n; ++i) xs[std::size_t(i)] = start + step * (i / 3);
        if (rng() % 2) std::reverse(xs.begin(), xs.end());
        break;
    case 3: // missing x at the ends and inside
        s.name = "missing x";
        xs.front() = missing;
        if (n > 2 && rng() % 2) xs.back() = missing;
        if (n > 4) xs[std::size_t(n / 2)] = missing;
        if (rng() % 2) std::reverse(xs.begin(), xs.end());
        break;
    case 4:
        s.name = "out of order", std::shuffle(xs.begin(), xs.end(), rng);
        break;
    case 5:
    case 6: // implicit x, rising or falling
        s.name = kind == 5 ? "implicit rising" : "implicit falling";
        s.stored = false;
        s.x0 = start;
        s.dx = kind == 5 ? step : -step;
        break;
    case 7: // implicit x whose step is too small to change it
        s.name = "implicit level";
        s.stored = false;
        s.x0 = start + 0.5; // never 0, where such a step would change x
        s.dx = (rng() % 2 ? 1 : -1) * 1e-20;
        break;
    default: // one read, implicit x with either sign of step
        s.name = "one read";
        s.stored = false;
        s.x0 = start;
        s.dx = rng() % 2 ? -1 : 1;
        break;
    }
    if (!s.stored)
        for (int i = 0; i < n; ++i) xs[std::size_t(i)] = s.x0 + i * s.dx;
    s.xs = xs;
    return s;
}

// A window's end: the x of a point (as a float, as the window keeps it) or a value between two.
float windowEnd(std::mt19937& rng, const std::vector<double>& xs) {
    std::vector<double> numbers;
    for (double x : xs)
        if (!std::isnan(x)) numbers.push_back(x);
    std::sort(numbers.begin(), numbers.end());
    const std::size_t k = rng() % numbers.size();
    switch (rng() % 3) {
    case 0:
        return static_cast<float>(numbers[k]);
    case 1: // between two points, or beside the first
        return static_cast<float>(k == 0 ? numbers[0] - 1.3 : (numbers[k - 1] + numbers[k]) / 2);
    default:
        return static_cast<float>(numbers[k] + 0.37);
    }
}

void fill(XYBas& d, const Shape& s, const std::vector<double>& ys) {
    d.yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
    if (s.stored) {
        d.xArray = DoubleArray(static_cast<int>(s.xs.size()), s.xs.data());
    } else {
        d.xArray = DoubleArray();
        d.x0 = s.x0;
        d.dx = s.dx;
    }
}

// The number in cell k (0: the name) of a tab-separated row; empty text for an empty cell.
std::string cell(const Str& row, int k) {
    std::stringstream in(row.text());
    std::string c;
    for (int i = 0; i <= k; ++i) std::getline(in, c, '\t');
    return c;
}

bool near(double a, double b) {
    return std::fabs(a - b) <= 1e-7 * (1 + std::fabs(a) + std::fabs(b));
}

} // namespace windowpoints

// Seeded random datasets (rising, falling, with replicates, missing x at the ends and inside, x
// out of order, implicit x of either sign of step, a step too small to change x, one read) and
// windows with ends on points and between them, in either order: every user takes the plain
// filter's points, the fit too where x out of order makes them no run.
TEST(WindowPoints, EveryUserTakesThePointsOfAPlainFilter) {
    using namespace windowpoints;
    ensureShellStartup();
    std::mt19937 rng(20261215);
    int outOfOrder = 0, fitted = 0, empty = 0;
    for (int round = 0; round < 900; ++round) {
        const int kind = round % 9;
        const Shape s = makeShape(rng, kind);
        const int n = static_cast<int>(s.xs.size());
        std::vector<double> ys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double x = std::isnan(s.xs[std::size_t(i)]) ? 0 : s.xs[std::size_t(i)];
            ys[std::size_t(i)] = 3 - 0.5 * x + std::sin(7.0 * i);
        }
        const float from = windowEnd(rng, s.xs), to = windowEnd(rng, s.xs);
        std::vector<int> want = plainFilter(s.xs, from, to);
        SCOPED_TRACE(s.name + " " + std::to_string(n) + " points, window " + std::to_string(from) +
                     " to " + std::to_string(to) + ", round " + std::to_string(round));

        // The window's run of points holds the filter's points and, where it is whole or in
        // order, nothing else that has an x.
        XYData plain;
        fill(plain, s, ys);
        const PointRange run = plain.pointsWithin(from, to);
        ASSERT_EQ(run.empty(), want.empty());
        if (!want.empty()) {
            EXPECT_EQ(run.first, want.front());
            EXPECT_EQ(run.last, want.back());
            int numbers = 0;
            for (int i = run.first; i <= run.last; ++i) numbers += !std::isnan(plain.x(i));
            EXPECT_EQ(run.whole, static_cast<int>(want.size()) == run.count());
            EXPECT_EQ(run.inOrder, static_cast<int>(want.size()) == numbers);
        }
        empty += want.empty();

        // A dataset whose model window is this one, whatever its ends equal. Only 0 and 0 is a
        // window not set, which holds every point that has an x.
        DataObject d;
        d.name = "D1";
        fill(d, s, ys);
        d.updateRange();
        d.models.selectOrAdd("Linear Regression", "m*x + b");
        Equation& model = *d.currentModel();
        model.xFrom = from;
        model.xTo = to;
        if (from == 0.0f && to == 0.0f) {
            want.clear();
            for (int i = 0; i < n; ++i)
                if (!std::isnan(d.x(i))) want.push_back(i);
        }
        const Line line = plainLine(s.xs, ys, want);

        // The valid points and Statistics.
        double sumY = 0;
        for (int i = 0; i < n; ++i) {
            const bool taken = std::find(want.begin(), want.end(), i) != want.end();
            EXPECT_EQ(d.isValid(i), taken) << "point " << i;
            if (taken) sumY += ys[std::size_t(i)];
        }
        double mean = 0, sd = 0;
        EXPECT_EQ(d.meanAndSD(mean, sd, false), !want.empty());
        if (!want.empty()) {
            EXPECT_TRUE(near(mean, sumY / static_cast<double>(want.size())));
        }

        // The Linear Regressions row: the count of the filter, and a line only over two points.
        Str row;
        d.regressionSummary(row);
        EXPECT_EQ(cell(row, 6), std::to_string(want.size())) << row.text();
        if (want.size() < 2) {
            EXPECT_EQ(cell(row, 1), "") << row.text();
        } else if (line.exists && std::fabs(line.slope) > 0.05) {
            EXPECT_NEAR(std::atof(cell(row, 1).c_str()) / line.slope, 1.0, 0.01) << row.text();
        }

        // The fit: the filter's points, whether or not they are one run.
        EqnNLR fit(&model, 0.95);
        bool aRun = true;
        if (!want.empty())
            for (int i = want.front(); i <= want.back(); ++i)
                if (!std::isnan(d.x(i)) && std::find(want.begin(), want.end(), i) == want.end())
                    aRun = false;
        EXPECT_EQ(fit.windowInOrder(), aRun);
        outOfOrder += aRun ? 0 : 1;
        EXPECT_EQ(fit.windowTaken(), static_cast<int>(want.size()));
        if (want.size() >= 3 && line.exists) {
            ++fitted;
            model.findParam("m")->value = 1;
            model.findParam("b")->value = 1;
            fit.fit(1e-12, 1000); // a line: the first steps reach it, whatever the stop
            EXPECT_TRUE(near(model.findParam("m")->value, line.slope));
        }

        // The plate's wells on both paths: a plain dataset, and one whose model window sends
        // it through the dataset's own numerics. The same ends take the same points.
        const Line wellLine = line;
        for (const XYBas* well :
             {static_cast<const XYBas*>(&plain), static_cast<const XYBas*>(&d)}) {
            PlateWell w;
            computeWellStatistics(well, from, to, w);
            if (wellLine.exists) {
                EXPECT_TRUE(near(w.slope, wellLine.slope)) << w.slope << " " << wellLine.slope;
                EXPECT_TRUE(near(w.intercept, wellLine.intercept));
            } else {
                EXPECT_EQ(w.slope, 0.0);
                EXPECT_EQ(w.intercept, 0.0);
            }
        }
    }
    // The rounds reach every kind of answer.
    EXPECT_GT(outOfOrder, 20);
    EXPECT_GT(fitted, 100);
    EXPECT_GT(empty, 20);
}

namespace windowpoints {

// A dataset of the given x (empty: implicit x from x0 by dx) and y, with a model "m*x + b" named
// "Linear Regression" over the window from..to.
std::unique_ptr<DataObject> faultDataset(const std::vector<double>& xs,
                                         const std::vector<double>& ys, double x0, double dx,
                                         float from, float to) {
    auto d = std::make_unique<DataObject>();
    d->name = "D1";
    d->yArray = DoubleArray(static_cast<int>(ys.size()), ys.data());
    if (!xs.empty()) d->xArray = DoubleArray(static_cast<int>(xs.size()), xs.data());
    d->x0 = x0;
    d->dx = dx;
    d->updateRange();
    d->models.selectOrAdd("Linear Regression", "m*x + b");
    d->currentModel()->xFrom = from;
    d->currentModel()->xTo = to;
    return d;
}

} // namespace windowpoints

// The faults of the window's edges, each over every user: the points a window takes (their count
// and mean x and y in Statistics), the Linear Regressions row, the fit's line and the plate
// well's line. Reads listed from the last time to the first with the window typed 15 to 45, a
// window typed 45 to 15 over reads in time order, a missing x at an end and inside, x out of
// order, and a window holding no point.
TEST(WindowPoints, EachFaultOfTheWindowsEdgesOverEveryUser) {
    using namespace windowpoints;
    ensureShellStartup();
    const std::vector<double> none;
    std::vector<double> every(10, missing);
    struct Case {
        const char* name;
        std::vector<double> xs, ys;
        double x0, dx;
        float from, to;
        std::vector<int> points; // the points the window takes
    };
    const Case cases[] = {
        {"falling stored x, 15 to 45",
         {60, 50, 40, 30, 20, 10, 0},
         {1, 5, 2, 8, 3, 9, 4},
         0,
         0,
         15,
         45,
         {2, 3, 4}},
        {"falling implicit x, 15 to 45", none, {1, 5, 2, 8, 3, 9, 4}, 60, -10, 15, 45, {2, 3, 4}},
        {"rising x, 45 to 15",
         {0, 10, 20, 30, 40, 50, 60},
         {1, 5, 2, 8, 3, 9, 4},
         0,
         0,
         45,
         15,
         {2, 3, 4}},
        {"missing first x",
         {missing, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {7, 1, 9, 2, 8, 3, 7, 4, 6, 5},
         0,
         0,
         4,
         6,
         {4, 5, 6}},
        {"falling x, last missing",
         {9, 8, 7, 6, 5, 4, 3, 2, 1, missing},
         {7, 1, 9, 2, 8, 3, 7, 4, 6, 5},
         0,
         0,
         4,
         6,
         {3, 4, 5}},
        {"missing x inside",
         {1, 2, 3, missing, 5, 6, 7, 8, 9, 10},
         {7, 1, 9, 2, 8, 3, 7, 4, 6, 5},
         0,
         0,
         4,
         6,
         {4, 5}},
        {"every x missing", every, {7, 1, 9, 2, 8, 3, 7, 4, 6, 5}, 0, 0, 1, 2, {}},
        {"x out of order", {5, 1, 7, 9, 2, 6}, {10, 3, 8, 20, 1, 4}, 0, 0, 4, 8, {0, 2, 5}},
        {"no point", {0, 10, 20, 30}, {1, 2, 3, 4}, 0, 0, 12, 18, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = faultDataset(c.xs, c.ys, c.x0, c.dx, c.from, c.to);
        const int n = d->count();
        std::vector<double> xs(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) xs[std::size_t(i)] = d->x(i);
        const Line line = plainLine(xs, c.ys, c.points);

        // The valid points, and Statistics' mean x and y over them.
        double sumX = 0, sumY = 0;
        for (int i : c.points) sumX += xs[std::size_t(i)], sumY += c.ys[std::size_t(i)];
        for (int i = 0; i < n; ++i) {
            const bool taken = std::find(c.points.begin(), c.points.end(), i) != c.points.end();
            EXPECT_EQ(d->isValid(i), taken) << "point " << i;
        }
        double meanX = -1, meanY = -1, sd = 0;
        EXPECT_EQ(d->meanAndSD(meanX, sd, true), !c.points.empty());
        d->meanAndSD(meanY, sd, false);
        if (!c.points.empty()) {
            const double k = static_cast<double>(c.points.size());
            EXPECT_DOUBLE_EQ(meanX, sumX / k);
            EXPECT_DOUBLE_EQ(meanY, sumY / k);
        }

        // The row: the count, and the line's figures only where there is a line.
        Str row;
        d->regressionSummary(row);
        EXPECT_EQ(cell(row, 6), std::to_string(c.points.size())) << row.text();
        if (line.exists) {
            EXPECT_NEAR(std::atof(cell(row, 1).c_str()), line.slope, 0.005 * std::fabs(line.slope))
                << row.text();
        } else {
            for (int k = 1; k <= 4; ++k) EXPECT_EQ(cell(row, k), "") << row.text();
        }

        // The fit's line over the same points.
        if (line.exists) {
            Equation& model = *d->currentModel();
            model.findParam("m")->value = 1;
            model.findParam("b")->value = 1;
            EqnNLR fit(&model, 0.95);
            fit.fit(1e-12, 1000);
            EXPECT_NEAR(model.findParam("m")->value, line.slope, 1e-9);
            EXPECT_NEAR(model.findParam("b")->value, line.intercept, 1e-9);
        }

        // The plate well's line, its window typed the same way.
        PlateWell w;
        computeWellStatistics(d.get(), c.from, c.to, w);
        EXPECT_NEAR(w.slope, line.slope, 1e-12);
        EXPECT_NEAR(w.intercept, line.intercept, 1e-9);
    }
}

// Reads closer together than a window's ends were once rounded to: an end takes the read at its
// own x and none beyond, for stored and implicit x; and implicit x whose step does not change x,
// or of one read, with a negative step gives the plate's window its reads.
TEST(WindowPoints, DenseReadsAndStepsThatDoNotMoveX) {
    using namespace windowpoints;
    struct Case {
        int n;
        double dx;
        double from, to;
        int first, last;
    };
    const Case cases[] = {
        {360000, 0.01, 1000.005, 2000.005, 100001, 200000}, // every 10 ms for an hour
        {1000001, 0.1, 10000, 90000, 100000, 900000},       // every 0.1 up to 100,000
    };
    for (const Case& c : cases) {
        XYData implicit, stored;
        implicit.yArray = DoubleArray(c.n);
        implicit.x0 = 0;
        implicit.dx = c.dx;
        stored.yArray = DoubleArray(c.n);
        stored.xArray = DoubleArray(c.n);
        for (int i = 0; i < c.n; ++i) stored.xArray[i] = i * c.dx;
        for (const XYData* d : {&implicit, &stored}) {
            // The window's ends as a model keeps them.
            const PointRange r =
                d->pointsWithin(static_cast<float>(c.from), static_cast<float>(c.to));
            EXPECT_EQ(r.first, c.first) << c.from << " " << (d == &stored);
            EXPECT_EQ(r.last, c.last) << c.to << " " << (d == &stored);
        }
    }
    for (const auto& [n, dx] : {std::pair{1, -1.0}, std::pair{3, -1e-20}, std::pair{3, 1e-20}}) {
        XYData d;
        d.yArray = DoubleArray(n);
        d.x0 = 10;
        d.dx = dx;
        EXPECT_EQ(regressionPoints(d, 9, 11).count(), n) << n << " reads, step " << dx;
        EXPECT_EQ(regressionPoints(d, 11, 9).count(), n) << n << " reads, step " << dx;
    }
}

namespace windowpoints {

// Every user of a dataset's model window against the points it should take: validity,
// Statistics' mean y, the Linear Regressions row's count and slope, the fit's points and line,
// and a plate well given the window's ends (on its general path through this dataset and its
// one-pass path through a plain copy).
void expectEveryUserTakes(DataObject& d, const std::vector<int>& points) {
    const int n = d.count();
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(xs);
    for (int i = 0; i < n; ++i) xs[std::size_t(i)] = d.x(i), ys[std::size_t(i)] = d.y(i);
    const Line line = plainLine(xs, ys, points);
    double sumY = 0;
    for (int i : points) sumY += ys[std::size_t(i)];
    for (int i = 0; i < n; ++i) {
        const bool taken = std::find(points.begin(), points.end(), i) != points.end();
        EXPECT_EQ(d.isValid(i), taken) << "validity of point " << i;
    }
    double mean = 0, sd = 0;
    ASSERT_TRUE(d.meanAndSD(mean, sd, false));
    EXPECT_TRUE(near(mean, sumY / static_cast<double>(points.size()))) << "Statistics " << mean;

    Str row;
    d.regressionSummary(row);
    EXPECT_EQ(cell(row, 6), std::to_string(points.size())) << "row " << row.text();
    EXPECT_NEAR(std::atof(cell(row, 1).c_str()) / line.slope, 1.0, 0.005) << "row " << row.text();

    Equation& model = *d.currentModel();
    const double m = model.findParam("m")->value, b = model.findParam("b")->value;
    EqnNLR fit(&model, 0.95);
    EXPECT_EQ(fit.windowTaken(), static_cast<int>(points.size())) << "the fit's count";
    fit.fit(1e-12, 1000);
    EXPECT_TRUE(near(model.findParam("m")->value, line.slope)) << "the fit's slope";
    model.findParam("m")->value = m, model.findParam("b")->value = b;

    XYData plain;
    plain.xArray = d.xArray;
    plain.yArray = d.yArray;
    for (const XYBas* well : {static_cast<const XYBas*>(&d), static_cast<const XYBas*>(&plain)}) {
        PlateWell w;
        computeWellStatistics(well, model.xFrom, model.xTo, w);
        EXPECT_TRUE(near(w.slope, line.slope)) << "the well's slope " << w.slope;
    }
}

} // namespace windowpoints

// What a model's window shows is what every user takes, before and after a save and an open: the
// window nobody narrowed shows ends holding every read (for x out of order its smallest and
// largest x), a typed window takes exactly the reads between its ends whatever they equal, and 0
// to 0 holds every read, as a file storing it has always opened.
TEST(WindowPoints, TheWindowShownIsTheWindowEveryUserTakesBeforeAndAfterASave) {
    using namespace windowpoints;
    ensureShellStartup();
    struct Case {
        const char* what;
        std::vector<double> xs;
        bool typed;
        float from, to;           // typed ends
        float shownFrom, shownTo; // the ends shown, before and after the open
        std::vector<int> points;
    };
    const std::vector<double> outOfOrder = {3, 1, 2, 5, 4, 7, 6};
    const Case cases[] = {
        {"x out of order, nobody narrowed", outOfOrder, false, 0, 0, 1, 7, {0, 1, 2, 3, 4, 5, 6}},
        {"x out of order, typed 3 to 6, its first and last x",
         outOfOrder,
         true,
         3,
         6,
         3,
         6,
         {0, 3, 4, 6}},
        {"x out of order, typed 6 to 3", outOfOrder, true, 6, 3, 6, 3, {0, 3, 4, 6}},
        {"typed 0 to 0", {1, 0, 5, 0, 2}, true, 0, 0, 0, 5, {0, 1, 2, 3, 4}},
        {"x falling, nobody narrowed", {9, 7, 5, 3, 1}, false, 0, 0, 9, 1, {0, 1, 2, 3, 4}},
        {"missing x, nobody narrowed", {missing, 2, 6, missing, 4}, false, 0, 0, 2, 6, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.xs.size());
        std::vector<double> ys(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double x = std::isnan(c.xs[std::size_t(i)]) ? 0 : c.xs[std::size_t(i)];
            ys[std::size_t(i)] = 0.6 + 1.9 * x + 0.1 * std::sin(5.0 * i);
        }
        auto d = faultDataset(c.xs, ys, 0, 0, 0, 0);
        Equation& model = *d->currentModel();
        model.findParam("m")->value = 1;
        model.findParam("b")->value = 1;
        if (c.typed) {
            model.xFrom = c.from;
            model.xTo = c.to;
        }
        float shownFrom = -1.0f, shownTo = -1.0f;
        model.shownWindow(shownFrom, shownTo);
        EXPECT_EQ(shownFrom, c.shownFrom);
        EXPECT_EQ(shownTo, c.shownTo);
        {
            SCOPED_TRACE("before the save");
            expectEveryUserTakes(*d, c.points);
        }

        ObjMStream out;
        out.version = 10;
        d->write(out);
        DataObject back;
        ObjMStream in(out.bytes());
        in.version = 10;
        back.read(in);
        ASSERT_EQ(in.status, 0);
        const Equation& opened = *back.currentModel();
        SCOPED_TRACE("after the open");
        opened.shownWindow(shownFrom, shownTo);
        EXPECT_EQ(shownFrom, c.shownFrom);
        EXPECT_EQ(shownTo, c.shownTo);
        expectEveryUserTakes(back, c.points);
    }
}
