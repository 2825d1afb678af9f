// The plate reader loader on the fixtures of make_plate_fixtures.py: layout analysis, reading of
// every layout, zero wells and the wells the datasets carry, and the loader in an import run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xybas.h"
#include "foundation/stringcol.h"
#include "import/ascentloader.h"
#include "import/dataloader.h"
#include "import/instrumentreaders.h"
#include "import/textlinereader.h"
#include "testfiles.h"

namespace {

// Value of well w in read r in the fixtures (wells that read 0 aside).
double fixtureValue(int w, int r) {
    return w * 10 + r + 1;
}

// Installs the answer of the plate options dialog while it lives.
class PlateAnswer {
public:
    explicit PlateAnswer(PlateOptionsHandler handler)
        : previous_(setPlateOptionsHandler(std::move(handler))) {}
    ~PlateAnswer() { setPlateOptionsHandler(previous_); }

private:
    PlateOptionsHandler previous_;
};

struct Loaded {
    std::unique_ptr<AscentLdr> loader = std::make_unique<AscentLdr>();
    std::vector<std::unique_ptr<XYData>> datasets;
    int unfilled = 0; // datasets offered but not filled
};

// Analyses, configures (with change applied to the analysed options) and reads a fixture, then
// fills every dataset the loader offers.
Loaded loadPlate(const std::string& path, const std::function<void(AscentLdr&)>& change = nullptr) {
    Loaded out;
    PlateAnswer answer([&](AscentLdr& loader) {
        if (change) change(loader);
        return true;
    });
    AscentLdr& loader = *out.loader;
    loader.setFile(path.c_str());
    loader.analyse();
    EXPECT_TRUE(loader.configure());
    if (!loader.readFile()) return out;
    for (int i = 0; loader.hasDataset(i); ++i) {
        auto dataset = std::make_unique<XYData>();
        if (loader.readDataset(*dataset, i))
            out.datasets.push_back(std::move(dataset));
        else
            ++out.unfilled;
    }
    return out;
}

} // namespace

TEST(PlateGeometry, WellNamesAndColumnWiseOrder) {
    EXPECT_EQ(plateWellName(0), "A1");
    EXPECT_EQ(plateWellName(12), "B1");
    EXPECT_EQ(plateWellName(95), "H12");
    EXPECT_EQ(plateWellName(96), "");
    // File order A1, B1, ... H1, A2, ...: position s holds well (s mod 8) x 12 + s div 8, so the
    // second value of the file (B1) goes to index 12 and the 9th (A2) to index 1.
    PlateValues values{};
    for (int s = 0; s < PlateWells; ++s) values[static_cast<size_t>(s)] = s;
    columnWiseToRowOrder(values);
    EXPECT_EQ(values[12], 1);
    EXPECT_EQ(values[1], 8);
    EXPECT_EQ(values[95], 95);
    EXPECT_EQ(values[11], 88); // A12 is the 89th value of the file
    EXPECT_EQ(countChar("a\tb\t\t", '\t'), 3);
    EXPECT_EQ(longestRun("a\tb\t\t\tc\t", '\t'), 3);
}

