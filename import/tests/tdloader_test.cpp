// The time-drive reader on files built here: every data type, both byte orders, each error it
// raises, the line-end rule of the header and files that lie about their size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/xybas.h"
#include "import/readererrors.h"
#include "import/tdloader.h"
#include "testfiles.h"

namespace {

// A time-drive file: 54 header lines (the markers and numbers filled in, the rest numbered text)
// with a chosen line end, then the raw data bytes.
struct TdFile {
    std::vector<std::string> lines;
    std::string lineEnd = "\r\n";
    std::string data;

    TdFile() {
        for (int i = 1; i <= 54; ++i) lines.push_back("line " + std::to_string(i));
        line(25) = "TIMEDR";
        line(40) = "#HDR";
        line(43) = "#GR";
        line(44) = "SECONDS";
        line(45) = "INTENSITY";
        line(46) = "0.5";
        line(48) = "10";
        line(49) = "0.25";
        line(50) = "3";
        line(51) = "8";
        line(52) = "99.5";
        line(53) = "-1.5";
        line(54) = "#DATA";
    }
    std::string& line(int n) { return lines[static_cast<size_t>(n - 1)]; }
    std::string bytes() const {
        std::string out;
        for (const std::string& l : lines) out += l + lineEnd;
        return out + data;
    }
};

struct ReadResult {
    bool ok;
    std::vector<std::string> errors;
};

ReadResult readTd(const std::string& bytes, XYBas& dataset) {
    ErrorRecorder recorder;
    std::istringstream in(bytes, std::ios::binary);
    TDLoader loader(in, dataset);
    const bool ok = loader.readFile();
    return {ok, recorder.texts};
}

std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

} // namespace

TEST(TDLoader, ReadsLittleEndianLongsWithHeaderAndUnits) {
    TdFile file;
    file.data = bytesOf({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00});
    XYData dataset;
    const ReadResult r = readTd(file.bytes(), dataset);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(dataset.count(), 3);
    EXPECT_DOUBLE_EQ(dataset.y(0), 0.5);
    EXPECT_DOUBLE_EQ(dataset.y(1), -1.0);
    EXPECT_DOUBLE_EQ(dataset.y(2), 128.0);
    EXPECT_EQ(dataset.xArray.count(), 0);
    EXPECT_DOUBLE_EQ(dataset.x0, 10.0);
    EXPECT_DOUBLE_EQ(dataset.dx, 0.25);
    EXPECT_DOUBLE_EQ(dataset.x(2), 10.5);
    // The stored range is the header's, not recomputed.
    EXPECT_DOUBLE_EQ(dataset.yMax, 99.5);
    EXPECT_DOUBLE_EQ(dataset.yMin, -1.5);
    EXPECT_STREQ(dataset.xUnit.text(), "SECONDS");
    EXPECT_STREQ(dataset.yUnit.text(), "INTENSITY");

    ASSERT_EQ(dataset.headerLines.count(), 34);
    const std::string first = dataset.headerLines.textAt(0);
    EXPECT_EQ(first, std::string("line 1") + std::string(54, ' ') + "; Header");
    EXPECT_EQ(std::string(dataset.headerLines.textAt(2)).substr(0, 6), "line 4");
    EXPECT_EQ(std::string(dataset.headerLines.textAt(20)),
              std::string("TIMEDR") + std::string(54, ' ') + "; Method");
    EXPECT_EQ(std::string(dataset.headerLines.textAt(33)),
              std::string("INTENSITY") + std::string(51, ' ') + "; Y Units");
}

TEST(TDLoader, EveryDataTypeAndByteOrder) {
    struct Case {
        const char* type;
        std::string data; // two values
        double y0, y1;
    };
    const Case cases[] = {
        {"1", bytesOf({0x05, 0xFF}), 5, -1},
        {"2", bytesOf({0x01, 0x02, 0x80, 0x00}), 0x0102, -32768},
        {"3", bytesOf({0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFE}), 0x010203, -2},
        {"4", bytesOf({0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFD}), 256, -3},
        {"6", bytesOf({0x02, 0x01, 0x00, 0x80}), 0x0102, -32768},
        {"7", bytesOf({0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF}), 0x010203, -2},
        {"8", bytesOf({0x00, 0x01, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF}), 256, -3},
        // Only the first character of the type line counts.
        {"2 (MSB first)", bytesOf({0x00, 0x07, 0x00, 0x08}), 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TdFile file;
        file.line(46) = "1";
        file.line(50) = "2";
        file.line(51) = c.type;
        file.data = c.data;
        XYData dataset;
        ASSERT_TRUE(readTd(file.bytes(), dataset).ok);
        ASSERT_EQ(dataset.count(), 2);
        EXPECT_DOUBLE_EQ(dataset.y(0), c.y0);
        EXPECT_DOUBLE_EQ(dataset.y(1), c.y1);
    }
}

TEST(TDLoader, HeaderLineEnds) {
    // LF alone, CR LF, and CR followed by any other character: the character after a CR is
    // always part of the line end, so the data start right behind it.
    for (const std::string end : {"\n", "\r\n", "\rX"}) {
        SCOPED_TRACE(static_cast<int>(end.size()));
        TdFile file;
        file.lineEnd = end;
        file.line(50) = "1";
        file.line(51) = "1";
        file.line(46) = "1";
        // A data byte that is itself a line feed must not be taken for part of the line end.
        file.data = "\n";
        XYData dataset;
        const ReadResult r = readTd(file.bytes(), dataset);
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        ASSERT_EQ(dataset.count(), 1);
        EXPECT_DOUBLE_EQ(dataset.y(0), 10.0);
    }
}

TEST(TDLoader, CarriageReturnTakesTheNextCharacter) {
    // With bare CRs the first character of every following line goes with the line end: line 25
    // reads "IMEDR".
    TdFile file;
    file.lineEnd = "\r";
    XYData dataset;
    const ReadResult r = readTd(file.bytes(), dataset);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "TIMEDR marker not found.");
    EXPECT_EQ(std::string(dataset.headerLines.textAt(1)).substr(0, 7), "ine 3  ");
}

