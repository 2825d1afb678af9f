#include "import/asciiloader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xybas.h"
#include "foundation/typedarrays.h"
#include "import/ab2loader.h"
#include "import/readererrors.h"
#include "import/tutsimloader.h"
#include "testfiles.h"

namespace {

// Analyses and reads the file with the loader, then answers every dataset it offers that fills.
std::vector<std::unique_ptr<XYData>> readAll(AsciiLoader& loader, const std::string& path,
                                             int* offered = nullptr) {
    loader.setFile(path.c_str());
    loader.analyse();
    std::vector<std::unique_ptr<XYData>> sets;
    if (!loader.readFile()) return sets;
    int j = 0;
    for (; loader.hasDataset(j); ++j) {
        auto d = std::make_unique<XYData>();
        if (loader.readDataset(*d, j)) sets.push_back(std::move(d));
    }
    if (offered) *offered = j;
    return sets;
}

std::vector<double> xs(const XYBas& d) {
    std::vector<double> v;
    for (int i = 0; i < d.count(); ++i) v.push_back(d.x(i));
    return v;
}
std::vector<double> ys(const XYBas& d) {
    return std::vector<double>(d.yArray.begin(), d.yArray.end());
}

TEST(AsciiAnalysis, FindsDataLabelsAndDelimiter) {
    struct Case {
        const char* file;
        int32_t dataLine;
        int32_t labelsLine;
        char delimiter;
        int16_t choice;
        int32_t columns;
        bool keepHeader;
    };
    const Case cases[] = {
        {"labelled_comma.csv", 5, 4, ',', DELIM_COMMA, 3, true},
        {"tabs.txt", 1, 0, '\t', DELIM_TAB, 3, false},
        {"semicolon_trailing.txt", 1, 0, ';', DELIM_SEMICOLON, 3, false},
        {"blanks.txt", 1, 0, ' ', DELIM_BLANK, 3, false},
        // The labels are the line above the dashes, not the dash line.
        {"dashes.txt", 3, 1, ',', DELIM_COMMA, 2, false},
        {"single.txt", 1, 0, 'x', DELIM_NONE, 1, false},
        // Fewer than six number lines and a final line end: the columns are still found.
        {"short_terminated.txt", 1, 0, ',', DELIM_COMMA, 2, false},
        {"empty.txt", 1, 0, 'x', DELIM_OTHER, 0, false},
    };
    for (const Case& c : cases) {
        AsciiLoader loader(1024);
        loader.setFile(dataFile(c.file).c_str());
        loader.analyse();
        const AsciiOptions& o = loader.options;
        EXPECT_EQ(o.dataLine, c.dataLine) << c.file;
        EXPECT_EQ(o.labelsLine, c.labelsLine) << c.file;
        EXPECT_EQ(o.delimiter, c.delimiter) << c.file;
        EXPECT_EQ(o.choice, c.choice) << c.file;
        EXPECT_EQ(o.columns, c.columns) << c.file;
        EXPECT_EQ(o.keepHeader, c.keepHeader) << c.file;
    }
}

TEST(AsciiAnalysis, EdgeCasesOfTheSearch) {
    ImportScratchDir dir;
    AsciiLoader loader(1024);
    // Six empty lines: the data start at line 1.
    loader.setFile(dir.write("e", "\n\n\n\n\n\n1,2\n").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.dataLine, 1);
    // A line beginning with E is a number line; a text line resets the run.
    loader.setFile(dir.write("t", "1\n2\nText\nEnd 1\n2\n3\n4\n5\n6\n").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.dataLine, 4);
    EXPECT_EQ(loader.options.labelsLine, 3);
    // Five lines without a final line end: the fifth is scanned.
    loader.setFile(dir.write("f", "1;2\n1;2\n1;2\n1;2\n1;2").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.columns, 2);
    // An empty line ending the run of six: the columns come from the last line with fields.
    loader.setFile(dir.write("g", "1,2\n1,2\n1,2\n1,2\n1,2\n\n3,4\n").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.columns, 2);
    // A byte-order mark before the first line ("UTF-8 CSV"): the numbers start at line 1.
    loader.setFile(dir.write("b", "\xEF\xBB\xBF"
                                  "0,0.75\n1,1.75\n2,2.75\n3,3.75\n4,4.75\n5,5.75\n")
                       .c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.dataLine, 1);
    EXPECT_EQ(loader.options.labelsLine, 0);
    EXPECT_EQ(loader.options.columns, 2);
    // Text only: no columns, the data line past the end.
    loader.setFile(dir.write("x", "alpha\nbeta\n").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.columns, 0);
    EXPECT_EQ(loader.options.dataLine, 3);
    EXPECT_EQ(loader.options.labelsLine, 2);
}

// The peak of resident memory above what was resident when it was reset; -1 when the system
// does not let it be reset.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CheckingAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool CheckingAllocator = true;
#else
constexpr bool CheckingAllocator = false;
#endif
#else
constexpr bool CheckingAllocator = false;
#endif

// The rise of the process's resident memory from its making to the moment asked (-1 where the
// system cannot tell, or where the address sanitizer's quarantine keeps freed blocks resident
// and its shadow memory grows with every block: the release tests hold the bound).
class PeakMemory {
public:
    PeakMemory() {
        if (CheckingAllocator) return;
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        if (clear.good()) before_ = field("VmRSS");
    }
    int64_t rise() const { return before_ < 0 ? -1 : field("VmHWM") - before_; }

private:
    static int64_t field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, name.size() + 1, name + ":") == 0)
                return std::atoll(line.c_str() + name.size() + 1) * 1024;
        return -1;
    }
    int64_t before_ = -1;
};

