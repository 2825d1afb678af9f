/*
 * Checks buildKeyTable, which fills a TableText with one tab-separated row per included dataset,
 * taken from its current model. The contents flags choose the columns, the mask chooses parameter
 * positions, and the header flag adds a names row and a dashes row. The fixture gives two datasets
 * with unequal parameter counts, so the tests can see how the table handles a missing parameter.
 */
#include "experiment/fit/keytable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/fit/tests/fittestsupport.h"
#include "foundation/bitlist.h"
#include "foundation/str.h"
#include "foundation/tabletext.h"

namespace {

using fittest::addDataset;

// Reads every entry, the header and dash rows included, as Str text in table order.
std::vector<std::string> rows(const TableText& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.count(); ++i) out.push_back(static_cast<Str*>(table.at(i))->text());
    return out;
}

// Two fitted datasets: a three-parameter model first, a one-parameter model second.
class KeyTableTest : public testing::Test {
protected:
    void SetUp() override {
        ensureCoreStartup();
        DataObject* a =
            addDataset(e, "c:\\runs\\run1.td", {0, 1, 2}, {4, 2, 1}, "Decay", "A*exp(-k*x) + C");
        setParams(*a->currentModel(), {{"A", 3.0, 0.25}, {"k", 0.5, 0.02}, {"C", 1.0, 0.125}}, 0.5);
        DataObject* b = addDataset(e, "run2.td", {0, 1, 2}, {0, 2, 4}, "Line", "m*x");
        // 12345 is large enough to show the exponent form "1.235E4" instead of three decimals.
        setParams(*b->currentModel(), {{"m", 2.0, 0.05}}, 12345.0);
        fittest::selectAll(e);
    }
    struct Value {
        const char* name;
        double value, cl;
    };
    // An ASSERT here returns only from this helper, so SetUp carries on after a failed lookup.
    static void setParams(Equation& model, std::initializer_list<Value> values, double chi) {
        ASSERT_TRUE(model.isValid(true, nullptr));
        for (const Value& v : values) {
            EqnParam* p = model.findParam(v.name);
            ASSERT_NE(p, nullptr) << v.name;
            p->value = v.value;
            p->cl = v.cl;
        }
        model.chiSquare = chi;
    }

    Experiment e;
    TableText table;
};

TEST_F(KeyTableTest, HeaderDashesAndRowsWithEmptyFieldsForMissingParameters) {
    using namespace KeyContents;
    buildKeyTable(table, e, e.selection, Name | Parameters | Limits | ChiSquare, 0x7, true);
    const std::vector<std::string> r = rows(table);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "Dataset\tA\tError\tk\tError\tC\tError\tChiSq");
    EXPECT_EQ(r[1].find_first_not_of("- \t"), std::string::npos) << r[1];
    EXPECT_NE(r[1].find("-------"), std::string::npos);
    EXPECT_EQ(r[2], "run1\t3.000\t0.250\t0.500\t0.020\t1.000\t0.125\t0.500");
    // run2 has no second or third parameter, so those value and error fields stay empty and ChiSq
    // keeps its column.
    EXPECT_EQ(r[3], "run2\t2.000\t0.050\t\t\t\t\t1.235E4");
}

// A limit the fit did not determine (a parameter the model never depends on) reads "---".
TEST_F(KeyTableTest, AnUndeterminedLimitReadsAsDashes) {
    using namespace KeyContents;
    static_cast<DataObject*>(e.dataset(0))->currentModel()->findParam("k")->cl = std::nan("");
    // Without the header the first row is run1's, so the "---" sits in k's Error field.
    buildKeyTable(table, e, e.selection, Name | Parameters | Limits, 0x7, false);
    EXPECT_EQ(rows(table)[0], "run1\t3.000\t0.250\t0.500\t---\t1.000\t0.125");
}

TEST_F(KeyTableTest, ContentsAndIncludedDatasetsChooseTheFields) {
    using namespace KeyContents;
    Bitlist second(2);
    second.set(1);
    const struct {
        uint16_t contents;
        uint32_t mask;
        bool header;
        std::vector<std::string> rows;
    } cases[] = {
        {Symbol | Name, 0, false, {" \trun1", " \trun2"}},
        {Parameters, 0x2, false, {"0.500", ""}},
        {Parameters | ChiSquare, 0, false, {"0.500", "1.235E4"}},
    };
    for (const auto& c : cases) {
        // The same table is rebuilt for each case, and the expected rows show that nothing from
        // the last build remains.
        buildKeyTable(table, e, e.selection, c.contents, c.mask, c.header);
        EXPECT_EQ(rows(table), c.rows) << c.contents;
    }
    // Only dataset 1 is included, so the header names m alone and r[1] is the dash row.
    buildKeyTable(table, e, second, Symbol | Name | Parameters, 0x1, true);
    const std::vector<std::string> r = rows(table);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "Symbol\tDataset\tm");
    EXPECT_EQ(r[2], " \trun2\t2.000");
}

} // namespace
