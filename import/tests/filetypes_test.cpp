#include "import/filetypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "import/loadtypes.h"
#include "testfiles.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Restores the program's code list after a test that reads tables.
class FileTypes : public ::testing::Test {
protected:
    void TearDown() override { dftList() = DFTList(); }
};

TEST_F(FileTypes, ParsesTableLines) {
    struct Case {
        const char* line;
        bool parses;
        int32_t code;
        uint8_t enabled;
        const char* extension;
    };
    const Case cases[] = {
        {"11; 1; TD; PETD", true, 11, 1, "TD"},
        {"  1024 ;0;  asc ;", true, 1024, 0, "asc"},
        {"5; 1; XYZ;", true, 5, 1, "XYZ"},
        {"5; 1; XYZ", false, 0, 0, ""},    // only two semicolons
        {"; 1; XYZ;", false, 0, 0, ""},    // no code before the first ";"
        {"abc; 1; XYZ;", false, 0, 0, ""}, // the code is no number
        {"12; x; XYZ;", false, 0, 0, ""},  // nor is the flag
        {"12; 257; Q;", true, 12, 1, "Q"}, // low 8 bits of the flag
        {"", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        int32_t code = 0;
        uint8_t enabled = 0;
        Str extension;
        EXPECT_EQ(FTypeList::parseLine(c.line, code, enabled, extension), c.parses) << c.line;
        if (!c.parses) continue;
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(enabled, c.enabled) << c.line;
        EXPECT_STREQ(extension.text(), c.extension) << c.line;
    }
}

TEST_F(FileTypes, MissingTableIsWrittenWithTheDefaults) {
    ImportScratchDir dir;
    const std::string path = dir.path("LOADTYPES.EXT");
    FTypeList list(path.c_str());
    ASSERT_EQ(list.count(), 7);
    EXPECT_EQ(fileText(path), "11; 1; TD; PETD\n12; 1; SP; PESP\n13; 1; DAT; Tutsim\n"
                              "14; 1; AVI; Aviv\n16; 1; AB2; AB2\n17; 1; PLT; Ascent\n"
                              "1024; 1; ASC; Ascii\n");
    Str text;
    list.entry(6)->listText(text);
    EXPECT_STREQ(text.text(), "* Ascii                       ASC");
}

TEST_F(FileTypes, ReadsWholeLinesAndSkipsEmptyOnes) {
    ImportScratchDir dir;
    // An empty line, CR LF ends, a line far over 254 characters, a last line without a line end.
    const std::string longExtension(300, 'L');
    const std::string table =
        "\n11; 1; TD; PETD\r\n\r\n15; 0; " + longExtension + "; Ascii\r\n1024; 1; csv; Ascii";
    FTypeList list(dir.write("LOADTYPES.EXT", table).c_str());
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.entry(1)->code, 15);
    EXPECT_STREQ(list.entry(1)->extension.text(), longExtension.c_str());
    EXPECT_STREQ(list.entry(2)->extension.text(), "CSV");
    // The code list follows the table.
    ASSERT_EQ(dftList().count(), 3);
    EXPECT_EQ(dftList()[1], 15);
    std::unique_ptr<Stringcol> enabled(list.enabledExtensions());
    ASSERT_EQ(enabled->count(), 2);
    EXPECT_STREQ(enabled->textAt(1), "CSV");
    Str ext;
    list.extensionOf(15, ext);
    EXPECT_STREQ(ext.text(), longExtension.c_str());
    list.extensionOf(99, ext);
    EXPECT_STREQ(ext.text(), "");
}

TEST_F(FileTypes, RecreatesAMissingTableFromTheCodesLastRead) {
    ImportScratchDir dir;
    FTypeList first(dir.write("A.EXT", "1024; 1; TXT; Ascii\n1024; 0; CSV; Ascii\n").c_str());
    const std::string missing = dir.path("B.EXT");
    FTypeList second(missing.c_str());
    EXPECT_EQ(fileText(missing), "1024; 1; ASC; Ascii\n1024; 1; ASC; Ascii\n");
}

