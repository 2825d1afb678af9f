// Raw Vrq files: the data marker, the 3-byte samples, the peak areas (checked by hand) and the
// peak table and replot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "core/xybas.h"
#include "foundation/tabletext.h"
#include "foundation/typedarrays.h"
#include "import/vrqexperiment.h"
#include "import/vrqfile.h"
#include "import/vrqpeaks.h"

namespace {

std::vector<unsigned char> vrqBytes(const std::string& header, std::initializer_list<int> data) {
    std::string text = header + "Boundary" + "1234567";
    std::vector<unsigned char> out(text.begin(), text.end());
    for (int b : data) out.push_back(static_cast<unsigned char>(b));
    return out;
}

constexpr double dx = VrqSampleInterval;

} // namespace

TEST(VrqFile, SamplesAfterTheMarker) {
    DoubleArray values;
    ASSERT_TRUE(vrqSamplesFromBytes(
        vrqBytes("RW2 header text\r\n", {0x00, 0x0F, 0xA0, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00}),
        values));
    ASSERT_EQ(values.count(), 3);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_DOUBLE_EQ(values[1], -0.00025);
    EXPECT_DOUBLE_EQ(values[2], -8388608 / 4000.0);

    // 3 x 2000 + 2 data bytes: the trailing pair is no sample.
    std::vector<unsigned char> big = vrqBytes("", {});
    big.resize(big.size() + 6002, 0x01);
    ASSERT_TRUE(vrqSamplesFromBytes(big, values));
    EXPECT_EQ(values.count(), 2000);

    // Only the first "Boundary" counts; a marker too near the end gives no samples.
    int64_t offset = 0;
    const std::string twice = "xxBoundaryBoundary";
    const std::vector<unsigned char> twiceBytes(twice.begin(), twice.end());
    ASSERT_TRUE(vrqFindDataStart(twiceBytes, offset));
    EXPECT_EQ(offset, 17);
    ASSERT_TRUE(vrqSamplesFromBytes(twiceBytes, values));
    EXPECT_EQ(values.count(), 0);

    const std::string none = "no marker here, Boundar";
    EXPECT_FALSE(vrqSamplesFromBytes(
        {reinterpret_cast<const unsigned char*>(none.data()), none.size()}, values));
}

TEST(VrqFile, SampleStreamFromAnOffset) {
    std::istringstream in(std::string("abc\x00\x0F\xA0\x00\x1F\x40\x01", 10));
    std::vector<double> values;
    int32_t count = 0;
    vrqReadSampleStream(in, values, 3, count);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(values[0], 1.0);
    EXPECT_DOUBLE_EQ(values[1], 2.0);
}

