// The fit dialog as a user drives it on an experiment window, headless: Go, Stop, 1 Cycle, Done,
// Cancel and Close, with the fit's numbers compared with the analysis core's own fit.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/fit/fitdialogtext.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrdata.h"
#include "experiment/fit/nlrobj.h"
#include "experiment/fitui/fitui.h"
#include "experiment/fitui/fitwindow.h"
#include "experiment/fitui/nlrdlg.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/drawtext.h"
#include "platform/uistyle.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/thread.h"
#include "resources/experimentres.h"
#include "resources/fituires.h"
#include "resources/kalvorres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::send;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

constexpr const char* ExpModel = "a*exp(-k*x)";

// The lines of the text that start with the prefix.
int countLines(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

// The lines that report a cycle, successful or failed.
int cycleLines(const std::string& log) {
    return countLines(log, "Cycle ") + countLines(log, "Minimization cycle  failed.");
}

// Holds the framework's threads at their start while it lives, as a loaded machine may keep a
// thread started a moment ago: what the dialog does meanwhile comes before the thread wakes.
class HeldThreadStarts {
public:
    HeldThreadStarts() { Thread::holdStarts(true); }
    ~HeldThreadStarts() { Thread::holdStarts(false); }
    HeldThreadStarts(const HeldThreadStarts&) = delete;
    HeldThreadStarts& operator=(const HeldThreadStarts&) = delete;
};

// Whether a text control of the dialog shows its text whole: the lines its paint breaks it into
// (at spaces, where its style breaks words; otherwise one line), each no wider than the control,
// and no more of them than its height holds.
testing::AssertionResult showsWhole(HWND dialog, ULONG id) {
    const HWND control = WinWindowFromID(dialog, id);
    RECTL r{};
    WinQueryWindowRect(control, &r);
    const std::string text = itemText(dialog, id);
    const HPS hps = WinGetPS(control);
    const kvui::Font font = kvui::prepare(hps, control);
    const bool breaks = (kvui::styleOf(control) & DT_WORDBREAK) != 0;
    int lines = 0;
    LONG widest = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end =
            breaks ? kvwin::breakLine(hps, text, start, r.xRight - r.xLeft) : text.size();
        widest = std::max(widest, kvui::textWidth(hps, text.substr(start, end - start)));
        start = end;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    WinReleasePS(hps);
    if (widest <= r.xRight - r.xLeft && lines * font.height <= r.yTop - r.yBottom)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "\"" << text << "\" takes " << lines << " lines, the widest " << widest
           << " pixels, in " << r.xRight - r.xLeft << " by " << r.yTop - r.yBottom;
}

// A window as it shows now, as the bytes of a PNG image.
std::string imageOf(HWND hwnd) {
    const std::string path =
        std::string(KALVOR_TEST_OUTPUT_DIR) + "/nlrdlg_list_" + std::to_string(getpid()) + ".png";
    if (!kvwin::headlessDriver()->savePng(hwnd, path)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// Whether the parameter list shows what it would draw from its values anew: a list painted before
// its values were all set shows numbers it does not hold.
testing::AssertionResult listShowsItsValues(HWND list) {
    const std::string shown = imageOf(list);
    WinInvalidateRect(list, nullptr, TRUE);
    WinUpdateWindow(list);
    if (!shown.empty() && shown == imageOf(list)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the list shows other numbers than its values";
}

// Whether the newest line of the fit log (its last line with text) stands whole in the log's view:
// the rows the field holds are its height less its border and its horizontal scroll bar, over the
// row height.
testing::AssertionResult newestLogLineInView(HWND dialog) {
    const HWND log = WinWindowFromID(dialog, DID_NLR_LOG);
    RECTL r{};
    WinQueryWindowRect(log, &r);
    const LONG rows = (r.yTop - r.yBottom - 4 - kvui::kScrollWidth) / kvui::rowHeight();
    auto send = [log](ULONG msg, LONG arg) {
        return LONGFROMMR(WinSendMsg(log, msg, MPFROMLONG(arg), nullptr));
    };
    const LONG first = send(MLM_LINEFROMCHAR, send(MLM_QUERYFIRSTCHAR, 0));
    LONG newest = send(MLM_QUERYLINECOUNT, 0) - 1;
    while (newest > 0 && send(MLM_QUERYLINELENGTH, send(MLM_CHARFROMLINE, newest)) <= 1) --newest;
    if (newest >= first && newest - first < rows) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "line " << newest << " in a view of " << rows << " rows from line " << first;
}

class FitDialog : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installFitTools();
    }

    // An experiment window on the datasets; every dataset selected.
    std::unique_ptr<ExpWindow> openWindow(Experiment* e) {
        e->selection.setSize(e->count() + 1);
        for (int i = 0; i < e->count(); ++i) e->selection.set(i);
        auto w = std::make_unique<ExpWindow>(e, 0);
        EXPECT_TRUE(settle(*w));
        return w;
    }

    NLRDlg* openFit(ExpWindow& w) {
        w.onCommand(IDM_EXPERIMENT_NONLINEARREGRESSIONS, 0);
        pumpWaiting();
        ExpWinRec* record = w.findTool(ExpWindow::KeyFit);
        return record ? static_cast<NLRDlg*>(record->tool()) : nullptr;
    }

    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
    }

    // A dataset y = a exp(-k x) + a small wobble, x = 0..n-1, with that model starting near it
    // (a 4.5, k 0.06).
    static DataObject* decay(const char* name, int n, double a, double k, double startA = 4.5,
                             double startK = 0.06) {
        DataObject* d = exptest::generated(
            name, n, [&](int i) { return a * std::exp(-k * i) + 0.01 * ((i * 7) % 5 - 2); });
        d->models.selectOrAdd("decay", ExpModel);
        Equation* m = d->currentModel();
        m->isValid(false, nullptr);
        m->findParam("a")->value = startA;
        m->findParam("k")->value = startK;
        return d;
    }

    // Six reads of a rise, "six", with A*exp(-k*x)+C starting at A -10, k 1, C 110: its first
    // cycles reject trials, and it takes more than two cycles.
    static DataObject* sixReads() {
        DataObject* d =
            makeDataset("six", {0, 1, 2, 4, 7, 11}, {100.5, 104.1, 107.9, 111.2, 113.6, 115.5});
        d->models.selectOrAdd("Decay", "A*exp(-k*x)+C");
        Equation* start = d->currentModel();
        start->isValid(true, nullptr);
        start->findParam("A")->value = -10;
        start->findParam("k")->value = 1;
        start->findParam("C")->value = 110;
        return d;
    }

    // Waits until the dialog is ready again with no cycle outstanding.
    static bool waitReady(NLRDlg& dlg) {
        return pumpUntil([&] { return dlg.state() == NLRDlg::Ready && !dlg.busy(); });
    }
    // Waits until a run has fitted every selected dataset (or they stopped) and the dialog is
    // ready again. A run of up to a thousand cycles passes the dialog and its thread to and fro
    // twice a cycle: in the sanitizer builds on a machine at a load of thirty and more, the hard
    // NIST starts took more than the usual twenty seconds, so a run has two minutes.
    static bool runToTheEnd(NLRDlg& dlg) {
        const HWND h = dlg.window();
        return pumpUntil(
                   [&] {
                       const std::string status = itemText(h, DID_NLR_STATUS);
                       return status == "Fitting of selected datasets is completed." ||
                              (status.rfind("Fitting of ", 0) == 0 &&
                               status.find(" stopped:  ") != std::string::npos);
                   },
                   std::chrono::minutes(2)) &&
               waitReady(dlg);
    }
    // Takes the fit thread's codes off the dialog's queue without handling them, until there are
    // n of them or the time is out; the messages taken.
    static std::vector<QMSG> takeCodes(HWND dialog, std::size_t n,
                                       std::chrono::milliseconds timeout) {
        const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::vector<QMSG> taken;
        while (taken.size() < n && std::chrono::steady_clock::now() < end) {
            QMSG q{};
            if (WinPeekMsg(hab, &q, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
                const int code = SHORT1FROMMP(q.mp1);
                EXPECT_TRUE(code == UM_FIT_CYCLE_DONE || code == UM_FIT_ITEM_DONE ||
                            code == UM_FIT_WAITING)
                    << code;
                taken.push_back(q);
            } else {
                DosSleep(1);
            }
        }
        return taken;
    }
    // Posts the messages back, in their order, for the dialog to handle.
    static void putBack(const std::vector<QMSG>& messages) {
        for (const QMSG& q : messages) WinPostMsg(q.hwnd, q.msg, q.mp1, q.mp2);
    }
    // Waits until the fit dialog has gone from the window.
    static bool toolClosed(ExpWindow& w) {
        return pumpUntil([&] { return !w.findTool(ExpWindow::KeyFit); });
    }
};

// NIST problems through the dialog, from both of the certificate's starts, with Max # Cycles 1000
// and Target Epsilon 1e-14 typed and used: the kept model is the core's fit of the same model at
// the same epsilon bit for bit, reaches the certified digits, and its confidence limits are the
// deviations times the root of the chi-square quantile for its parameter count at P 0.99.
// Misra1a from start 1 ends on ten failed cycles (and says it stopped), the second converges;
// MGH09 from start 1 needs about 350 cycles.
TEST_F(FitDialog, NistFitsThroughTheDialogGiveTheCoresNumbersAndKeepThem) {
    struct Case {
        const char* name;
        int start;
        double clFactor; // the root of the chi-square quantile for the parameter count at 0.99
    };
    for (const Case& c :
         {Case{"Misra1a", 2, 3.0348542587702925}, Case{"Misra1a", 1, 3.0348542587702925},
          Case{"MGH09", 2, 3.6437211935036427}, Case{"MGH09", 1, 3.6437211935036427}}) {
        SCOPED_TRACE(std::string(c.name) + " start " + std::to_string(c.start));
        const std::string name = c.name;
        nist::Problem problem;
        std::string error;
        ASSERT_TRUE(nist::readProblem(c.name, problem, error)) << error;
        const char* text = nist::findModel(c.name)->text;
        const int m = problem.params();
        auto param = [](const Equation& eq, int j) {
            return eq.findParam(("b" + std::to_string(j + 1)).c_str());
        };

        std::unique_ptr<DataObject> reference = nist::userDataset(problem, text);
        Equation& expected = *reference->currentModel();
        ASSERT_TRUE(expected.isValid(false, nullptr));
        ASSERT_TRUE(nist::setStart(expected, problem, c.start));
        EqnNLR core(&expected, 0.99);
        const bool converged = core.fit(1e-14, 1000);
        ASSERT_TRUE(core.storeResults());

        DataObject* d = nist::userDataset(problem, text).release();
        ASSERT_TRUE(nist::setStart(*d->currentModel(), problem, c.start));
        Experiment* e = exptest::experimentOf("/d/nist.expm", {d});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();

        // Opening: the texts, the parsing log, one dataset ready, nothing to keep yet.
        EXPECT_EQ(itemText(h, DID_NLR_EXPERIMENT), "Experiment: nist.expm");
        EXPECT_EQ(itemText(h, DID_NLR_ITEMSTATUS), name + " is ready for fitting.");
        EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Fitted: 0  Unfitted: 1  Errors: 0");
        EXPECT_EQ(dlg->logText().rfind("Begin equation parsing/validation:\n", 0), 0u);
        EXPECT_NE(dlg->logText().find("End equation parsing/validation.\n" + std::string(42, '=') +
                                      "\n\n"),
                  std::string::npos);
        EXPECT_TRUE(itemEnabled(h, DID_NLR_GO));
        EXPECT_FALSE(itemEnabled(h, DID_OK));
        EXPECT_FALSE(itemEnabled(h, DID_NLR_PVALUE));
        EXPECT_EQ(dlg->params().itemCount(), m);

        type(h, DID_NLR_MAXCYCLES, "1000");
        send(h, DID_NLR_USEMAX);
        EXPECT_EQ(e->maxCycles, 1000);
        type(h, DID_NLR_TARGET, "1e-14");
        send(h, DID_NLR_USEEPS);
        EXPECT_EQ(e->epsilon, 1e-14);
        send(h, DID_NLR_GO);
        EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Running " + name);
        EXPECT_EQ(itemText(h, DID_NLR_GO), "~Stop");
        EXPECT_FALSE(itemEnabled(h, DID_CANCEL));
        EXPECT_FALSE(itemEnabled(h, DID_NLR_MAXCYCLES));
        EXPECT_FALSE(itemEnabled(h, DID_NLR_DATASETS));
        ASSERT_TRUE(runToTheEnd(*dlg));

        const std::string log = dlg->logText();
        EXPECT_NE(log.find("\nCycle "), std::string::npos);
        EXPECT_EQ(log.find("Last pass @ lambda=0.\n") != std::string::npos, converged);
        // Ten failed cycles in a row end a fit that has not converged: it says it stopped.
        const std::string stopped = "10 minimization cycles in a row failed";
        EXPECT_NE(log.find("Fit of " + name +
                           (converged ? " completed." : " stopped:  " + stopped + ".") + "\n\n"),
                  std::string::npos);
        const FitNLR* fit = dlg->currentItem()->existingFitState();
        ASSERT_TRUE(fit);
        // The core counts its priming step; the cycles do not.
        EXPECT_EQ(fit->cycles(), core.cycles() - 1);
        // Done: the labels keep the end of the fit.
        EXPECT_EQ(itemText(h, DID_NLR_CYCLESLABEL), "# Cycles: " + std::to_string(fit->cycles()));
        EXPECT_EQ(itemText(h, DID_NLR_ITEMSTATUS),
                  converged ? name + ":  fitting completed."
                            : name + ":  fitting stopped, " + stopped + ".");
        // The parameter list shows the fitted values beside the start values.
        EXPECT_NEAR(dlg->params().currentValues()[0], param(expected, 0)->value,
                    1e-6 * std::fabs(param(expected, 0)->value));
        EXPECT_EQ(dlg->params().startValues()[0], problem.start(c.start)[0]);
        EXPECT_TRUE(itemEnabled(h, DID_OK));
        EXPECT_FALSE(e->modified);

        type(h, DID_NLR_PVALUE, "0.99");
        send(h, DID_OK);
        ASSERT_TRUE(toolClosed(*w));
        ASSERT_TRUE(settle(*w));
        const Equation& kept = *d->currentModel();
        const nist::Digits required = nist::requiredDigits({name, c.start});
        for (int j = 0; j < m; ++j) {
            SCOPED_TRACE("b" + std::to_string(j + 1));
            const EqnParam& p = *param(kept, j);
            EXPECT_EQ(p.value, param(expected, j)->value);
            EXPECT_EQ(p.sd, param(expected, j)->sd);
            EXPECT_EQ(p.cl, param(expected, j)->cl);
            EXPECT_NEAR(p.cl, p.sd * c.clFactor, 1e-6 * p.cl);
            EXPECT_GE(nist::digits(p.value, problem.certified[j]), required.params);
            EXPECT_GE(nist::digits(p.sd, problem.certifiedSd[j]), required.sd);
        }
        EXPECT_EQ(kept.chiSquare, expected.chiSquare);
        EXPECT_GE(nist::digits(kept.chiSquare, problem.certifiedRss), required.rss);
        EXPECT_EQ(e->pValue, 0.99);
        EXPECT_TRUE(e->modified);
    }
}

// Stop inside a run, then Go: the same item goes on, and the result is the uninterrupted one.
// Stop and Go pressed before the thread has woken (held at its start here) leave no extra release
// behind.
// A fit the window refuses says why in the dialog's two status lines, each readable whole: the
// refusal names the dataset and the window, and ran past the dialog's edge on one line.
TEST_F(FitDialog, ARefusalIsReadableWholeInBothStatusLines) {
    DataObject* d = decay("kinetics 2026-12-15 plate 3 well B12", 20, 5.0, 0.05);
    d->currentModel()->xFrom = 3.0f;
    d->currentModel()->xTo = 3.5f;
    Experiment* e = exptest::experimentOf("/d/refused.expm", {d});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_NLR_GO);
    ASSERT_TRUE(pumpUntil(
        [&] { return itemText(h, DID_NLR_STATUS).rfind("Fitting of kinetics", 0) == 0; }));
    ASSERT_TRUE(waitReady(*dlg));
    EXPECT_NE(itemText(h, DID_NLR_STATUS).find("holds 1 point"), std::string::npos);
    EXPECT_NE(itemText(h, DID_NLR_ITEMSTATUS).find("holds 1 point"), std::string::npos);
    EXPECT_TRUE(showsWhole(h, DID_NLR_STATUS));
    EXPECT_TRUE(showsWhole(h, DID_NLR_ITEMSTATUS));
    send(h, DID_CANCEL);
    pumpWaiting();
}

TEST_F(FitDialog, StopThenGoGoesOnWithTheSameItemAndEndsWithTheSameFit) {
    DataObject* reference = decay("ref", 400, 5.0, 0.05);
    std::unique_ptr<Experiment> refExp(exptest::experimentOf("/d/ref.expm", {reference}));
    EqnNLR core(reference->currentModel(), 0.95);
    core.fit(refExp->epsilon, 200);
    ASSERT_TRUE(core.storeResults());

    Experiment* e = exptest::experimentOf("/d/stop.expm", {decay("a", 400, 5.0, 0.05)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();

    {
        const HeldThreadStarts held;
        send(h, DID_NLR_GO);
        send(h, DID_NLR_GO); // Stop
        EXPECT_EQ(dlg->state(), NLRDlg::Ready);
        EXPECT_EQ(itemText(h, DID_NLR_GO), "~Go");
        send(h, DID_NLR_GO); // Go again while the first release is outstanding
        EXPECT_EQ(dlg->state(), NLRDlg::Run);
    }
    NLRObj* item = dlg->currentItem();
    ASSERT_TRUE(pumpUntil([&] { return item->existingFitState()->publishedCycles() >= 2; }));
    send(h, DID_NLR_GO); // Stop
    ASSERT_TRUE(waitReady(*dlg));
    const int stoppedAt = item->existingFitState()->cycles();
    pumpWaiting();
    EXPECT_EQ(item->existingFitState()->cycles(), stoppedAt);
    EXPECT_EQ(itemText(h, DID_NLR_CYCLESLABEL), "# Cycles: " + std::to_string(stoppedAt));
    EXPECT_EQ(cycleLines(dlg->logText()), stoppedAt);
    EXPECT_TRUE(itemEnabled(h, DID_OK));

    send(h, DID_NLR_GO);
    EXPECT_EQ(dlg->currentItem(), item);
    ASSERT_TRUE(runToTheEnd(*dlg));
    EXPECT_EQ(item->existingFitState()->cycles(), core.cycles() - 1);
    EXPECT_EQ(item->workingModel()->findParam("a")->value,
              reference->currentModel()->findParam("a")->value);
    EXPECT_EQ(item->workingModel()->findParam("k")->value,
              reference->currentModel()->findParam("k")->value);
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// Stop and Go while the code of the last release is posted but not handled yet, whichever code
// it is (the thread may have found the Stop before it woke): the Go makes no cycle of its own
// before the dialog has handled that code, which goes on. A Stop after that Go then leaves no
// cycle running once the dialog is ready, and it shows the fit's last cycle; without that Stop
// the run ends as usual.
TEST_F(FitDialog, GoBeforeThePostedCodeIsHandledMakesNoCycleOfItsOwn) {
    using std::chrono::milliseconds;
    for (const bool stopAgain : {true, false}) {
        SCOPED_TRACE(stopAgain ? "Go, Stop, Go, Stop" : "Go, Stop, Go");
        Experiment* e = exptest::experimentOf("/d/late.expm", {decay("a", 400, 5.0, 0.05)});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();

        send(h, DID_NLR_GO);
        if (!stopAgain) send(h, DID_NLR_GO); // Stop, maybe before the thread wakes
        NLRObj* item = dlg->currentItem();
        std::vector<QMSG> codes = takeCodes(h, 1, milliseconds(20000));
        ASSERT_EQ(codes.size(), 1u);
        if (stopAgain) send(h, DID_NLR_GO); // Stop
        send(h, DID_NLR_GO);                // Go
        const std::vector<QMSG> more = takeCodes(h, 1, milliseconds(300));
        EXPECT_TRUE(more.empty()) << "a cycle ran before the dialog handled the last code";
        codes.insert(codes.end(), more.begin(), more.end());
        putBack(codes);
        if (stopAgain) {
            send(h, DID_NLR_GO); // Stop
            ASSERT_TRUE(waitReady(*dlg));
            const int stoppedAt = item->existingFitState()->publishedCycles();
            EXPECT_EQ(stoppedAt, 1);
            EXPECT_FALSE(
                pumpUntil([&] { return item->existingFitState()->publishedCycles() != stoppedAt; },
                          milliseconds(300)))
                << "a cycle ran after the dialog was ready";
            EXPECT_EQ(itemText(h, DID_NLR_CYCLESLABEL), "# Cycles: " + std::to_string(stoppedAt));
            EXPECT_EQ(cycleLines(dlg->logText()), stoppedAt);
            send(h, DID_NLR_GO);
        }
        ASSERT_TRUE(runToTheEnd(*dlg));
        send(h, DID_CANCEL);
        ASSERT_TRUE(toolClosed(*w));
    }
}

// A dataset tool (Normalize, Transform, ...) changes the datasets under the window's lock while a
// run goes on: the cycle in progress ends before the tool gets the lock, and no cycle reads the
// dataset until the tool lets go. Under the thread sanitizer the tool's writes and the cycles'
// reads never meet.
TEST_F(FitDialog, AToolChangingTheDatasetWaitsForTheCycleAndTheFitForTheTool) {
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem("MGH09", problem, error)) << error;
    DataObject* d = nist::userDataset(problem, nist::findModel("MGH09")->text).release();
    ASSERT_TRUE(nist::setStart(*d->currentModel(), problem, 1));
    Experiment* e = exptest::experimentOf("/d/nist.expm", {d});
    e->maxCycles = 1000;
    e->epsilon = 1e-14;
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_NLR_GO);
    NLRObj* item = dlg->currentItem();
    ASSERT_TRUE(pumpUntil([&] { return item->existingFitState()->publishedCycles() >= 2; }));
    for (int round = 0; round < 3; ++round) {
        ExpLock lock(w.get());
        ASSERT_FALSE(item->existingFitState()->publishedDone());
        const int before = item->existingFitState()->publishedCycles();
        // What a tool does: the dataset rewritten, and put back.
        for (int k = 0; k < 20; ++k)
            for (int i = 0; i < d->count(); ++i) d->yArray[i] = -d->yArray[i];
        // The dialog goes on handling the thread's codes meanwhile.
        pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(item->existingFitState()->publishedCycles(), before) << "a cycle ran";
    }
    ASSERT_TRUE(pumpUntil([&] { return item->existingFitState()->publishedCycles() >= 4; }));
    send(h, DID_NLR_GO); // Stop
    ASSERT_TRUE(waitReady(*dlg));
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// Stop before the released thread wakes (held at its start here): the thread makes no cycle, and
// the dialog, told so, is idle again: Go and Cancel work, no cycle was logged.
TEST_F(FitDialog, StopBeforeTheThreadWakesLeavesTheDialogIdle) {
    Experiment* e = exptest::experimentOf("/d/wake.expm", {decay("a", 50, 5.0, 0.05)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    {
        const HeldThreadStarts held;
        send(h, DID_NLR_GO);
        send(h, DID_NLR_GO); // Stop
    }
    ASSERT_TRUE(waitReady(*dlg));
    EXPECT_EQ(cycleLines(dlg->logText()), 0);
    EXPECT_TRUE(itemEnabled(h, DID_CANCEL));
    send(h, DID_NLR_CYCLE);
    ASSERT_TRUE(waitReady(*dlg));
    EXPECT_EQ(cycleLines(dlg->logText()), 1);
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// Go typed with Enter fits every selected dataset, and Go, disabled at the end with the focus
// on it, hands the focus to Done: the keys work the dialog as before the run. Enter and Alt+O
// (D~one) keep the fit, Escape keeps nothing, Tab moves to an enabled item.
TEST_F(FitDialog, TheKeysWorkTheDialogAfterACompletedFitDisablesGo) {
    struct Case {
        const char* what;
        USHORT vk;   // a virtual key, or 0
        char letter; // with Alt, or 0
        bool closes;
        bool kept;
    };
    for (const Case& c :
         {Case{"Enter", VK_ENTER, 0, true, true}, Case{"Alt+O", 0, 'o', true, true},
          Case{"Escape", VK_ESC, 0, true, false}, Case{"Tab", VK_TAB, 0, false, false}}) {
        SCOPED_TRACE(c.what);
        Experiment* e = exptest::experimentOf("/d/keys.expm", {decay("a", 50, 5.0, 0.05)});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        const double startA = e->datasetAt(0)->currentModel()->findParam("a")->value;
        const HWND go = WinWindowFromID(h, DID_NLR_GO);
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, go));
        kvwin::headlessDriver()->virtualKey(VK_ENTER);
        ASSERT_TRUE(runToTheEnd(*dlg));
        pumpWaiting();
        EXPECT_FALSE(itemEnabled(h, DID_NLR_GO));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(h, DID_OK));

        if (c.vk)
            kvwin::headlessDriver()->virtualKey(c.vk);
        else
            kvwin::headlessDriver()->key(static_cast<UCHAR>(c.letter), KC_ALT);
        pumpWaiting();
        if (c.closes) {
            ASSERT_TRUE(toolClosed(*w));
        } else {
            const HWND focus = WinQueryFocus(HWND_DESKTOP);
            EXPECT_NE(focus, WinWindowFromID(h, DID_OK));
            EXPECT_EQ(WinQueryWindow(focus, QW_PARENT), h);
            EXPECT_TRUE(WinIsWindowEnabled(focus));
            send(h, DID_CANCEL);
            ASSERT_TRUE(toolClosed(*w));
        }
        EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value != startA, c.kept);
        EXPECT_EQ(e->modified != 0, c.kept);
        ASSERT_TRUE(settle(*w));
    }
}

// 1 Cycle logs and shows exactly one cycle; Done after Stop keeps what the dialog showed; Cancel
// after cycles leaves the experiment as it was.
TEST_F(FitDialog, OneCycleShowsOneCycleAndDoneKeepsWhatWasShownWhileCancelKeepsNothing) {
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "Done" : "Cancel");
        Experiment* e = exptest::experimentOf("/d/one.expm", {decay("a", 50, 5.0, 0.05)});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        const double startA = e->datasetAt(0)->currentModel()->findParam("a")->value;

        send(h, DID_NLR_CYCLE);
        EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Single-stepping a");
        ASSERT_TRUE(waitReady(*dlg));
        EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Ready.");
        EXPECT_EQ(cycleLines(dlg->logText()), 1);
        EXPECT_EQ(itemText(h, DID_NLR_CYCLESLABEL), "# Cycles: 1");
        EXPECT_EQ(itemText(h, DID_NLR_CHISQLABEL).rfind("ChiSq: ", 0), 0u);
        EXPECT_EQ(itemText(h, DID_NLR_EPSLABEL).rfind("\xEE = ", 0), 0u);
        const double shownA = dlg->params().currentValues()[0];
        EXPECT_NE(shownA, startA);
        EXPECT_EQ(dlg->params().startValues()[0], startA);

        if (done) {
            type(h, DID_NLR_PVALUE, "0.95");
            send(h, DID_OK);
            ASSERT_TRUE(toolClosed(*w));
            EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value, shownA);
            EXPECT_TRUE(e->modified);
        } else {
            send(h, DID_CANCEL);
            ASSERT_TRUE(toolClosed(*w));
            EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value, startA);
            EXPECT_FALSE(e->modified);
        }
        ASSERT_TRUE(settle(*w));
    }
}

