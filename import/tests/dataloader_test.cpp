#include "import/dataloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/dataobject.h"
#include "core/fitcol.h"
#include "core/tests/coretestsupport.h"
#include "foundation/stringcol.h"
#include "import/asciiloader.h"
#include "import/importui.h"
#include "import/loadtypes.h"
#include "import/tests/readerdata.h"
#include "import/xyloader.h"
#include "testfiles.h"

namespace {

// Datasets the run inserts; deleted with the collection.
std::string lines(const std::ostringstream& log) {
    return log.str();
}

class ImportRun : public ::testing::Test {
protected:
    ImportRun() : types((dir.dir() + "/kalvor").c_str(), dir.dir().c_str()), guard(ui) {}

    // A file list of full paths.
    Stringcol files(std::initializer_list<std::string> paths) {
        Stringcol list;
        for (const std::string& p : paths) list.add(p.c_str());
        return list;
    }

    ImportScratchDir dir;
    LoadTypes types;
    ScriptedImportUi ui;
    ScopedImportUi guard;
    LoadTarget target;
    std::ostringstream log;
};

const char* SixRowsThreePairs = "0,1,10,2,20,3\n1,2,11,3,21,4\n2,3,12,4,22,5\n"
                                "3,4,13,5,23,6\n4,5,14,6,24,7\n5,6,15,7,25,8\n";

TEST_F(ImportRun, NamesDatasetsAfterTheFileAndLogsEachResult) {
    const std::string path = dir.write("name.ASC", SixRowsThreePairs);
    ui.optionsAnswers.push_back([](AsciiLoader& loader) {
        loader.options.pairing = PAIR_XY_PAIRS;
        return true;
    });
    const Stringcol list = files({path});
    DataLoader run(list, target, &log, &types);
    EXPECT_EQ(run.typeCode(0), 1024);
    EXPECT_TRUE(run.run());
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(std::string(target.dataset(0)->name.text()), dir.dir() + "/name.ASC");
    EXPECT_EQ(std::string(target.dataset(2)->name.text()), dir.dir() + "/name_2.ASC");
    EXPECT_EQ(target.dataset(1)->count(), 6);
    EXPECT_EQ(lines(log), "name loaded (6 data pairs).\nname_1 loaded (6 data pairs).\n"
                          "name_2 loaded (6 data pairs).\n");
}

// Eight lines "i<d>y" (with third, "i<d>y<d>z") of the values the test below expects, their
// decimal point written as point.
std::string eightLines(const char* delimiter, const char* point, const char* lineEnd,
                       bool third = false) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        std::string y = std::to_string(1.5 * (i + 1)), z = std::to_string(10.0 + 0.25 * (i + 1));
        for (std::string* v : {&y, &z}) {
            v->erase(v->find_last_not_of('0') + 1); // "1.500000" as "1.5", "3.000000" as "3."
            if (v->back() == '.') v->pop_back();
            if (const std::size_t at = v->find('.'); at != std::string::npos)
                v->replace(at, 1, point);
        }
        text += std::to_string(i) + delimiter + y + (third ? delimiter + z : "") + lineEnd;
    }
    return text;
}