TEST(AsciiAnalysis, ReadsOnlyTheStartOfAFile) {
    ImportScratchDir dir;
    constexpr int64_t Bound = XYLoader::AnalysisBytes;
    // One line of zeros eight times the bound: one column of numbers, found without holding the
    // line.
    const std::string zeros = dir.write("zeros.txt", std::string(8 * Bound, '0'));
    AsciiLoader loader(1024);
    loader.setFile(zeros.c_str());
    const PeakMemory peak;
    loader.analyse();
    // A small multiple of the bound (the block read and the copy of the line scanned, with room
    // for a checking allocator's own), well below the line itself.
    if (peak.rise() >= 0) {
        EXPECT_LT(peak.rise(), 5 * Bound);
    }
    EXPECT_EQ(loader.options.dataLine, 1);
    EXPECT_EQ(loader.options.columns, 1);
    EXPECT_EQ(loader.options.choice, DELIM_NONE);

    // Numbers only behind the bound are not seen.
    std::string text;
    while (static_cast<int64_t>(text.size()) <= Bound) text += "a line of text\n";
    for (int i = 0; i < 10; ++i) text += "1,2\n";
    loader.setFile(dir.write("late.txt", text).c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.columns, 0);
}

TEST(AsciiAnalysis, CountsTheColumnsOfALineThatCrossesTheBoundOnItsWholeLength) {
    ImportScratchDir dir;
    constexpr int64_t Bound = XYLoader::AnalysisBytes;
    std::string row;
    for (int c = 0; c < 40; ++c) row += (c ? "," : "") + std::to_string(100 + c);
    row += "\n";
    // A labels line as long as it takes for two rows to end 30 bytes before the bound; the
    // third row runs past it, three more follow.
    const auto header = static_cast<std::size_t>(Bound - 30) - 2 * row.size();
    std::string text;
    while (text.size() + 4 < header) text += "ab,";
    text.resize(header - 1, 'b');
    text += "\n";
    for (int i = 0; i < 6; ++i) text += row;
    AsciiLoader loader(1024);
    const auto sets = readAll(loader, dir.write("crossing.csv", text));
    EXPECT_EQ(loader.options.dataLine, 2);
    EXPECT_EQ(loader.options.columns, 40);
    ASSERT_EQ(sets.size(), 39u);
    EXPECT_EQ(sets[38]->count(), 6);
    EXPECT_EQ(sets[38]->y(5), 139.0);
}

// One line of numbers separated by commas.
std::string commaLine(int64_t fields) {
    std::string line;
    line.reserve(static_cast<std::size_t>(fields) * 4);
    for (int64_t i = 0; i < fields; ++i) line += i ? ",1.5" : "1.5";
    return line + "\n";
}