TEST(VrqFile, DatasetFromAFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kalvor_vrq_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "TRACE.RW2";
    {
        const std::vector<unsigned char> bytes =
            vrqBytes("head ", {0x00, 0x0F, 0xA0, 0x00, 0x1F, 0x40});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(vrqFileSize(path.c_str()), 5 + 15 + 6);
    int64_t offset = 0;
    ASSERT_TRUE(vrqDataStart(path.c_str(), offset));
    EXPECT_EQ(offset, 20);

    XYData dataset;
    ASSERT_TRUE(vrqReadDataset(path.c_str(), dataset));
    ASSERT_EQ(dataset.count(), 2);
    EXPECT_DOUBLE_EQ(dataset.y(1), 2.0);
    EXPECT_EQ(dataset.xArray.count(), 0);
    EXPECT_DOUBLE_EQ(dataset.x0, 0.0);
    EXPECT_DOUBLE_EQ(dataset.dx, 0.003333333333333);
    EXPECT_STREQ(dataset.xUnit.text(), "seconds");
    EXPECT_STREQ(dataset.yUnit.text(), "fluorescence");
    EXPECT_DOUBLE_EQ(dataset.yMax, 2.0);
    EXPECT_DOUBLE_EQ(dataset.yMin, 1.0);

    double p1 = 1, p2 = 1;
    EXPECT_TRUE(vrqFilePeakAreas(path.c_str(), p1, p2));
    EXPECT_EQ(p1, 0.0);

    // Missing files, directories and empty files.
    const fs::path empty = dir / "EMPTY.RW2";
    std::ofstream(empty).close();
    XYData other;
    EXPECT_FALSE(vrqReadDataset((dir / "NONE.RW2").c_str(), other));
    EXPECT_FALSE(vrqReadDataset(dir.c_str(), other));
    EXPECT_FALSE(vrqReadDataset(empty.c_str(), other));
    EXPECT_FALSE(vrqDataStart(empty.c_str(), offset));
    EXPECT_EQ(vrqFileSize((dir / "NONE.RW2").c_str()), -1);
    EXPECT_EQ(other.count(), 0);
    fs::remove_all(dir);
}

TEST(VrqPeaks, AreaOfAWindow) {
    // Checked by hand: S = dx/2 (y[from] + y[to]) + sum of dx (y[i-1] + 4 y[i] + y[i+1]) / 6 over
    // the inner samples, less the trapezoid under the line from y[from] to y[to].
    const std::vector<double> flat(5, 3.0);
    EXPECT_NEAR(vrqPeakArea(1.0, flat, 0, 4), 0.0, 1e-12); // no longer -3 (one interval short)
    const std::vector<double> line = {0, 1, 2, 3, 4};
    EXPECT_NEAR(vrqPeakArea(0.5, line, 0, 4), 0.0, 1e-12);
    const std::vector<double> tent = {0, 1, 0};
    EXPECT_NEAR(vrqPeakArea(1.0, tent, 0, 2), 2.0 / 3.0, 1e-12);
    // On a slope: 1 + {(1+4*3+2)/6 = 2.5} + 1 = ... S = 0.5*(1+2) + 2.5 = 4, line 2*1 + 1*2*0.5
    // = 3.
    const std::vector<double> bump = {1, 3, 2};
    EXPECT_NEAR(vrqPeakArea(1.0, bump, 0, 2), 1.0, 1e-12);
    // Two samples: half the difference times dx; one sample: 0.
    const std::vector<double> pair = {1, 3};
    EXPECT_DOUBLE_EQ(vrqPeakArea(2.0, pair, 0, 1), 2.0);
    EXPECT_EQ(vrqPeakArea(2.0, pair, 1, 1), 0.0);
    // Windows outside the values give 0 instead of reading past them.
    EXPECT_EQ(vrqPeakArea(1.0, pair, 0, 5), 0.0);
    EXPECT_EQ(vrqPeakArea(1.0, pair, -1, 1), 0.0);
}

TEST(VrqPeaks, MinMaxFirstWinsTies) {
    const std::vector<double> v = {5, 1, 9, 1, 9, 0};
    int from = 0, to = 4;
    double min = 0, max = 0;
    ASSERT_TRUE(vrqMinMax(v, from, to, min, max));
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 9);
    from = 3;
    to = 100; // clamped to the values
    ASSERT_TRUE(vrqMinMax(v, from, to, min, max));
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 4);
    from = 10;
    to = 12;
    EXPECT_FALSE(vrqMinMax(v, from, to, min, max));
}

TEST(VrqPeaks, TwoPeaksOfATrace) {
    // A flat trace with a tent of 6 at sample 300 and one of 12 at sample 900. The valley is the
    // first minimum after the first peak, sample 301. By hand: peak 1 = dx + 4 dx (the samples
    // 299 and 300), peak 2 = 2 dx + 8 dx + 2 dx (899 to 901).
    std::vector<double> trace(1300, 0.0);
    trace[300] = 6.0;
    trace[900] = 12.0;
    double p1 = 0, p2 = 0;
    ASSERT_TRUE(vrqPeakAreas(trace, p1, p2));
    EXPECT_NEAR(p1, 5 * dx, 1e-12);
    EXPECT_NEAR(p2, 12 * dx, 1e-12);

    // Shorter traces are searched as far as they reach.
    std::vector<double> shortTrace(trace.begin(), trace.begin() + 800);
    ASSERT_TRUE(vrqPeakAreas(shortTrace, p1, p2));
    EXPECT_NEAR(p1, 5 * dx, 1e-12);
    EXPECT_NEAR(p2, 0.0, 1e-12);
    std::vector<double> shorter(trace.begin(), trace.begin() + 400);
    ASSERT_TRUE(vrqPeakAreas(shorter, p1, p2));
    EXPECT_NEAR(p1, 5 * dx, 1e-12);
    std::vector<double> tiny(100, 1.0);
    EXPECT_FALSE(vrqPeakAreas(tiny, p1, p2));
    EXPECT_EQ(p1, 0.0);
    EXPECT_EQ(p2, 0.0);
    EXPECT_FALSE(vrqPeakAreas({}, p1, p2));
}

