// A tool on a thread of its own (as the plate window runs), with a stand-in window: made on its
// thread through the record, counted as a job of the experiment window, and ending when the
// experiment window is asked to close.

#include <gtest/gtest.h>

#include <atomic>

#include "experiment/expwinthread.h"
#include "experimenttestsupport.h"
#include "platform/pmdos.h"
#include "pmframe/pmmessages.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/statusbar.h"

namespace {

using namespace exptest;

std::atomic<TID> madeIn{0};
std::atomic<ExpWinRec*> madeWith{nullptr};

// The stand-in: asked whether it may close by its thread's owner, it ends its own loop.
class StandIn : public PmWindowCol {
public:
    StandIn() { setPreviousProc(WinDefWindowProc); }
    bool canClose(int reason) override {
        if (reason == static_cast<int>(UM_THREAD_DONE)) {
            WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
            return false;
        }
        return true;
    }
};

PmWinBase* makeStandIn(ExpWinRec* record) {
    auto* w = new StandIn;
    madeIn = currentThreadId();
    madeWith = record;
    windowsupport::createFor(*w, HWND_OBJECT);
    return w;
}

class ExpWinThreadTest : public windowsupport::WindowTest {};

TEST_F(ExpWinThreadTest, EachThreadMakesItsWindowAndTheCloseWaitsForThem) {
    ScriptedCoreUi ui;
    ScopedCoreUi scoped(ui);
    ExpWindow w(experimentOf("/data/plate.expm", {}), 0);
    ASSERT_TRUE(settle(w));
    auto* first = new ExpWinThread(ExpWindow::KeyPlate, &w, makeStandIn, nullptr);
    auto* second = new ExpWinThread(ExpWindow::KeyPlate, &w, makeStandIn, nullptr);
    EXPECT_EQ(std::string(first->name().text()), "Microtitre Plate: /data/plate.expm");
    w.startThread(first);
    w.startThread(second);
    ASSERT_TRUE(pumpUntil([&] { return first->window() && second->window(); }));
    EXPECT_NE(madeIn.load(), currentThreadId());
    EXPECT_EQ(first->record().owner(), &w);
    EXPECT_EQ(first->record().tool(), first->window());
    EXPECT_EQ(w.toolCount(), 0) << "thread tools are not among the window's tools";

    // The close asks the thread windows, which end their loops; it is refused until the threads
    // are gone, then agreed.
    EXPECT_FALSE(w.canClose(0));
    EXPECT_EQ(std::string(w.statusLine()->text().text()),
              "Cannot close window while background processes are active.");
    ASSERT_TRUE(pumpUntil([&] { return w.threads().count() == 0; }));
    EXPECT_TRUE(w.canClose(0));
}

} // namespace