TEST(AsciiReading, ALineBeyondTheBoundIsRefusedWithoutBeingHeld) {
    ImportScratchDir dir;
    constexpr int64_t Bound = XYLoader::LineBytes;
    std::string numbers;
    for (int i = 0; i < 10; ++i) numbers += "1,2\n";
    struct Case {
        std::string text;
        const char* line;
    };
    // One line of zeros eight times the bound; a long line after ten lines of numbers; a line
    // of 1075000 fields (4.3 MB), alone and under a labels line, of which analysis sees only
    // the part within the bound.
    const Case cases[] = {
        {std::string(8 * Bound, '0'), "Line 1 "},
        {numbers + std::string(2 * Bound, '7') + "\n3,4\n", "Line 11 "},
        {commaLine(1075000), "Line 1 "},
        {"time,counts\n" + commaLine(1075000), "Line 2 "},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("long.txt", c.text);
        ErrorRecorder errors;
        AsciiLoader loader(1024);
        loader.setFile(path.c_str());
        const PeakMemory peak;
        loader.analyse();
        EXPECT_FALSE(loader.readFile());
        EXPECT_EQ(loader.count(), 0);
        if (peak.rise() >= 0) {
            EXPECT_LT(peak.rise(), 5 * Bound);
        }
        ASSERT_EQ(errors.texts.size(), 1u);
        EXPECT_NE(errors.texts[0].find(path), std::string::npos) << errors.texts[0];
        EXPECT_NE(errors.texts[0].find(std::string(c.line) +
                                       "is longer than 4 MB; the file is not read."),
                  std::string::npos)
            << errors.texts[0];
    }
}

TEST(AsciiReading, AFileOfTooManyDatasetsIsRefusedBeforeItsColumnsAreMade) {
    ImportScratchDir dir;
    // A line of 3.9 MB, within the line bound: 1022362 columns, 1022361 datasets of one point.
    const std::string path = dir.write("wide.csv", commaLine(1022362));
    AsciiLoader loader(1024);
    loader.setFile(path.c_str());
    loader.analyse();
    ASSERT_EQ(loader.options.columns, 1022362);
    ErrorRecorder errors;
    const PeakMemory peak;
    EXPECT_FALSE(loader.readFile());
    EXPECT_EQ(loader.count(), 0);
    EXPECT_FALSE(loader.hasDataset(0));
    if (peak.rise() >= 0) {
        EXPECT_LT(peak.rise(), 2 * XYLoader::LineBytes);
    }
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], "File " + path +
                                   ":  Its 1022362 columns would make 1022361 datasets; one file "
                                   "may give at most 10000, so the file is not read.");

    // Fewer columns chosen in the options read the start of the line.
    loader.options.columns = 101;
    ASSERT_TRUE(loader.readFile());
    EXPECT_TRUE(loader.hasDataset(99));
    EXPECT_FALSE(loader.hasDataset(100));
    EXPECT_EQ(errors.texts.size(), 1u);
}

TEST(AsciiReading, TheBoundOfDatasetsCountsThemByThePairing) {
    ImportScratchDir dir;
    constexpr int64_t Most = XYLoader::MaxDatasets;
    struct Case {
        ColumnPairing pairing;
        int64_t columns;
        bool read;
    };
    const Case cases[] = {
        {PAIR_ONE_X_MANY_Y, Most + 1, true}, {PAIR_ONE_X_MANY_Y, Most + 2, false},
        {PAIR_XY_PAIRS, 2 * Most + 1, true}, {PAIR_XY_PAIRS, 2 * Most + 2, false},
        {PAIR_ALL_Y_GENERATE_X, Most, true}, {PAIR_ALL_Y_GENERATE_X, Most + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairing) + ", " + std::to_string(c.columns) + " columns");
        const std::string line = commaLine(c.columns);
        AsciiLoader loader(1024);
        loader.setFile(dir.write("edge.csv", line + line).c_str());
        loader.analyse();
        loader.options.pairing = c.pairing;
        ErrorRecorder errors;
        EXPECT_EQ(loader.readFile(), c.read);
        EXPECT_EQ(loader.hasDataset(Most - 1), c.read);
        EXPECT_FALSE(loader.hasDataset(Most));
        EXPECT_EQ(errors.texts.size(), c.read ? 0u : 1u);
    }
}

