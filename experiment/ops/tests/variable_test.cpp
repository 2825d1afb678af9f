/*
 * Tests for the variable dialog's helpers: generating a series over the datasets, splitting and
 * checking import text, and applying the name and values with an optional stable sort.
 */
#include <gtest/gtest.h>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/ops/variablevalues.h"

namespace {

// Values start at zero, so datasets the series never reaches show as 0.
std::vector<double> generated(int count, int start, VariableSeries s) {
    std::vector<double> values(static_cast<std::size_t>(count), 0.0);
    generateSeries(values, start, s);
    return values;
}

} // namespace

TEST(VariableSeries, SeriesLayouts) {
    VariableSeries halving; // 250, factor 0.5
    // The defaults start at 250 and halve at each step.
    EXPECT_EQ(generated(5, 0, halving), (std::vector<double>{250, 125, 62.5, 31.25, 15.625}));

    VariableSeries pairs = halving;
    pairs.replicates = 2;
    EXPECT_EQ(generated(5, 0, pairs), (std::vector<double>{250, 250, 125, 125, 62.5}));

    VariableSeries back = halving;
    back.backward = true;
    // Going backward from dataset 2 puts 250 at 2, 125 at 1 and 62.5 at 0.
    EXPECT_EQ(generated(3, 2, back), (std::vector<double>{62.5, 125, 250}));

    VariableSeries linear{10, 5, false, false, 1, 1};
    // Start 10, adding 5, from dataset 1; dataset 0 keeps its 0.
    EXPECT_EQ(generated(4, 1, linear), (std::vector<double>{0, 10, 15, 20}));

    // Replicates 2 interleaved by 2: each value twice, two places apart, every dataset filled and
    // none overwritten.
    VariableSeries woven{1, 1, false, false, 2, 2};
    // Each block holds r×k = 4 slots. Value 1 goes to 0 and 2, value 2 to 1 and 3, value 3 to 4
    // and 6, and value 4 to 5 and 7.
    EXPECT_EQ(generated(8, 0, woven), (std::vector<double>{1, 2, 1, 2, 3, 4, 3, 4}));
    woven.replicates = 3;
    // Value 1 goes to 0, 2 and 4, and value 2 to 1, 3 and 5. Value 3 begins at 6, and its other
    // replicates fall past the end.
    EXPECT_EQ(generated(7, 0, woven), (std::vector<double>{1, 2, 1, 2, 1, 2, 3}));

    // Absurd counts end, and a start outside the datasets writes nothing.
    VariableSeries wild{1, 1, false, false, 1000000000, 0};
    // Replicates are clamped to 3 and interleave to 1, so the first value fills all three datasets
    // and the next starts past the end.
    EXPECT_EQ(generated(3, 0, wild), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(generated(3, -1, halving), (std::vector<double>{0, 0, 0}));
}

TEST(VariableImport, LinesAreReadWholeWithoutCarriageReturns) {
    EXPECT_EQ(importLines("1\r\n2.5\r\n\r\n-3"), (std::vector<std::string>{"1", "2.5", "", "-3"}));
    std::vector<double> values{9, 9, 9, 9};
    // Start 1 with four values leaves three slots: "1" and "3" are read, the empty line keeps its
    // 9, and "4" and "5" are ignored.
    ASSERT_TRUE(importValues(values, 1, importLines("1\r\n\r\n3\r\n4\r\n5\r\n")));
    // Only as many lines as datasets after the start; the empty line keeps its value.
    EXPECT_EQ(values, (std::vector<double>{9, 1, 9, 3}));
    // No dataset selected: from the first.
    ASSERT_TRUE(importValues(values, -1, {"7"}));
    EXPECT_EQ(values[0], 7);
}

TEST(VariableImport, LettersOrBinaryChangeNothing) {
    // The string is built with its length, so the embedded NUL is kept.
    const std::string binary("1\n\x01\x02\x00\x7f", 6);
    for (const std::string& text : {std::string("1\nabc\n3"), std::string("12\n3x\x01"), binary}) {
        std::vector<double> values{9, 9, 9};
        // Each text has one failing line: a line starting with a letter, or a control character.
        // Every value must stay 9.
        EXPECT_FALSE(importValues(values, 0, importLines(text))) << text;
        EXPECT_EQ(values, (std::vector<double>{9, 9, 9}));
    }
}

TEST(VariableApply, SortKeepsEqualValuesInOrder) {
    Experiment e;
    for (const char* n : {"a", "b", "c", "d"}) e.insert(makeDataset(n, {1, 2}, {1, 2}));
    // Values 3 1 3 0 sort to d b a c, and a stays before c because their values are equal. The
    // unsorted call then assigns values by the new positions.
    applyVariables(e, "conc", {3, 1, 3, 0}, true);
    EXPECT_STREQ(e.variableName.text(), "conc");
    ASSERT_EQ(e.count(), 4);
    std::string order;
    for (int i = 0; i < 4; ++i) order += e.dataset(i)->name.text();
    EXPECT_EQ(order, "dbac");
    EXPECT_EQ(e.datasetAt(3)->variable, 3);

    applyVariables(e, "t", {5, 4, 3, 2}, false);
    EXPECT_STREQ(e.dataset(0)->name.text(), "d");
    EXPECT_EQ(e.datasetAt(0)->variable, 5);
}