// A cycle whose trial is rejected shows the parameters the fit kept, not the trial's, and the
// watch curve stays the accepted one.
TEST_F(FitDialog, AFailedCycleShowsTheAcceptedParameters) {
    Experiment* e = exptest::experimentOf("/d/fail.expm", {decay("a", 50, 5.0, 0.05, 1.0, 0.1)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    WinSendMsg(WinWindowFromID(h, DID_NLR_WATCH), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    ASSERT_TRUE(dlg->watchWindow());
    send(h, DID_NLR_CYCLE);
    ASSERT_TRUE(waitReady(*dlg));
    ASSERT_EQ(countLines(dlg->logText(), "Minimization cycle  failed.   (try 1)"), 1);
    const FitNLR* fit = dlg->currentItem()->existingFitState();
    EXPECT_EQ(dlg->params().currentValues()[0], 1.0);
    EXPECT_EQ(dlg->params().currentValues()[1], 0.1);
    EXPECT_EQ(fit->a()[0], 1.0);
    // Nothing drawn from the rejected trial.
    EXPECT_FALSE(static_cast<const NLRData*>(dlg->watchWindow()->curve())->hasValues());
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// When a fit ends, by a run or by the single cycle that finishes it, the parameter list and the
// progress labels show the fit's result, also when the fit converged in its first cycle (no
// cycle was reported before the end). The five points give m 4.6, b 16 by least squares.
TEST_F(FitDialog, AFitThatEndsShowsItsFittedValues) {
    struct Case {
        const char* what;
        bool line; // the five points with m*x + b, else a decay that takes many cycles
        ULONG command;
    };
    for (const Case& c :
         {Case{"line, Go", true, DID_NLR_GO}, Case{"line, 1 Cycle", true, DID_NLR_CYCLE},
          Case{"decay, Go", false, DID_NLR_GO}}) {
        SCOPED_TRACE(c.what);
        DataObject* d = nullptr;
        if (c.line) {
            d = makeDataset("five", {0, 2, 4, 6, 8}, {1, 2, 123, -4, 50});
            d->models.selectOrAdd("Linear Regression", "m*x + b");
            Equation* m = d->currentModel();
            m->isValid(true, nullptr);
            m->findParam("m")->value = 1.0;
            m->findParam("b")->value = 0.0;
        } else {
            d = decay("a", 50, 5.0, 0.05);
        }
        Experiment* e = exptest::experimentOf("/d/end.expm", {d});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        const std::vector<double> start(dlg->params().startValues().begin(),
                                        dlg->params().startValues().end());
        send(h, DID_NLR_ALL);
        send(h, c.command);
        ASSERT_TRUE(c.command == DID_NLR_GO ? runToTheEnd(*dlg) : waitReady(*dlg));
        pumpWaiting();

        const FitNLR* fit = dlg->currentItem()->existingFitState();
        ASSERT_TRUE(fit);
        ASSERT_TRUE(fit->isDone());
        if (c.line) {
            EXPECT_EQ(cycleLines(dlg->logText()), 1);
        }
        EXPECT_EQ(itemText(h, DID_NLR_CYCLESLABEL), "# Cycles: " + std::to_string(fit->cycles()));
        EXPECT_NE(itemText(h, DID_NLR_CHISQLABEL), "ChiSq:");
        EXPECT_NE(itemText(h, DID_NLR_EPSLABEL), "\xEE = ");
        const DoubleArray& shown = dlg->params().currentValues();
        ASSERT_EQ(shown.count(), fit->nParams());
        for (int j = 0; j < fit->nParams(); ++j) EXPECT_EQ(shown[j], fit->a()[j]) << j;
        if (c.line) {
            EXPECT_NEAR(shown[0], 4.6, 1e-9);
            EXPECT_NEAR(shown[1], 16.0, 1e-9);
        }
        for (std::size_t j = 0; j < start.size(); ++j)
            EXPECT_EQ(dlg->params().startValues()[static_cast<int>(j)], start[j]);
        send(h, DID_CANCEL);
        ASSERT_TRUE(toolClosed(*w));
        ASSERT_TRUE(settle(*w));
    }
}

// Six reads fitted with A*exp(-k*x) + C from A 3, k 0.5, C 3: after every cycle, many of them a
// rejected trial, the parameter list shows the fit's accepted values, the ones Done keeps. It drew
// the model's values, which after a rejected trial are the trial's (A -193.468 beside ChiSq 0.123
// where Done kept A -183.55), and only then took the accepted ones without drawing them. The same
// when a run goes on from the kept values.
TEST_F(FitDialog, TheListShowsTheValuesDoneKeepsAfterEveryCycle) {
    DataObject* d = makeDataset("six", {0, 1, 2, 4, 7, 11}, {100.5, 101.5, 103, 106, 110, 115.5});
    d->models.selectOrAdd("Decay", "A*exp(-k*x) + C");
    Equation* start = d->currentModel();
    start->isValid(true, nullptr);
    start->findParam("A")->value = 3;
    start->findParam("k")->value = 0.5;
    start->findParam("C")->value = 3;
    Experiment* e = exptest::experimentOf("/d/six.expm", {d});
    e->maxCycles = 200;
    auto w = openWindow(e);
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "Go from the kept values" : "1 Cycle from the start");
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        const HWND list = WinWindowFromID(h, DID_NLR_PARAMS);
        const FitNLR* fit = dlg->currentItem()->fitState();
        DoubleArray held;
        int cycles = 0, rejected = 0;
        if (run) {
            send(h, DID_NLR_GO);
            ASSERT_TRUE(runToTheEnd(*dlg));
        } else {
            while (!fit->isDone() && cycles < 300) {
                const int failures = fit->failures();
                send(h, DID_NLR_CYCLE);
                ASSERT_TRUE(waitReady(*dlg));
                ++cycles;
                rejected += fit->failures() > failures;
                fit->resultValues(held);
                ASSERT_EQ(dlg->params().currentValues(), held) << "cycle " << cycles;
                ASSERT_TRUE(listShowsItsValues(list)) << "cycle " << cycles;
            }
            EXPECT_GT(rejected, 0);
        }
        pumpWaiting();
        fit->resultValues(held);
        EXPECT_EQ(dlg->params().currentValues(), held);
        EXPECT_TRUE(listShowsItsValues(list));
        const DoubleArray listed = dlg->params().currentValues();
        type(h, DID_NLR_PVALUE, "0.95");
        send(h, DID_OK);
        ASSERT_TRUE(toolClosed(*w));
        ASSERT_TRUE(settle(*w));
        const Equation& kept = *d->currentModel();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.param(i)->value, listed[i]) << i;
    }
}

// A fit stopped at Max # Cycles 2 whose last trial was rejected, then a new maximum Used: the list
// is shown again, and its Start Value column showed that rejected trial (-12.348, -0.113,
// 112.969) where the fit goes on from its accepted values.
TEST_F(FitDialog, ANewMaximumShowsNoRejectedTrialAsTheStart) {
    DataObject* d = sixReads();
    Experiment* e = exptest::experimentOf("/d/six.expm", {d});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    type(h, DID_NLR_MAXCYCLES, "2");
    send(h, DID_NLR_USEMAX);
    send(h, DID_NLR_GO);
    ASSERT_TRUE(runToTheEnd(*dlg));
    const FitNLR* fit = dlg->currentItem()->existingFitState();
    ASSERT_TRUE(fit);
    ASSERT_GT(fit->failures(), 0); // the last trial was rejected
    type(h, DID_NLR_MAXCYCLES, "200");
    send(h, DID_NLR_USEMAX);
    DoubleArray held;
    fit->resultValues(held);
    const auto listed = [](const DoubleArray& a) {
        return std::vector<double>(a.begin(), a.end());
    };
    EXPECT_EQ(listed(dlg->params().startValues()), listed(held));
    EXPECT_EQ(listed(dlg->params().currentValues()), listed(held));
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
    ASSERT_TRUE(settle(*w));
}

// A fit that cannot be evaluated at its start (log of a negative a) computed no chi-square: none
// is shown, where the label read "ChiSq: -1.00"; nor before the fit's first cycle ("ChiSq: 0").
TEST_F(FitDialog, AFitThatCannotStartShowsNoChiSquare) {
    DataObject* d = makeDataset("bad", {1, 2, 3, 4}, {1, 2, 3, 4});
    d->models.selectOrAdd("Bad", "log(a)*x + sqrt(c)");
    Equation* m = d->currentModel();
    m->isValid(true, nullptr);
    m->findParam("a")->value = -1;
    m->findParam("c")->value = 1;
    Experiment* e = exptest::experimentOf("/d/bad.expm", {d});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    EXPECT_EQ(itemText(h, DID_NLR_CHISQLABEL), "ChiSq:");
    send(h, DID_NLR_GO);
    const auto failed = [&] {
        return itemText(h, DID_NLR_STATUS).find(" failed:  ") != std::string::npos;
    };
    ASSERT_TRUE(pumpUntil(failed));
    ASSERT_TRUE(waitReady(*dlg));
    EXPECT_EQ(itemText(h, DID_NLR_CHISQLABEL), "ChiSq:");
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
    ASSERT_TRUE(settle(*w));
}

// A fit that quits after ten failed cycles says it stopped, in the log, the status line and the
// item's status, not that it completed; Done, which then has nothing to keep, says so.
TEST_F(FitDialog, AFitThatQuitsSaysItStoppedAndDoneThatKeepsNothingSaysSo) {
    DataObject* d = makeDataset("flat", {1, 2, 3, 4}, {2, 4, 6, 8});
    d->models.selectOrAdd("Flat", "b1*(x - x) + 6");
    d->currentModel()->isValid(true, nullptr);
    Experiment* e = exptest::experimentOf("/d/flat.expm", {d});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_NLR_GO);
    ASSERT_TRUE(runToTheEnd(*dlg));
    const std::string why = "10 minimization cycles in a row failed";
    const std::string log = dlg->logText();
    EXPECT_NE(log.find("(try 10)  Quitting.\nFit of flat stopped:  " + why + ".\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Fit of flat completed."), std::string::npos);
    EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Fitting of flat stopped:  " + why + ".");
    EXPECT_EQ(itemText(h, DID_NLR_ITEMSTATUS), "flat:  fitting stopped, " + why + ".");
    EXPECT_TRUE(showsWhole(h, DID_NLR_STATUS));
    EXPECT_TRUE(showsWhole(h, DID_NLR_ITEMSTATUS));
    boxTexts();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_OK);
    ASSERT_TRUE(toolClosed(*w));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{nothingKeptText});
    EXPECT_FALSE(e->modified);
    ASSERT_TRUE(settle(*w));
}

