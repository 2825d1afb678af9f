// Message boxes and file dialogs: titles, icons and answers of both families, the default owner,
// the file dialog wrappers, the modeless message window and the core's window seam.

#include <string>

#include "core/coreui.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "pmframe/framecoreui.h"
#include "pmframe/messageboxes.h"
#include "pmframe/messagewindow.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmwindow.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// Gives every test a 1024×768 headless desktop, empty records of message boxes and file dialogs,
// and a visible owner window made active, so a box shown without an owner can be checked against
// that window.
class MessageBoxesTest : public WindowTest {
protected:
    // The records are cleared before the owner is made, so nothing left by an earlier test is
    // counted. The owner is made active last, which makes it the owner every box falls back on.
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
        kvwin::clearMessageBoxes();
        kvwin::clearFileDialogsShown();
        owner_.reset(new PmWindow("KvMsgOwner", "Owner"));
        ASSERT_TRUE(owner_->create(FCF_TITLEBAR, WS_VISIBLE, 0));
        PmApp::setActiveWindow(owner_.get());
    }
    // The owner is destroyed before the base TearDown runs, so the window is gone before the
    // windowing the base set up is taken down.
    void TearDown() override {
        owner_.reset();
        WindowTest::TearDown();
    }
    // Returns the one box shown since the last clear, then clears the record so the next check
    // starts empty. With none shown, the size expectation fails and a default record comes back,
    // so the caller's comparisons fail instead of reading an empty vector.
    kvwin::MessageBoxRecord onlyBox() {
        auto shown = kvwin::messageBoxesShown();
        EXPECT_EQ(shown.size(), 1u);
        kvwin::clearMessageBoxes();
        return shown.empty() ? kvwin::MessageBoxRecord{} : shown.front();
    }
    std::unique_ptr<PmWindow> owner_;
};

// Each case scripts the platform's answer, calls the function, and checks both the mapped return
// and the box as shown. Worked mappings from the table: askYesNo turns MBID_YES into 1 and MBID_NO
// or MBID_ERROR into 0; askYesNoCancel turns MBID_CANCEL and MBID_ERROR into -1.
TEST_F(MessageBoxesTest, EachFunctionShowsItsTitleAndIconAndMapsTheAnswer) {
    struct Case {
        const char* name;
        std::function<long()> call;
        ULONG scripted;
        long expected;
        const char* title;
        ULONG style;
    };
    const Case cases[] = {
        {"showMessage", [] { return long(showMessage("text")); }, MBID_OK, MBID_OK,
         "Kalvor Message", MB_OK},
        {"showError", [] { return long(showError("text")); }, MBID_OK, MBID_OK, "Kalvor Error",
         MB_OK | MB_ERROR},
        {"askYesNo yes", [] { return long(askYesNo("text")); }, MBID_YES, 1, "Kalvor query ...",
         MB_YESNO | MB_QUERY},
        {"askYesNo no", [] { return long(askYesNo("text")); }, MBID_NO, 0, "Kalvor query ...",
         MB_YESNO | MB_QUERY},
        {"askYesNo error", [] { return long(askYesNo("text")); }, MBID_ERROR, 0, "Kalvor query ...",
         MB_YESNO | MB_QUERY},
        {"askYesNoDefaultNo yes", [] { return long(askYesNoDefaultNo("text")); }, MBID_YES, 1,
         "Kalvor query ...", MB_YESNO | MB_QUERY | MB_DEFBUTTON2},
        {"askYesNoDefaultNo no", [] { return long(askYesNoDefaultNo("text")); }, MBID_NO, 0,
         "Kalvor query ...", MB_YESNO | MB_QUERY | MB_DEFBUTTON2},
        {"askYesNoCancel yes", [] { return long(askYesNoCancel("text")); }, MBID_YES, 1,
         "Kalvor query ...", MB_YESNOCANCEL | MB_QUERY},
        {"askYesNoCancel no", [] { return long(askYesNoCancel("text")); }, MBID_NO, 0,
         "Kalvor query ...", MB_YESNOCANCEL | MB_QUERY},
        {"askYesNoCancel cancel", [] { return long(askYesNoCancel("text")); }, MBID_CANCEL, -1,
         "Kalvor query ...", MB_YESNOCANCEL | MB_QUERY},
        {"askYesNoCancel error", [] { return long(askYesNoCancel("text")); }, MBID_ERROR, -1,
         "Kalvor query ...", MB_YESNOCANCEL | MB_QUERY},
        {"messageBox", [] { return long(messageBox("text")); }, MBID_OK, MBID_OK, "A Message ...",
         MB_OK | MB_INFORMATION},
        {"messageBox caption", [] { return long(messageBox("text", "Panel")); }, MBID_OK, MBID_OK,
         "Panel", MB_OK | MB_INFORMATION},
        {"queryYesNo", [] { return long(queryYesNo("text")); }, MBID_YES, 1, "A query ...",
         MB_YESNO | MB_QUERY},
        {"queryYesNoCancel", [] { return long(queryYesNoCancel("text")); }, MBID_NO, 0,
         "A query ...", MB_YESNOCANCEL | MB_QUERY},
    };
    for (const Case& c : cases) {
        // The answer is scripted before the call because the box is answered while it is shown,
        // inside the call.
        kvwin::scriptMessageBoxAnswer(c.scripted);
        EXPECT_EQ(c.call(), c.expected) << c.name;
        const auto box = onlyBox();
        EXPECT_EQ(box.title, c.title) << c.name;
        EXPECT_EQ(box.style, c.style) << c.name;
        EXPECT_EQ(box.text, "text") << c.name;
        EXPECT_EQ(box.owner, owner_->window()) << c.name; // the active window by default
    }
}

