#pragma once

// Experiment windows for the Replots and Residuals journeys: fitted datasets and a stand-in for
// the main window that answers the name question, takes the experiments it is handed and keeps
// the windows that register with it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "dataedit/datatools.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "pmframe/statusbar.h"
#include "resources/kalvormsgs.h"

namespace replotres {

// A dataset y = slope * x + offset (x = 0..n-1) whose straight-line model holds m = slope and
// b = fittedOffset, validated and marked fitted; variable v.
inline DataObject* fittedLine(const char* name, int n, double slope, double offset,
                              double fittedOffset, double v) {
    DataObject* d = exptest::generated(name, n, [=](int i) { return slope * i + offset; });
    d->variable = v;
    Equation* m = d->currentModel();
    m->findParam("m")->value = slope;
    m->findParam("b")->value = fittedOffset;
    m->isValid(true, nullptr);
    m->setFitted(true);
    return d;
}

// The main window's part: names in use, experiments handed over (owned here), windows that
// registered (deleted here, last first).
class TestMain : public PmWindow {
public:
    TestMain() : PmWindow("KvReplotResMain", "Main") { create(FCF_TITLEBAR, 0, 0); }
    ~TestMain() override {
        while (!windows.empty()) {
            delete windows.back();
            windows.pop_back();
        }
    }
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        switch (msg) {
        case UM_IS_NAME_FREE: {
            const std::string name = static_cast<const Str*>(mp1)->text();
            return MRFROMLONG(std::count(inUse.begin(), inUse.end(), name) ? 0 : 1);
        }
        case UM_ADD_WINDOW:
            windows.push_back(dynamic_cast<ExpWindow*>(static_cast<ExpWindowLink*>(mp1)));
            return nullptr;
        case UM_OPEN_EXPERIMENT:
            opened.emplace_back(static_cast<Experiment*>(mp1));
            return MRFROMLONG(1);
        default:
            return PmWindow::windowProc(msg, mp1, mp2);
        }
    }
    std::vector<std::string> inUse;
    // Every window that registered, the one under test first.
    std::vector<ExpWindow*> windows;
    // The experiments handed over with UM_OPEN_EXPERIMENT.
    std::vector<std::unique_ptr<Experiment>> opened;
};

class ReplotResTest : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installDataTools();
        main = std::make_unique<TestMain>();
    }
    // The windows go while the test's queue is still there.
    void TearDown() override {
        main.reset();
        DialogTest::TearDown();
    }
    std::string status(ExpWindow& w) { return w.statusLine()->text().text(); }
    std::unique_ptr<TestMain> main;
};

} // namespace replotres
