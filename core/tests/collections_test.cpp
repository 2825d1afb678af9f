/*
 * Tests for the dataset collections DColBase, FitCol and TempDatacol. They cover titles, reports,
 * selection by flags, automatic colours, interactive deletion, views, sorting, export, tables,
 * stream round trips and the automatic plot range. The fixture sets up the core before each test.
 * named() builds a FitCol of small datasets and order() reads their names back by position.
 * Interactive tests install a ScriptedCoreUi through ScopedCoreUi, queue its answers in
 * datasetChoices before the call, and afterwards count the prompts and errors it logged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/fitcol.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/rangecases.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/tabletext.h"
#include "foundation/typedarrays.h"

namespace {

class CollectionsTest : public ::testing::Test {
protected:
    // The registry and default model are checked again before every test, because other tests may
    // empty the registry.
    void SetUp() override { ensureCoreStartup(); }

    // A fit collection of datasets named a, b, c, ... with the given variable values.
    static std::unique_ptr<FitCol> named(std::initializer_list<const char*> names,
                                         std::initializer_list<double> variables = {}) {
        // Every collection built here carries the same experiment path, so only the names and
        // variables set below tell its datasets apart.
        auto col = std::make_unique<FitCol>("c:\\exp\\run.expm");
        auto v = variables.begin();
        for (const char* n : names) {
            // Each dataset gets x 0, 1, 2 and y 1, 2, 3, so names and variables are the only keys
            // that differ between them.
            DataObject* d = makeDataset(n, {0, 1, 2}, {1, 2, 3});
            // The loop runs over the names: with fewer variables the later datasets keep their
            // default variable, and extra variables are never used.
            if (v != variables.end()) d->variable = *v++;
            col->insert(d);
        }
        return col;
    }

    // Names in collection order, for comparing the result of a sort or a deletion as one vector.
    static std::vector<std::string> order(const FitCol& col) {
        std::vector<std::string> names;
        for (int i = 0; i < col.count(); ++i) names.emplace_back(col.datasetAt(i)->name.text());
        return names;
    }
};

// Copies each row of a table as a string, so tests can index rows and count them.
std::vector<std::string> lines(const Stringcol& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.count(); ++i) out.emplace_back(table.textAt(i));
    return out;
}

} // namespace

// Only readOnly is set here, yet the title shows the path upper-cased in brackets with an asterisk
// after it.
TEST_F(CollectionsTest, TitleMarksModifiedAndReadOnly) {
    DColBase col("c:\\exp\\run.expm");
    col.readOnly = 1;
    EXPECT_STREQ(col.title().text(), "[C:\\EXP\\RUN.EXPM *]");
}

// An empty collection's report: the experiment name, a creation line, the dataset count and a
// blank line.
TEST_F(CollectionsTest, ReportOfAnEmptyCollectionHasFourLines) {
    DColBase col("x");
    std::unique_ptr<TableText> report(col.report(true));
    ASSERT_EQ(report->count(), 4);
    EXPECT_STREQ(report->textAt(0), "Experiment: x");
    // Only the prefix is compared, since the creation time that follows differs from run to run.
    EXPECT_EQ(std::string(report->textAt(1)).rfind("Created: ", 0), 0u);
    EXPECT_STREQ(report->textAt(2), "0 datasets.");
    EXPECT_STREQ(report->textAt(3), "");
}

TEST_F(CollectionsTest, SelectByFlagsAndAutoColours) {
    auto col = named({"a", "b", "c"});
    // Datasets 0 and 2 lose every flag, so only b keeps DF_SHOWN; bit 3, past the three datasets,
    // must also be clear.
    col->datasetAt(0)->flags = 0;
    col->datasetAt(2)->flags = 0;
    Bitlist& chosen = col->selectByFlags(DF_SHOWN);
    EXPECT_FALSE(chosen.test(0));
    EXPECT_TRUE(chosen.test(1));
    EXPECT_FALSE(chosen.test(2));
    EXPECT_FALSE(chosen.test(3));

    // With table {10, 11, 12, 13} and start 0, a gets 11, b 12, c keeps its fixed 99 without using
    // an entry, d gets 13 and e wraps to 10.
    auto five = named({"a", "b", "c", "d", "e"});
    five->datasetAt(2)->flags |= DF_FIXED_COLOUR;
    five->datasetAt(2)->colour = 99;
    const int32_t table[] = {10, 11, 12, 13};
    LongArray colours(4, table);
    five->autoColours(colours, 0, false);
    EXPECT_EQ(five->datasetAt(0)->colour, 11);
    EXPECT_EQ(five->datasetAt(1)->colour, 12);
    EXPECT_EQ(five->datasetAt(2)->colour, 99);
    EXPECT_EQ(five->datasetAt(3)->colour, 13);
    EXPECT_EQ(five->datasetAt(4)->colour, 10);
}

TEST_F(CollectionsTest, DeleteInteractiveRefusesAllAndAsksAgain) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    auto col = named({"a", "b", "c"});
    // Three selection bits with only c, at index 2, selected.
    col->selection = Bitlist(3);
    col->selection.set(2, true);
    // The first answer chooses all three datasets, which must be refused with an error and the
    // prompt shown again; the second deletes b alone.
    ui.datasetChoices.push_back({true, {0, 1, 2}});
    ui.datasetChoices.push_back({true, {1}});
    EXPECT_TRUE(col->deleteInteractive());
    EXPECT_EQ(order(*col), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(col->selection.test(1)); // c keeps its selection bit in its new place
    EXPECT_EQ(
        ui.logged("showError: All datasets were selected for deletion!  No can do!  Sorry.").size(),
        1u);
    // One prompt for each of the two answers consumed.
    EXPECT_EQ(ui.logged("chooseDatasets: Select datasets for deletion:").size(), 2u);

    // An answer choosing nothing makes deleteInteractive return false and leaves both datasets.
    ui.datasetChoices.push_back({true, {}});
    EXPECT_FALSE(col->deleteInteractive());
    EXPECT_EQ(col->count(), 2);
}

// Which datasets and which selection bits remain, across the selection's byte boundaries, with a
// selection as long as the datasets and with one shorter (whose bits past its end stay out).
TEST_F(CollectionsTest, DeleteInteractiveKeepsTheOthersWithTheirSelectionBits) {
    // selectionHighest sizes the selection and is compared through highest() after the deletion;
    // selected and deleted are indices before it.
    struct Case {
        int datasets;
        uint32_t selectionHighest;
        std::vector<int> selected, deleted;
        std::string names;     // of the datasets left, one letter each
        uint32_t highestAfter; // of the selection
        std::vector<int> selectedAfter;
    };
    // In the second case, deleting 2, 5 and 9 of a to j leaves abdeghi. Selected b (1) stays at 1
    // and e (4) moves to 3, while selected 5 goes with its dataset. The highest bit drops from 5
    // to 3, since two deleted indices lie at or below it.
    const Case cases[] = {
        {20, 20, {3, 7, 8, 15, 19}, {0, 7, 8, 16, 19}, "bcdefgjklmnoprs", 15, {2, 12}},
        {10, 5, {1, 4, 5}, {2, 5, 9}, "abdeghi", 3, {1, 3}},
    };
    for (const Case& c : cases) {
        ScriptedCoreUi ui;
        ScopedCoreUi scoped(ui);
        auto col = std::make_unique<FitCol>("c:\\exp\\run.expm");
        for (int i = 0; i < c.datasets; ++i)
            col->insert(
                makeDataset(std::string(1, static_cast<char>('a' + i)).c_str(), {0, 1}, {1, 2}));
        // The selection is built after the datasets are inserted, so only these bits are set.
        col->selection = Bitlist(c.selectionHighest);
        for (int i : c.selected) col->selection.set(static_cast<uint32_t>(i));
        ui.datasetChoices.push_back({true, c.deleted});
        EXPECT_TRUE(col->deleteInteractive());
        std::string names;
        for (const std::string& name : order(*col)) names += name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(col->selection.highest(), c.highestAfter) << c.names;
        std::vector<int> selected;
        // The bound is inclusive, so the highest bit itself is read.
        for (uint32_t i = 0; i <= col->selection.highest(); ++i)
            if (col->selection.test(i)) selected.push_back(static_cast<int>(i));
        EXPECT_EQ(selected, c.selectedAfter) << c.names;
    }
}

TEST_F(CollectionsTest, ViewsLeaveTheirDatasetsAlive) {
    auto col = named({"a", "b"});
    // Dataset b's fit is shown, so the view gains b's curve after the two datasets.
    col->datasetAt(1)->flags |= DF_FIT_SHOWN;
    {
        // The view is read-only and selects its curve at index 2, after the two datasets.
        std::unique_ptr<TempDatacol> view(col->flaggedSubset(0));
        ASSERT_EQ(view->count(), 3); // two shown datasets and one curve
        EXPECT_EQ(view->readOnly, 1);
        EXPECT_TRUE(view->selection.test(2));
        delete view->at(2); // the receiver deletes the curves
        // The copy refers to the very datasets of the collection rather than copies of them.
        TempDatacol copy(*view);
        EXPECT_EQ(copy.at(0), col->at(0));
    }
    // With the view and its copy destroyed, the collection still holds both datasets and can read
    // them.
    EXPECT_EQ(col->count(), 2);
    EXPECT_STREQ(col->datasetAt(0)->name.text(), "a");
}

TEST_F(CollectionsTest, OtherDatasetsComeThroughTheApplicationRequest) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    auto others = named({"x", "y"});
    // The scripted answer builds a new view over others' datasets each time the application is
    // asked.
    ui.otherDatasetsAnswer = [&](DColBase&) {
        auto* view = new TempDatacol();
        for (int i = 0; i < others->count(); ++i) view->insert(others->at(i));
        return view;
    };
    auto mine = named({"a"});
    TempDatacol list;
    // mine is the collection asking; the list holds only the datasets of the answer, the same
    // pointers as in others.
    list.refillFromOthers(mine.get());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(1), others->at(1));
}

TEST_F(CollectionsTest, FitSettingsDefaultsAndStoredZeros) {
    // A FitCol made with a name gets the fit dialog's settings; one made without a name does not
    // use the maximum of cycles.
    FitCol namedCol("x");
    EXPECT_EQ(namedCol.useEpsilon, 0);
    EXPECT_EQ(namedCol.useMaxCycles, 1);
    EXPECT_EQ(namedCol.maxCycles, 200);
    EXPECT_EQ(namedCol.epsilon, 1e-4);
    EXPECT_EQ(namedCol.pValue, 0.95);
    FitCol plain;
    EXPECT_EQ(plain.useMaxCycles, 0);

    // Zeros are stored for the maximum of cycles, epsilon and p-value.
    namedCol.maxCycles = 0;
    namedCol.epsilon = 0.0;
    namedCol.pValue = 0.0;
    // Writer and reader must agree on version 10 for the fields to line up.
    ObjMStream out;
    out.version = 10;
    namedCol.write(out);
    FitCol back;
    ObjMStream in(out.bytes());
    in.version = 10;
    back.read(in);
    ASSERT_EQ(in.status, 0);
    // A stored zero maximum of cycles reads back as 100, not the 200 a named collection starts
    // with.
    EXPECT_EQ(back.maxCycles, 100);
    EXPECT_EQ(back.epsilon, 1e-4);
    EXPECT_EQ(back.pValue, 0.95); // the default level, not 5%
}

TEST_F(CollectionsTest, InsertTakesOnlyExperimentDatasetsAndSharesTheFirstModel) {
    auto col = named({"a"});
    // The first dataset's current model becomes Decay before the second is inserted.
    col->datasetAt(0)->models.selectOrAdd("Decay", "A*exp(-k*x)");
    DataObject* second = makeDataset("b", {0, 1}, {1, 2});
    col->insert(second);
    EXPECT_STREQ(second->currentModel()->name.text(), "Decay");
    // The shared model is bound to the new dataset, not to the one it came from.
    EXPECT_EQ(second->currentModel()->dataset, second);

    XYData foreign;
    // An XYData that is not an experiment dataset leaves the count at 2.
    col->insert(&foreign);
    EXPECT_EQ(col->count(), 2);
}

TEST_F(CollectionsTest, SortByVariableNameAndParameter) {
    auto col = named({"a", "b", "c", "d"}, {2.0, 5.0, 2.0, 1.0});
    // Key -2 orders by variable, largest first: b (5), then c and a (2), then d (1); the key is
    // kept in sortKey.
    col->sort(-2, 0);
    EXPECT_EQ(order(*col), (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(col->sortKey, -2);
    // Key 2 orders by variable, smallest first; the order before this sort is b, c, a, d, so c
    // stays ahead of a.
    col->sort(2, 0);
    // Equal keys keep the order they were inserted in.
    EXPECT_EQ(order(*col), (std::vector<std::string>{"d", "c", "a", "b"}));
    // Key 1 orders by name.
    col->sort(1, 0);
    EXPECT_EQ(order(*col), (std::vector<std::string>{"a", "b", "c", "d"}));

    auto three = named({"p", "q", "r"});
    const double values[] = {3.0, 1.0, 2.0};
    for (int i = 0; i < 3; ++i) {
        three->datasetAt(i)->models.selectOrAdd("Three", "a + b*x + c*x^2");
        Equation& m = *three->datasetAt(i)->currentModel();
        ASSERT_EQ(m.paramCount(), 3);
        // Parameter c (index 2) gets 3 for p, 1 for q and 2 for r.
        m.param(2)->value = values[i];
    }
    three->sort(3, 7); // parameter 7 is lowered to the last one
    // Ordered by c, smallest first: q (1), r (2), p (3).
    EXPECT_EQ(order(*three), (std::vector<std::string>{"q", "r", "p"}));
    // The stored key keeps the parameter asked for, 7, not the lowered one: 7 * 256 + 3 = 1795.
    EXPECT_EQ(three->sortKey, 7 * 256 + 3);
}

TEST_F(CollectionsTest, ExportWithOneXColumn) {
    ScratchDir dir("export");
    FitCol col("e");
    col.insert(makeDataset("first", {0, 1, 2}, {10, 11, 12}));
    col.insert(makeDataset("second", {0, 1}, {20, 21}));
    const std::string path = dir.file("out.asc");
    // With 0x1 added the datasets share one X column; the shorter second dataset leaves its cell
    // on the last row empty.
    ASSERT_TRUE(col.exportData(path.c_str(), '\t', 0x2 | 0x1));
    const std::string text = readWholeFile(path);
    EXPECT_EQ(text, "X0\tfirst\tsecond\t\n"
                    "--\t-----\t------\t\n"
                    "0.0\t10.0000\t20.0000\n"
                    "1.0000\t11.0000\t21.0000\n"
                    "2.0000\t12.0000\t\n");

    // Without 0x1 each dataset gets its own X column (X0, X1), and every field is wrapped in the
    // separator character.
    ASSERT_TRUE(col.exportData(path.c_str(), '"', 0x2));
    const std::string quoted = readWholeFile(path);
    EXPECT_EQ(quoted.substr(0, quoted.find('\n')), "\"X0\"\"first\"\"X1\"\"second\"");
    EXPECT_NE(quoted.find("\"2.0000\"\"12.0000\"\"\"\"\"\n"), std::string::npos);

    // A file that cannot be written is reported.
    EXPECT_FALSE(col.exportData(dir.file("missing/dir/out.asc").c_str(), '\t', 0x2));
    // Flags 0 also make exportData return false.
    EXPECT_FALSE(col.exportData(path.c_str(), '\t', 0));
}

TEST_F(CollectionsTest, TablesOfParametersAndRegressions) {
    FitCol empty("e");
    // An empty collection gives no parameter table at all, but a regression table with no rows.
    EXPECT_EQ(empty.parameterTable(true, true), nullptr);
    std::unique_ptr<TableText> none(empty.regressionTable());
    EXPECT_EQ(none->count(), 0);

    auto col = named({"a", "b"}, {1.5, 2.5});
    std::unique_ptr<TableText> table(col->parameterTable(false, true));
    ASSERT_NE(table, nullptr);
    const auto text = lines(*table);
    EXPECT_EQ(text[0], "Model:\tLinear Regression");
    EXPECT_EQ(text[1], "Equation:\tm*x + b");
    // The confidence limit shown is the collection's default p-value of 0.95.
    EXPECT_EQ(text[2], "Confidence Limit:  0.95");
    EXPECT_NE(text[4].find("\tVariable"), std::string::npos);
    EXPECT_EQ(text.size(), 8u);

    std::unique_ptr<TableText> regressions(col->regressionTable());
    ASSERT_EQ(regressions->count(), 5);
    EXPECT_STREQ(regressions->textAt(0), "Linear Regressions");
    // Dataset a's row begins with its slope of 1, from y 1, 2, 3 over x 0, 1, 2.
    EXPECT_EQ(std::string(regressions->textAt(3)).rfind("a\t1.000", 0), 0u);
}

TEST_F(CollectionsTest, StoredSharingFlagsDoNotMakeCopiesShare) {
    auto col = named({"a", "b"});
    ObjMStream out;
    out.version = 10;
    col->write(out);
    std::string bytes = out.bytes();
    // The 16-bit value at offset 12 of the written collection is overwritten with both flags, in
    // host byte order.
    const uint16_t flags = Collection::CopiesShare | Collection::NotOwner;
    std::memcpy(&bytes[12], &flags, 2);
    FitCol back;
    ObjMStream in(bytes);
    in.version = 10;
    back.read(in);
    ASSERT_EQ(in.status, 0);
    ASSERT_EQ(back.count(), 2);
    std::unique_ptr<BaseObj> copy(back.clone());
    // Even with the flags read back, the clone holds a dataset of its own rather than sharing
    // back's.
    EXPECT_NE(static_cast<FitCol&>(*copy).at(0), back.at(0));
}

TEST_F(CollectionsTest, DataRangeTakesTheSmallestAndLargestXWhateverTheOrder) {
    struct Case {
        std::vector<double> seedX, laterX;
        double xMin, xMax;
    };
    // The cases with a later extreme of exactly 0 show that 0 is taken as a value like any other.
    const Case cases[] = {
        {{0, 1, 2}, {1, 5, 9}, 0, 9},       // sorted: first and last
        {{5, 3, 1}, {6, 4, 2}, 1, 6},       // values falling with the order (a replot)
        {{2, 7, 4, 1}, {3, -2, 8}, -2, 8},  // any order
        {{4, 2, 3}, {0, 0.5, 9}, 0, 9},     // a later smallest x of exactly 0
        {{-4, -9, -7}, {-3, 0, -6}, -9, 0}, // a later largest x of exactly 0
    };
    // Each dataset's y is one constant, so only x decides the x range.
    auto dataset = [](const std::vector<double>& xs, double y) {
        auto* d = new DataObject();
        const int n = static_cast<int>(xs.size());
        d->xArray = DoubleArray(n, xs.data());
        d->yArray = DoubleArray(n);
        for (int i = 0; i < n; ++i) d->yArray[i] = y;
        d->updateRange();
        return d;
    };
    for (const Case& c : cases) {
        DColBase col("r");
        col.insert(dataset(c.seedX, 1.0));
        col.insert(dataset(c.laterX, 2.0));
        // Three selection bits for two datasets, both selected.
        col.selection.setSize(3);
        col.selection.set(0);
        col.selection.set(1);
        int maxLast = 0;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        col.dataRange(maxLast, xMin, xMax, yMin, yMax);
        // The first seed x names the failing case.
        EXPECT_EQ(xMin, c.xMin) << c.seedX[0];
        EXPECT_EQ(xMax, c.xMax) << c.seedX[0];
    }
}

// The automatic plot range holds every point of every selected dataset whose values are finite:
// a dataset of one point and a dataset starting or ending at x 0 widen it like any other, and a
// dataset without such a point (empty, or every value missing) neither seeds nor widens it.
TEST_F(CollectionsTest, DataRangeHoldsEveryFinitePointOfTheSelectedDatasets) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    using namespace rangecases;
    struct Case {
        const char* what;
        std::vector<Points> datasets;
        int maxLast;
        double xMin, xMax, yMin, yMax;
    };
    // In the last case each coordinate counts when it is finite, whatever the other holds. x 1
    // (whose y is -inf) sets xMin 1, and y 4 (whose x is inf) sets yMax 4. maxLast 3 is the last
    // index of the four-point dataset.
    const Case cases[] = {
        {"one point alone", {onePoint}, 0, 3, 3, 42, 42},
        {"ten points, then one", {ten, onePoint}, 9, 0, 9, 5, 42},
        {"one point, then ten", {onePoint, ten}, 9, 0, 9, 5, 42},
        {"from x 0 after one from x 2",
         {{{2, 5, 9}, {1, 2, 3}}, {{0, 1, 4}, {1, 2, 3}}},
         2,
         0,
         9,
         1,
         3},
        {"ending at x 0 after one ending at -3",
         {{{-9, -5, -3}, {1, 2, 3}}, {{-6, -1, 0}, {1, 2, 3}}},
         2,
         -9,
         0,
         1,
         3},
        {"all 5, one point 42, 7.5 among missing values",
         {fives, onePoint, sevenAndAHalfAlone},
         9,
         0,
         9,
         5,
         42},
        {"an empty dataset first", {{{}, {}}, {{2, 5, 9}, {4, 6, 5}}}, 2, 2, 9, 4, 6},
        {"every value missing first",
         {{{0, 1, 20}, {nan, nan, nan}}, {{2, 5, 9}, {4, 6, 5}}},
         2,
         2,
         9,
         4,
         6},
        // Values that are not finite stay out: the finite ones make the range.
        {"infinities and missing x",
         {{{nan, 1, 2, inf}, {1, -inf, 3, 4}}, {{2, 3}, {2, 2}}},
         3,
         1,
         3,
         1,
         4},
    };
    for (const Case& c : cases) {
        DColBase col("r");
        for (const Points& p : c.datasets) {
            auto* d = new DataObject();
            d->xArray = DoubleArray(static_cast<int>(p.xs.size()), p.xs.data());
            d->yArray = DoubleArray(static_cast<int>(p.ys.size()), p.ys.data());
            d->updateRange();
            col.insert(d);
        }
        // One bit more than there are datasets, with every dataset selected.
        col.selection.setSize(col.count() + 1);
        for (int i = 0; i < col.count(); ++i) col.selection.set(static_cast<uint32_t>(i));
        // Outputs start at -7, a value no case expects, so any output left unset fails.
        int maxLast = -7;
        double xMin = -7, xMax = -7, yMin = -7, yMax = -7;
        col.dataRange(maxLast, xMin, xMax, yMin, yMax);
        EXPECT_EQ(maxLast, c.maxLast) << c.what;
        EXPECT_EQ(xMin, c.xMin) << c.what;
        EXPECT_EQ(xMax, c.xMax) << c.what;
        EXPECT_EQ(yMin, c.yMin) << c.what;
        EXPECT_EQ(yMax, c.yMax) << c.what;
    }
}
