/*
 * Drives the main window's client through its message protocol with three experiment windows open
 * and checks each answer, then checks how closing windows moves the focus and fills the Recall
 * history. ProtocolTest's SetUp installs a window maker that wraps every experiment the main
 * window opens in a TestExpWindow writing to log, so made holds the windows in opening order and
 * log records what the main window did to them. openThree has to run inside runApp, because it
 * sends UM_OPEN_EXPERIMENT to the live main window.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/dcolbase.h"
#include "foundation/stringcol.h"
#include "shell/exploadthread.h"
#include "shell/shellcoreui.h"
#include "shell/tests/apptestsupport.h"

namespace {

using windowsupport::pumpWaiting;

// An object a window hands to the main window to delete.
struct Reported : BaseObj {
    // The destructor sets the flag, so a test can see that the main window deleted the object it
    // was handed.
    explicit Reported(bool* gone) : gone_(gone) {}
    ~Reported() override { *gone_ = true; }
    BaseObj* clone() const override { return nullptr; }
    bool* gone_;
};

struct CountingThread : Thread {
    // Counts its runs through the pointer, so the test can tell that UM_START_THREAD ran it
    // exactly once.
    explicit CountingThread(int* runs) : Thread("Counting", 0, 0, nullptr, nullptr), runs_(runs) {}
    int32_t run() override {
        ++*runs_;
        return 0;
    }
    int* runs_;
};

// Three windows on experiments with 2, 0 and 3 datasets; the first and third saved to files.
class ProtocolTest : public AppTest {
protected:
    std::vector<std::string> log;
    std::vector<TestExpWindow*> made;

    void openThree(KalvWin& main) {
        // Experiment two has no datasets and is not saved, so it has no file, while one and three
        // do.
        const int datasets[] = {2, 0, 3};
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            auto* e = new Experiment();
            e->name = dir.file(std::string(names[i]) + ".expm").c_str();
            for (int d = 0; d < datasets[i]; ++d) e->insert(makeDataset("d", {0, 1}, {1, 2}));
            if (i != 1) {
                ASSERT_TRUE(e->save());
            }
            // Each message hands the experiment over; the maker set in SetUp records a window, so
            // made reaches three only if every open got that far.
            WinSendMsg(main.window(), UM_OPEN_EXPERIMENT, e, nullptr);
        }
        ASSERT_EQ(made.size(), 3u);
    }
    void SetUp() override {
        AppTest::SetUp();
        // Installed after AppTest::SetUp, with the fixture captured, so every window the main
        // window makes logs into log and lands in made.
        KalvWin::setWindowMaker([this](Experiment* e, HWND client) {
            made.push_back(new TestExpWindow(e, client, &log));
        });
    }
};

TEST_F(ProtocolTest, EachMessageIsAnsweredAsTheProtocolSays) {
    runApp([&](KalvWin& main) {
        openThree(main);
        ScriptedCoreUi ui;
        ScopedCoreUi scoped(ui);
        const HWND client = main.window();
        ExpWindowLink* one = made[0];
        ExpWindowLink* three = made[2];
        // An upper-case spelling of one's file name, answered 0 below: the name check ignores
        // case.
        Str otherCase(dir.file("ONE.expm").c_str());
        Str freeName(dir.file("four.expm").c_str());
        bool reportedGone = false;
        int runs = 0;

        // The message and its two parameters, the expected LONG answer (negative when the answer
        // is a pointer and is not compared), and an optional check on the raw result.
        struct Case {
            const char* what;
            ULONG msg;
            MPARAM mp1;
            MPARAM mp2;
            long result;
            std::function<void(MRESULT)> check;
        };
        // The cases run in order and share state: the third expects the activation left by the
        // second, since a next without a window activates nothing.
        const std::vector<Case> cases = {
            {"next after the last is the first", IDM_WINDOW_NEXT, three, nullptr, 0,
             [&](MRESULT) { EXPECT_EQ(log.back(), "one activate"); }},
            {"previous before the first is the last", IDM_WINDOW_PREVIOUS, one, nullptr, 0,
             [&](MRESULT) { EXPECT_EQ(log.back(), "three activate"); }},
            {"next without a window does nothing", IDM_WINDOW_NEXT, nullptr, nullptr, 0,
             [&](MRESULT) { EXPECT_EQ(log.back(), "three activate"); }},
            {"a name differing in case is taken", UM_IS_NAME_FREE, &otherCase, nullptr, 0, {}},
            {"a new name is free", UM_IS_NAME_FREE, &freeName, nullptr, 1, {}},
            {"a changed experiment redraws the list", UM_EXP_CHANGED, one, nullptr, 0, {}},
            {"a reported child is deleted", UM_CHILD_CLOSED, new Reported(&reportedGone), nullptr,
             0, [&](MRESULT) { EXPECT_TRUE(reportedGone); }},
            {"a null child is ignored", UM_CHILD_CLOSED, nullptr, nullptr, 0, {}},
            {"the window count", UM_WINDOW_COUNT, nullptr, nullptr, 3, {}},
            {"the names of all experiments", UM_OTHER_EXP_NAMES, nullptr, nullptr, -1,
             [&](MRESULT r) {
                 // The returned collection is the caller's to delete; with no experiment given it
                 // holds all three names.
                 std::unique_ptr<Stringcol> names(static_cast<Stringcol*>(PVOIDFROMMR(r)));
                 ASSERT_NE(names, nullptr);
                 EXPECT_EQ(names->count(), 3);
             }},
            {"the names of the others", UM_OTHER_EXP_NAMES, one, nullptr, -1,
             [&](MRESULT r) {
                 std::unique_ptr<Stringcol> names(static_cast<Stringcol*>(PVOIDFROMMR(r)));
                 // Giving one leaves two and three, in opening order, so two comes first.
                 ASSERT_EQ(names->count(), 2);
                 EXPECT_STREQ(names->textAt(0), dir.file("two.expm").c_str());
             }},
            {"the other windows, not owned", UM_OTHER_WINDOWS, three, nullptr, -1,
             [&](MRESULT r) {
                 std::unique_ptr<ExpWinList> others(static_cast<ExpWinList*>(PVOIDFROMMR(r)));
                 ASSERT_EQ(others->count(), 2);
                 // owning() is false: the list holds the windows without owning them.
                 EXPECT_FALSE(others->owning());
                 EXPECT_EQ(others->at(0), one);
             }},
            {"the other experiments, not owned", UM_OTHER_EXPERIMENTS, one->experiment(), nullptr,
             -1,
             [&](MRESULT r) {
                 std::unique_ptr<Collection> others(static_cast<Collection*>(PVOIDFROMMR(r)));
                 ASSERT_EQ(others->count(), 2);
                 // With one left out, index 0 is two and index 1 is three.
                 EXPECT_EQ(others->at(1), three->experiment());
             }},
            {"the datasets of the others", UM_OTHER_DATASETS, one->experiment(), nullptr, -1,
             [&](MRESULT r) {
                 std::unique_ptr<TempDatacol> view(static_cast<TempDatacol*>(PVOIDFROMMR(r)));
                 ASSERT_NE(view, nullptr);
                 // Only three's three datasets: one is left out and two has none, so the view
                 // starts with three's first.
                 EXPECT_EQ(view->count(), 3);
                 EXPECT_EQ(view->at(0), three->experiment()->at(0));
             }},
            {"something that is no experiment is ignored", UM_OPEN_EXPERIMENT, &freeName, nullptr,
             1, [&](MRESULT) { EXPECT_EQ(made.size(), 3u); }},
            {"a null collection", UM_OPEN_EXPERIMENTS, nullptr, nullptr, 0, {}},
            {"an empty collection is deleted", UM_OPEN_EXPERIMENTS, new Collection(1, 0), nullptr,
             1, [&](MRESULT) { EXPECT_EQ(made.size(), 3u); }},
            {"a job is started", UM_START_THREAD, new CountingThread(&runs), nullptr, 0,
             [&](MRESULT) {
                 // The thread ends by itself; the main window's thread list emptying shows it was
                 // started and taken off when done.
                 EXPECT_TRUE(windowsupport::pumpUntil([&] { return main.threads().count() == 0; }));
                 EXPECT_EQ(runs, 1);
             }},
            {"the window list menu", UM_GET_WINDOW_LIST, nullptr, nullptr, -1,
             [&](MRESULT r) { EXPECT_EQ(PVOIDFROMMR(r), &main.windowMenu()); }},
            {"messages for experiment windows pass", UM_SHOW_TEXT, nullptr, nullptr, 0, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // WinSendMsg answers before it returns, so each check sees the state right after its
            // message.
            const MRESULT r = WinSendMsg(client, c.msg, c.mp1, c.mp2);
            if (c.result >= 0) {
                EXPECT_EQ(LONGFROMMR(r), c.result);
            }
            if (c.check) c.check(r);
        }

        // A definition cancelled answers 0 and leaves the experiment to its sender.
        auto* undefined = new Experiment();
        // An mp2 of 1 has the main window call defineExperiment first, once, as the log shows; no
        // window is made.
        EXPECT_EQ(LONGFROMMR(WinSendMsg(client, UM_OPEN_EXPERIMENT, undefined, MPFROMLONG(1))), 0);
        EXPECT_EQ(ui.logged("defineExperiment").size(), 1u);
        delete undefined;
        EXPECT_EQ(made.size(), 3u);

        // The application forwards the name question to the main window.
        std::unique_ptr<TempDatacol> viaApp(
            static_cast<TempDatacol*>(appRequestObject(UM_OTHER_DATASETS, 0, one->experiment())));
        ASSERT_NE(viaApp, nullptr);
        EXPECT_EQ(viaApp->count(), 3);
        // The core's own question goes the same way.
        std::unique_ptr<TempDatacol> viaCore(ShellCoreUi().otherDatasets(*three->experiment()));
        ASSERT_NE(viaCore, nullptr);
        EXPECT_EQ(viaCore->count(), 2);
        // TWO.asc matches two.expm: the check ignores case and extension, and counts the unsaved
        // window too.
        EXPECT_TRUE(isExperimentNameInUse(dir.file("TWO.asc").c_str(), false));
        // With true only the base name counts, so Three in another directory matches three.expm;
        // with false the directory must match too.
        EXPECT_TRUE(isExperimentNameInUse("/elsewhere/Three", true));
        EXPECT_FALSE(isExperimentNameInUse("/elsewhere/Three", false));
        EXPECT_FALSE(isExperimentNameInUse(dir.file("four.expm").c_str(), false));
        // Posted rather than sent, so the close is served after this body returns.
        WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
    });
}

TEST_F(ProtocolTest, AClosedWindowGoesToRecallWhenSavedAndTheFocusMovesOn) {
    runApp([&](KalvWin& main) {
        openThree(main);
        const HWND client = main.window();
        TestExpWindow* one = made[0];
        TestExpWindow* two = made[1];
        TestExpWindow* three = made[2];
        EXPECT_EQ(listCount(main), 3);
        // Never saved: Recall unchanged. Closed while the user works in another window (Merge's
        // "Delete after merge"): the keyboard stays there.
        one->activate();
        log.clear();
        // Sent straight to the client, the report deletes two without asking it to agree: the log
        // holds only its deletion.
        WinSendMsg(client, UM_WINDOW_CLOSED, static_cast<ExpWindowLink*>(two), nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"two deleted"}));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), one->frame());
        // Two was never saved, so nothing goes to the history.
        EXPECT_EQ(main.history().count(), 0);
        EXPECT_EQ(listCount(main), 2);

        // Closed by its own close box, active: the window reports itself, and the next window
        // gets the focus.
        three->activate();
        log.clear();
        // Closing by the frame runs three's own close check; pumpWaiting serves what that left
        // queued before the log is read.
        WinSendMsg(three->frame(), WM_CLOSE, nullptr, nullptr);
        pumpWaiting();
        EXPECT_EQ(log, (std::vector<std::string>{"three agree", "three deleted", "one activate"}));
        ASSERT_EQ(main.history().count(), 1);
        // The saved window's file name is what the history keeps.
        EXPECT_STREQ(main.history().entryAt(0)->fileName.text(), dir.file("three.expm").c_str());

        // The only window: the main window gets the focus.
        WinSendMsg(client, UM_WINDOW_CLOSED, static_cast<ExpWindowLink*>(one), nullptr);
        EXPECT_EQ(main.windows().count(), 0);
        // With no window left the focus goes to the main window's client.
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
        // One was saved, so its closing adds the second history entry.
        EXPECT_EQ(main.history().count(), 2);
        WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
    });
}

} // namespace