// An Escape pressed in a three-way question answers -1, the same value as Cancel, in both
// families.
TEST_F(MessageBoxesTest, EscapeInTheSaveQuestionAnswersMinusOne) {
    kvwin::scriptMessageBoxKey(VK_ESC);
    EXPECT_EQ(askYesNoCancel("Save changes to run1.expm?"), -1);
    kvwin::scriptMessageBoxKey(VK_ESC);
    EXPECT_EQ(queryYesNoCancel("Replace?"), -1);
}

// An owner passed in explicitly wins over the active window that the fixture set.
TEST_F(MessageBoxesTest, AnOwnerGivenIsTheBoxsOwner) {
    PmWindow other("KvMsgOwner", "Other");
    ASSERT_TRUE(other.create(FCF_TITLEBAR, WS_VISIBLE, 0));
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    showMessage("hello", other.window());
    EXPECT_EQ(onlyBox().owner, other.window());
}

// Both confirmations answer true without showing a box when the file is missing. Once the file
// exists, the scripted answer decides. Each text is compared exactly as its function builds it.
TEST_F(MessageBoxesTest, OverwriteQuestionsOnlyForFilesThatExist) {
    testsupport::TempDir dir("msgoverwrite");
    const std::string missing = dir.file("missing.txt");
    EXPECT_TRUE(confirmOverwrite(missing.c_str()));
    EXPECT_TRUE(confirmReplace(missing.c_str()));
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());

    const std::string present = dir.file("present.txt");
    testsupport::writeFile(present, "x");
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    EXPECT_FALSE(confirmOverwrite(present.c_str()));
    auto box = onlyBox();
    EXPECT_EQ(box.text, "File " + present + " exists.  OK to overwrite?");
    EXPECT_EQ(box.title, "Kalvor query ...");
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    EXPECT_TRUE(confirmReplace(present.c_str()));
    box = onlyBox();
    EXPECT_EQ(box.text, "File" + present + " exist.  Replace?");
    EXPECT_EQ(box.title, "A query ...");
}

TEST_F(MessageBoxesTest, ErrorBoxBeepsFirstAndShowsTheInformationIcon) {
    clearBeepLog();
    bool boxBeforeBeep = true;
    // The handler notes whether a box was already recorded when the beep came; false afterwards
    // means the beep came first.
    setBeepHandler([&](ULONG, ULONG) { boxBeforeBeep = !kvwin::messageBoxesShown().empty(); });
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    errorBox("Bad axis.");
    // The handler is removed before the checks because it captures a local by reference, and a
    // later beep must not reach it.
    setBeepHandler(nullptr);
    EXPECT_FALSE(boxBeforeBeep);
    const auto beeps = beepLog();
    ASSERT_EQ(beeps.size(), 1u);
    // The beep is 1800 Hz for 100 ms, and the box is titled "Error:" with the information icon,
    // not the error icon.
    EXPECT_EQ(beeps[0].frequency, 1800u);
    EXPECT_EQ(beeps[0].duration, 100u);
    const auto box = onlyBox();
    EXPECT_EQ(box.title, "Error:");
    EXPECT_EQ(box.style, MB_OK | MB_INFORMATION);
}

