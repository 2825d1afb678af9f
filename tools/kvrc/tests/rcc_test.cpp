/*
 * Tests the resource compiler from script text to the Script model and the emitted C++ source. The
 * Scratch fixture gives each test its own temporary directory, writes headers and PNG files there,
 * and compiles each script as if it were t.rc in that directory. Quoted includes and image names
 * therefore resolve beside it. errorOf turns an RcError into "line: message", so expected faults
 * compare as plain strings. The Emitter tests build a Script by hand and search the emitted source
 * for fixed fragments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/resstyles.h"
#include "tools/kvrc/rccompiler.h"
#include "tools/kvrc/rcemitter.h"
#include "tools/kvrc/rctoken.h"

namespace fs = std::filesystem;
using namespace kvrc;

namespace {

// A scratch folder for headers and images that scripts name.
class Scratch : public ::testing::Test {
protected:
    // The random seed and the test's name keep different tests and runs from sharing a directory.
    // Clearing it first removes anything left by an earlier run with the same name.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kvrc_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Parent directories are made first, so names such as "inc/ids.h" work. Binary mode writes the
    // bytes exactly as given.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // The script is passed as text and never written to disk. Only its name places it in dir_.
    Script compile(const std::string& text, CompileOptions options = {}) {
        return compileText((dir_ / "t.rc").string(), text, options).script;
    }
    // The error a script gives: "line: message".
    std::string errorOf(const std::string& text) {
        // Only RcError is caught. Any other exception fails the test, and a script that compiles
        // gives "no error".
        try {
            compile(text);
        } catch (const RcError& e) {
            return std::to_string(e.line()) + ": " + e.message();
        }
        return "no error";
    }

    fs::path dir_;
};

uint32_t styleOf(const char* name) {
    // The result of resStyleValue is dereferenced without a check, so only names it knows may be
    // passed.
    return static_cast<uint32_t>(*resStyleValue(name));
}

// The smallest PNG header the compiler accepts: signature and an IHDR of w x h.
std::string pngHeader(uint8_t w, uint8_t h) {
    // In all, 19 + 1 + 3 + 1 + 5 = 29 bytes, the size checked for the image that
    // IncludePathAndImageFiles reads.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0", 19);
    png += static_cast<char>(w);
    png += std::string("\0\0\0", 3);
    png += static_cast<char>(h);
    return png + std::string("\x08\x02\0\0\0", 5);
}

TEST_F(Scratch, MalformedScriptsNameTheLineAndTheFault) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Lines count from 1 in each script's text. Worked cases: COMBOBOX carries CBS_SIMPLE by
    // default, so CBS_DROPDOWNLIST alone names two kinds. 40000 exceeds a 16-bit signed width.
    // 4294967295 * 4294967295 is about 1.8e19, beyond the 64-bit signed range, so the '*' fails.
    // In the third overflow case, -2^64 / -1 fails at '/'. A cycle through B is found when B's own
    // body reaches B again.
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n  1, \"a\"\n  2 3\nEND\n",
         "4: expected the string in quotes, found '3'"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  PUSHBUTTON \"x\" 5, 0, 0, 1, 1\n END\nEND\n",
         "5: expected ',' after the PUSHBUTTON's text, found '5'"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  PUSHBUTTON \"x\", 5, 0, 0, 1, 1, BS_NOSUCH\n END\nEND\n",
         "5: unknown name 'BS_NOSUCH'"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  BUTTONX \"x\", 5, 0, 0, 1, 1\n END\nEND\n",
         "5: expected a dialog item or END, found 'BUTTONX'"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  CONTROL \"x\", 5, 0, 0, 1, 1, WC_NOSUCH\n END\nEND\n",
         "5: unknown window class 'WC_NOSUCH'"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  COMBOBOX \"\", 5, 0, 0, 1, 1, CBS_DROPDOWNLIST\n END\nEND\n",
         "5: a combo box cannot be CBS_SIMPLE and CBS_DROPDOWNLIST at once (COMBOBOX is "
         "CBS_SIMPLE unless the style says NOT CBS_SIMPLE)"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  CONTROL \"\", 5, 0, 0, 1, 1, WC_COMBOBOX, CBS_DROPDOWN | CBS_DROPDOWNLIST\n"
         " END\nEND\n",
         "5: a combo box cannot be CBS_DROPDOWN and CBS_DROPDOWNLIST at once"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 40000, 10\nBEGIN\nEND\nEND\n",
         "3: width 40000 is out of range (-32768 to 32767)"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  LISTBOX 5, 0, 0, 1, 1\n  LISTBOX 5, 0, 0, 1, 1\n END\nEND\n",
         "6: item id 5 is used twice in dialog 1 (first at line 5)"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n"
         "  VALUESET 5, 0, 0, 1, 1\n  CTLDATA 8, 70000\n END\nEND\n",
         "6: the value 70000 does not fit in a 16-bit word (write it with an L suffix for 32 "
         "bits)"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n BEGIN\n  LTEXT \"a\", 1, 0, 0, 1, "
         "1\n",
         "5: END missing at the end of the file"},
        {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"t\", 1, 0, 0, 10, 10\n CTLDATA 1\n BEGIN\n END\nEND\n",
         "4: CTLDATA belongs to a dialog item"},
        {"DLGTEMPLATE 1\n DIALOG \"t\", 1, 0, 0, 10, 10\n",
         "2: expected BEGIN to open the dialog template, found 'DIALOG'"},
        {"MENU 1\nBEGIN\n MENUITEM \"a\", 1\nEND\nMENU 1\nBEGIN\nEND\n",
         "5: menu 1 is defined twice (first at line 1)"},
        {"MENU 1\nBEGIN\n ITEM \"a\", 1\nEND\n",
         "3: expected MENUITEM, SUBMENU or END, found 'ITEM'"},
        {"MENU 1\nBEGIN\n MENUITEM \"a\", 1, MIS_TEXT, 0x10000\nEND\n",
         "3: menu item attributes are 16 bits"},
        {"STRINGTABLE\nBEGIN\n 7 \"a\"\n 7 \"b\"\nEND\n",
         "4: string 7 is defined twice (first at line 3)"},
        {"STRINGTABLE\nBEGIN\n 70000 \"a\"\nEND\n",
         "3: string id 70000 is out of range (-32768 to 65535)"},
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "3: string not closed at the end of the line"},
        {"STRINGTABLE\nBEGIN\n 1 \"\\q\"\nEND\n", "3: unknown escape '\\q' in a string"},
        {"STRINGTABLE\nBEGIN\n (1 + 2 \"a\"\nEND\n", "3: expected ')', found \"a\""},
        {"STRINGTABLE\nBEGIN\n 4 / (2 - 2) \"a\"\nEND\n", "3: division by zero"},
        {"STRINGTABLE\nBEGIN\n 0x1G \"a\"\nEND\n", "3: '0x1G' is not a number"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\" @\nEND\n", "3: unexpected character '@'"},
        {"BITMAP 5 \"missing.png\"\n", "1: cannot find the file 'missing.png'"},
        {"BITMAP 5 missing.png\n",
         "1: expected the bitmap's PNG file name in quotes after BITMAP 5, found 'missing'"},
        {"HELPTABLE 1\nBEGIN\nEND\n", "1: HELPTABLE resources are not supported"},
        {"ACCELTABLE 1\nBEGIN\n \"ab\", 5\nEND\n",
         "3: an accelerator key in quotes is one character"},
        {"ACCELTABLE 1\nBEGIN\n VK_F3, 5, VIRTUALKEY, WIDE\nEND\n",
         "3: unknown accelerator option 'WIDE'"},
        {"ACCELTABLE 1\nBEGIN\nEND\nACCELTABLE 1\nBEGIN\nEND\n",
         "4: accelerator table 1 is defined twice (first at line 1)"},
        {"\n\nWIDGET 1\n", "3: unknown resource statement 'WIDGET'"},
        {"#include \"nothere.h\"\n", "1: cannot find the include file 'nothere.h'"},
        {"#define TWICE(x) x\n", "1: #define with parameters is not supported"},
        {"#define A 1\n#define A 2\n",
         "2: 'A' is defined again with another value (first at line 1)"},
        {"#define A B\n#define B A\nSTRINGTABLE\nBEGIN\n A \"x\"\nEND\n",
         "5: 'A' is defined in terms of itself"},
        // A name used in its own value would otherwise grow the expression without end.
        {"#define A 1+A\nSTRINGTABLE\nBEGIN\n A \"x\"\nEND\n",
         "4: 'A' is defined in terms of itself"},
        {"#define B (A)\n#define A B*2\nSTRINGTABLE\nBEGIN\n 3 \"x\"\n B \"y\"\nEND\n",
         "6: 'B' is defined in terms of itself"},
        {"#define A1 +1\n#define A2 A1 A1\n#define A3 A2 A2\n#define A4 A3 A3\n#define A5 A4 A4\n"
         "#define A6 A5 A5\n#define A7 A6 A6\n#define A8 A7 A7\n#define A9 A8 A8\n"
         "#define A10 A9 A9\n#define A11 A10 A10\n#define A12 A11 A11\n#define A13 A12 A12\n"
         "#define A14 A13 A13\n#define A15 A14 A14\n#define A16 A15 A15\n#define A17 A16 A16\n"
         "#define A18 A17 A17\nSTRINGTABLE\nBEGIN\n A18 \"x\"\nEND\n",
         "21: 'A18' expands to more than 100000 tokens"},
        // Names defined as nothing multiply without growing the line.
        {"#define E0\n#define E1 E0 E0 E0 E0\n#define E2 E1 E1 E1 E1\n#define E3 E2 E2 E2 E2\n"
         "#define E4 E3 E3 E3 E3\n#define E5 E4 E4 E4 E4\n#define E6 E5 E5 E5 E5\n"
         "#define E7 E6 E6 E6 E6\n#define E8 E7 E7 E7 E7\n#define E9 E8 E8 E8 E8\n"
         "#define E10 E9 E9 E9 E9\nSTRINGTABLE\nBEGIN\n 1 E10 \"x\"\nEND\n",
         "14: 'E10' takes more than 1000000 replacements to expand"},
        // Values beyond 64 bits are faults, not wrapped numbers.
        {"STRINGTABLE\nBEGIN\n 4294967295 * 4294967295 \"a\"\nEND\n",
         "3: the value at '*' does not fit in 64 bits"},
        {"STRINGTABLE\nBEGIN\n 2147483648 * 4294967295 + 4294967295 * 2147483648 \"a\"\nEND\n",
         "3: the value at '+' does not fit in 64 bits"},
        {"STRINGTABLE\nBEGIN\n -2147483648 * 2147483648 * 2 / -1 \"a\"\nEND\n",
         "3: the value at '/' does not fit in 64 bits"},
        {"STRINGTABLE\nBEGIN\n -(-2147483648 * 2147483648 * 2) \"a\"\nEND\n",
         "3: the value at '-' does not fit in 64 bits"},
        {"#ifdef A\n#define B 1\n", "1: #ifdef or #ifndef without #endif"},
        {"#endif\n", "1: #endif without #ifdef or #ifndef"},
        {"#if 1\n#endif\n", "1: #if is not supported; use #ifdef or #ifndef"},
        {"#warning x\n", "1: unknown directive '#warning'"},
        {"/* open\n\ncomment\n", "1: comment not closed"},
    };
    // EXPECT rather than ASSERT lets every case run. The trace shows which script a mismatch came
    // from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(errorOf(c.script), c.error);
    }
}

TEST_F(Scratch, HostileInputIsAFaultNotACrash) {
    // A hundred thousand parentheses must fail with a message, not by overflowing the stack.
    std::string deep = "STRINGTABLE\nBEGIN\n" + std::string(100000, '(') + "1" +
                       std::string(100000, ')') + " \"x\"\nEND\n";
    EXPECT_EQ(errorOf(deep), "3: expression nested too deeply");
    std::string menu = "MENU 1\nBEGIN\n";
    for (int i = 0; i < 1000; ++i) menu += "SUBMENU \"a\", 1\nBEGIN\n";
    EXPECT_EQ(errorOf(menu), "67: submenu nested too deeply");
    // 150 parentheses around three unary operators stay within the nesting limit.
    std::string fine = "STRINGTABLE\nBEGIN\n" + std::string(150, '(') + "-~-1" +
                       std::string(150, ')') + " \"x\"\nEND\n";
    EXPECT_EQ(errorOf(fine), "no error");

    // Names too long for the file system are simply not found.
    std::string longName(5000, 'a');
    // isFile's error_code form turns the over-long name into "not found" rather than an exception,
    // for #include and for images alike.
    EXPECT_EQ(errorOf("#include \"" + longName + "\"\n"),
              "1: cannot find the include file '" + longName + "'");
    EXPECT_EQ(errorOf("BITMAP 1 \"" + longName + "\"\n"),
              "1: cannot find the file '" + longName + "'");
}

TEST_F(Scratch, ALongChainOfNamesExpandsToItsEnd) {
    // Each name is defined by the next: 100000 replacements for the one token at the end
    // (bench/rc_macros measures how the time grows with the chain).
    constexpr int links = 100000;
    // A1 passes through 100001 replacements, well under the one-million bound. Only the final 7 is
    // produced, so the token bound is never near. The expansion stack holds one entry for each
    // link at its deepest.
    std::string script;
    for (int i = 1; i <= links; ++i)
        script += "#define A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
    script += "#define A" + std::to_string(links + 1) + " 7\nSTRINGTABLE\nBEGIN\n A1 \"x\"\n";
    script += " A" + std::to_string(links / 2) + " + 1 \"y\"\nEND\n";
    Script s = compile(script);
    ASSERT_EQ(s.strings.size(), 2u);
    EXPECT_EQ(s.strings[0].id, 7);
    // A50000 also ends at 7, and 7 + 1 = 8.
    EXPECT_EQ(s.strings[1].id, 8);
}

TEST_F(Scratch, ErrorsInHeadersNameTheHeader) {
    // "(1 +" is accepted as a body and is a fault only where it is used.
    write("inc/ids.h", "#define GOOD 1\n\n#define BAD (1 +\n");
    try {
        compile("#include \"inc/ids.h\"\nSTRINGTABLE\nBEGIN\n BAD \"x\"\nEND\n");
        FAIL() << "no error";
    } catch (const RcError& e) {
        // The fault shows where the name is used, in the script.
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(fs::path(e.file()).filename(), "t.rc");
    }
    write("inc/broken.h", "#define OK 1\n#define 5\n");
    try {
        compile("#include \"inc/broken.h\"\n");
        FAIL() << "no error";
    } catch (const RcError& e) {
        // A fault in the directive itself is reported in the header, at the directive's line.
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(fs::path(e.file()).filename(), "broken.h");
        EXPECT_EQ(e.message(), "#define needs a name");
    }
}

TEST_F(Scratch, ExpressionsFollowCPrecedenceWithDefinedNames) {
    write(
        "ids.h",
        "#pragma once\n#ifndef IDS_H\n#define IDS_H\n#define BASE 0x100\n#define NEXT (BASE + 1)\n"
        "#define LONG_LINE BASE + \\\n   2\n#endif\n");
    Script s = compile("#include \"ids.h\"\n#include \"ids.h\"\n"
                       "STRINGTABLE\nBEGIN\n"
                       " NEXT \"a\"\n"
                       " LONG_LINE * 2 \"b\"\n"        // BASE + 2 * 2: no parentheses added
                       " (1 << 4) | 3 & 2 \"c\"\n"     // 16 | 2
                       " 010 + -1 \"d\"\n"             // octal 8 - 1
                       " 100 % 7 - 10 / 3 ^ 1 \"e\"\n" // (2 - 3) ^ 1 = -1 ^ 1 = -2 -> 65534
                       " -1 \"f\"\n"
                       " DID_CANCEL + 10000UL \"g\" \"h\"\n" // platform names; joined strings
                       "END\n");
    ASSERT_EQ(s.strings.size(), 7u);
    EXPECT_EQ(s.strings[0].id, 0x101);
    EXPECT_EQ(s.strings[1].id, 0x104);
    EXPECT_EQ(s.strings[2].id, 18);
    EXPECT_EQ(s.strings[3].id, 7);
    EXPECT_EQ(s.strings[4].id, 65534);
    // -1 stored as a 16-bit id becomes 0xFFFF.
    EXPECT_EQ(s.strings[5].id, 0xFFFF);
    EXPECT_EQ(s.strings[6].id, 10002);
    // Adjacent strings are joined into one.
    EXPECT_EQ(s.strings[6].text, "gh");
}

TEST_F(Scratch, ConditionalsIncludeAndUndefine) {
    // ON is defined empty, which is enough for #ifdef, so X is 1. Y takes the #else, where #ifdef
    // NEVER leaves out the #if and the unmatched quote, so Y is 2. After #undef ON, Z takes its
    // #else and is 3.
    Script s = compile(
        "#define ON\n"
        "#ifdef ON\n#define X 1\n#else\n#define X 2\n#endif\n"
        "#ifndef ON\n#define Y 1\n#else\n#ifdef NEVER\n#if 1\nbroken ' text\n#endif\n#endif\n"
        "#define Y 2\n#endif\n"
        "#undef ON\n#ifdef ON\n#define Z 1\n#else\n#define Z 3\n#endif\n"
        "STRINGTABLE\nBEGIN\n X \"x\"\n Y \"y\"\n Z \"z\"\nEND\n");
    ASSERT_EQ(s.strings.size(), 3u);
    EXPECT_EQ(s.strings[0].id, 1);
    EXPECT_EQ(s.strings[1].id, 2);
    EXPECT_EQ(s.strings[2].id, 3);
}

TEST_F(Scratch, HeadersSharedWithCppMayHoldWhatScriptsNeverUse) {
    // KALVOR_RC is predefined, so the helper declaration is skipped. __cplusplus is not defined,
    // so the constexpr function is skipped too. The other values only have to be unused.
    write("shared.h", "#pragma once\n#define ID_OK 1\n#define RATIO 2.5\n#define LETTER 'x'\n"
                      "#define BIG 1e5\n#ifndef KALVOR_RC\nint helper(const char* s);\n#endif\n"
                      "#ifdef __cplusplus\nconstexpr int twice(int x) { return 2 * x; }\n#endif\n");
    Script s = compile("#include \"shared.h\"\nSTRINGTABLE\nBEGIN\n ID_OK \"ok\"\nEND\n");
    ASSERT_EQ(s.strings.size(), 1u);
    EXPECT_EQ(s.strings[0].id, 1);
    // Used, they are faults where they are used.
    EXPECT_EQ(errorOf("#include \"shared.h\"\nSTRINGTABLE\nBEGIN\n RATIO \"r\"\nEND\n"),
              "4: expected the string in quotes, found '.'");
    EXPECT_EQ(errorOf("#include \"shared.h\"\nSTRINGTABLE\nBEGIN\n BIG \"r\"\nEND\n"),
              "4: expected a number or a name, found '1e5'");
}

TEST_F(Scratch, IncludePathAndImageFiles) {
    write("shared/common.h", "#define PTR 7\n");
    write("img/p.png", pngHeader(32, 16));
    write("bad.png", "GIF89a not a png at all....");
    CompileOptions options;
    options.includeDirs.push_back(dir_ / "shared");
    options.includeDirs.push_back(dir_ / "img");
    // PTR comes from shared/common.h through the angle-bracket search. "p.png" is found on the
    // include path in img, while "img/p.png" is found beside t.rc.
    CompileResult r = compileText(
        (dir_ / "t.rc").string(),
        "#include <common.h>\nPOINTER PTR PRELOAD \"p.png\"\nICON 7 \"img/p.png\"\n", options);
    ASSERT_EQ(r.script.images.size(), 2u);
    EXPECT_EQ(r.script.images[0].kind, ImageKind::Pointer);
    EXPECT_EQ(r.script.images[0].id, 7);
    EXPECT_EQ(r.script.images[0].width, 32);
    EXPECT_EQ(r.script.images[0].height, 16);
    // The size equals the whole 29-byte file, so all of it is kept, not only the part that was
    // checked.
    EXPECT_EQ(r.script.images[0].png.size(), 29u);
    // The header and the image are dependencies, so the build compiles again when they change.
    EXPECT_EQ(r.dependencies.size(), 3u);
    std::string deps = dependencyFile("out.cpp", r.dependencies);
    EXPECT_NE(deps.find("common.h"), std::string::npos);
    EXPECT_NE(deps.find("p.png"), std::string::npos);

    // bad.png exists, so the fault is its content, not its absence.
    EXPECT_EQ(errorOf("BITMAP 1 \"bad.png\"\n"), "1: 'bad.png' is not a PNG file");
    // The first fault stops compilation, so the missing nowhere.png is never reached.
    EXPECT_EQ(errorOf("POINTER 1 \"bad.png\"\nBITMAP 1 \"nowhere.png\"\n"),
              "1: 'bad.png' is not a PNG file");
}

TEST_F(Scratch, StatementsAndKeywordsAreCaseInsensitiveAndBracesWork) {
    // Keywords and statements are written in lower case, and braces stand for BEGIN and END.
    Script s =
        compile("dlgtemplate 3 {\n dialog \"T\", 4, 1, 2, 3, 4, not WS_VISIBLE\n {\n"
                "  pushbutton \"~Go\", 9, 0, 0, 1, 1, BS_DEFAULT | NOT WS_TABSTOP | WS_GROUP\n"
                "  listbox \"text is allowed\", 10, 0, 0, 1, 1\n"
                "  spinbutton 11, 0, 0, 1, 1\n"
                "  combobox \"\", 12, 0, 0, 1, 1, CBS_DROPDOWNLIST | NOT CBS_SIMPLE\n"
                " }\n}\n");
    ASSERT_EQ(s.dialogs.size(), 1u);
    EXPECT_EQ(s.dialogs[0].resourceId, 3);
    EXPECT_EQ(s.dialogs[0].windowId, 4);
    // "not WS_VISIBLE" removes a default, leaving style 0, as Style::apply does with (defaults |
    // on) & ~off.
    EXPECT_EQ(s.dialogs[0].style, 0u);
    ASSERT_EQ(s.dialogs[0].items.size(), 4u);
    // NOT WS_TABSTOP removes the default tab stop, while WS_GROUP and BS_DEFAULT are added.
    EXPECT_EQ(s.dialogs[0].items[0].style,
              styleOf("BS_DEFAULT") | styleOf("WS_GROUP") | styleOf("WS_VISIBLE"));
    EXPECT_EQ(s.dialogs[0].items[1].text, "text is allowed");
    EXPECT_EQ(s.dialogs[0].items[2].text, "");
    // NOT takes a default away: the combo box is a drop-down list only.
    EXPECT_EQ(s.dialogs[0].items[3].style,
              styleOf("CBS_DROPDOWNLIST") | styleOf("WS_TABSTOP") | styleOf("WS_VISIBLE"));
}

TEST_F(Scratch, AcceleratorTablesTakeCharactersControlKeysAndVirtualKeys) {
    // "^o" is a control key with 'o'. A plain number with no kind, such as 65, is a character.
    Script s = compile("ACCELTABLE 300 PRELOAD\nBEGIN\n"
                       "  \"^o\", 10\n"
                       "  \"t\", 11, ALT\n"
                       "  VK_F3, 12, VIRTUALKEY\n"
                       "  VK_F9, 0x8002, VIRTUALKEY, SHIFT, SYSCOMMAND\n"
                       "  65, 13\n"
                       "END\n");
    ASSERT_EQ(s.accelTables.size(), 1u);
    const auto& e = s.accelTables[0].entries;
    ASSERT_EQ(e.size(), 5u);
    const uint32_t charKey = styleOf("AF_CHAR");
    EXPECT_EQ(e[0].flags, charKey | styleOf("AF_CONTROL"));
    EXPECT_EQ(e[0].key, 'o');
    EXPECT_EQ(e[1].flags, charKey | styleOf("AF_ALT"));
    EXPECT_EQ(e[2].flags, styleOf("AF_VIRTUALKEY"));
    EXPECT_EQ(e[2].key, styleOf("VK_F3"));
    EXPECT_EQ(e[3].flags,
              styleOf("AF_VIRTUALKEY") | styleOf("AF_SHIFT") | styleOf("AF_SYSCOMMAND"));
    EXPECT_EQ(e[3].command, 0x8002);
    EXPECT_EQ(e[4].flags, charKey); // a number with no kind is a character
    EXPECT_EQ(e[4].key, 65);
    // In the emitted entry, key 111 is the code of 'o'.
    const std::string source = emitTables(s, {"a.rc", 0, ""});
    EXPECT_NE(source.find("{.flags = 0x11, .key = 111, .command = 10}"), std::string::npos);
    EXPECT_NE(source.find(".accelTables = kAccelTables"), std::string::npos);
}

TEST(Emitter, StringLiteralsKeepEveryByte) {
    // '"', '\\', '?', tab, the high byte and NUL all become three-digit octal escapes. No
    // following character can then be read into an escape, and the NUL inside the 9-byte input is
    // kept.
    EXPECT_EQ(cppStringLiteral("plain ~Text"), "\"plain ~Text\"");
    EXPECT_EQ(cppStringLiteral(std::string("a\"b\\c?\t\xEE\0", 9)),
              "\"a\\042b\\134c\\077\\011\\356\\000\"");
}

TEST(Emitter, TablesAreSortedAndRegisteredUnderTheModule) {
    Script s;
    s.strings = {{9, "nine"}, {2, "two"}};
    s.menus.push_back({5, {}});
    s.menus.push_back({1, {{"~A", 3, 0x11, 0, {{"", 0, 4, 0, {}}}}}});
    // The strings and menus were given out of order. The emitted tables must list them by id,
    // register under module number 7, and name the module after the file, with '-' turned into
    // '_'.
    std::string source = emitTables(s, {"dir/my-res.rc", 7, ""});
    EXPECT_LT(source.find("{.id = 2, .text = \"two\"}"),
              source.find("{.id = 9, .text = \"nine\"}"));
    EXPECT_LT(source.find("{.id = 1, .items"), source.find("{.id = 5, .items = {}}"));
    EXPECT_NE(source.find("resRegisterModule(7, kModule)"), std::string::npos);
    EXPECT_NE(source.find("kvResModule_my_res()"), std::string::npos);
    EXPECT_NE(source.find(".name = \"my-res.rc\""), std::string::npos);
    // A Script with no dialogs still emits an empty dialogs field.
    EXPECT_NE(source.find(".dialogs = {}"), std::string::npos);
}

} // namespace
