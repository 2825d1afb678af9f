// The program's main window with experiment windows (on the headless backend): an opened file
// shows in an experiment window, and the windows of the last run come back as experiment windows
// at their rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "experiment/datagraph.h"
#include "experiment/expdefdlg.h"
#include "experiment/expwindow.h"
#include "experimenttestsupport.h"
#include "graphics/rect.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/winmgr.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/pmclasses.h"
#include "pmframe/programfiles.h"
#include "pmframe/tests/usersupport.h"
#include "programrun.h"
#include "resources/expdialogs.h"
#include "shell/exploadthread.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace {

using namespace exptest;

class ProgramTest : public ProgramRunTest {
protected:
    static ExpWindow* onlyWindow(KalvWin& main) {
        return main.windows().count() == 1 ? dynamic_cast<ExpWindow*>(main.windows().at(0))
                                           : nullptr;
    }
    ScratchDir dir{"program"};
};

TEST_F(ProgramTest, OpenedFilesShowInExperimentWindowsThatComeBackNextTime) {
    const std::string file = dir.file("kinetics.expm");
    {
        Experiment e;
        e.name = file.c_str();
        e.insert(generated("a", 50, [](int i) { return i * i; }));
        e.insert(generated("b", 50, [](int i) { return 2 * i; }));
        e.selection.setSize(3);
        ASSERT_TRUE(e.save());
    }
    SWP placed{};
    run([&](KalvWin& main) {
        main.startThread(openExperimentFile(main.window(), file.c_str(), false));
        ASSERT_TRUE(pumpUntil([&] { return onlyWindow(main) != nullptr; }));
        ExpWindow* w = onlyWindow(main);
        ASSERT_TRUE(settle(*w));
        EXPECT_EQ(w->dataGraph()->datasets().count(), 2);
        EXPECT_EQ(std::string(w->title().text()),
                  "Plot: " + std::string(Str(file.c_str()).upper().text()));
        EXPECT_EQ(w->windowList(), &main.windowMenu());
        WinSetWindowPos(w->frame(), HWND_TOP, 30, 40, 600, 420, SWP_MOVE | SWP_SIZE);
        pumpWaiting();
        WinQueryWindowPos(w->frame(), &placed);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    // The next start reopens it in an experiment window at its rectangle.
    run([&](KalvWin& main) {
        ASSERT_TRUE(pumpUntil([&] { return onlyWindow(main) != nullptr; }));
        ExpWindow* w = onlyWindow(main);
        ASSERT_TRUE(settle(*w));
        EXPECT_EQ(std::string(w->experiment()->name.text()), file);
        EXPECT_EQ(w->dataGraph()->datasets().count(), 2);
        SWP swp{};
        WinQueryWindowPos(w->frame(), &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                  (std::vector<LONG>{placed.x, placed.y, placed.cx, placed.cy}));
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(ProgramTest, TheDefinitionRefusesTheNameOfAnotherOpenExperiment) {
    const std::string first = dir.file("first.expm");
    run([&](KalvWin& main) {
        auto* one = new ExpWindow(experimentOf(first.c_str(), {}), main.window());
        auto* two = new ExpWindow(experimentOf(dir.file("second.expm").c_str(), {}), main.window());
        ASSERT_TRUE(settle(*one));
        ASSERT_TRUE(settle(*two));
        kvwin::clearMessageBoxes();
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        ExpDefDlg dlg(*two->experiment());
        dlg.name().setText("first");
        {
            usersupport::User user(DLG_EXPDEF, [](HWND d) {
                WinPostMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
                usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
                WinPostMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                           MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
            });
            EXPECT_EQ(dlg.runModal(), DID_CANCEL);
        }
        const auto& shown = kvwin::messageBoxesShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text,
                  "Experiment name " + first + " is in use.  Please select another name.");
        EXPECT_EQ(std::string(two->experiment()->name.text()), dir.file("second.expm"));
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
}

// The program's end asks each changed experiment in turn: a Yes saves the first, a Cancel at the
// second keeps the program, and the first window then shows a saved experiment.
TEST_F(ProgramTest, AnEndRefusedAfterASaveLeavesTheSavedWindowUnmarked) {
    const std::string first = dir.file("first.expm");
    run([&](KalvWin& main) {
        auto* one = new ExpWindow(experimentOf(first.c_str(), {}), main.window());
        auto* two = new ExpWindow(experimentOf(dir.file("second.expm").c_str(), {}), main.window());
        ASSERT_TRUE(settle(*one));
        ASSERT_TRUE(settle(*two));
        one->noteChange(true, false);
        two->noteChange(true, false);
        kvwin::clearMessageBoxes();
        kvwin::scriptMessageBoxAnswer(MBID_YES);
        kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
        EXPECT_FALSE(main.canClose(WM_CLOSE));
        EXPECT_EQ(kvwin::messageBoxesShown().size(), 2u);
        EXPECT_TRUE(std::filesystem::exists(first));
        EXPECT_EQ(std::string(one->title().text()),
                  "Plot: " + std::string(Str(first.c_str()).upper().text()));
        EXPECT_EQ(std::string(two->title().text()).back(), '*');
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(kvwin::messageBoxesShown().size(), 3u);
}

// Whether the window stands above each of the others among the desktop's children.
bool inFrontOf(HWND window, const std::vector<HWND>& others) {
    std::vector<HWND> order;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e)) order.push_back(h);
    WinEndEnumWindows(e);
    const auto at = [&](HWND h) {
        return std::find(order.begin(), order.end(), h) - order.begin();
    };
    return std::all_of(others.begin(), others.end(), [&](HWND o) { return at(window) < at(o); });
}

// While the program's end asks whether to save a changed experiment, another experiment window's
// File > Close, and its frame's close, are refused as the main window's closes are: the window
// asked comes to the front with its question and the alarm sounds, and the window stays. Whatever
// comes forward meanwhile stays behind the question, which keeps the keyboard: the main window, as
// a window manager's focus falls back to it when a window goes, and the other window, clicked. The
// other window had closed and the main window had come up over the question, still waiting
// behind it.
TEST_F(ProgramTest, WhileTheEndAsksAnotherWindowsCloseIsRefusedAndTheQuestionStaysInFront) {
    // After each step: who is active, whether the question stands in front of the windows, the
    // alarms so far and the windows open.
    std::vector<std::string> seen;
    run([&](KalvWin& main) {
        auto* changed =
            new ExpWindow(experimentOf(dir.file("changed.expm").c_str(), {}), main.window());
        auto* other =
            new ExpWindow(experimentOf(dir.file("other.expm").c_str(), {}), main.window());
        ASSERT_TRUE(settle(*changed));
        ASSERT_TRUE(settle(*other));
        changed->noteChange(true, false);
        const std::vector<HWND> frames{main.frame(), changed->frame(), other->frame()};
        const HWND otherClient = other->window();
        const HWND otherFrame = other->frame();
        kvwin::clearMessageBoxes();
        // Runs in the loop of the question.
        kvwin::postCall(main.window(), [&] {
            pumpWaiting();
            const HWND question = WinQueryActiveWindow(HWND_DESKTOP);
            const auto note = [&](const char* what) {
                pumpWaiting();
                seen.push_back(std::string(what) +
                               (WinQueryActiveWindow(HWND_DESKTOP) == question
                                    ? ": question active"
                                    : ": question inactive") +
                               (inFrontOf(question, frames) ? ", in front, " : ", behind, ") +
                               std::to_string(kvwin::headlessDriver()->beeps().size()) +
                               " alarms, " + std::to_string(main.windows().count()) + " windows");
            };
            kvwin::headlessDriver()->clearBeeps();
            WinSendMsg(otherClient, WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr);
            note("File > Close");
            WinSendMsg(otherClient, WM_CLOSE, nullptr, nullptr);
            note("frame's close");
            kvwin::hostActivated(main.frame(), kvwin::activationCount());
            note("main window from the host");
            WinSetActiveWindow(HWND_DESKTOP, otherFrame);
            note("other window activated");
            WinPostMsg(question, WM_CLOSE, nullptr, nullptr); // Cancel: the end is refused
        });
        EXPECT_FALSE(main.canClose(WM_CLOSE));
        EXPECT_EQ(kvwin::messageBoxesShown().size(), 1u);
        EXPECT_EQ(main.windows().count(), 2);
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        WinPostMsg(main.window(), WM_CLOSE, nullptr, nullptr);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "File > Close: question active, in front, 1 alarms, 2 windows",
                        "frame's close: question active, in front, 2 alarms, 2 windows",
                        "main window from the host: question active, in front, 2 alarms, 2 windows",
                        "other window activated: question active, in front, 2 alarms, 2 windows"}));
}

} // namespace