// A call on a handle that is no window leaves an error, and only its low 16 bits make the code
// shown. Each helper below is preceded by its own failing call, so every helper reads an error
// left just before it.
TEST_F(MessageBoxesTest, PlatformErrorsShowTheirCode) {
    // A failing call leaves its error code.
    auto fail = [] { WinSetWindowText(static_cast<HWND>(0xDEAD00), "x"); };
    fail();
    const ERRORID error = WinGetLastError(PmApp::hab());
    // A zero code would make the expected text the same whatever the helpers read, so the test
    // stops here.
    ASSERT_NE(error & 0xFFFF, 0u);
    const std::string code = "Error code: " + std::to_string(error & 0xFFFF);

    fail();
    EXPECT_EQ(std::string(pmErrorText().text()), code);
    fail();
    Str text;
    lastPmErrorText(text);
    EXPECT_EQ(std::string(text.text()), code);

    fail();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    // pmErrorBox puts the given text before the code; called with no text, it shows the code
    // alone. The title is "Error:" here and "Kalvor Error" for showLastPmError.
    pmErrorBox("Error creating panel: ");
    auto box = onlyBox();
    EXPECT_EQ(box.text, "Error creating panel: " + code);
    EXPECT_EQ(box.title, "Error:");

    fail();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    pmErrorBox();
    EXPECT_EQ(onlyBox().text, code);

    fail();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    showLastPmError();
    box = onlyBox();
    EXPECT_EQ(box.text, code);
    EXPECT_EQ(box.title, "Kalvor Error");
}

// Each of the four wrappers is run twice. Cancelled, it answers false and leaves the result as it
// was; accepted, it answers true and writes the chosen name joined to the pattern's directory.
TEST_F(MessageBoxesTest, FileDialogsAnswerTheChosenNameOrLeaveTheResultAlone) {
    testsupport::TempDir dir("msgfiledlg");
    const std::string pattern = dir.file("*.txt");
    using Dialog = bool (*)(const char*, const char*, Str&, HWND);
    struct Case {
        const char* name;
        Dialog dialog;
        bool save;
    };
    const Case cases[] = {{"askSaveFileName", askSaveFileName, true},
                          {"askOpenFileName", askOpenFileName, false},
                          {"saveFileDialog", saveFileDialog, true},
                          {"openFileDialog", openFileDialog, false}};
    for (const Case& c : cases) {
        kvwin::clearFileDialogsShown();
        Str result("unchanged");
        // Scripts a cancelled dialog.
        kvwin::scriptFileDialog(false, "");
        EXPECT_FALSE(c.dialog("Export Data", pattern.c_str(), result, 0)) << c.name;
        EXPECT_EQ(std::string(result.text()), "unchanged") << c.name;

        kvwin::scriptFileDialog(true, "result.txt");
        EXPECT_TRUE(c.dialog("Export Data", pattern.c_str(), result, 0)) << c.name;
        EXPECT_EQ(std::string(result.text()), dir.file("result.txt")) << c.name;

        // Two dialogs per case, because the record is cleared at the top of each pass. The dialog
        // is given only the pattern's last part, "*.txt", and its OK text depends on whether it
        // saves.
        const auto shown = kvwin::fileDialogsShown();
        ASSERT_EQ(shown.size(), 2u) << c.name;
        EXPECT_EQ(shown[0].title, "Export Data");
        EXPECT_EQ(shown[0].okText, c.save ? "Sa~ve" : "~Open");
        EXPECT_EQ(shown[0].saveAs, c.save);
        EXPECT_EQ(shown[0].pattern, "*.txt");
    }
    // No wrapper shows a message box, whichever way it ends.
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());

    // A name too long for the dialog's field is not cut: the dialog opens without one.
    const std::string tooLong = dir.file(std::string(FILEDLG_CCHFULLFILE, 'a'));
    kvwin::clearFileDialogsShown();
    kvwin::scriptFileDialog(false, "");
    Str result;
    EXPECT_FALSE(askSaveFileName("Save", tooLong.c_str(), result));
    ASSERT_EQ(kvwin::fileDialogsShown().size(), 1u);
    // Only the first dialog is checked: its initial name holds none of the name's letters.
    EXPECT_EQ(kvwin::fileDialogsShown()[0].initialName.find("aaaa"), std::string::npos);
}

