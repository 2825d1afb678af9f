// Experiment > Residuals as a user meets it, and the residual job on its thread: residuals into
// this experiment, a new experiment or a data window, datasets without a usable fit, the window
// answering while the job runs, a job stopped on its way, and the same work with threads off.

#include <condition_variable>
#include <mutex>

#include "core/xybas.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/resdlg.h"
#include "dataedit/resthread.h"
#include "dataedit/tests/replotressupport.h"
#include "experiment/datagraph.h"
#include "experiment/datawindow.h"
#include "resources/dataedit-replotres.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::click;
using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using exptest::pumpUntil;
using exptest::settle;
using replotres::fittedLine;
using replotres::TestMain;
using usersupport::User;
using usersupport::waitUntil;

class ResidualJourney : public replotres::ReplotResTest {
protected:
    // "/d/res/kin.expm": a with y = 2x + 1 fitted as b = 0.5 (residuals 0.5), b with y = x
    // (y 0 at x 0) fitted as b = 0.25 (residuals -0.25 for every point).
    ExpWindow* openWindow() {
        Experiment* e =
            exptest::experimentOf("/d/res/kin.expm", {fittedLine("a", 4, 2, 1, 0.5, 1),
                                                      fittedLine("b", 4, 1, 0, 0.25, 2)});
        auto* w = new ExpWindow(e, main->window());
        EXPECT_TRUE(settle(*w));
        return w;
    }
    // Experiment > Residuals with the user's actions, then the job's end.
    void residuals(ExpWindow& w, const std::function<void(HWND)>& actions) {
        {
            User user(DLG_RESIDUALS, actions);
            w.onCommand(IDM_EXPERIMENT_RESIDUALS, 0);
        }
        ASSERT_TRUE(settle(w));
    }
};

TEST_F(ResidualJourney, IntoThisExperimentOpensThePlotSelector) {
    ExpWindow* w = openWindow();
    residuals(*w, [](HWND d) {
        // The first dataset current, its status shown, a new experiment at start.
        EXPECT_EQ(itemText(d, DID_RS_STATUS), "a Status:  Fitted");
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(d, DID_RS_NEWEXP, BM_QUERYCHECK, 0, 0)), 1);
        press(d, DID_RS_NONE);
        waitUntil([d] { return !itemEnabled(d, DID_OK); });
        EXPECT_EQ(itemText(d, DID_RS_STATUS), "");
        press(d, DID_RS_ALL);
        waitUntil([d] { return itemEnabled(d, DID_OK); });
        click(d, DID_RS_ORIGINAL);
        press(d, DID_OK);
    });
    Experiment& e = *w->experiment();
    ASSERT_EQ(e.count(), 4);
    EXPECT_STREQ(e.dataset(2)->name.text(), "Residual_a");
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    EXPECT_STREQ(e.dataset(3)->name.text(), "Residual_b");
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{-0.25, -0.25, -0.25, -0.25}));
    EXPECT_TRUE(e.modified);
    // The new datasets reach the plot only through the plot selector.
    EXPECT_TRUE(w->findTool(ExpWindow::KeyPlotSelector));
    EXPECT_EQ(w->dataGraph()->datasets().count(), 2);
    EXPECT_EQ(status(*w), "Ready");
}