// Only a missing table is made from the codes: one that is there but cannot be read (here a
// directory at its name; memory that runs out in its read is swept in kv_command_memory) is left
// as it is, gives no entry, keeps the code list, and the refusal says why.
TEST_F(FileTypes, ATableThatCannotBeReadIsNeitherReplacedNorTakenForTheDefaults) {
    ImportScratchDir dir;
    FTypeList read(dir.write("A.EXT", "1024; 1; TXT; Ascii\n").c_str());
    const std::string path = dir.path("LOADTYPES.EXT");
    std::filesystem::create_directories(path);
    FTypeList list(path.c_str());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.refusal(), "Unable to read file " + path + ".");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    ASSERT_EQ(dftList().count(), 1);
    EXPECT_EQ(dftList()[0], 1024);
}

TEST_F(FileTypes, DetectsTypesByExtensionThenByFirstLine) {
    ImportScratchDir dir;
    FTypeList list(dir.write("LOADTYPES.EXT", "11; 1; TD; PETD\n15; 0; VRQ; Ascii\n"
                                              "12; 1; TXT; PESP\n1024; 1; TXT; Ascii\n"
                                              "1024; 1; ; Ascii\n")
                       .c_str());
    struct Case {
        std::string name;
        std::string firstLine;
        int32_t code;
    };
    const Case cases[] = {
        {"run.td", "anything", 11},  // upper-cased extension
        {"run.vrq", "anything", 15}, // a disabled entry still decides
        {"noext", "PE FLTD", 1024},  // the empty extension's entry
        {"a.txt", "   PE FLTD", 11}, // ambiguous: the first line decides
        {"b.txt", "PE FLSP header", 12},
        {"c.txt", "=Model kinetics", 13},
        {"d.txt", "123456789012345PE FLTD", 1024}, // marker not wholly within 19 characters
        {"e.txt", "1,2,3", 1024},
        {"f.unknown", "  PE FLTD\r\n", 11},
        {"g.other", "", 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.detectType(dir.write(c.name, c.firstLine + "\n1\n").c_str()), c.code)
            << c.name;
    // A dot in a directory name is no extension.
    std::filesystem::create_directories(dir.path("data.td"));
    EXPECT_EQ(list.detectType(dir.write("data.td/plain", "1\n").c_str()), 1024);
    // Files that cannot be opened for the content test.
    EXPECT_EQ(list.detectType(dir.path("missing.xyz").c_str()), -1);
    std::filesystem::create_directories(dir.path("folder.xyz"));
    EXPECT_EQ(list.detectType(dir.path("folder.xyz").c_str()), -1);
}

TEST_F(FileTypes, DefaultListAndNames) {
    EXPECT_EQ(defaultTypeOfExtension("plt"), 17);
    EXPECT_EQ(defaultTypeOfExtension("ASC"), 1024);
    EXPECT_EQ(defaultTypeOfExtension(""), 0);
    EXPECT_EQ(defaultTypeOfExtension("VRQ"), 0);
    EXPECT_STREQ(DFTList::loaderName(15), "Ascii");
    EXPECT_STREQ(DFTList::loaderName(13), "Tutsim");
    EXPECT_STREQ(dftList().defaultExtension(0), "TD");
    EXPECT_STREQ(dftList().defaultExtension(99), "ASC");
}

TEST_F(FileTypes, LoadTypesKeepsItsPathsAndStreams) {
    ImportScratchDir dir;
    LoadTypes types((dir.dir() + "/kalvor").c_str(), "/data/");
    EXPECT_EQ(std::string(types.typeTablePath().text()), dir.dir() + "/LOADTYPES.EXT");
    types.setDataPath("/work/runs/day1.asc");
    Str path;
    types.dataPath(path);
    EXPECT_STREQ(path.text(), "/work/runs/day1.asc");
    EXPECT_STREQ(types.dataDirectory().text(), "/work/runs/");
    EXPECT_EQ(types.fileTypeOf(dir.write("x.td", "1\n").c_str()), 11);
    std::unique_ptr<Stringcol> enabled(types.enabledExtensions());
    EXPECT_EQ(enabled->count(), 7);

    ObjMStream out;
    types.write(out);
    ObjMStream in(out.bytes());
    LoadTypes back(nullptr, "/elsewhere/");
    back.read(in);
    EXPECT_EQ(in.status, 0);
    EXPECT_STREQ(back.typeTablePath().text(), types.typeTablePath().text());
    EXPECT_STREQ(back.dataFileName().text(), "day1.asc");
    // Without a program path the table cannot be read: the defaults answer.
    LoadTypes bare(nullptr, nullptr);
    EXPECT_STREQ(bare.typeTablePath().text(), "");
    EXPECT_EQ(bare.fileTypeOf(dir.write("y.AB2", "1\n").c_str()), 16);
}

} // namespace