// Keep selected fits with no dataset selected: Done keeps nothing and says that no fit was
// selected, not that no fit did better than the results stored before; the model keeps its values
// and the figures of its own last fit.
TEST_F(FitDialog, KeepSelectedWithNoDatasetSelectedSaysNoFitWasSelected) {
    DataObject* d = decay("a", 50, 5.0, 0.05);
    Equation& stored = *d->currentModel();
    stored.chiSquare = 7.25;
    stored.iterations = 4;
    Experiment* e = exptest::experimentOf("/d/none.expm", {d});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_NLR_GO);
    ASSERT_TRUE(runToTheEnd(*dlg));
    WinSendMsg(WinWindowFromID(h, DID_NLR_KEEPSELECTED), BM_CLICK, nullptr, nullptr);
    send(h, DID_NLR_CLEAR);
    pumpWaiting();
    boxTexts();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_OK);
    ASSERT_TRUE(toolClosed(*w));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No results were kept:  no fit was selected."});
    ASSERT_TRUE(settle(*w));
    const Equation& kept = *d->currentModel();
    EXPECT_EQ(kept.findParam("a")->value, 4.5);
    EXPECT_EQ(kept.findParam("k")->value, 0.06);
    EXPECT_EQ(kept.chiSquare, 7.25);
    EXPECT_EQ(kept.iterations, 4);
    EXPECT_FALSE(e->modified);
}