TEST_F(ResidualJourney, ProportionalIntoANewExperimentDropsZeroYAndRefusesANameInUse) {
    ExpWindow* w = openWindow();
    main->inUse.push_back("/d/res/Residuals_kin.expm");
    residuals(*w, [this](HWND d) {
        press(d, DID_RS_ALL);
        click(d, DID_RS_PROPORTIONAL);
        // Residuals run before: their experiment is still open.
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        press(d, DID_OK);
        waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
        main->inUse.clear();
        press(d, DID_OK);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Experiment name /d/res/Residuals_kin.expm is "
                                                   "in use.  Please select another name."});
    ASSERT_TRUE(pumpUntil([&] { return main->opened.size() == 1; }));
    Experiment& made = *main->opened[0];
    EXPECT_STREQ(made.name.text(), "/d/res/Residuals_kin.expm");
    EXPECT_TRUE(made.modified);
    ASSERT_EQ(made.count(), 2);
    // a: 0.5 / (2x + 1); b: y = 0 at x = 0 is dropped, then -0.25 / x.
    EXPECT_EQ(ysOf(*made.dataset(0)), (std::vector<double>{0.5, 0.5 / 3, 0.1, 0.5 / 7}));
    EXPECT_EQ(ysOf(*made.dataset(1)), (std::vector<double>{-0.25, -0.125, -0.25 / 3}));
    EXPECT_EQ(made.dataset(1)->x(0), 1.0);
    EXPECT_TRUE(made.selection.test(0) && made.selection.test(1));
    // This experiment is untouched.
    EXPECT_EQ(w->experiment()->count(), 2);
    EXPECT_FALSE(w->experiment()->modified);
}

TEST_F(ResidualJourney, IntoADataWindowLeavesTheExperimentAlone) {
    ExpWindow* w = openWindow();
    residuals(*w, [](HWND d) {
        click(d, DID_RS_DATAWINDOW);
        press(d, DID_OK);
    });
    ASSERT_EQ(w->dataWindows().size(), 1u);
    const DColBase& shown = dynamic_cast<DataWindow*>(w->dataWindows()[0])->dataGraph()->datasets();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_STREQ(shown.dataset(0)->name.text(), "Residual_a");
    EXPECT_TRUE(shown.dataset(0)->flags & DF_OWNED);
    EXPECT_EQ(w->experiment()->count(), 2);
    EXPECT_FALSE(w->experiment()->modified);
    EXPECT_FALSE(w->findTool(ExpWindow::KeyPlotSelector));
}

TEST_F(ResidualJourney, DatasetsWithoutAFitGiveNothingAndSaySo) {
    // Models never parsed cannot be evaluated: no residual, no change, no plot selector.
    Experiment* e = exptest::experimentOf("/d/res/raw.expm",
                                          {exptest::generated("a", 4, [](int i) { return i; }),
                                           exptest::generated("b", 4, [](int i) { return i; })});
    auto* w = new ExpWindow(e, main->window());
    ASSERT_TRUE(settle(*w));
    residuals(*w, [](HWND d) {
        EXPECT_EQ(itemText(d, DID_RS_STATUS), "a Status:  Not fitted");
        press(d, DID_RS_ALL);
        click(d, DID_RS_ORIGINAL);
        press(d, DID_OK);
    });
    EXPECT_EQ(e->count(), 2);
    EXPECT_FALSE(e->modified);
    EXPECT_FALSE(w->findTool(ExpWindow::KeyPlotSelector));
    EXPECT_EQ(status(*w), ResThread::NoResidualsText);
}

TEST_F(ResidualJourney, AnExperimentWithoutDatasetsOpensNoDialog) {
    auto* w = new ExpWindow(exptest::experimentOf("/d/res/empty.expm", {}), main->window());
    ASSERT_TRUE(settle(*w));
    w->onCommand(IDM_EXPERIMENT_RESIDUALS, 0);
    EXPECT_FALSE(ResDlg::run(nullptr));
    EXPECT_FALSE(ResDlg::run(w->experiment()));
}

