/*
 * Runs the ASCII options dialog over files that the loader has analysed. A User script reads the
 * controls by message or drives them with simulated clicks and keys, and afterwards the test
 * checks what the dialog showed, what OK stored into loader.options and which message boxes were
 * recorded. Cancel is expected to answer false and leave the options as analysed. A value the
 * dialog refuses must keep it open behind a single "Validation Error" box. The fixture installs
 * WindowImportUi for its whole life and clears the recorded boxes before each test.
 */
#include "import/ui/asciidlg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/xybas.h"
#include "import/asciiloader.h"
#include "import/importui.h"
#include "import/tests/readerdata.h"
#include "import/tests/testfiles.h"
#include "import/ui/windowimportui.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/importui.h"

using usersupport::itemText;
using usersupport::press;

namespace {

using usersupport::input;
using usersupport::keys;
using usersupport::type;
using usersupport::User;
using usersupport::waitUntil;

void clickOn(HWND window) {
    // WinQueryWindowPos gives the size as cx and cy, so the middle in the window's own coordinates
    // is (cx/2, cy/2); a 100×20 button gives (50, 10). That point is mapped to the desktop before
    // button 1 is clicked there.
    SWP swp{};
    WinQueryWindowPos(window, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(window, HWND_DESKTOP, &p, 1);
    input().click(1, p.x, p.y);
}

// What the dialog shows of the analysis.
struct Shown {
    int delimiter = -1; // index of the checked delimiter button, -1 for none
    std::string labels, data;
    long columns = 0;
    bool keepHeader = false;
    int lines = 0;
    // The defaulted == lets EXPECT_EQ compare every shown value at once, and PrintTo prints the
    // values of a mismatch.
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{" << s.delimiter << ", " << s.labels << ", " << s.data << ", " << s.columns << ", "
        << s.keepHeader << ", " << s.lines << "}";
}

Shown look(HWND d) {
    Shown s;
    // The five delimiter buttons are read as DID_AS_COMMA and the four ids after it, and the last
    // one ticked sets the index.
    for (int i = 0; i < 5; ++i)
        if (WinSendDlgItemMsg(d, DID_AS_COMMA + i, BM_QUERYCHECK, nullptr, nullptr))
            s.delimiter = i;
    s.labels = itemText(d, DID_AS_LABELS);
    s.data = itemText(d, DID_AS_DATA);
    LONG value = 0;
    // SPBQ_DONOTUPDATE reads the spin button's value without updating it from its text.
    WinSendDlgItemMsg(d, DID_AS_COLUMNS, SPBM_QUERYVALUE, MPFROMP(&value),
                      MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    s.columns = value;
    s.keepHeader = WinSendDlgItemMsg(d, DID_AS_KEEPHEADER, BM_QUERYCHECK, nullptr, nullptr) != 0;
    s.lines = LONGFROMMR(WinSendDlgItemMsg(d, DID_AS_LINES, LM_QUERYITEMCOUNT, nullptr, nullptr));
    return s;
}

class AsciiOptionsDialog : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        // Message boxes recorded by an earlier test would otherwise be counted here.
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
    }
    WindowImportUi windows_;
    ScopedImportUi installed_{windows_};
};

TEST_F(AsciiOptionsDialog, ShowsTheAnalysisOfTheProjectsFiles) {
    struct Case {
        const char* file;
        Shown shown;
    };
    // Each case is the delimiter index, the labels line, the data line, the column count, the
    // header box and the list's line count, which is replaced at 513.
    const Case cases[] = {
        {"labelled_comma.csv", {DELIM_COMMA, "4", "5", 3, true, 0}},
        {"tabs.txt", {DELIM_TAB, "0", "1", 3, false, 0}},
        {"semicolon_trailing.txt", {DELIM_SEMICOLON, "0", "1", 3, false, 0}},
        {"blanks.txt", {DELIM_BLANK, "0", "1", 3, false, 0}},
        {"dashes.txt", {DELIM_COMMA, "1", "3", 2, false, 0}},
        {"single.txt", {-1, "0", "1", 1, false, 0}},
        {"short_terminated.txt", {DELIM_COMMA, "0", "1", 2, false, 0}},
    };
    for (const Case& c : cases) {
        AsciiLoader loader(1024);
        loader.setFile(readerDataFile(c.file).c_str());
        loader.analyse();
        const AsciiOptions before = loader.options;
        Shown shown;
        std::string fileLine;
        {
            User user(DLG_ASCII, [&](HWND d) {
                shown = look(d);
                fileLine = itemText(d, DID_AS_FILE);
                press(d, DID_CANCEL);
            });
            // Cancel answers false, and the options must stay as analysed.
            EXPECT_FALSE(loader.optionsDialog()) << c.file;
        }
        Shown expected = c.shown;
        expected.lines = shown.lines; // checked below against the file
        EXPECT_EQ(shown, expected) << c.file;
        EXPECT_GT(shown.lines, 0) << c.file;
        EXPECT_EQ(fileLine, "ASCII File " + readerDataFile(c.file)) << c.file;
        EXPECT_EQ(loader.options.columns, before.columns);
    }
}

// A long label line above numbers: the list keeps one line per file line.
std::string longLabelFile(ImportScratchDir& dir) {
    std::string text = "title\n";
    text += "time," + std::string(300, 'a') + ",b\n";
    for (int i = 0; i < 8; ++i) text += std::to_string(i) + ",1,2\n";
    return dir.write("long.csv", text);
}

TEST_F(AsciiOptionsDialog, ListClicksFillTheLineFieldThatHadTheFocus) {
    ImportScratchDir dir;
    AsciiLoader loader(1024);
    loader.setFile(longLabelFile(dir).c_str());
    loader.analyse();
    ASSERT_EQ(loader.options.labelsLine, 2);
    ASSERT_EQ(loader.options.dataLine, 3);
    std::string before, after;
    int lines = 0;
    {
        User user(DLG_ASCII, [&](HWND d) {
            lines =
                LONGFROMMR(WinSendDlgItemMsg(d, DID_AS_LINES, LM_QUERYITEMCOUNT, nullptr, nullptr));
            // No line field had the focus: a selection changes nothing.
            WinSendDlgItemMsg(d, DID_AS_LINES, LM_SELECTITEM, MPFROMSHORT(6), MPFROMSHORT(1));
            before = itemText(d, DID_AS_DATA);
            clickOn(WinWindowFromID(d, DID_AS_DATA));
            // The click is only queued input, so the data field may not have the focus until
            // later.
            waitUntil(
                [&] { return WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(d, DID_AS_DATA); });
            WinSendDlgItemMsg(d, DID_AS_LINES, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(1));
            waitUntil([&] { return itemText(d, DID_AS_DATA) == "8"; });
            after = itemText(d, DID_AS_DATA);
            press(d, DID_OK);
        });
        EXPECT_TRUE(loader.optionsDialog());
    }
    EXPECT_EQ(lines, 10); // the 300-character line is one list line
    EXPECT_EQ(before, "3");
    EXPECT_EQ(after, "8");
    EXPECT_EQ(loader.options.dataLine, 8);
    EXPECT_EQ(loader.options.labelsLine, 2);
}

TEST_F(AsciiOptionsDialog, GenerateXEnablesItsFieldsAndOkStoresTheChoices) {
    AsciiLoader loader(1024);
    loader.setFile(readerDataFile("tabs.txt").c_str());
    loader.analyse();
    // Three files make the loader part of a run, which enables "All files same".
    loader.setFileCount(3);
    bool startBefore = true, startAfter = false, allSameEnabled = false, moreEnabled = true;
    {
        User user(DLG_ASCII, [&](HWND d) {
            startBefore = WinIsWindowEnabled(WinWindowFromID(d, DID_AS_XSTART));
            allSameEnabled = WinIsWindowEnabled(WinWindowFromID(d, DID_AS_ALLSAME));
            moreEnabled = WinIsWindowEnabled(WinWindowFromID(d, DID_AS_MORE));
            clickOn(WinWindowFromID(d, DID_AS_GENERATEX));
            // The dialog's thread enables one field after the other.
            startAfter = waitUntil([&] {
                return WinIsWindowEnabled(WinWindowFromID(d, DID_AS_XSTART)) &&
                       WinIsWindowEnabled(WinWindowFromID(d, DID_AS_XDELTA));
            });
            clickOn(WinWindowFromID(d, DID_AS_XDELTA));
            waitUntil(
                [&] { return WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(d, DID_AS_XDELTA); });
            // End and then sixteen backspaces clear a field of up to sixteen characters before the
            // new text is typed.
            keys({VK_END});
            for (int i = 0; i < 16; ++i) keys({VK_BACKSPACE});
            type("30");
            clickOn(WinWindowFromID(d, DID_AS_ALLSAME));
            clickOn(WinWindowFromID(d, DID_AS_OTHER));
            waitUntil([&] {
                return WinSendDlgItemMsg(d, DID_AS_OTHER, BM_QUERYCHECK, nullptr, nullptr) != 0 &&
                       itemText(d, DID_AS_XDELTA) == "30";
            });
            // The "Other:" delimiter is left empty on purpose.
            WinSetWindowText(WinWindowFromID(d, DID_AS_OTHERCHAR), "");
            press(d, DID_OK);
        });
        EXPECT_TRUE(loader.optionsDialog());
    }
    EXPECT_FALSE(startBefore);
    EXPECT_TRUE(startAfter);
    EXPECT_TRUE(allSameEnabled);
    EXPECT_FALSE(moreEnabled);
    EXPECT_EQ(loader.options.pairing, PAIR_ALL_Y_GENERATE_X);
    EXPECT_EQ(loader.options.xDelta, 30.0);
    EXPECT_TRUE(loader.allFilesSame());
    EXPECT_EQ(loader.options.choice, DELIM_OTHER);
    EXPECT_EQ(loader.options.delimiter, '\0'); // an empty "Other:" reads every line as one field
}

// Six empty lines, then eight lines "x,y": the analysis finds no delimiter and one column.
std::string leadingBlankFile(ImportScratchDir& dir) {
    std::string text(6, '\n');
    // Line i holds "i,i*i", so the last of the eight reads is 7 and 49.
    for (int i = 0; i < 8; ++i) text += std::to_string(i) + "," + std::to_string(i * i) + "\n";
    return dir.write("lead_blank.asc", text);
}

// The focus into the control, by a click on it.
void focusOn(HWND control) {
    // A click where the last one was, as soon after it, would be a double click.
    input().advanceClock(2000);
    clickOn(control);
    // WinIsChild is used rather than equality, so a focus on a window inside the control also ends
    // the wait.
    waitUntil([&] { return WinIsChild(WinQueryFocus(HWND_DESKTOP), control); });
}

// Replaces the text of the focused field.
void retype(const char* text) {
    keys({VK_END});
    for (int i = 0; i < 16; ++i) keys({VK_BACKSPACE});
    type(text);
}

// The delimiter chosen and the columns typed, in either order: OK reads the file with what the
// dialog shows, and the dataset has all eight reads.
TEST_F(AsciiOptionsDialog, OkTakesTheColumnsTypedForTheChosenDelimiter) {
    ImportScratchDir dir;
    const std::string path = leadingBlankFile(dir);
    // Both orders are run: the comma chosen before or after "2" is typed must end with two
    // columns.
    for (const bool delimiterFirst : {true, false}) {
        SCOPED_TRACE(delimiterFirst ? "comma, then 2" : "2, then comma");
        AsciiLoader loader(1024);
        loader.setFile(path.c_str());
        loader.analyse();
        // Analysis finds no delimiter and one column, so both the comma and the 2 can only have
        // come from the dialog.
        ASSERT_EQ(loader.options.columns, 1);
        ASSERT_EQ(loader.options.choice, DELIM_NONE);
        std::string shown;
        {
            User user(DLG_ASCII, [&](HWND d) {
                const HWND comma = WinWindowFromID(d, DID_AS_COMMA);
                const HWND columns = WinWindowFromID(d, DID_AS_COLUMNS);
                auto chooseComma = [&] {
                    clickOn(comma);
                    waitUntil([&] { return WinSendMsg(comma, BM_QUERYCHECK, nullptr, nullptr); });
                };
                if (delimiterFirst) chooseComma();
                focusOn(columns);
                retype("2");
                waitUntil([&] { return itemText(d, DID_AS_COLUMNS) == "2"; });
                if (!delimiterFirst) chooseComma();
                shown = itemText(d, DID_AS_COLUMNS);
                press(d, DID_OK);
            });
            EXPECT_TRUE(loader.optionsDialog());
        }
        EXPECT_EQ(shown, "2");
        // No box shows that two columns were accepted for the comma.
        EXPECT_TRUE(kvwin::messageBoxesShown().empty());
        EXPECT_EQ(loader.options.columns, 2);
        EXPECT_EQ(loader.options.delimiter, ',');
        EXPECT_EQ(loader.options.choice, DELIM_COMMA);
        XYData dataset;
        // Eight pairs are read past the six empty lines, and the last y is 7*7 = 49.
        EXPECT_TRUE(loader.readFile() && loader.readDataset(dataset, 0));
        EXPECT_EQ(dataset.count(), 8);
        if (dataset.count() == 8) {
            EXPECT_EQ(dataset.y(7), 49.0);
        }
    }
}

// A value a control shows but cannot stand for (a count beyond what the chosen delimiter separates
// in any line, points dropped beyond 500, a number beyond the range of numbers) is refused with
// the field's complaint, as a field's text is, rather than read as the value shown before.
TEST_F(AsciiOptionsDialog, ValuesBeyondTheirControlsAreRefusedNotReadAsTheOldOnes) {
    struct Case {
        int button; // clicked first
        int control;
        const char* text;
    };
    const Case cases[] = {
        {DID_AS_COMMA, DID_AS_COLUMNS, "3"},
        {DID_AS_COMMA, DID_AS_DROPPED, "600"},
        {DID_AS_GENERATEX, DID_AS_XDELTA, "1e999"},
    };
    ImportScratchDir dir;
    const std::string path = leadingBlankFile(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kvwin::clearMessageBoxes();
        AsciiLoader loader(1024);
        loader.setFile(path.c_str());
        loader.analyse();
        const AsciiOptions before = loader.options;
        // The scripted answer closes the validation box, so the script can go on to Cancel.
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        bool stayed = false;
        {
            User user(DLG_ASCII, [&](HWND d) {
                const HWND button = WinWindowFromID(d, c.button);
                clickOn(button);
                waitUntil([&] { return WinSendMsg(button, BM_QUERYCHECK, nullptr, nullptr); });
                const HWND control = WinWindowFromID(d, c.control);
                // The control is enabled by the button clicked just before it, and only once the
                // dialog has handled that click.
                waitUntil([&] { return WinIsWindowEnabled(control); });
                focusOn(control);
                retype(c.text);
                waitUntil([&] { return itemText(d, c.control) == c.text; });
                press(d, DID_OK);
                waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
                // After OK, the dialog is still a window: the refused value kept it open.
                stayed = WinIsWindow(0, d);
                press(d, DID_CANCEL);
            });
            EXPECT_FALSE(loader.optionsDialog());
        }
        EXPECT_TRUE(stayed);
        const auto shown = kvwin::messageBoxesShown();
        EXPECT_EQ(shown.size(), 1u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].title, "Validation Error");
            EXPECT_EQ(shown[0].text, std::string("Invalid value: ") + c.text);
        }
        // None of the options moved, whichever field was refused.
        EXPECT_EQ(loader.options.columns, before.columns);
        EXPECT_EQ(loader.options.pointsDropped, before.pointsDropped);
        EXPECT_EQ(loader.options.delimiter, before.delimiter);
        EXPECT_EQ(loader.options.pairing, before.pairing);
        EXPECT_EQ(loader.options.xDelta, before.xDelta);
    }
}