TEST(AsciiReading, AWidePlateReaderFileStillLoads) {
    // A kinetic read of a 1536-well plate: a time column and a column a well, 40 reads.
    ImportScratchDir dir;
    constexpr int wells = 1536;
    std::string text = "Time";
    for (int w = 1; w <= wells; ++w) text += "\tW" + std::to_string(w);
    text += "\n";
    for (int read = 0; read < 40; ++read) {
        text += std::to_string(read * 30);
        for (int w = 1; w <= wells; ++w) text += "\t" + std::to_string(w + read * 0.25);
        text += "\n";
    }
    AsciiLoader loader(1024);
    ErrorRecorder errors;
    const auto sets = readAll(loader, dir.write("plate1536.txt", text));
    ASSERT_EQ(sets.size(), static_cast<std::size_t>(wells));
    EXPECT_TRUE(errors.texts.empty());
    const XYData& last = *sets.back();
    EXPECT_STREQ(last.yUnit.text(), "W1536");
    EXPECT_EQ(last.count(), 40);
    EXPECT_EQ(last.x(39), 39 * 30.0);
    EXPECT_EQ(ys(last)[39], 1536 + 39 * 0.25);
}

TEST(AsciiAnalysis, CountsColumnsOfADelimiter) {
    struct Case {
        const char* line;
        char delimiter;
        int32_t columns;
    };
    const Case cases[] = {
        {"1;2;3;", ';', 3},  {"1;", ';', 2}, {"1   2   3", ' ', 3}, {"1,2\t3", ',', 2},
        {"1\t2\t", '\t', 2}, {"5", 'x', 1},  {"1,,3", ',', 3},      {"a;b c", ';', 2},
    };
    for (const Case& c : cases) {
        char delimiter = 0;
        int16_t choice = 0;
        int32_t columns = 0;
        AsciiLoader::scanDelimiter(c.line, delimiter, choice, columns);
        EXPECT_EQ(delimiter, c.delimiter) << c.line;
        EXPECT_EQ(columns, c.columns) << c.line;
    }
}

TEST(AsciiReading, LabelledFileGivesNamedDatasetsWithHeader) {
    AsciiLoader loader(1024);
    const auto sets = readAll(loader, dataFile("labelled_comma.csv"));
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_STREQ(sets[0]->xUnit.text(), "Time");
    EXPECT_STREQ(sets[0]->yUnit.text(), "A");
    EXPECT_STREQ(sets[1]->yUnit.text(), "B");
    EXPECT_EQ(sets[0]->count(), 10);
    EXPECT_EQ(xs(*sets[1])[9], 9.0);
    EXPECT_EQ(ys(*sets[0])[3], 6.5);
    EXPECT_EQ(ys(*sets[1])[9], 91.0);
    ASSERT_EQ(sets[0]->headerLines.count(), 4);
    EXPECT_STREQ(sets[0]->headerLines.textAt(0), "Run 17 kinetics");
    EXPECT_STREQ(sets[0]->headerLines.textAt(3), "Time,A,B");
    EXPECT_EQ(sets[0]->changed, 1);
    EXPECT_EQ(sets[1]->yMax, 100.0);
}

TEST(AsciiReading, TheProgramsOwnExportKeepsItsColumnNames) {
    // The export's form: labels, a line of dashes under them, then the numbers.
    ImportScratchDir dir;
    AsciiLoader loader(1024);
    loader.setFile(dir.write("export.asc", "X0,first,X1,second,\n"
                                           "--,-----,--,------,\n"
                                           "0.0,10.0000,0.0,20.0000\n"
                                           "1.0000,11.0000,1.0000,21.0000\n")
                       .c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.dataLine, 3);
    EXPECT_EQ(loader.options.labelsLine, 1);
    ASSERT_TRUE(loader.readFile());
    ASSERT_EQ(loader.count(), 4);
    const char* names[] = {"X0", "first", "X1", "second"};
    for (int c = 0; c < 4; ++c) EXPECT_STREQ(loader.column(c)->name().text(), names[c]) << c;
    // Dashes above the first number line with no text above them: no labels.
    loader.setFile(dir.write("dashes.asc", "----\n1,2\n3,4\n").c_str());
    loader.analyse();
    EXPECT_EQ(loader.options.dataLine, 2);
    EXPECT_EQ(loader.options.labelsLine, 0);
}