// A job that stops, once it holds the window's mutex, until the test lets it go.
class GatedResThread : public ResThread {
public:
    using ResThread::ResThread;
    void open() {
        std::lock_guard<std::mutex> hold(m_);
        open_ = true;
        cv_.notify_all();
    }
    bool waitHolding() {
        std::unique_lock<std::mutex> hold(m_);
        return cv_.wait_for(hold, std::chrono::seconds(20), [this] { return holding_; });
    }

protected:
    void whileHoldingLock() override {
        std::unique_lock<std::mutex> hold(m_);
        holding_ = true;
        cv_.notify_all();
        cv_.wait(hold, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool holding_ = false;
    bool open_ = false;
};

class ResidualJob : public ResidualJourney {
protected:
    // A window on one dataset of 100,000 points (drawn on a draw thread), fitted as y = x + 1
    // for data y = x + 3: residuals 2.
    ExpWindow* openBigWindow() {
        Experiment* e =
            exptest::experimentOf("/d/res/big.expm", {fittedLine("big", 100000, 1, 3, 1, 1)});
        auto* w = new ExpWindow(e, main->window());
        EXPECT_TRUE(settle(*w));
        return w;
    }
    static Bitlist first() {
        Bitlist b(1);
        b.set(0);
        return b;
    }
};

TEST_F(ResidualJob, TheWindowAnswersWhileTheJobRunsAndTheResultArrivesAfter) {
    ExpWindow* w = openBigWindow();
    auto* job = new GatedResThread(w->experiment(), first(), 0, false);
    w->startThread(job);
    ASSERT_TRUE(job->waitHolding());
    // The job holds the mutex: the window shows its status and sets up its menu. (A paint
    // would wait for the mutex: the plot reads the datasets under it.)
    ASSERT_TRUE(pumpUntil([&] { return status(*w) == ResThread::CalculatingText; }));
    WinSendMsg(w->window(), WM_INITMENU, MPFROMSHORT(IDM_EXPERIMENT), nullptr);
    EXPECT_TRUE(
        WinIsMenuItemEnabled(WinWindowFromID(w->frame(), FID_MENU), IDM_EXPERIMENT_RESIDUALS));
    exptest::pumpWaiting();
    EXPECT_EQ(w->experiment()->count(), 1);
    job->open();
    ASSERT_TRUE(settle(*w));
    WinInvalidateRect(w->window(), nullptr, FALSE);
    ASSERT_TRUE(settle(*w));
    Experiment& e = *w->experiment();
    ASSERT_EQ(e.count(), 2);
    const XYBas& r = *e.dataset(1);
    ASSERT_EQ(r.count(), 100000);
    EXPECT_EQ(r.y(0), 2.0);
    EXPECT_EQ(r.y(99999), 2.0);
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(w->findTool(ExpWindow::KeyPlotSelector));
    EXPECT_EQ(status(*w), "Ready");
}

TEST_F(ResidualJob, AJobStoppedOnItsWayLeavesTheExperimentAsItWas) {
    ExpWindow* w = openBigWindow();
    auto* job = new GatedResThread(w->experiment(), first(), 0, false);
    w->startThread(job);
    ASSERT_TRUE(job->waitHolding());
    job->kill();
    job->open();
    // Waits for the job to end and deletes it, without its completion.
    w->threads().stopAll();
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(w->experiment()->count(), 1);
    EXPECT_FALSE(w->experiment()->modified);
    EXPECT_FALSE(w->findTool(ExpWindow::KeyPlotSelector));
}

TEST_F(ResidualJob, WithThreadsOffTheSameWorkRunsAtOnce) {
    ExpWindow* w = openBigWindow();
    struct ThreadsOff {
        ThreadsOff() { setThreadsAllowed(false); }
        ~ThreadsOff() { setThreadsAllowed(true); }
    } off;
    // Into a new experiment: the job's status text, still waiting in the queue when the job
    // ended, does not outlast it.
    w->startThread(new ResThread(w->experiment(), first(), 1, false));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(status(*w), "Ready");
    ASSERT_EQ(main->opened.size(), 1u);
    EXPECT_EQ(main->opened[0]->dataset(0)->y(0), 2.0);
    // Into this experiment.
    w->startThread(new ResThread(w->experiment(), first(), 0, false));
    ASSERT_TRUE(settle(*w));
    Experiment& e = *w->experiment();
    ASSERT_EQ(e.count(), 2);
    EXPECT_EQ(e.dataset(1)->y(50000), 2.0);
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(w->findTool(ExpWindow::KeyPlotSelector));
}

} // namespace
