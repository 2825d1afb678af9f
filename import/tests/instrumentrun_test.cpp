// The instrument readers in an import run: type codes from the table, the loaders the run makes
// for them, dataset names and log lines, and a broken file's error box.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "foundation/stringcol.h"
#include "import/ascentloader.h"
#include "import/dataloader.h"
#include "import/instrumentreaders.h"
#include "import/loadtypes.h"
#include "import/readererrors.h"
#include "testfiles.h"

namespace {

// A time-drive file of three 16-bit big-endian values 1, 2, 3 (scale 2, x from 5 in steps of 1).
std::string timeDriveBytes(const char* timedr = "TIMEDR") {
    std::string out;
    // Lines are numbered from 1 with CR LF ends: 25 holds the method marker, 40 and 43 the header
    // markers, 44 and 45 the units, 46 the scale, 48 and 49 the x start and step, 50 the count, 51
    // the data type (2 is 16-bit big-endian), 52 and 53 the y range and 54 the data marker.
    for (int i = 1; i <= 54; ++i) {
        std::string line = "h" + std::to_string(i);
        if (i == 25) line = timedr;
        if (i == 40) line = "#HDR";
        if (i == 43) line = "#GR";
        if (i == 44) line = "sec";
        if (i == 45) line = "counts";
        if (i == 46) line = "2";
        if (i == 48) line = "5";
        if (i == 49) line = "1";
        if (i == 50) line = "3";
        if (i == 51) line = "2";
        if (i == 52) line = "6";
        if (i == 53) line = "2";
        if (i == 54) line = "#DATA";
        out += line + "\r\n";
    }
    return out + std::string("\x00\x01\x00\x02\x00\x03", 6);
}

} // namespace

TEST(InstrumentRun, ReadsEveryInstrumentFormatIntoNamedDatasets) {
    // Installs the instrument readers before the run, so each type code below has a reader.
    registerInstrumentReaders();
    ImportScratchDir dir;
    dir.write("LOADTYPES.EXT", "11; 1; TD; PETD\n17; 1; PLT; Ascent\n15; 1; RW2; Ascii\n");
    // LoadTypes looks for LOADTYPES.EXT in the directory of the program path, here the scratch
    // directory written above.
    LoadTypes types((dir.dir() + "/kalvor").c_str(), dir.dir().c_str());
    std::vector<std::string> errors;
    // Errors are collected in the vector instead of a box; the previous handler is put back after
    // the run so later tests see it.
    const ReaderErrorHandler previous =
        setReaderErrorHandler([&](const char* text) { errors.emplace_back(text); });

    Stringcol files;
    files.add(dir.write("RUN.TD", timeDriveBytes()).c_str());
    // A blank after TIMEDR fails the marker check, so this file gives no dataset and one error.
    files.add(dir.write("BAD.TD", timeDriveBytes("TIMEDR ")).c_str());
    // Its type comes from the table's RW2 line, code 15; it yields the single point checked below.
    files.add(dir.write("TRACE.RW2", std::string("hdr Boundary1234567\x00\x0F\xA0", 22)).c_str());
    const std::string plate = dir.path("PLATE.PLT");
    // Copied under a new name so the plate's datasets are named after PLATE.
    std::filesystem::copy_file(dataFile("columns_kinetic.plt"), plate);
    files.add(plate.c_str());

    LoadTarget target;
    std::ostringstream log;
    {
        DataLoader run(files, target, &log, &types);
        // Type codes are indexed by file position: 0 is RUN.TD, 2 TRACE.RW2 and 3 PLATE.PLT.
        EXPECT_EQ(run.typeCode(0), 11);
        EXPECT_EQ(run.typeCode(2), 15);
        EXPECT_EQ(run.typeCode(3), 17);
        EXPECT_TRUE(run.run());
    }
    setReaderErrorHandler(previous);

    // BAD.TD adds nothing; the time drive and the trace give one dataset each and the plate 96.
    ASSERT_EQ(target.count(), 1 + 1 + 96);
    const DataObject& td = *target.dataset(0);
    EXPECT_EQ(std::string(td.name.text()), dir.path("RUN.TD"));
    ASSERT_EQ(td.count(), 3);
    // The third raw value 3 times the header's scale 2.
    EXPECT_DOUBLE_EQ(td.y(2), 6.0);
    EXPECT_DOUBLE_EQ(td.x(0), 5.0);
    EXPECT_STREQ(td.yUnit.text(), "counts");
    EXPECT_EQ(td.headerLines.count(), 34);

    const DataObject& raw = *target.dataset(1);
    EXPECT_EQ(std::string(raw.name.text()), dir.path("TRACE.RW2"));
    ASSERT_EQ(raw.count(), 1);
    EXPECT_DOUBLE_EQ(raw.y(0), 1.0);

    // The first plate dataset keeps the file name; the others add _1, _2 and so on before the
    // extension, up to PLATE_95 at index 97.
    EXPECT_EQ(std::string(target.dataset(2)->name.text()), dir.path("PLATE.PLT"));
    EXPECT_EQ(std::string(target.dataset(3)->name.text()), dir.path("PLATE_1.PLT"));
    EXPECT_EQ(plateWellOf(*target.dataset(3)), 1);
    EXPECT_EQ(target.dataset(97)->count(), 3);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "File " + dir.path("BAD.TD") + ":  TIMEDR marker not found.");
    const std::string text = log.str();
    EXPECT_NE(text.find("RUN loaded (3 data pairs).\n"), std::string::npos);
    // Log lines name a dataset by its file's stem, and a file that failed still gets a line.
    EXPECT_NE(text.find("Unable to load dataset:  BAD.\n"), std::string::npos);
    EXPECT_NE(text.find("TRACE loaded (1 data pairs).\n"), std::string::npos);
    EXPECT_NE(text.find("PLATE_95 loaded (3 data pairs).\n"), std::string::npos);
}
