// The program's Quit while an experiment window has its plate open with a changed template set
// (on the headless backend): the plate's save question is answered in a message box on the
// plate's thread, and the program's end goes on from that answer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "experiment/datatoolmakers.h"
#include "experiment/expwindow.h"
#include "experiment/tests/experimenttestsupport.h"
#include "experiment/tests/programrun.h"
#include "graphics/rect.h"
#include "plate/mptemplates.h"
#include "plate/ui/platewindow.h"
#include "plate/ui/windowplateui.h"
#include "platform/headless.h"
#include "platform/pmframewin.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/pmclasses.h"
#include "pmframe/pmthread.h"
#include "pmframe/programfiles.h"
#include "resources/experimentres.h"
#include "resources/kalvorres.h"
#include "shell/kalvapp.h"
#include "shell/kalvwin.h"

namespace {

using exptest::ProgramRunTest;
using exptest::pumpUntil;

constexpr const char* TemplateQuestion =
    "Microtitre plate template <unnamed> has not been saved.  Save now?";

// The plate as the command makes it, its template set changed at once (on the plate's thread).
PmWinBase* changedPlate(ExpWinRec* record) {
    auto* plate = new PlateWindow(record);
    plate->model().templateSet().modified = 1;
    return plate;
}

class PlateQuitTest : public ProgramRunTest {
protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        setDataToolMaker(IDM_SPECIAL_MICROPLATE, &changedPlate, ExpWindow::KeyPlate);
        previousUi_ = setPlateUi(&windowsUi_);
        kvwin::clearMessageBoxes();
    }
    void TearDown() override {
        setPlateUi(previousUi_);
        setDataToolMaker(IDM_SPECIAL_MICROPLATE, nullptr, 0);
        kvwin::clearMessageBoxes();
        ProgramRunTest::TearDown();
    }

    // An experiment window of twelve datasets (changed and never saved when modified) with its
    // plate open on the plate's thread.
    static ExpWindow* windowWithPlate(KalvWin& main, bool modified) {
        auto* e = new Experiment();
        e->name = "/data/quitplate.expm";
        for (int i = 0; i < 12; ++i)
            e->insert(exptest::generated(("well" + std::to_string(i)).c_str(), 3,
                                         [i](int k) { return 10.0 * i + k; }));
        e->selection.setSize(e->count() + 1);
        e->modified = modified ? 1 : 0;
        auto* w = new ExpWindow(e, main.window());
        if (!exptest::settle(*w)) return nullptr;
        w->onCommand(IDM_SPECIAL_MICROPLATE, CMDSRC_MENU);
        auto* thread =
            w->threads().count() == 1 ? dynamic_cast<PmThread*>(w->threads().at(0)) : nullptr;
        if (!thread || !pumpUntil([&] { return thread->windowHandle() != 0; })) return nullptr;
        return w;
    }

    // File > Quit, then the loop as the program runs it until WM_QUIT comes or the time is up:
    // whether the program ended.
    static bool quitEnds(KalvWin& main, std::chrono::milliseconds within) {
        WinPostMsg(main.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_QUIT),
                   MPFROM2SHORT(CMDSRC_MENU, 0));
        const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        const auto end = std::chrono::steady_clock::now() + within;
        QMSG q{};
        while (std::chrono::steady_clock::now() < end) {
            if (!WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
                DosSleep(1);
                continue;
            }
            if (q.msg == WM_QUIT) return true;
            WinDispatchMsg(hab, &q);
        }
        return false;
    }

    static std::vector<std::string> questions() {
        std::vector<std::string> texts;
        for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
            texts.push_back(box.text);
        return texts;
    }

    // The program's own questions: message boxes.
    WindowPlateUi windowsUi_;
    PlateUi* previousUi_ = nullptr;
};

// No to the plate's question ends the plate and goes on to the experiment's own question; No
// there too, and the program ends with the first Quit.
TEST_F(PlateQuitTest, NoToTheTemplateQuestionLetsTheFirstQuitEndTheProgram) {
    run([&](KalvWin& main) {
        ExpWindow* w = windowWithPlate(main, true);
        ASSERT_NE(w, nullptr);
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        EXPECT_TRUE(quitEnds(main, std::chrono::seconds(20)));
        const std::vector<std::string> asked = questions();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], TemplateQuestion);
        EXPECT_NE(asked[1].find("has changed.  Save now?"), std::string::npos) << asked[1];
    });
}

// Cancel keeps the plate open and the program running; a later Quit asks again.
TEST_F(PlateQuitTest, CancelToTheTemplateQuestionKeepsThePlateAndTheProgram) {
    run([&](KalvWin& main) {
        ExpWindow* w = windowWithPlate(main, false);
        ASSERT_NE(w, nullptr);
        kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
        EXPECT_FALSE(quitEnds(main, std::chrono::milliseconds(1500)));
        ASSERT_EQ(w->threads().count(), 1);
        auto* thread = dynamic_cast<PmThread*>(w->threads().at(0));
        ASSERT_NE(thread, nullptr);
        EXPECT_FALSE(thread->ending());
        EXPECT_NE(thread->windowHandle(), 0u);
        EXPECT_EQ(questions(), std::vector<std::string>{TemplateQuestion});

        kvwin::scriptMessageBoxAnswer(MBID_NO);
        EXPECT_TRUE(quitEnds(main, std::chrono::seconds(20)));
        EXPECT_EQ(questions(), (std::vector<std::string>{TemplateQuestion, TemplateQuestion}));
    });
}

} // namespace