TEST(AsciiReading, PairingsChooseTheColumns) {
    AsciiLoader loader(1024);
    loader.setFile(dataFile("pairs.txt").c_str());
    loader.analyse();
    loader.options.pairing = PAIR_XY_PAIRS;
    ASSERT_TRUE(loader.readFile());
    EXPECT_TRUE(loader.hasDataset(1));
    EXPECT_FALSE(loader.hasDataset(2));
    XYData second;
    ASSERT_TRUE(loader.readDataset(second, 1));
    EXPECT_EQ(xs(second), (std::vector<double>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(ys(second), (std::vector<double>{2, 3, 4, 5, 6, 7}));
    // Without a labels line the default labels name the columns.
    EXPECT_STREQ(second.xUnit.text(), "X");
    EXPECT_STREQ(second.yUnit.text(), "Y");

    loader.options.pairing = PAIR_ALL_Y_GENERATE_X;
    loader.options.xStart = 5.0;
    loader.options.xDelta = 0.5;
    ASSERT_TRUE(loader.readFile());
    int offered = 0;
    for (; loader.hasDataset(offered); ++offered) {
    }
    EXPECT_EQ(offered, 5);
    XYData first;
    ASSERT_TRUE(loader.readDataset(first, 0));
    EXPECT_EQ(first.count(), 6);
    EXPECT_EQ(first.x(2), 6.0);
    EXPECT_TRUE(first.xArray.empty());
}

TEST(AsciiReading, SingleColumnNeedsGeneratedX) {
    AsciiLoader loader(1024);
    int offered = 0;
    EXPECT_TRUE(readAll(loader, dataFile("single.txt"), &offered).empty());
    EXPECT_EQ(offered, 0);
    loader.options.pairing = PAIR_ALL_Y_GENERATE_X;
    ASSERT_TRUE(loader.readFile());
    XYData d;
    EXPECT_FALSE(loader.readDataset(d, 0)); // X delta 0
    loader.options.xDelta = 2.0;
    ASSERT_TRUE(loader.readFile());
    ASSERT_TRUE(loader.readDataset(d, 0));
    EXPECT_EQ(d.count(), 7);
    EXPECT_EQ(d.x(6), 12.0);
}

TEST(AsciiReading, EmptyFieldsKeepRowsAligned) {
    AsciiLoader loader(1024);
    const auto sets = readAll(loader, dataFile("gaps.txt"));
    ASSERT_EQ(sets.size(), 2u);
    // Row 2 has no value in column 2; row 4 has none in column 3.
    EXPECT_EQ(xs(*sets[0]), (std::vector<double>{1, 3, 4, 5, 6}));
    EXPECT_EQ(ys(*sets[0]), (std::vector<double>{10, 30, 40, 50, 60}));
    EXPECT_EQ(xs(*sets[1]), (std::vector<double>{1, 2, 3, 5, 6}));
    EXPECT_EQ(ys(*sets[1]), (std::vector<double>{100, 200, 300, 500, 600}));
}

TEST(AsciiReading, LongLinesAreReadWhole) {
    ImportScratchDir dir;
    // A 96-column plate line is far longer than 1023 characters.
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int c = 0; c < 96; ++c)
            text += (c ? "\t" : "") + std::to_string(row * 1000 + c) + ".125000";
        text += "\r\n";
    }
    ASSERT_GT(text.size() / 8, 1023u);
    AsciiLoader loader(1024);
    const auto sets = readAll(loader, dir.write("wide.txt", text));
    ASSERT_EQ(sets.size(), 95u);
    EXPECT_EQ(sets[94]->count(), 8);
    EXPECT_EQ(ys(*sets[94])[7], 7095.125);
    EXPECT_EQ(xs(*sets[94])[7], 7000.125);
}