// Files as spreadsheets and instruments write them, with the delimiter the user chose in the
// options dialog (none: the analysed options stand): every read arrives as the number its field
// holds, and a field that is not wholly a number is named with its line rather than read in part
// without a word.
TEST_F(ImportRun, EveryFieldArrivesAsItsNumberOrIsNamed) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<double> y = {1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12};
    const std::vector<double> z = {10.25, 10.5, 10.75, 11, 11.25, 11.5, 11.75, 12};
    struct Case {
        const char* name;
        std::string bytes;
        char delimiter;  // the user's choice; 0 keeps the analysis
        int32_t columns; // 0 keeps the analysed count (which the comma it guessed may have cut)
        std::vector<double> firstY, secondY;
        std::string error; // how the reader error ends; empty for none
    };
    std::vector<double> yText = y;
    yText[1] = 3; // "3,5abc": its beginning is read, and said so
    std::string textAfter = eightLines(";", ",", "\n");
    textAfter.replace(textAfter.find("1;3\n"), 4, "1;3,5abc\n");
    const Case cases[] = {
        {"semicolons", eightLines(";", ",", "\n", true), ';', 3, y, z, ""},
        {"tabs", eightLines("\t", ",", "\n", true), '\t', 3, y, z, ""},
        {"bom", bom + eightLines(",", ".", "\n"), 0, 0, y, {}, ""},
        {"bom_crlf", bom + eightLines(";", ",", "\r\n"), ';', 0, y, {}, ""},
        {"crlf", eightLines(",", ".", "\r\n"), 0, 0, y, {}, ""},
        {"lead_blank", std::string(6, '\n') + eightLines(",", ".", "\n"), ',', 2, y, {}, ""},
        {"text_after",
         textAfter,
         ';',
         0,
         yText,
         {},
         "Line 2: the field \"3,5abc\" is not a number; only its beginning was read: 3."},
        {"thousands",
         "0;1.234,5\n1;1,5\n2;2.000,25\n3;4,5\n4;6\n5;7,5\n",
         ';',
         0,
         {1.234, 1.5, 2.0, 4.5, 6, 7.5},
         {},
         "Line 1: the field \"1.234,5\" is not a number; only its beginning was read: 1.234. 1 "
         "more field was read the same way."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTarget loaded;
        log.str("");
        ui.optionsAnswers.push_back([&c](AsciiLoader& loader) {
            static constexpr char Delimiters[] = {',', '\t', ';'};
            if (c.delimiter) {
                loader.options.delimiter = c.delimiter;
                loader.options.choice = static_cast<int16_t>(
                    std::find(Delimiters, Delimiters + 3, c.delimiter) - Delimiters);
            }
            if (c.columns) loader.options.columns = c.columns;
            return true;
        });
        ErrorRecorder errors;
        const Stringcol list = files({dir.write(std::string(c.name) + ".asc", c.bytes)});
        DataLoader run(list, loaded, &log, &types);
        run.run();
        std::string expectedLog =
            std::string(c.name) + " loaded (" + std::to_string(c.firstY.size()) + " data pairs).\n";
        if (!c.secondY.empty())
            expectedLog += std::string(c.name) + "_1 loaded (" + std::to_string(c.secondY.size()) +
                           " data pairs).\n";
        EXPECT_EQ(lines(log), expectedLog);
        ASSERT_EQ(loaded.count(), c.secondY.empty() ? 1 : 2);
        const DataObject& first = *loaded.dataset(0);
        EXPECT_EQ(std::vector<double>(first.yArray.begin(), first.yArray.end()), c.firstY);
        EXPECT_EQ(first.x(0), 0.0); // the first line's read is there
        if (!c.secondY.empty()) {
            const DataObject& second = *loaded.dataset(1);
            EXPECT_EQ(std::vector<double>(second.yArray.begin(), second.yArray.end()), c.secondY);
        }
        EXPECT_EQ(errors.texts.size(), c.error.empty() ? 0u : 1u);
        if (!c.error.empty() && !errors.texts.empty()) {
            const std::string& text = errors.texts[0];
            EXPECT_EQ(text.substr(0, 5), "File ");
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.error.size())), c.error);
        }
        loaded.freeAll();
    }
}

// Ten tab-delimited reads "i<TAB>i + 0.5" on lines 1 to 10, with the field of line 7 (x, or y)
// written as field.
std::string tenReads(bool asX = false, std::string_view field = "") {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        std::string x = std::to_string(i), y = std::to_string(i) + ".5";
        if (i == 6 && !field.empty()) (asX ? x : y) = field;
        text += x + "\t" + y + "\n";
    }
    return text;
}