TEST(VrqPeaks, TableAndReplot) {
    std::vector<XYData> data(4);
    const char* names[] = {"C:\\D\\A1.RW2", "/d/b2.rw2", "/d/text.ASC", "C3.RW2"};
    for (int i = 0; i < 4; ++i) {
        data[i].name = names[i];
        DoubleArray y(1300);
        y[300] = 6.0 * (i + 1);
        y[900] = 12.0;
        data[i].setData(nullptr, &y);
    }
    std::vector<const XYBas*> all = {&data[0], &data[1], &data[2], &data[3]};
    EXPECT_TRUE(isVrqFile(data[1]));
    EXPECT_FALSE(isVrqFile(data[2]));

    TableText* table = vrqPeakTable(all);
    ASSERT_EQ(table->count(), 5);
    EXPECT_STREQ(table->textAt(0), "Dataset\tPeak1\tPeak2");
    EXPECT_STREQ(table->textAt(1), "----------------\t----------\t----------");
    const std::string row = table->textAt(3);
    EXPECT_EQ(row.substr(0, 3), "b2\t");
    const double peak1 = std::strtod(row.c_str() + 3, nullptr);
    EXPECT_NEAR(peak1, 10 * dx, 1e-4); // tent of 12: 2 dx + 8 dx, written in a few digits
    EXPECT_EQ(std::string(table->textAt(4)).substr(0, 3), "C3\t");
    delete table;

    XYData p1, p2;
    const std::vector<double> variables = {1.0, 2.0, 3.0, 4.0};
    EXPECT_FALSE(vrqPeakReplot("/e/run.expm", all, variables, p1, p2));
    EXPECT_EQ(p1.count(), 0);
    std::vector<const XYBas*> raw = {&data[0], &data[1], &data[3]};
    const std::vector<double> rawVariables = {0.5, 1.5, 4.0};
    ASSERT_TRUE(vrqPeakReplot("/e/run.expm", raw, rawVariables, p1, p2));
    ASSERT_EQ(p1.count(), 3);
    EXPECT_NEAR(p1.y(2), 20 * dx, 1e-12); // tent of 24: 4 dx + 16 dx
    EXPECT_NEAR(p2.y(0), 12 * dx, 1e-12);
    EXPECT_DOUBLE_EQ(p1.x(1), 1.5);
    EXPECT_STREQ(p1.name.text(), "run_Peak1");
    EXPECT_STREQ(p2.name.text(), "run_Peak2");
    EXPECT_STREQ(p2.xUnit.text(), "seconds");
    EXPECT_STREQ(p2.yUnit.text(), "integrated rfu");
    EXPECT_STREQ(vrqPeakExperimentName("/e/run.expm").text(), "/e/run_Vrq.expm");
    EXPECT_FALSE(vrqPeakReplot("x", raw, variables, p1, p2)); // lists of different length
}

TEST(VrqPeaks, ExperimentTableAndReplot) {
    Experiment source;
    source.name = "/e/series.expm";
    for (int i = 0; i < 3; ++i) {
        auto* d = new DataObject();
        d->name = ("/d/T" + std::to_string(i) + ".RW2").c_str();
        DoubleArray y(1300);
        y[300] = 6.0;
        y[900] = 12.0 * (i + 1);
        d->setData(nullptr, &y);
        d->variable = 10.0 * i;
        source.insert(d);
    }
    std::unique_ptr<TableText> table(vrqExperimentPeakTable(source));
    EXPECT_EQ(table->count(), 5);

    std::unique_ptr<Experiment> replot(vrqPeakExperiment(source));
    ASSERT_NE(replot, nullptr);
    EXPECT_STREQ(replot->name.text(), "/e/series_Vrq.expm");
    EXPECT_EQ(replot->modified, 1);
    ASSERT_EQ(replot->count(), 2);
    const XYBas& p2 = *replot->dataset(1);
    EXPECT_STREQ(p2.name.text(), "series_Peak2");
    ASSERT_EQ(p2.count(), 3);
    EXPECT_DOUBLE_EQ(p2.x(2), 20.0);
    EXPECT_NEAR(p2.y(2), 36 * dx, 1e-12); // tent of 36: 6 dx + 24 dx + 6 dx

    // One dataset from another file: no replot.
    auto* text = new DataObject();
    text->name = "/d/other.ASC";
    source.insert(text);
    EXPECT_EQ(vrqPeakExperiment(source), nullptr);
    EXPECT_EQ(std::unique_ptr<TableText>(vrqExperimentPeakTable(source))->count(), 5);
}