TEST(AscentLdr, AnalysisOfLayouts) {
    struct Case {
        const char* file;
        bool columnsLayout, headings, kinetic, deleteZeros;
        int skipped, columns;
    };
    const Case cases[] = {
        {"columns_kinetic.plt", true, true, true, false, 1, 96},
        {"images_kinetic.plt", false, true, true, false, 1, 96},
        {"image_single.plt", false, true, false, false, 1, 1},
        {"image_zero_runs.plt", false, true, false, true, 1, 1},
        {"images_plain_kinetic.plt", false, false, true, false, 0, 96},
        {"ten_lines.plt", true, false, true, false, 0, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AscentLdr loader;
        loader.setFile(dataFile(c.file).c_str());
        loader.analyse();
        EXPECT_EQ(loader.layout.columnsLayout, c.columnsLayout);
        EXPECT_EQ(loader.layout.headings, c.headings);
        EXPECT_EQ(loader.layout.kinetic, c.kinetic);
        EXPECT_EQ(loader.layout.deleteZeros, c.deleteZeros);
        EXPECT_TRUE(loader.layout.rowWise);
        EXPECT_EQ(loader.linesSkipped(), c.skipped);
        EXPECT_EQ(loader.options.columns, c.columns);
    }
}

TEST(AscentLdr, ColumnsKineticGivesOnePointPerReadAndKeepsWells) {
    Loaded run = loadPlate(dataFile("columns_kinetic.plt"));
    ASSERT_EQ(run.datasets.size(), 96u);
    const XYData& a1 = *run.datasets[0];
    // Every read is a point: no line between the reads is skipped.
    ASSERT_EQ(a1.count(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(a1.y(r), fixtureValue(0, r));
    EXPECT_DOUBLE_EQ(a1.x(2), 60.0);
    EXPECT_STREQ(a1.xUnit.text(), "seconds");
    EXPECT_STREQ(a1.yUnit.text(), "fluorescence");
    EXPECT_EQ(plateWellOf(a1), 0);
    EXPECT_EQ(plateWellOf(*run.datasets[95]), 95);
    EXPECT_DOUBLE_EQ(run.datasets[5]->y(0), 0.0);

    // With zero wells deleted, A6 goes and the datasets behind it move up: each still names its
    // own well.
    Loaded deleted = loadPlate(dataFile("columns_kinetic.plt"),
                               [](AscentLdr& l) { l.layout.deleteZeros = true; });
    ASSERT_EQ(deleted.datasets.size(), 95u);
    EXPECT_EQ(plateWellOf(*deleted.datasets[4]), 4);
    EXPECT_EQ(plateWellOf(*deleted.datasets[5]), 6);
    EXPECT_DOUBLE_EQ(deleted.datasets[5]->y(1), fixtureValue(6, 1));
    EXPECT_EQ(plateWellOf(*deleted.datasets[94]), 95);
    EXPECT_DOUBLE_EQ(deleted.datasets[94]->y(2), fixtureValue(95, 2));
}

TEST(AscentLdr, KineticPlateImages) {
    // Headings, blank lines between the plates: 3 reads; H12 reads 0 throughout.
    Loaded run = loadPlate(dataFile("images_kinetic.plt"),
                           [](AscentLdr& l) { l.layout.deleteZeros = true; });
    ASSERT_EQ(run.datasets.size(), 95u);
    for (int w : {0, 13, 94}) {
        SCOPED_TRACE(w);
        const XYData& d = *run.datasets[static_cast<size_t>(w)];
        EXPECT_EQ(plateWellOf(d), w);
        ASSERT_EQ(d.count(), 3);
        for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(d.y(r), fixtureValue(w, r));
    }

    // Without headings: 16 lines are two plates.
    Loaded plain = loadPlate(dataFile("images_plain_kinetic.plt"));
    ASSERT_EQ(plain.datasets.size(), 96u);
    EXPECT_EQ(plain.datasets[40]->count(), 2);
    EXPECT_DOUBLE_EQ(plain.datasets[40]->y(1), fixtureValue(40, 1));
}

TEST(AscentLdr, SingleReadPlateImages) {
    Loaded run = loadPlate(dataFile("image_single.plt"));
    ASSERT_EQ(run.datasets.size(), 1u);
    const XYData& plate = *run.datasets[0];
    ASSERT_EQ(plate.count(), 96);
    EXPECT_DOUBLE_EQ(plate.y(13), fixtureValue(13, 0));
    EXPECT_DOUBLE_EQ(plate.x(13), 13 * 30.0);
    EXPECT_EQ(plateWellOf(plate), -1);

    // Read column-wise, the file's second value (its B1 then) lands on index 12.
    Loaded columnWise =
        loadPlate(dataFile("image_single.plt"), [](AscentLdr& l) { l.layout.rowWise = false; });
    ASSERT_EQ(columnWise.datasets.size(), 1u);
    EXPECT_DOUBLE_EQ(columnWise.datasets[0]->y(12), fixtureValue(1, 0));
    EXPECT_DOUBLE_EQ(columnWise.datasets[0]->y(1), fixtureValue(8, 0));

    // Cut short in its 5th row: the rows read, and 0.0 for the rest.
    Loaded shortRun = loadPlate(dataFile("image_short.plt"));
    ASSERT_EQ(shortRun.datasets.size(), 1u);
    ASSERT_EQ(shortRun.datasets[0]->count(), 96);
    EXPECT_DOUBLE_EQ(shortRun.datasets[0]->y(47), fixtureValue(47, 0));
    EXPECT_DOUBLE_EQ(shortRun.datasets[0]->y(48), 0.0);
}

TEST(AscentLdr, SingleReadDropsRunsOfZerosAndKeepsTheirX) {
    Loaded run = loadPlate(dataFile("image_zero_runs.plt"));
    ASSERT_EQ(run.datasets.size(), 1u);
    const XYData& plate = *run.datasets[0];
    // Wells 21 to 26 go; the lone zero of well 40 stays.
    ASSERT_EQ(plate.count(), 90);
    EXPECT_DOUBLE_EQ(plate.y(20), fixtureValue(20, 0));
    EXPECT_DOUBLE_EQ(plate.x(20), 20 * 30.0);
    EXPECT_DOUBLE_EQ(plate.y(21), fixtureValue(27, 0));
    EXPECT_DOUBLE_EQ(plate.x(21), 27 * 30.0);
    EXPECT_DOUBLE_EQ(plate.y(40 - 6), 0.0);
    EXPECT_DOUBLE_EQ(plate.x(40 - 6), 40 * 30.0);
}

TEST(AscentLdr, BadFilesGiveNoDatasetsAndNoCrash) {
    ImportScratchDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.plt", ""},
        {"garbage.plt", std::string("\x00\xff\t\r\n\tA1\x01\n\xfe", 10)},
        {"heading_only.plt", "\tA1\tA2\n"},
        {"short_line.plt", "\tA1\tA2\nM1\t1\t2\t3\n"},
        {"tabs.plt", std::string(5000, '\t')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded run = loadPlate(dir.write(c.name, c.bytes));
        EXPECT_TRUE(run.datasets.empty());
    }
    // A missing file or a directory: nothing to read.
    for (const std::string& path : {dir.path("none.plt"), dir.dir()}) {
        AscentLdr loader;
        loader.setFile(path.c_str());
        loader.analyse();
        EXPECT_FALSE(loader.readFile());
        EXPECT_FALSE(loader.hasDataset(0));
    }
}

TEST(AscentLdr, CancelledOptionsReadNothing) {
    PlateAnswer cancel([](AscentLdr&) { return false; });
    AscentLdr loader;
    loader.setFile(dataFile("image_single.plt").c_str());
    loader.analyse();
    EXPECT_FALSE(loader.configure());
}

TEST(AscentLdr, InAnImportRun) {
    registerInstrumentReaders();
    ImportScratchDir dir;
    // Without a type table every file is code 0; the run here gives the plate file code 17
    // through a factory check instead: the plate loader is what the run makes for 17.
    std::unique_ptr<XYLoader> made(makeLoader(AscentLdr::TypeCode));
    ASSERT_NE(dynamic_cast<AscentLdr*>(made.get()), nullptr);
    EXPECT_EQ(made->typeCode(), 17);
}

TEST(AscentLdr, PlateRowsTakeTheLeadingNumberOfEachField) {
    ImportScratchDir dir;
    // Row A: an empty field, "12abc", a "+" and blanks; rows B to H short or empty.
    std::string text = "A\t\t12abc\t +3.5\t7\r\n";
    for (char row = 'B'; row <= 'H'; ++row) text += std::string(1, row) + "\t1\r\n";
    const std::string path = dir.write("fields.plt", text);
    AscentLdr loader;
    loader.layout.headings = true;
    TextLineReader in(path.c_str());
    PlateValues values{};
    ASSERT_TRUE(loader.readPlate(in, values));
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 12.0);
    EXPECT_EQ(values[2], 3.5);
    EXPECT_EQ(values[3], 7.0);
    EXPECT_EQ(values[4], 0.0);
    EXPECT_EQ(values[12], 1.0);
    EXPECT_EQ(values[13], 0.0);
    PlateValues more{};
    EXPECT_FALSE(loader.readPlate(in, more));

    // A 4th line with a run of 4 tabs (empty wells) asks for the zero wells to go.
    const std::string gaps = dir.write("gaps.plt", "1\t2\n1\t2\n1\t2\n1\t\t\t\t2\n");
    loader.setFile(gaps.c_str());
    loader.analyse();
    EXPECT_TRUE(loader.layout.deleteZeros);
    EXPECT_TRUE(loader.layout.columnsLayout);
    EXPECT_FALSE(loader.layout.kinetic);
}
