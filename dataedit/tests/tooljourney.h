#pragma once

// The dataset tools as a user meets them on an experiment window: the tool opened from its Data
// menu command, lines chosen, fields typed and buttons pressed through the headless backend.

#include <string>
#include <vector>

#include "core/xybas.h"
#include "dataedit/datatools.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"

namespace tooljourney {

class ToolJourney : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installDataTools();
    }
    // A window on the experiment (taken over), settled.
    std::unique_ptr<ExpWindow> openWindow(Experiment* e) {
        auto w = std::make_unique<ExpWindow>(e, 0);
        EXPECT_TRUE(exptest::settle(*w));
        return w;
    }
    // The tool the command opens, as its class.
    template <class Tool>
    Tool* openTool(ExpWindow& w, USHORT command, int key) {
        w.onCommand(command, 0);
        windowsupport::pumpWaiting();
        ExpWinRec* record = w.findTool(key);
        return record ? static_cast<Tool*>(record->tool()) : nullptr;
    }
    // Whether the tool has gone (its end handled by the window).
    static bool closes(ExpWindow& w, int key) {
        return windowsupport::pumpUntil([&] { return !w.findTool(key); });
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
    }
    // A line of a list box chosen or let go, as a click does (the owner is told).
    static void choose(HWND dialog, ULONG listId, int line, bool on = true) {
        WinSendMsg(WinWindowFromID(dialog, listId), LM_SELECTITEM, MPFROMSHORT(line),
                   MPFROMSHORT(on ? TRUE : FALSE));
    }
    // The next message box is answered with OK at once (it is still recorded for boxTexts).
    static void answerNextBox() { kvwin::scriptMessageBoxAnswer(MBID_OK); }
    static void click(HWND dialog, ULONG id) {
        WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr);
        windowsupport::pumpWaiting();
    }
    // The selected lines of a list box.
    static std::vector<int> chosenLines(HWND dialog, ULONG listId) {
        std::vector<int> lines;
        const HWND list = WinWindowFromID(dialog, listId);
        SHORT at = LIT_FIRST;
        for (;;) {
            at = static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)));
            if (at == LIT_NONE) break;
            lines.push_back(at);
        }
        return lines;
    }
    static std::vector<std::string> namesOf(const Experiment& e) {
        std::vector<std::string> names;
        for (int i = 0; i < e.count(); ++i) names.push_back(e.dataset(i)->name.text());
        return names;
    }
};

// A dataset with the points given, x stored.
inline DataObject* datasetOf(const char* name, std::vector<double> xs, std::vector<double> ys,
                             double variable = 0.0) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray x(static_cast<int>(xs.size())), y(static_cast<int>(ys.size()));
    for (size_t i = 0; i < xs.size(); ++i) x[static_cast<int>(i)] = xs[i];
    for (size_t i = 0; i < ys.size(); ++i) y[static_cast<int>(i)] = ys[i];
    d->xArray = x;
    d->yArray = y;
    d->variable = variable;
    d->updateRange();
    return d;
}

} // namespace tooljourney