// Done that keeps nothing says why: the datasets it was to keep were never fitted (a fitted, b
// alone selected to keep), or every fit among them failed (a window that holds one point, alone
// selected to keep beside a fitted dataset). It said that no fit did better than the results
// stored before.
TEST_F(FitDialog, DoneThatKeepsNothingSaysWhy) {
    const auto doneSays = [&](Experiment* e, const std::function<void(NLRDlg&)>& fit) {
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        if (!dlg) return std::vector<std::string>{"no dialog"};
        fit(*dlg);
        pumpWaiting();
        boxTexts();
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        send(dlg->window(), DID_OK);
        EXPECT_TRUE(toolClosed(*w));
        std::vector<std::string> said = boxTexts();
        EXPECT_FALSE(e->modified);
        EXPECT_TRUE(settle(*w));
        return said;
    };
    const auto only = [](int i) {
        Bitlist one(2);
        one.set(static_cast<uint32_t>(i));
        return one;
    };
    Experiment* two = exptest::experimentOf("/d/notrun.expm",
                                            {decay("a", 50, 5.0, 0.05), decay("b", 60, 3.0, 0.2)});
    EXPECT_EQ(doneSays(two,
                       [&](NLRDlg& dlg) {
                           Bitlist first = only(0), second = only(1);
                           dlg.datasets().selectFlagged(&first);
                           send(dlg.window(), DID_NLR_GO);
                           ASSERT_TRUE(runToTheEnd(dlg));
                           dlg.datasets().selectFlagged(&second);
                           WinSendMsg(WinWindowFromID(dlg.window(), DID_NLR_KEEPSELECTED), BM_CLICK,
                                      nullptr, nullptr);
                       }),
              std::vector<std::string>{"No results were kept:  no fit was run."});

    DataObject* narrow = decay("narrow", 20, 5.0, 0.05);
    narrow->currentModel()->xFrom = 3.0f;
    narrow->currentModel()->xTo = 3.5f;
    Experiment* failing =
        exptest::experimentOf("/d/failed.expm", {decay("a", 50, 5.0, 0.05), narrow});
    EXPECT_EQ(doneSays(failing,
                       [&](NLRDlg& dlg) {
                           Bitlist both = only(0), second = only(1);
                           both.set(1);
                           dlg.datasets().selectFlagged(&both);
                           send(dlg.window(), DID_NLR_GO);
                           ASSERT_TRUE(pumpUntil([&] {
                               return dlg.items().item(0)->hasResults(true) &&
                                      dlg.items().item(1)->fitFailed();
                           }));
                           ASSERT_TRUE(waitReady(dlg));
                           dlg.datasets().selectFlagged(&second);
                           WinSendMsg(WinWindowFromID(dlg.window(), DID_NLR_KEEPSELECTED), BM_CLICK,
                                      nullptr, nullptr);
                       }),
              std::vector<std::string>{"No results were kept:  every fit failed."});
}

