// A run of real fit items through the handshake, the dialog's side asking its enabling questions
// all the while, as it does when the user presses a button during a cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "core/eqnnlr.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "experiment/fit/fithandshake.h"
#include "experiment/fit/fitlist.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrobj.h"

namespace {

TEST(FitThreadRun, MisraThroughTheThreadGivesTheCoresFit) {
    ensureCoreStartup();
    nist::Problem problem;
    std::string error;
    ASSERT_TRUE(nist::readProblem("Misra1a", problem, error)) << error;
    const char* text = nist::findModel("Misra1a")->text;

    std::unique_ptr<DataObject> reference = nist::userDataset(problem, text);
    Equation& expected = *reference->currentModel();
    ASSERT_TRUE(expected.isValid(false, nullptr));
    ASSERT_TRUE(nist::setStart(expected, problem, 2));
    EqnNLR core(&expected, 0.99);
    // An epsilon above the chi-square's rounding, so that the fit converges and makes its last
    // pass (at 1e-14 the last steps of Misra1a change chi-square only by its rounding).
    core.fit(1e-10, 20000);
    ASSERT_TRUE(core.storeResults());

    Experiment e;
    DataObject* d = nist::userDataset(problem, text).release();
    e.insert(d);
    ASSERT_TRUE(nist::setStart(*d->currentModel(), problem, 2));
    e.selection.setSize(1);
    e.selection.set(0);
    e.pValue = 0.99;
    std::ostringstream log;
    FitList items(&e, &log, nullptr);
    items.setEpsilon(1e-10);
    NLRObj* item = items.nextFittable(nullptr);
    ASSERT_NE(item, nullptr);
    item->fitState(); // the dialog makes it before the thread cycles it

    std::mutex m;
    std::condition_variable posted;
    std::deque<int> codes;
    FitHandshake shake([&]() -> FitCycler* { return item->existingFitState(); },
                       [&](int code) {
                           std::lock_guard<std::mutex> lock(m);
                           codes.push_back(code);
                           posted.notify_all();
                       });
    std::thread thread([&] { shake.serve(); });
    shake.setState(FitHandshake::Run);
    int cycleCodes = 0;
    std::string shown;
    for (bool running = true; running;) {
        // The enabling questions, asked while the thread may be in a cycle.
        (void)item->isFittable();
        (void)item->hasResults(false);
        (void)items.count(1, true);
        int code = 0;
        {
            std::unique_lock<std::mutex> lock(m);
            if (!posted.wait_for(lock, std::chrono::milliseconds(1),
                                 [&] { return !codes.empty(); }))
                continue;
            code = codes.front();
            codes.pop_front();
        }
        // The thread waits: the log and the numbers are the dialog's to read.
        shown = log.str();
        (void)item->existingFitState()->chiSquare();
        if (code == FitHandshake::CycleDone) {
            ++cycleCodes;
            shake.releaseAfterCycle();
        } else {
            EXPECT_EQ(code, FitHandshake::ItemDone);
            running = false;
        }
    }
    shake.setState(FitHandshake::Terminate);
    thread.join();

    EXPECT_GT(cycleCodes, 0);
    EXPECT_NE(shown.find("Last pass @ lambda=0."), std::string::npos);
    EXPECT_FALSE(item->isFittable());
    ASSERT_EQ(items.keepResults(true), 1);
    for (const char* name : {"b1", "b2"}) {
        EXPECT_EQ(d->currentModel()->findParam(name)->value, expected.findParam(name)->value);
        EXPECT_EQ(d->currentModel()->findParam(name)->cl, expected.findParam(name)->cl);
    }
    EXPECT_EQ(d->currentModel()->chiSquare, expected.chiSquare);
}

} // namespace