// The size comes from the desktop. Width is 1024 / 2 = 512; height is 768 / 2.4 = 320 plus 64 per
// line, so 384 for one line. The window is centred: x = (parent width - 512) / 2.
TEST_F(MessageBoxesTest, MessageWindowShowsItsLinesCentredOverItsParent) {
    std::unique_ptr<MessageBox> box(showMessageWindow("Working..."));
    ASSERT_NE(box->frame(), 0u);
    EXPECT_EQ(box->lineCount(), 1u);
    EXPECT_TRUE(WinIsWindowVisible(box->frame()));
    SWP pos{};
    WinQueryWindowPos(box->frame(), &pos);
    // Half the desktop wide; 768 / 2.4 + 1 × 768 / 12 high.
    EXPECT_EQ(pos.cx, 512);
    EXPECT_EQ(pos.cy, static_cast<LONG>(768 / 2.4 + 64));
    RECTL parent{};
    WinQueryWindowRect(WinQueryWindow(box->frame(), QW_PARENT), &parent);
    EXPECT_EQ(pos.x, (parent.xRight - pos.cx) / 2);
    EXPECT_EQ(pos.y, (parent.yTop - pos.cy) / 2);

    char text[64] = {};
    WinQueryWindowText(box->lineWindow(1), sizeof text, text);
    EXPECT_EQ(std::string(text), "Working...");
    // The first line's window has the id 2000.
    EXPECT_EQ(WinQueryWindowUShort(box->lineWindow(1), QWS_ID), 2000);
    // setLine accepts only 1 up to lineCount, so 0 and 2 are refused on a one-line box.
    EXPECT_FALSE(box->setLine(2, "no second line"));
    EXPECT_FALSE(box->setLine(0, "x"));
    box->setText("Done.");
    WinQueryWindowText(box->lineWindow(1), sizeof text, text);
    EXPECT_EQ(std::string(text), "Done.");

    // Five lines are asked for and three are made; the height grows to 320 + 3 × 64 = 512.
    MessageBox three(5, "Import", "first", HWND_DESKTOP);
    EXPECT_EQ(three.lineCount(), 3u); // never more than three
    EXPECT_TRUE(three.setLine(3, "third"));
    EXPECT_FALSE(three.setLine(4, "fourth"));
    WinQueryWindowPos(three.frame(), &pos);
    EXPECT_EQ(pos.cy, static_cast<LONG>(768 / 2.4 + 3 * 768 / 12));

    // With no lines there is no line window, and every setLine is refused.
    MessageBox none(0, "Nothing", "x", HWND_DESKTOP);
    EXPECT_EQ(none.lineWindow(1), 0u);
    EXPECT_FALSE(none.setLine(1, "x"));
}

// The frame's UI is installed as the core's for this scope. The core's error then shows as a
// "Kalvor Error" box with the error icon, and its three-way question maps No to 0 and Escape to
// -1.
TEST_F(MessageBoxesTest, TheCoresQuestionsBecomeMessageBoxes) {
    ScopedCoreUi scoped(frameCoreUi());
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    coreUi().showError("Unable to read file x.");
    auto box = onlyBox();
    EXPECT_EQ(box.title, "Kalvor Error");
    EXPECT_EQ(box.text, "Unable to read file x.");
    EXPECT_EQ(box.style, MB_OK | MB_ERROR);

    kvwin::scriptMessageBoxAnswer(MBID_NO);
    EXPECT_EQ(coreUi().askYesNoCancel("Save changes?"), 0);
    EXPECT_EQ(onlyBox().title, "Kalvor query ...");
    kvwin::scriptMessageBoxKey(VK_ESC);
    EXPECT_EQ(coreUi().askYesNoCancel("Save changes?"), -1);
    // The Escape box was never taken by onlyBox, so it is cleared here; otherwise the emptiness
    // check at the end would fail.
    kvwin::clearMessageBoxes();

    // The experiment windows' calls do nothing here.
    bool readOnly = false;
    EXPECT_EQ(coreUi().chooseExperimentFiles(readOnly, true), nullptr);
    EXPECT_EQ(coreUi().frameHandle(nullptr), 0u);
    WindowRect rect{1, 2, 3, 4};
    EXPECT_FALSE(coreUi().frameRect(nullptr, rect));
    // frameRect answers false and leaves the rectangle exactly as given.
    EXPECT_EQ(rect, (WindowRect{1, 2, 3, 4}));
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
}

TEST_F(MessageBoxesTest, TheFatalErrorBoxShowsThenEndsTheProcess) {
    // The threadsafe style re-runs the test binary for the child, so the child does not start from
    // the parent's windowing state. The process must exit with 255; the empty pattern accepts any
    // output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScopedCoreUi scoped(frameCoreUi());
            kvwin::scriptMessageBoxAnswer(MBID_OK);
            fatalError("Equation index out of range.");
        },
        ::testing::ExitedWithCode(255), "");
}

} // namespace