// After every 1 Cycle and at the end of a Go, the newest line of the log stands whole in view
// (the view of four rows, less its horizontal scroll bar, was scrolled as if five fitted: the
// newest line lay below it, or the last was cut in half by the scroll bar).
TEST_F(FitDialog, TheNewestLogLineStandsWholeInViewAfterEveryCycleAndAfterGo) {
    Experiment* e = exptest::experimentOf(
        "/d/log.expm", {decay("a", 50, 5.0, 0.05, 1.0, 0.5), decay("b", 60, 3.0, 0.2)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    EXPECT_TRUE(newestLogLineInView(h));
    for (int cycle = 1; cycle <= 4; ++cycle) {
        send(h, DID_NLR_CYCLE);
        ASSERT_TRUE(waitReady(*dlg));
        EXPECT_TRUE(newestLogLineInView(h)) << "cycle " << cycle;
    }
    send(h, DID_NLR_GO);
    ASSERT_TRUE(runToTheEnd(*dlg));
    EXPECT_NE(dlg->logText().find("Fit of b "), std::string::npos);
    EXPECT_TRUE(newestLogLineInView(h));
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// Go with the current item not fittable and only an earlier selected item fittable takes that
// one (never a run without item); with nothing fittable at all Go is disabled.
TEST_F(FitDialog, GoWithOnlyAnEarlierFittableItemFitsThatItem) {
    DataObject* bad = exptest::generated("b", 10, [](int i) { return 1.0 + i; });
    Experiment* e = exptest::experimentOf("/d/go.expm", {decay("a", 50, 5.0, 0.05), bad});
    // (A dataset joining an experiment takes the first one's model.)
    bad->models.selectOrAdd("broken", "a*(x");
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    EXPECT_EQ(dlg->items().count(2, true), 1);
    EXPECT_EQ(dlg->items().item(1)->statusText().rfind("bError: ", 0), 0u);

    Bitlist both(2);
    both.set(0);
    both.set(1);
    dlg->datasets().selectFlagged(&both);
    dlg->showItem(dlg->items().item(1));
    EXPECT_TRUE(itemEnabled(h, DID_NLR_GO));
    send(h, DID_NLR_GO);
    EXPECT_EQ(dlg->currentItem(), dlg->items().item(0));
    EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Running a");
    ASSERT_TRUE(runToTheEnd(*dlg));
    EXPECT_FALSE(itemEnabled(h, DID_NLR_GO));
    EXPECT_FALSE(itemEnabled(h, DID_NLR_CYCLE));
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// A run over two selected datasets fits one after the other, each with the experiment's maximum
// cycles (not a fixed 100).
TEST_F(FitDialog, ARunFitsEachSelectedDatasetInTurnWithTheExperimentsMaximumCycles) {
    Experiment* e =
        exptest::experimentOf("/d/two.expm", {decay("a", 50, 5.0, 0.05), decay("b", 60, 3.0, 0.2)});
    e->maxCycles = 150;
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_NLR_ALL);
    EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Fitted: 0  Unfitted: 2  Errors: 0");
    send(h, DID_NLR_GO);
    ASSERT_TRUE(runToTheEnd(*dlg));
    const std::string log = dlg->logText();
    EXPECT_LT(log.find("Fit of a completed."), log.find("Fit of b completed."));
    EXPECT_NE(log.find("Fit of b completed."), std::string::npos);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dlg->items().item(i)->existingFitState()->maxCycles(), 150);

    // Keep selected fits, with only b selected: a is left alone.
    Bitlist onlyB(2);
    onlyB.set(1);
    dlg->datasets().selectFlagged(&onlyB);
    WinSendMsg(WinWindowFromID(h, DID_NLR_KEEPSELECTED), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    const double aBefore = e->datasetAt(0)->currentModel()->findParam("a")->value;
    send(h, DID_OK);
    ASSERT_TRUE(toolClosed(*w));
    EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value, aBefore);
    EXPECT_TRUE(e->datasetAt(1)->currentModel()->isFitted());
}

// Done with a P-value outside (0, 1) says so and stays; Close after a fit asks whether to keep:
// Cancel stays, No drops the results, Yes keeps them.
TEST_F(FitDialog, InvalidPValueAndTheCloseQuestion) {
    struct Case {
        ULONG answer;
        bool stays;
        bool kept;
    };
    for (const Case c : {Case{MBID_CANCEL, true, false}, Case{MBID_NO, false, false},
                         Case{MBID_YES, false, true}}) {
        SCOPED_TRACE(c.answer);
        Experiment* e = exptest::experimentOf("/d/close.expm", {decay("a", 50, 5.0, 0.05)});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        const double startA = e->datasetAt(0)->currentModel()->findParam("a")->value;
        send(h, DID_NLR_CYCLE);
        ASSERT_TRUE(waitReady(*dlg));
        boxTexts();

        type(h, DID_NLR_PVALUE, "1.5");
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        send(h, DID_OK);
        pumpWaiting();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{invalidPValueText});
        ASSERT_TRUE(w->findTool(ExpWindow::KeyFit));
        EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value, startA);

        kvwin::scriptMessageBoxAnswer(c.answer);
        WinSendMsg(h, WM_CLOSE, nullptr, nullptr);
        pumpWaiting();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"1 fit has been run.  Keep these results?"});
        EXPECT_EQ(w->findTool(ExpWindow::KeyFit) != nullptr, c.stays);
        EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value != startA, c.kept);
        EXPECT_EQ(e->modified != 0, c.kept);
        if (c.stays) {
            send(h, DID_CANCEL);
            ASSERT_TRUE(toolClosed(*w));
        }
        ASSERT_TRUE(settle(*w));
    }
}