// The values, row counts and missing runs of the loader's columns equal those of columns fed line
// by line through ArrObj::addValue, the cutting of fields as the reading describes it.
TEST(AsciiReading, ColumnsHoldTheValuesOfTheCutFields) {
    struct Case {
        char delimiter;
        const char* lines;
    };
    const Case cases[] = {
        {',', "1.5,2,3\n1.5 ,2\n -0x10,3,4\n1e5,,2\nnan,inf,-inf\n+5,2.5e-3,7\n1.5\t,2\n"
              "12abc,3\n-,4\n0.5,0x1p3,-0X2\n1,2,3,4,5\n7\n1e999,-1e999,1e-999\n,,\n"
              "-.5,.25,00012\n1,2,3,\n  8 ,  9,10  \n"},
        {' ', "1  2   3\n1 , 2\n-4 5e1 x\n\n   6\n"},
        {'\t', "1\t 2\t3 \n\t4\t5\n1.25\t\t-0\n"},
        {';', "1;2;\n;;3\n4;5;6;7\n"},
        {'.', "1.5.2\n3.25\n"},
    };
    ImportScratchDir dir;
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.write("cut" + std::to_string(++n) + ".txt", c.lines);
        AsciiLoader loader(1024);
        loader.setFile(path.c_str());
        loader.options.columns = 3;
        loader.options.delimiter = c.delimiter;
        loader.options.dataLine = 1;
        loader.options.labelsLine = 0;
        loader.options.keepHeader = false;
        ASSERT_TRUE(loader.readFile()) << c.lines;

        std::vector<std::unique_ptr<ArrObj>> expected;
        for (int k = 1; k <= 3; ++k) expected.push_back(std::make_unique<ArrObj>(k, c.delimiter));
        std::string_view rest = c.lines;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = trimBlanks(rest.substr(0, end));
            rest.remove_prefix(end + 1);
            if (line.empty()) continue;
            for (auto& column : expected) {
                if (line.empty())
                    column->addMissing();
                else
                    column->addValue(line);
            }
        }
        for (int k = 0; k < 3; ++k) {
            const ArrObj& got = *loader.column(k);
            ArrObj& want = *expected[static_cast<std::size_t>(k)];
            want.finish(false);
            SCOPED_TRACE(std::string(c.lines) + " column " + std::to_string(k));
            EXPECT_EQ(got.rows(), want.rows());
            ASSERT_EQ(got.valueCount(), want.valueCount());
            for (int i = 0; i < want.valueCount(); ++i) {
                const double g = got.values()[i];
                const double w = want.values()[i];
                EXPECT_TRUE(g == w || (std::isnan(g) && std::isnan(w)))
                    << i << ": " << g << " " << w;
                EXPECT_EQ(std::signbit(g), std::signbit(w)) << i;
            }
            ASSERT_EQ(got.missingRuns().size(), want.missingRuns().size());
            for (std::size_t r = 0; r < want.missingRuns().size(); ++r) {
                EXPECT_EQ(got.missingRuns()[r].first, want.missingRuns()[r].first);
                EXPECT_EQ(got.missingRuns()[r].length, want.missingRuns()[r].length);
            }
        }
    }
}

// Each dataset of one X column and many Y columns has the X values, the last one taking them over
// from the column.
TEST(AsciiReading, EveryDatasetOfOneXHasItsValues) {
    ImportScratchDir dir;
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i * i) + "," + std::to_string(i) + "," + std::to_string(-i) + "\n";
    AsciiLoader loader(1024);
    const auto sets = readAll(loader, dir.write("many.csv", text));
    ASSERT_EQ(sets.size(), 2u);
    for (const auto& set : sets) {
        ASSERT_EQ(set->xArray.count(), 5000);
        EXPECT_EQ(set->x(4999), 4999.0 * 4999.0);
    }
    EXPECT_EQ(ys(*sets[1])[4999], -4999.0);
    EXPECT_TRUE(loader.column(0)->handedOver());
}

TEST(AsciiReading, DroppedPointsLabelsAndCancel) {
    AsciiLoader loader(1024);
    loader.setFile(dataFile("tabs.txt").c_str());
    loader.analyse();
    loader.options.pointsDropped = 2;
    loader.options.labelsLine = 1; // the first data line doubles as labels: "0", "1", "10"
    ASSERT_TRUE(loader.readFile());
    XYData d;
    ASSERT_TRUE(loader.readDataset(d, 0));
    EXPECT_EQ(d.count(), 5);
    EXPECT_EQ(d.y(0), 3.0);
    EXPECT_STREQ(d.xUnit.text(), "0");
    EXPECT_STREQ(d.yUnit.text(), "1");
    loader.setCancel(true);
    EXPECT_FALSE(loader.readFile());
    EXPECT_EQ(loader.count(), 0);
}