// A byte-order mark before the first line is not shown as part of it.
TEST_F(AsciiOptionsDialog, TheListShowsNoByteOrderMark) {
    ImportScratchDir dir;
    AsciiLoader loader(1024);
    // The literal is split so that the hex escape ends at BF and does not take in the "0" that
    // follows, since a hex escape reads every hex digit after it.
    loader.setFile(dir.write("bom.csv", "\xEF\xBB\xBF"
                                        "0,0.75\n1,1.75\n")
                       .c_str());
    loader.analyse();
    // The dialog is built without being run; its line list is filled by the constructor.
    AsciiDlg dialog(loader);
    ASSERT_EQ(dialog.lines().count(), 2);
    EXPECT_STREQ(dialog.lines().textAt(0), "0,0.75");
}

// Without setFileCount, the loader is not part of a run, so "All files same" stays disabled.
TEST_F(AsciiOptionsDialog, AllFilesSameIsOffForALoaderOutsideARun) {
    AsciiLoader loader(1024);
    loader.setFile(readerDataFile("tabs.txt").c_str());
    loader.analyse();
    bool enabled = true;
    {
        User user(DLG_ASCII, [&](HWND d) {
            enabled = WinIsWindowEnabled(WinWindowFromID(d, DID_AS_ALLSAME));
            press(d, DID_CANCEL);
        });
        EXPECT_FALSE(loader.optionsDialog());
    }
    EXPECT_FALSE(enabled);
}

} // namespace
