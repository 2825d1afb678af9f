/*
 * Drives the load-types dialog through a scripted user and checks what it writes to the program's
 * type table. Each test starts from a fresh table with the default entries in its own scratch
 * directory. It then runs LoadTypesDlg::run while the user callback clicks and types in the open
 * dialog, and compares the file on disk with the text recorded at set-up. Message boxes are
 * intercepted: their answers are scripted before the run and the texts shown are read back
 * afterwards. The helpers wait until the dialog has filled its list and extension field before any
 * input is sent.
 */
#include "import/ui/loadtypesdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "import/filetypes.h"
#include "import/ftypeedits.h"
#include "import/loadtypes.h"
#include "import/tests/testfiles.h"
#include "platform/headless.h"
#include "platform/pmframewin.h"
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

// Returns the file's bytes unchanged, line ends included, or an empty string when the file cannot
// be opened.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A click in the middle of the dialog's extension field, which then holds the typed text.
// Waits until the dialog has filled its list and shows the first line's extension.
void waitFilled(HWND dialog) {
    // Both conditions are checked because the list can hold lines before the field shows the
    // selected line's extension.
    waitUntil([&] {
        return WinSendDlgItemMsg(dialog, DID_FTYPES_LIST, LM_QUERYITEMCOUNT, nullptr, nullptr) !=
                   0 &&
               !itemText(dialog, DID_FTYPES_EXTENSION).empty();
    });
}

// Replaces the extension field's text by real mouse and key input, as a user would.
void retype(HWND dialog, const char* text) {
    waitFilled(dialog);
    const HWND field = WinWindowFromID(dialog, DID_FTYPES_EXTENSION);
    SWP swp{};
    WinQueryWindowPos(field, &swp);
    // The point is the field's centre in field coordinates, mapped to the desktop because the
    // click is sent at screen level.
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(field, HWND_DESKTOP, &p, 1);
    input().click(1, p.x, p.y);
    // Keys go to the focused window, so typing has to wait until the click has moved the focus
    // into the field.
    waitUntil([&] { return WinQueryFocus(HWND_DESKTOP) == field; });
    keys({VK_END});
    // End followed by twelve backspaces clears at most twelve characters, which covers every
    // extension these tests put in the field.
    for (int i = 0; i < 12; ++i) keys({VK_BACKSPACE});
    type(text);
    // The field shows the text exactly as typed (lower case here); upper-casing shows only once a
    // line is added or stored.
    waitUntil([&] { return itemText(dialog, DID_FTYPES_EXTENSION) == text; });
}

// The program's table in a directory of its own, written with the default entries.
class LoadTypesDialog : public windowsupport::WindowTest {
protected:
    // Clears boxes left by earlier tests, so the counts and texts seen here come from this test
    // only.
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
        types_ = std::make_unique<LoadTypes>((dir_.dir() + "/kalvor").c_str(), "/data/");
        // Building the list over the table's path writes the default table, and original_ records
        // that text as the baseline every test compares against.
        FTypeList made(table().c_str());
        original_ = fileText(table());
    }
    void TearDown() override {
        // The default type list is shared program state, so resetting it keeps one test's edits
        // out of the next.
        dftList() = DFTList();
        WindowTest::TearDown();
    }
    std::string table() const { return types_->typeTablePath().text(); }
    // Returns the texts of the message boxes shown so far, in order, and clears the record so a
    // later call sees only new boxes.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : kvwin::messageBoxesShown()) texts.push_back(box.text);
        kvwin::clearMessageBoxes();
        return texts;
    }

    ImportScratchDir dir_;
    std::unique_ptr<LoadTypes> types_;
    std::string original_;
};

TEST_F(LoadTypesDialog, ListsTheTableAndStoresAnEditedExtensionOnOk) {
    std::string tutsimShown, firstLine;
    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            char line[64] = {};
            WinSendDlgItemMsg(d, DID_FTYPES_LIST, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof line),
                              MPFROMP(line));
            firstLine = line;
            // Two steps down from the first line reach the third line, Tutsim's, whose extension
            // is DAT.
            keys({VK_DOWN, VK_DOWN}); // the list has the focus: down to Tutsim
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "DAT"; });
            tutsimShown = itemText(d, DID_FTYPES_EXTENSION);
            retype(d, "txt");
            press(d, DID_OK);
        });
        EXPECT_TRUE(LoadTypesDlg::run(*types_));
    }
    // A list line pads the name to a fixed column before the extension: "* PETD", then 24 blanks,
    // then "TD".
    EXPECT_EQ(firstLine, "* PETD" + std::string(24, ' ') + "TD");
    EXPECT_EQ(tutsimShown, "DAT");
    // The edited line keeps its other fields and takes the extension upper-cased, and no DAT is
    // left anywhere in the table.
    EXPECT_NE(fileText(table()).find("13; 1; TXT; Tutsim\n"), std::string::npos);
    EXPECT_EQ(fileText(table()).find("DAT"), std::string::npos);
}