// Files whose reads a spreadsheet or an instrument wrote with a missing value, a stray line of
// text or a control character: no read is changed or passed over without a word, and the message
// that says so is whole.
TEST_F(ImportRun, NoReadIsChangedOrPassedOverWithoutAWord) {
    struct Case {
        const char* name;
        std::string bytes;
        int pairs;                // the loaded dataset's points
        std::vector<int> missing; // the points read with a missing value
        bool missingX;            // which of their values is missing
        std::string errors;       // the load's message after "File <path>:  ", empty for none
    };
    const auto noNumber = [](const char* field) {
        return "Line 7: the field \"" + std::string(field) +
               "\" is not a number; it was read as a missing value.";
    };
    std::string strayText = tenReads();
    strayText.insert(strayText.find("3\t"), "zzz\n");
    std::string longText = tenReads();
    longText.insert(longText.find("3\t"), std::string(200'000, 'q') + "\n");
    std::string twoMissing = tenReads(false, "n/a");
    twoMissing.replace(twoMissing.find("2\t2.5"), 5, "2\t#N/A");
    std::string textAndMissing = strayText;
    textAndMissing.replace(textAndMissing.find("8.5"), 3, "-");
    std::string nul = tenReads();
    nul.replace(nul.find("4\t"), 1, std::string{'4', '.', '\0', '0'});
    const std::string passedOver = "Lines 1 to 3 hold numbers above the data, which begin at line "
                                   "5; they were not read as data.";
    // Lines above the data that hold no read: a date, one number where a read has two; and a
    // line of dashes among the data.
    std::string header = "Run of 2024-03-12\n2024-03-12\n25.0\nTime\tA\n" + tenReads();
    header.insert(header.find("5\t"), "-------\n");
    const Case cases[] = {
        {"na_y", tenReads(false, "n/a"), 10, {6}, false, noNumber("n/a")},
        {"dash_y", tenReads(false, "-"), 10, {6}, false, noNumber("-")},
        {"hash_na_y", tenReads(false, "#N/A"), 10, {6}, false, noNumber("#N/A")},
        {"abc_y", tenReads(false, "abc"), 10, {6}, false, noNumber("abc")},
        {"na_x", tenReads(true, "n/a"), 10, {6}, true, noNumber("n/a")},
        {"dash_x", tenReads(true, "-"), 10, {6}, true, noNumber("-")},
        {"hash_na_x", tenReads(true, "#N/A"), 10, {6}, true, noNumber("#N/A")},
        {"abc_x", tenReads(true, "abc"), 10, {6}, true, noNumber("abc")},
        {"two_missing",
         twoMissing,
         10,
         {2, 6},
         false,
         "Line 3: the field \"#N/A\" is not a number; it was read as a missing value. 1 more field "
         "was read the same way."},
        {"stray_text", strayText, 7, {}, false, passedOver},
        {"long_text", longText, 7, {}, false, passedOver},
        {"scattered",
         "1\t1\nA\n2\t2\nB\n3\t3\n4\t4\nC\n5\t5\nD\n" + tenReads(),
         10,
         {},
         false,
         "Lines 1, 3, 5 to 6 and 1 more line hold numbers above the data, which begin at line 10; "
         "they were not read as data."},
        {"text_and_missing",
         textAndMissing,
         7,
         {5},
         false,
         passedOver + " Line 10: the field \"-\" is not a number; it was read as a missing value."},
        {"nul",
         nul,
         10,
         {},
         false,
         "Line 5: the field \"4.\\x000\" is not a number; only its beginning was read: 4."},
        {"header", header, 10, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTarget loaded;
        log.str("");
        ErrorRecorder errors;
        const std::string path = dir.write(std::string(c.name) + ".asc", c.bytes);
        const Stringcol list = files({path});
        DataLoader run(list, loaded, &log, &types);
        run.run();
        EXPECT_EQ(lines(log),
                  std::string(c.name) + " loaded (" + std::to_string(c.pairs) + " data pairs).\n");
        if (c.errors.empty())
            EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
        else
            EXPECT_EQ(errors.texts, std::vector<std::string>{"File " + path + ":  " + c.errors});
        ASSERT_EQ(loaded.count(), 1);
        const DataObject& set = *loaded.dataset(0);
        ASSERT_EQ(set.count(), c.pairs);
        // Every point but the missing ones is its line's read; the reads run on below a gap.
        for (int i = 0; i < c.pairs; ++i) {
            const double x = set.x(i);
            const double y = set.y(i);
            SCOPED_TRACE(i);
            if (std::find(c.missing.begin(), c.missing.end(), i) != c.missing.end()) {
                EXPECT_TRUE(std::isnan(c.missingX ? x : y));
                EXPECT_FALSE(std::isnan(c.missingX ? y : x));
            } else {
                EXPECT_EQ(y, x + 0.5);
            }
        }
    }
}

// Files the program's own Export Data wrote (one X column, the data) read back through the
// import as the program wrote them, every read and no more, whatever the length of the datasets'
// names: the line of dashes under the names is as wide as each of them, so under a name of one or
// two letters it holds no "---". A line of single dashes that is no underline of the line above
// is still read as a row whose fields are missing.
TEST_F(ImportRun, AFileThatExportDataWroteReadsBackAsItWasWritten) {
    struct Case {
        const char* file;
        std::vector<const char*> names;
        char separator;
    };
    const Case cases[] = {
        {"one_letter", {"y"}, '\t'},     {"two_letters", {"na"}, '\t'}, {"three", {"abc"}, '\t'},
        {"four", {"abcd"}, '\t'},        {"blanks", {"na"}, ' '},       {"semicolons", {"y"}, ';'},
        {"two_sets", {"y", "na"}, '\t'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FitCol experiment("e");
        for (std::size_t d = 0; d < c.names.size(); ++d) {
            const double base = 10.0 * static_cast<double>(d + 1);
            experiment.insert(
                makeDataset(c.names[d], {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                            {base, base + 0.5, base + 1, base + 1.5, base + 2, base + 2.5, base + 3,
                             base + 3.5, base + 4, base + 4.5}));
        }
        const std::string path = dir.path(std::string(c.file) + ".asc");
        ASSERT_TRUE(experiment.exportData(path.c_str(), c.separator, 0x1 | 0x2));
        LoadTarget loaded;
        log.str("");
        ErrorRecorder errors;
        const Stringcol list = files({path});
        DataLoader run(list, loaded, &log, &types);
        run.run();
        EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
        EXPECT_EQ(loaded.count(), static_cast<int>(c.names.size())) << lines(log);
        if (loaded.count() != static_cast<int>(c.names.size())) continue;
        for (std::size_t d = 0; d < c.names.size(); ++d) {
            const DataObject& set = *loaded.dataset(static_cast<int>(d));
            EXPECT_EQ(std::string(set.yUnit.text()), c.names[d]);
            std::vector<double> xs, ys, wantedX, wantedY;
            for (int i = 0; i < set.count(); ++i) {
                xs.push_back(set.x(i));
                ys.push_back(set.y(i));
            }
            for (int i = 0; i < 10; ++i) {
                wantedX.push_back(i);
                wantedY.push_back(10.0 * static_cast<double>(d + 1) + 0.5 * i);
            }
            EXPECT_EQ(xs, wantedX);
            EXPECT_EQ(ys, wantedY);
        }
        EXPECT_EQ(lines(log).substr(0, lines(log).find('\n') + 1),
                  std::string(c.file) + " loaded (10 data pairs).\n");
        loaded.freeAll();
    }
    // Dashes narrower than the names above them are no underline: they stand for missing reads.
    ErrorRecorder errors;
    const Stringcol list = files({dir.write("short_dashes.asc", "Time\tA\n-\t-\n" + tenReads())});
    DataLoader run(list, target, &log, &types);
    run.run();
    ASSERT_EQ(target.count(), 1);
    EXPECT_EQ(target.dataset(0)->count(), 11);
    EXPECT_EQ(errors.texts.size(), 1u);
}

TEST_F(ImportRun, FilesOfOneTypeShareALoaderAndOneDialog) {
    const Stringcol list =
        files({dir.write("a.asc", SixRowsThreePairs), dir.write("b.asc", SixRowsThreePairs),
               dir.write("c.asc", SixRowsThreePairs)});
    DataLoader run(list, target, &log, &types);
    EXPECT_TRUE(run.allOfOneType());
    EXPECT_TRUE(run.file(0)->ownsLoader);
    EXPECT_EQ(run.file(2)->loader, run.file(0)->loader);
    EXPECT_FALSE(run.file(2)->ownsLoader);
    EXPECT_TRUE(run.run());
    EXPECT_EQ(ui.log.size(), 1u);
    EXPECT_EQ(target.count(), 15);
}

TEST_F(ImportRun, MixedTypesConfigureEveryFile) {
    const Stringcol list =
        files({dir.write("a.asc", SixRowsThreePairs), dir.write("b.asc", SixRowsThreePairs),
               dir.write("c.td", "PE FLTD\n")});
    DataLoader run(list, target, &log, &types);
    EXPECT_FALSE(run.allOfOneType());
    EXPECT_EQ(run.typeCode(2), 11);
    EXPECT_NE(run.file(2)->loader, run.file(0)->loader);
    // The user declines the second file's options.
    ui.optionsAnswers.push_back([](AsciiLoader&) { return true; });
    ui.optionsAnswers.push_back([](AsciiLoader&) { return false; });
    setTimeDriveReader([](const char*, XYBas& dataset) {
        dataset.yArray.appendValue(1.0, 3);
        dataset.dx = 1.0;
        return true;
    });
    EXPECT_TRUE(run.run());
    setTimeDriveReader(nullptr);
    EXPECT_EQ(ui.log.size(), 2u);
    EXPECT_TRUE(run.file(1)->ownsLoader); // got a loader of its own
    EXPECT_TRUE(run.file(1)->cancelled);
    EXPECT_EQ(run.activeCount(), 2);
    EXPECT_EQ(target.count(), 6);
    EXPECT_EQ(lines(log).substr(lines(log).rfind("c loaded")), "c loaded (3 data pairs).\n");
    // Reading the declined file on its own reports it.
    log.str("");
    EXPECT_FALSE(run.loadFile(1));
    EXPECT_EQ(lines(log), "Import of b cancelled.\n");
}

TEST_F(ImportRun, DatasetsThatCannotBeFilledAreReported) {
    // Column 2 holds no value in any row; the time-drive file has no reader installed.
    const Stringcol list =
        files({dir.write("holes.asc", "1,\n2,\n3,\n"), dir.write("run.td", "PE FLTD\n")});
    DataLoader run(list, target, &log, &types);
    EXPECT_FALSE(run.run());
    EXPECT_EQ(target.count(), 0);
    EXPECT_EQ(lines(log), "Unable to load dataset:  holes.\nUnable to load dataset:  run.\n");
}

// A type table that is there but cannot be read gives no file to a reader guessed without it
// (this AB2 file, read as delimited text, would give seven pairs): the file is not read, and its
// line says why.
TEST_F(ImportRun, ATypeTableThatCannotBeReadReadsNoFileAndSaysWhy) {
    const std::string table = types.typeTablePath().text();
    std::filesystem::create_directories(table);
    const Stringcol list = files({dir.write("run.RW2", "AB2 export\nX-Axis: s\nY-Axis: c\n-1 8\n"
                                                       "0 10\n1 12\n2 14\n3 16\n4 18\n5 20\n")});
    DataLoader run(list, target, &log, &types);
    EXPECT_FALSE(run.run());
    EXPECT_EQ(target.count(), 0);
    EXPECT_EQ(lines(log), "Unable to load dataset:  run.  Unable to read file " + table + ".\n");
}

TEST_F(ImportRun, FilesThatYieldNoDatasetAreReportedAsUnreadable) {
    readEmptyYieldFilesAsTheProgramDoes(types.typeTablePath().text());
    for (const EmptyYieldFile& c : emptyYieldFiles()) {
        SCOPED_TRACE(c.name);
        const Stringcol list = files({dir.write(c.name, c.bytes)});
        DataLoader run(list, target, &log, &types);
        EXPECT_FALSE(run.run());
        EXPECT_EQ(target.count(), 0);
        EXPECT_EQ(lines(log), "Unable to load dataset:  " + c.stem + ".\n");
        log.str("");
    }
}

TEST_F(ImportRun, ADatasetOfNoPointsIsNoDataset) {
    // Whatever reader fills it: here the time-drive reader, installed as the program installs
    // its own, answers success with no point.
    const DatasetFileReader installed = timeDriveReader();
    setTimeDriveReader([](const char*, XYBas& dataset) {
        dataset.dx = 1.0;
        return true;
    });
    const Stringcol list = files({dir.write("none.td", "PE FLTD\n")});
    DataLoader run(list, target, &log, &types);
    EXPECT_FALSE(run.run());
    setTimeDriveReader(installed);
    EXPECT_EQ(target.count(), 0);
    EXPECT_EQ(lines(log), "Unable to load dataset:  none.\n");
}

TEST_F(ImportRun, WithoutTypesEveryFileIsDelimitedText) {
    const Stringcol list = files({dir.write("x.td", SixRowsThreePairs)});
    DataLoader run(list, target, nullptr, nullptr);
    EXPECT_EQ(run.typeCode(0), 0);
    EXPECT_TRUE(run.allOfOneType());
    EXPECT_TRUE(run.run());
    EXPECT_EQ(target.count(), 5);
}

TEST_F(ImportRun, BadFilesLoadNothing) {
    std::filesystem::create_directories(dir.path("folder.asc"));
    const Stringcol list =
        files({dataFile("garbage.bin"), dataFile("empty.txt"), dir.path("folder.asc"),
               dir.path("missing.asc"), dir.write("binary.ab2", std::string("\0\0\n\xff", 4)),
               dir.write("bad.dat", "=Model\n=Horz:;T\n")});
    DataLoader run(list, target, &log, &types);
    run.run();
    for (int i = 1; i < list.count(); ++i) EXPECT_FALSE(run.loadFile(i)) << list.textAt(i);
    EXPECT_EQ(totalFileSize(files({dir.path("missing.asc"), dataFile("empty.txt")})), -1);
}

// Reads every line of its file, publishing the position as a read does.
class ScanningLoader : public AsciiLoader {
public:
    ScanningLoader() : AsciiLoader(1024) {}
    void scan() {
        open();
        // The whole file, however long its lines: only the position counts here.
        stream()->setLineLimit(-1);
        std::string_view line;
        while (stream()->next(line)) {
        }
        notePosition();
    }
};

TEST_F(ImportRun, ProgressOfLargeAndEmptyFiles) {
    ScanningLoader loader;
    int32_t size = 0;
    int32_t position = 0;
    uint16_t percent = 0;
    EXPECT_FALSE(loader.progress(size, position, percent));
    EXPECT_EQ(percent, 0);
    loader.setFile(dataFile("empty.txt").c_str());
    loader.open();
    EXPECT_TRUE(loader.progress(size, position, percent));
    EXPECT_EQ(percent, 100);
    // 50 MB: position * 100 no longer fits 32 bits.
    const std::string big = dir.write("big.asc", "");
    std::filesystem::resize_file(big, 50'000'000);
    loader.setFile(big.c_str());
    loader.scan();
    EXPECT_TRUE(loader.progress(size, position, percent));
    EXPECT_EQ(size, 50'000'000);
    EXPECT_EQ(position, 50'000'000);
    EXPECT_EQ(percent, 100);
    LoadTarget none;
    const Stringcol noFiles;
    DataLoader run(noFiles, none, nullptr, &types);
    EXPECT_FALSE(run.progress(size, position, percent));
    EXPECT_FALSE(run.allOfOneType());
}

TEST_F(ImportRun, BaseLoaderOffersNothingAfterCancel) {
    XYLoader loader(11);
    EXPECT_TRUE(loader.hasDataset(0));
    EXPECT_FALSE(loader.hasDataset(1));
    loader.setCancel(true);
    EXPECT_FALSE(loader.hasDataset(0));
    AsciiLoader ascii(1024);
    ascii.setFile(dataFile("tabs.txt").c_str());
    ascii.analyse();
    ASSERT_TRUE(ascii.readFile());
    EXPECT_EQ(ascii.count(), 3);
    ascii.setFile(dataFile("single.txt").c_str());
    EXPECT_EQ(ascii.count(), 0);
}

TEST_F(ImportRun, UnreadableAndDeclinedFilesSayTheyWereNotLoaded) {
    // The second file (a differently named type of its own) is declined in its dialog; the third
    // has no numbers its reader can use.
    ui.optionsAnswers.push_back([](AsciiLoader&) { return true; });
    ui.optionsAnswers.push_back([](AsciiLoader&) { return false; });
    ui.optionsAnswers.push_back([](AsciiLoader&) { return true; });
    const Stringcol list = files({dir.write("good.asc", SixRowsThreePairs),
                                  dir.write("declined.asc", SixRowsThreePairs),
                                  dir.write("words.asc", "no numbers\n")});
    DataLoader run(list, target, &log, &types);
    for (int i = 0; i < run.count(); ++i) run.file(i)->loader->setAllFilesSame(false);
    EXPECT_TRUE(run.run());
    EXPECT_EQ(target.count(), 5);
    EXPECT_NE(lines(log).find("Import of declined cancelled.\n"), std::string::npos) << lines(log);
    EXPECT_NE(lines(log).find("Unable to load dataset:  words.\n"), std::string::npos)
        << lines(log);
}

} // namespace