// The experiment window closing with unkept fits asks the same question: Cancel keeps the window
// (and the dialog), Yes keeps the results before the dialog goes.
TEST_F(FitDialog, ClosingTheExperimentWindowAsksToKeepTheFits) {
    Experiment* e = exptest::experimentOf("/d/owner.expm", {decay("a", 50, 5.0, 0.05)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    send(dlg->window(), DID_NLR_CYCLE);
    ASSERT_TRUE(waitReady(*dlg));
    const double shownA = dlg->params().currentValues()[0];
    boxTexts();
    ExpWinRec* record = w->findTool(ExpWindow::KeyFit);
    kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
    EXPECT_FALSE(record->canClose());
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    EXPECT_TRUE(record->canClose());
    const std::string question = "1 fit has been run.  Keep these results?";
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(e->datasetAt(0)->currentModel()->findParam("a")->value, shownA);
    EXPECT_TRUE(e->modified);
    w->removeTool(record);
    ASSERT_TRUE(settle(*w));
}

// After a fit stopped at Max # Cycles 2, a smaller maximum Used leaves the item's text at the 2
// it stopped at (it said "the maximum of 1 cycle was reached"), and File > Close of the
// experiment window asks whether to keep a fit that has been run, not "1 fits have been
// completed."; after a fit that completed the question says it completed, in the singular.
TEST_F(FitDialog, TextsAfterAStoppedFitKeepItsMaximumAndDoNotCallItCompleted) {
    struct Case {
        bool stops;
        const char* question;
    };
    for (const Case c : {Case{true, "1 fit has been run.  Keep these results?"},
                         Case{false, "1 fit has been completed.  Keep these results?"}}) {
        SCOPED_TRACE(c.question);
        DataObject* d = c.stops ? sixReads() : decay("a", 50, 5.0, 0.05);
        Experiment* e = exptest::experimentOf("/d/stop.expm", {d});
        auto w = openWindow(e);
        NLRDlg* dlg = openFit(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        if (c.stops) {
            type(h, DID_NLR_MAXCYCLES, "2");
            send(h, DID_NLR_USEMAX);
        }
        send(h, DID_NLR_GO);
        ASSERT_TRUE(runToTheEnd(*dlg));
        if (c.stops) {
            const std::string stopped =
                "six:  fitting stopped, the maximum of 2 cycles was reached.";
            ASSERT_EQ(itemText(h, DID_NLR_ITEMSTATUS), stopped);
            type(h, DID_NLR_MAXCYCLES, "1");
            send(h, DID_NLR_USEMAX);
            EXPECT_EQ(itemText(h, DID_NLR_ITEMSTATUS), stopped);
        } else {
            ASSERT_EQ(itemText(h, DID_NLR_ITEMSTATUS), "a:  fitting completed.");
        }
        boxTexts();
        kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
        WinSendMsg(w->window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE), nullptr);
        pumpWaiting();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.question});
        ASSERT_TRUE(w->findTool(ExpWindow::KeyFit));
        send(h, DID_CANCEL);
        ASSERT_TRUE(toolClosed(*w));
        ASSERT_TRUE(settle(*w));
    }
}