TEST_F(LoadTypesDialog, AddsAndRemovesAsciiExtensionsOnly) {
    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            retype(d, "csv");
            press(d, DID_FTYPES_ADD);
            // The new line is selected and shown (upper-cased).
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "CSV"; });
            press(d, DID_OK);
        });
        EXPECT_TRUE(LoadTypesDlg::run(*types_));
    }
    const std::string added = fileText(table());
    // An extension added on an Ascii entry is appended after the defaults with the fields "1024;
    // 1" and the extension upper-cased.
    EXPECT_EQ(added, original_ + "1024; 1; CSV; Ascii\n");

    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            waitFilled(d);
            // PETD is the first line after filling, and Remove leaves it in place; Add with TD
            // adds nothing, because TD is already present.
            press(d, DID_FTYPES_REMOVE); // on PETD: nothing
            press(d, DID_FTYPES_ADD);    // "TD" is there already: nothing
            keys({VK_END});              // the CSV line
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "CSV"; });
            press(d, DID_FTYPES_REMOVE);
            // The line before it is shown.
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "ASC"; });
            press(d, DID_OK);
        });
        EXPECT_TRUE(LoadTypesDlg::run(*types_));
    }
    // Removing the added line restores the original bytes exactly, so saving neither reorders nor
    // reformats the other lines.
    EXPECT_EQ(fileText(table()), original_);
}

TEST_F(LoadTypesDialog, CancelAndUnchangedOkLeaveTheFileAlone) {
    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            retype(d, "xyz");
            press(d, DID_FTYPES_ADD);
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "XYZ"; });
            keys({VK_HOME});
            press(d, DID_CANCEL);
        });
        // Cancel discards the added XYZ line and run answers false.
        EXPECT_FALSE(LoadTypesDlg::run(*types_));
    }
    EXPECT_EQ(fileText(table()), original_);
    {
        User user(DLG_LOADTYPES, [&](HWND d) { press(d, DID_OK); });
        // OK with nothing changed also answers false and leaves the file as it was.
        EXPECT_FALSE(LoadTypesDlg::run(*types_));
    }
    EXPECT_EQ(fileText(table()), original_);
}

TEST_F(LoadTypesDialog, RefusesSeparatorsAndBlanksInAnExtension) {
    // One scripted answer is queued for each of the two refusals expected below.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            // An extension containing a semicolon is refused, since the semicolon separates the
            // fields of a table line.
            retype(d, "a;b");
            press(d, DID_FTYPES_ADD);
            waitUntil([] { return kvwin::messageBoxesShown().size() == 1; });
            retype(d, "a b");
            // The check on OK refuses the blank and keeps the dialog open, so Cancel is still
            // needed to end the run.
            press(d, DID_OK); // refused: the dialog stays
            waitUntil([] { return kvwin::messageBoxesShown().size() == 2; });
            press(d, DID_CANCEL);
        });
        EXPECT_FALSE(LoadTypesDlg::run(*types_));
    }
    // Both refusals show the same text, and the table is left untouched.
    EXPECT_EQ(boxTexts(), std::vector<std::string>(2, ftypeedits::BadExtensionText));
    EXPECT_EQ(fileText(table()), original_);
}

TEST_F(LoadTypesDialog, ATableThatCannotBeWrittenIsReportedAndAnswersFalse) {
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_LOADTYPES, [&](HWND d) {
            // The table's place is taken by a directory while the dialog is open.
            std::filesystem::remove(table());
            std::filesystem::create_directory(table());
            retype(d, "csv");
            press(d, DID_FTYPES_ADD);
            waitUntil([&] { return itemText(d, DID_FTYPES_EXTENSION) == "CSV"; });
            press(d, DID_OK);
        });
        EXPECT_FALSE(LoadTypesDlg::run(*types_));
    }
    const auto boxes = kvwin::messageBoxesShown();
    // A failed save shows exactly one error box naming the path, and run answers false.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Kalvor Error");
    EXPECT_EQ(boxes[0].text, "Unable to save file " + table() + ".");
}

} // namespace