TEST(TDLoader, LongLinesAreCutAt255) {
    // A 300-character line 24 becomes lines 24 and 25; line 25 then fails its check.
    TdFile file;
    file.line(24) = std::string(300, 'a');
    XYData dataset;
    const ReadResult r = readTd(file.bytes(), dataset);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "TIMEDR marker not found.");

    // Exactly 255 characters followed by the line end is one line.
    TdFile exact;
    exact.line(24) = std::string(255, 'b');
    exact.data = bytesOf({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    XYData ok;
    EXPECT_TRUE(readTd(exact.bytes(), ok).ok);
    EXPECT_EQ(std::string(ok.headerLines.textAt(19)).substr(0, 255), std::string(255, 'b'));
}

TEST(TDLoader, EachErrorNamesItsCheck) {
    struct Case {
        int line;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {25, "TIMEDR ", "TIMEDR marker not found."},
        {40, "#HDR2", "HDR marker not found."},
        {43, "GR", "GR marker not found."},
        {48, "1e999", "Parse error in XStart."},
        {49, "-1e999", "Parse error in XDelta."},
        {50, "99999999999", "Parse error in NData."},
        {52, "1e400", "Parse error in MaxY."},
        {53, "1e400", "Parse error in MinY."},
        {54, "#DATA ", "DATA marker not found."},
        {51, "5", "Unknown compression technique."},
        {51, "x", "Unknown compression technique."},
        // The scale reports nothing itself; its overflow makes XStart fail.
        {46, "1e50", "Parse error in XStart."},
        // Counts that are no count of points.
        {50, "0", "Parse error in NData."},
        {50, "-4", "Parse error in NData."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TdFile file;
        file.line(c.line) = c.text;
        file.data = std::string(12, '\0');
        XYData dataset;
        const ReadResult r = readTd(file.bytes(), dataset);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.error);
    }
}

TEST(TDLoader, TextThatIsNoNumberReadsAsZero) {
    TdFile file;
    file.line(48) = "abc";
    file.line(49) = "  +2.5xyz";
    file.data = std::string(12, '\0');
    XYData dataset;
    ASSERT_TRUE(readTd(file.bytes(), dataset).ok);
    EXPECT_DOUBLE_EQ(dataset.x0, 0.0);
    EXPECT_DOUBLE_EQ(dataset.dx, 2.5);
}

TEST(TDLoader, ShortAndLyingFilesFailCleanly) {
    // Two of three values.
    TdFile shortData;
    shortData.data = std::string(8, '\x01');
    XYData a;
    ReadResult r = readTd(shortData.bytes(), a);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "File end before data complete.");

    // A count far beyond the file is refused before any room is made for it.
    TdFile huge;
    huge.line(50) = "2147483647";
    huge.data = std::string(16, '\0');
    XYData b;
    r = readTd(huge.bytes(), b);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "File end before data complete.");
    EXPECT_EQ(b.count(), 0);

    // A header cut short and an empty file fail on the first marker they miss.
    const std::string whole = TdFile().bytes();
    for (size_t cut : {size_t{0}, size_t{40}, whole.find("#GR"), whole.find("#DATA") + 3}) {
        SCOPED_TRACE(cut);
        XYData c;
        r = readTd(whole.substr(0, cut), c);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errors.size(), 1u);
    }
}

TEST(TDLoader, LoadFromFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kalvor_td_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "RUN1.TD";
    {
        TdFile file;
        file.data = bytesOf({2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0});
        std::ofstream(good, std::ios::binary) << file.bytes();
    }
    ErrorRecorder recorder;
    XYData dataset;
    EXPECT_TRUE(TDLoader::load(good.c_str(), dataset));
    EXPECT_DOUBLE_EQ(dataset.y(2), 3.0);

    // Each box names its file by its full path, also when the file was named relatively.
    XYData missing, directory, relative;
    EXPECT_FALSE(TDLoader::load((dir / "NONE.TD").c_str(), missing));
    EXPECT_FALSE(TDLoader::load(dir.c_str(), directory));
    EXPECT_FALSE(TDLoader::load("kalvor_td_nowhere/NONE.TD", relative));
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[0], "File " + (dir / "NONE.TD").string() + ":  File not found.");
    EXPECT_EQ(recorder.texts[1], "File " + dir.string() + ":  File not found.");
    EXPECT_EQ(recorder.texts[2], "File " +
                                     (fs::current_path() / "kalvor_td_nowhere/NONE.TD").string() +
                                     ":  File not found.");
    EXPECT_STREQ(TDLoader::errorText(2), "Bad character in date/time.");
    EXPECT_STREQ(TDLoader::errorText(99), "Undefined TD error.");
    fs::remove_all(dir);
}

TEST(TDLoader, WithoutAHandlerTheErrorBoxGoesThroughTheWindowInterface) {
    ScriptedCoreUi ui;
    ScopedCoreUi guard(ui);
    TdFile file;
    file.line(43) = "#G";
    std::istringstream in(file.bytes(), std::ios::binary);
    XYData dataset;
    TDLoader loader(in, dataset);
    EXPECT_FALSE(loader.readFile());
    EXPECT_EQ(loader.errorCode(), TDLoader::NoGr);
    ASSERT_EQ(ui.logged("showError").size(), 1u);
    EXPECT_EQ(ui.logged("showError")[0], "showError: GR marker not found.");
}