// The experiment window going while a run and the watch window are open ends the thread and
// takes both windows with it.
TEST_F(FitDialog, TheExperimentWindowGoingInARunTakesTheDialogAndTheWatchWindow) {
    Experiment* e = exptest::experimentOf("/d/gone.expm", {decay("a", 2000, 5.0, 0.05, 1, 0.1)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    WinSendMsg(WinWindowFromID(dlg->window(), DID_NLR_WATCH), BM_CLICK, nullptr, nullptr);
    ASSERT_TRUE(dlg->watchWindow());
    const HWND watchFrame = dlg->watchWindow()->frame();
    send(dlg->window(), DID_NLR_GO);
    ASSERT_TRUE(pumpUntil([&] {
        const FitNLR* fit = dlg->currentItem()->existingFitState();
        return fit && fit->publishedCycles() >= 1;
    }));
    w.reset();
    pumpWaiting();
    EXPECT_FALSE(WinIsWindow(0, watchFrame));
}

// The log field keeps the newest 20,000 characters, dropping the oldest lines; Save Log writes the
// whole log, and a file that cannot be written is reported.
TEST_F(FitDialog, LongLogKeepsItsNewestLinesAndSaveLogWritesAllOfIt) {
    testsupport::TempDir dir("fitlog");
    Experiment* e =
        exptest::experimentOf(dir.file("log.expm").c_str(), {decay("a", 20, 5.0, 0.05)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    for (int i = 0; i < 3000; ++i) dlg->logStream() << "line " << i << " of the long log\n";
    dlg->flushLog();
    EXPECT_LE(dlg->logView().textLength(), NLRDlg::LogLimit);
    EXPECT_GT(dlg->logView().textLength(), NLRDlg::LogLimit - 100);
    Str shown;
    dlg->logView().getText(shown);
    const std::string view = shown.text();
    EXPECT_EQ(view.substr(view.size() - 26), "line 2999 of the long log\n");
    EXPECT_EQ(view.find("line 0 "), std::string::npos);
    EXPECT_EQ(view.rfind("line ", 0), 0u); // whole lines only

    kvwin::scriptFileDialog(true, "fit.log");
    send(h, DID_NLR_SAVELOG);
    EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Log file saved.");
    std::ifstream in(dir.file("fit.log"));
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str(), "Log of Non-linear regression analysis applied to " +
                              dir.file("log.expm") + "\n\n" + dlg->logText());

    boxTexts();
    kvwin::scriptFileDialog(true, "missing/fit.log");
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_NLR_SAVELOG);
    EXPECT_NE(itemText(h, DID_NLR_STATUS), "Log file saved.");
    EXPECT_EQ(boxTexts().size(), 1u);
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

// Watch Fit: nothing to watch without an item; with one, a window left of the dialog and behind
// it, whose curve is the model at the parameters shown after each cycle; unchecking hides it, its
// own Close unchecks the box.
TEST_F(FitDialog, WatchFitShowsTheModelAfterEachCycleAndItsCloseUnchecksTheBox) {
    Experiment* e = exptest::experimentOf("/d/watch.expm", {decay("a", 50, 5.0, 0.05)});
    auto w = openWindow(e);
    NLRDlg* dlg = openFit(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    const HWND box = WinWindowFromID(h, DID_NLR_WATCH);
    auto click = [&] {
        WinSendMsg(box, BM_CLICK, nullptr, nullptr);
        pumpWaiting();
    };

    NLRObj* item = dlg->currentItem();
    ASSERT_TRUE(item);
    dlg->showItem(nullptr);
    clearBeepLog();
    click();
    EXPECT_EQ(itemText(h, DID_NLR_STATUS), "Nothing to watch!");
    EXPECT_EQ(beepLog().size(), 1u);
    EXPECT_FALSE(dlg->watchWindow());
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 0);

    dlg->showItem(item);
    click();
    FitWindow* watch = dlg->watchWindow();
    ASSERT_TRUE(watch);
    EXPECT_EQ(dialogtest::windowText(watch->frame()), "Watching Fit:  a");
    SWP dialogPos{}, watchPos{};
    WinQueryWindowPos(h, &dialogPos);
    WinQueryWindowPos(watch->frame(), &watchPos);
    EXPECT_EQ(watchPos.x, 0);
    EXPECT_EQ(watchPos.y, 0);
    EXPECT_EQ(watchPos.cx, dialogPos.x);
    EXPECT_EQ(watchPos.cy, dialogPos.y + dialogPos.cy);
    const NLRData* curve = watch->curve();
    ASSERT_TRUE(curve);
    EXPECT_EQ(std::string(curve->name.text()), "Fit_a");
    EXPECT_EQ(curve->thickLine, e->datasetAt(0)->thickLine == 0 ? 1 : 0);

    send(h, DID_NLR_CYCLE);
    ASSERT_TRUE(waitReady(*dlg));
    const FitNLR* fit = item->existingFitState();
    ASSERT_TRUE(fit && fit->valid());
    const double a = item->workingModel()->findParam("a")->value;
    const double k = item->workingModel()->findParam("k")->value;
    for (int i : {0, 10, 49}) {
        EXPECT_EQ(curve->x(i), static_cast<double>(i));
        EXPECT_NEAR(curve->y(i), a * std::exp(-k * i), 1e-12) << i;
    }
    EXPECT_EQ(curve->y(50), 0.0); // outside the model's window

    // Unchecked: hidden, not deleted; checked again: the same window.
    click();
    EXPECT_EQ(dlg->watchWindow(), watch);
    EXPECT_FALSE(WinIsWindowVisible(watch->frame()));
    click();
    EXPECT_EQ(dlg->watchWindow(), watch);
    EXPECT_TRUE(WinIsWindowVisible(watch->frame()));

    // Its own Close: the dialog deletes it and unchecks the box.
    WinSendMsg(watch->frame(), WM_CLOSE, nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !dlg->watchWindow(); }));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 0);
    send(h, DID_CANCEL);
    ASSERT_TRUE(toolClosed(*w));
}

TEST(FitParameterList, ValuesAreScientificOutsideTheFixedRange) {
    struct Case {
        double x;
        bool scientific;
    };
    for (const Case c : {Case{0.005, true}, Case{0.01, false}, Case{10000.0, false},
                         Case{10001.0, true}, Case{-20000.0, true}}) {
        const std::string text = FPListBox::valueText(c.x);
        EXPECT_EQ(text.find_first_of("Ee") != std::string::npos, c.scientific)
            << c.x << " " << text;
    }
    // Zero takes the scientific form, which writes it plainly.
    EXPECT_EQ(FPListBox::valueText(0.0), "0.0");
}

} // namespace