TEST(AsciiReading, ColumnsAndValueParsing) {
    ArrObj column(1, ',');
    std::string_view line = "1.5, 2,,x";
    EXPECT_TRUE(column.addValue(line));
    EXPECT_EQ(line, "2,,x");
    EXPECT_FALSE(column.isAllZero()); // still reading
    column.finish(false);
    DoubleArray values;
    ASSERT_TRUE(column.takeValues(values));
    EXPECT_EQ(values[0], 1.5);

    ArrObj labels(1, ',');
    std::string_view labelLine = ",A,B";
    labels.takeLabel(labelLine);
    EXPECT_STREQ(labels.name().text(), ",A,B");
    EXPECT_TRUE(labelLine.empty());

    // Zeros are all zero; a field that holds no number is a missing value, not a zero.
    for (const auto& [text, allZero] : {std::pair{"0,-0", true}, std::pair{"0,abc", false}}) {
        ArrObj values(2, ',');
        std::string_view rest = text;
        values.addValue(rest);
        values.addValue(rest);
        values.finish(false);
        EXPECT_EQ(values.isAllZero(), allZero) << text;
        EXPECT_EQ(std::isnan(values.values()[1]), !allZero) << text;
    }

    DoubleArray three(3);
    EXPECT_TRUE(parseValues(three, " 1\t2.5\t-3 ", '\t'));
    EXPECT_EQ(three[2], -3.0);
    EXPECT_FALSE(parseValues(three, "1\t2x\t3", '\t'));
    EXPECT_FALSE(parseValues(three, "1\t2", '\t'));
}

TEST(Ab2Reading, NamesAxesAndDropsTheFirstNumberLine) {
    Ab2 loader;
    const auto sets = readAll(loader, dataFile("sample.ab2"));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_STREQ(sets[0]->xUnit.text(), "Time (s)");
    EXPECT_STREQ(sets[0]->yUnit.text(), "Counts");
    EXPECT_EQ(xs(*sets[0]), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ys(*sets[0]), (std::vector<double>{10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(sets[0]->headerLines.count(), 3);

    Ab2 onlyX;
    const auto unnamed = readAll(onlyX, dataFile("onlyx.ab2"));
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_STREQ(unnamed[0]->xUnit.text(), "");
    EXPECT_STREQ(unnamed[0]->yUnit.text(), "");
}

TEST(TutsimReading, TitlesNameTheColumns) {
    TutsimLdr loader;
    const auto sets = readAll(loader, dataFile("model.dat"));
    EXPECT_EQ(loader.options.dataLine, 5);
    EXPECT_TRUE(loader.ready());
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_STREQ(sets[0]->xUnit.text(), "Time");
    EXPECT_STREQ(sets[0]->yUnit.text(), "Conc");
    EXPECT_EQ(ys(*sets[0]), (std::vector<double>{1.5, 1.25, 1.0, 0.75}));
    EXPECT_EQ(sets[0]->headerLines.count(), 4);

    TutsimLdr untitled;
    const auto generic = readAll(untitled, dataFile("untitled.dat"));
    ASSERT_EQ(generic.size(), 2u);
    EXPECT_STREQ(generic[0]->xUnit.text(), "X0");
    EXPECT_STREQ(generic[0]->yUnit.text(), "Y1");
    EXPECT_STREQ(generic[1]->yUnit.text(), "Y2");

    TutsimLdr ended;
    EXPECT_TRUE(readAll(ended, dataFile("ended_in_block.dat")).empty());
    EXPECT_EQ(ended.options.columns, 0);
}

TEST(MalformedFiles, GiveNoDatasetAndNoCrash) {
    ImportScratchDir dir;
    const std::string paths[] = {dataFile("garbage.bin"), dataFile("empty.txt"), dir.dir(),
                                 dir.path("missing.txt")};
    for (const std::string& path : paths) {
        AsciiLoader ascii(1024);
        readAll(ascii, path);
        Ab2 ab2;
        readAll(ab2, path);
        TutsimLdr tutsim;
        const auto sets = readAll(tutsim, path);
        if (path != paths[0]) {
            EXPECT_TRUE(sets.empty()) << path;
        }
    }
    AsciiLoader missing(1024);
    missing.setFile(dir.path("missing.txt").c_str());
    missing.analyse();
    missing.options.columns = 2;
    EXPECT_FALSE(missing.readFile());
}

} // namespace
