#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "foundation/tabletext.h"
#include "foundation/tests/disksyncs.h"
#include "plate/resulttable.h"
#include "plate/tests/platetestsupport.h"

namespace {

// Control A1-A3 (C 12, c 10) and sample 1 B1-B3 (S 132, s 10).
class ResultTableTest : public ::testing::Test, public PlateFixture {
protected:
    void SetUp() override {
        const double control[] = {2, 12, 22};
        const double sample[] = {122, 132, 142};
        for (int i = 0; i < 3; ++i) {
            setMeanY(i, control[i]);
            setMeanY(12 + i, sample[i]);
        }
        set = std::make_unique<MPTemplates>(plate);
        set->add(makeTemplate({{100, {0, 1, 2}}, {1, {12, 13, 14}}}));
        set->exportMask = ResultColumn::WellId | ResultColumn::MeanY | ResultColumn::YSD;
    }
    std::vector<std::string> lines() {
        std::unique_ptr<TableText> t(set->resultTable());
        std::vector<std::string> out;
        for (int i = 0; i < t->count(); ++i) out.emplace_back(t->textAt(i));
        return out;
    }
    std::unique_ptr<MPTemplates> set;
};

TEST_F(ResultTableTest, MeanYUnderEachTreatment) {
    struct Case {
        uint32_t treatment;
        std::string control, sample;
    };
    const Case cases[] = {
        {0, "12.000\t10.000", "132.000\t10.000"},  {1, "0.0\t14.142", "120.000\t14.142"},
        {2, "1.000\t1.179", "11.000\t9.204"},      {3, "0.0\t1.179", "-10.000\t9.204"},
        {4, "0.0\t117.851", "-1000.000\t920.447"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.treatment);
        set->treatment = c.treatment;
        const auto l = lines();
        const size_t head = c.treatment ? 1 : 0;
        ASSERT_EQ(l.size(), head + 4);
        if (c.treatment) {
            EXPECT_EQ(l[0], std::string("Data treatment:  ") + treatmentName(c.treatment));
        }
        EXPECT_EQ(l[head], "Well ID\tMean Y\tY SD");
        EXPECT_EQ(l[head + 1], "-------\t------\t----");
        EXPECT_EQ(l[head + 2], "Wells A1, A2, A3\t" + c.control);
        EXPECT_EQ(l[head + 3], "Wells B1, B2, B3\t" + c.sample);
    }
}

TEST_F(ResultTableTest, UnusableControlOrGroupShowsDashes) {
    // A Control of mean 0 cannot divide; treatment 1 still works.
    for (int i = 0; i < 3; ++i) setMeanY(i, 0.0);
    set->treatment = Treatment::Ratio;
    EXPECT_EQ(lines()[4], "Wells B1, B2, B3\t---\t---");
    set->treatment = Treatment::Difference;
    EXPECT_EQ(lines()[4], "Wells B1, B2, B3\t132.000\t10.000");
    // Every sample well deleted: the group has no statistic and its wells are not listed.
    for (int i = 12; i < 15; ++i) plate.well(i)->deleted = true;
    set->treatment = Treatment::None;
    EXPECT_EQ(lines()[3], "Wells \t---\t---");
    // No Control: every treated cell of the template is unusable, Well ID stays.
    set->templateAt(0)->free(set->templateAt(0)->find(100));
    for (int i = 12; i < 15; ++i) plate.well(i)->deleted = false;
    set->treatment = Treatment::OneMinusRatio;
    EXPECT_EQ(lines()[3], "Wells B1, B2, B3\t---\t---");
}

TEST_F(ResultTableTest, EqualValuesAndEmptyWellsGiveUsableStatistics) {
    // Rounding makes the sum of squares of equal values fall below zero.
    for (int i = 0; i < 3; ++i) setMeanY(24 + i, 0.1);
    TemplateRec rec(2);
    for (int i = 24; i < 27; ++i) rec.wells.set(static_cast<uint32_t>(i));
    double mean = 0, sd = 1;
    ASSERT_TRUE(rec.statistic(TemplateRec::MeanY, plate, mean, sd));
    EXPECT_DOUBLE_EQ(mean, 0.1);
    EXPECT_EQ(sd, 0.0);
    // A well without a dataset is left out, not counted as zero.
    rec.wells.set(30);
    ASSERT_TRUE(rec.statistic(TemplateRec::MeanY, plate, mean, sd));
    EXPECT_DOUBLE_EQ(mean, 0.1);
    // One usable well: its value, SD 0; none: unusable.
    TemplateRec single(3);
    single.wells.set(24);
    single.wells.set(30);
    ASSERT_TRUE(single.statistic(TemplateRec::MeanY, plate, mean, sd));
    EXPECT_EQ(sd, 0.0);
    TemplateRec none(4);
    none.wells.set(30);
    EXPECT_FALSE(none.statistic(TemplateRec::MeanY, plate, mean, sd));
}

TEST_F(ResultTableTest, GroupSDsKeepTheSpreadOfValuesFarAboveIt) {
    TemplateRec rec(2);
    for (int i = 24; i < 27; ++i) rec.wells.set(static_cast<uint32_t>(i));
    double mean = 0, sd = 1;
    // Equal values at a high level have no spread at all.
    for (int i = 0; i < 3; ++i) setMeanY(24 + i, 12345.678);
    ASSERT_TRUE(rec.statistic(TemplateRec::MeanY, plate, mean, sd));
    EXPECT_EQ(sd, 0.0);
    // A spread of 1e-9 of the level.
    const double v[] = {100000.7, 100000.7 + 1e-4, 100000.7 + 2e-4};
    for (int i = 0; i < 3; ++i) setMeanY(24 + i, v[i]);
    ASSERT_TRUE(rec.statistic(TemplateRec::MeanY, plate, mean, sd));
    const double m = (v[0] + v[1] + v[2]) / 3;
    double sq = 0;
    for (double a : v) sq += (a - m) * (a - m);
    EXPECT_NEAR(sd, std::sqrt(sq / 2), 1e-9 * std::sqrt(sq / 2));
}

TEST_F(ResultTableTest, SideBySideLayoutKeepsEveryRow) {
    // The second template has more rows than the first: its extra rows are padded, not dropped.
    setMeanY(36, 5);
    setMeanY(48, 7);
    set->add(makeTemplate({{100, {36}}, {1, {48}}, {2, {60}}}));
    set->verticalTable = 0;
    set->exportMask = ResultColumn::WellId | ResultColumn::MeanY;
    const auto l = lines();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "Well ID\tMean Y\tWell ID\tMean Y");
    EXPECT_EQ(l[2], "Wells A1, A2, A3\t12.000\tWell D1\t5.000");
    EXPECT_EQ(l[4], "\t\tWell F1\t---");
    // Vertical: one table below the other with an empty line between, one header.
    set->verticalTable = 1;
    const auto v = lines();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[4], "");
    EXPECT_EQ(v[5], "Well D1\t5.000");
}

TEST_F(ResultTableTest, SdColumnWithoutItsMeanIsLeftOut) {
    set->exportMask = ResultColumn::WellId | ResultColumn::YSD | ResultColumn::Slope;
    const auto l = lines();
    EXPECT_EQ(l[0], "Well ID\tSlope");
    EXPECT_EQ(l[2], "Wells A1, A2, A3\t0.012");
}

TEST_F(ResultTableTest, ExportWritesLinesAndReportsFailure) {
    const auto dir = scratch("export");
    const auto file = dir / "run.out";
    const disksyncs::SyncedFiles synced;
    ASSERT_TRUE(set->exportResults(file.c_str()));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Well ID\tMean Y\tY SD\n-------\t------\t----\n"
                    "Wells A1, A2, A3\t12.000\t10.000\nWells B1, B2, B3\t132.000\t10.000\n");
    EXPECT_TRUE(synced.contain(file));
    const auto bad = dir / "missing" / "run.out";
    EXPECT_FALSE(set->exportResults(bad.c_str()));
    EXPECT_EQ(ui.log.back(), "error: Unable to save file " + bad.string() + ".");
}

} // namespace
