#pragma once

// Experiment windows on the headless backend: a message queue on the test thread, experiments of
// generated datasets, and waits that pump messages until a condition holds.

#include <chrono>
#include <functional>
#include <string>

#include "core/dataobject.h"
#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "graphics/graphicsclasses.h"
#include "platform/pmframewin.h"
#include "pmframe/pmwindow.h"
#include "pmframe/tests/windowsupport.h"
#include "shell/expwinlist.h"

#include <vector>

namespace exptest {

using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// A dataset of n points, x = i, y = f(i), shown with a line.
inline DataObject* generated(const char* name, int n, const std::function<double(int)>& f) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i;
        ys[i] = f(i);
    }
    d->xArray = xs;
    d->yArray = ys;
    d->updateRange();
    return d;
}

// An experiment under the name with the datasets, not modified.
inline Experiment* experimentOf(const char* name, std::initializer_list<DataObject*> datasets) {
    ensureCoreStartup();
    auto* e = new Experiment();
    e->name = name;
    for (DataObject* d : datasets) e->insert(d);
    e->selection.setSize(e->count() + 1);
    e->modified = 0;
    return e;
}

// Waits until the window has no job left and nothing is waiting in the queue (a paint may start
// a draw thread, a finished job may post a paint). False when that has not come within the time:
// a window that keeps starting jobs fails its test rather than holding the run for minutes.
inline bool settle(PmWindow& w, std::chrono::seconds within = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        // A single job gets pumpUntil's time.
        if (!pumpUntil([&] { return w.threads().count() == 0; })) return false;
        if (pumpWaiting() == 0 && w.threads().count() == 0) return true;
    }
    return false;
}

} // namespace exptest

namespace exptest {

// A stand-in for the main window's client: it logs the application messages it gets and answers
// the window count and (optionally) the window list.
class FakeMain : public PmWindow {
public:
    FakeMain() : PmWindow("KvFakeMain", "Main") { create(FCF_TITLEBAR, 0, 0); }
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg >= 0x3000 && msg < 0x3040) {
            log.push_back(name(msg));
            if (msg == 0x3014 && !windows.empty()) { // UM_OTHER_WINDOWS: but the asking one
                auto* others = new ExpWinList(false);
                for (ExpWindowLink* w : windows)
                    if (w != mp1) others->add(w);
                return others;
            }
            if (msg == 0x3012) return MRFROMLONG(windowCount); // UM_WINDOW_COUNT
            if (msg == 0x3001) closed.push_back(mp1);          // UM_WINDOW_CLOSED
            return nullptr;
        }
        if (msg == WM_COMMAND) {
            log.push_back("WM_COMMAND " + std::to_string(SHORT1FROMMP(mp1)));
            return nullptr;
        }
        if (msg == 8452 || msg == 8453) {
            log.push_back(msg == 8452 ? "IDM_WINDOW_NEXT" : "IDM_WINDOW_PREVIOUS");
            return nullptr;
        }
        if (msg == WM_CLOSE) {
            log.push_back("WM_CLOSE");
            return nullptr;
        }
        return PmWindow::windowProc(msg, mp1, mp2);
    }
    static std::string name(ULONG msg) {
        switch (msg) {
        case 0x3001:
            return "UM_WINDOW_CLOSED";
        case 0x3003:
            return "UM_ADD_WINDOW";
        case 0x3005:
            return "UM_EXP_CHANGED";
        case 0x3012:
            return "UM_WINDOW_COUNT";
        case 0x3033:
            return "UM_GET_WINDOW_LIST";
        default:
            return "UM_" + std::to_string(msg);
        }
    }
    // The log without the window-count questions (asked whenever a menu is set up).
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e != "UM_WINDOW_COUNT") out.push_back(e);
        return out;
    }
    std::vector<std::string> log;
    std::vector<MPARAM> closed;
    int windowCount = 1;
    // The experiment windows UM_OTHER_WINDOWS answers from (none: it is not answered).
    std::vector<ExpWindowLink*> windows;
};

} // namespace exptest
