// Transform Datasets as a user meets it on an experiment window: an expression typed and parsed,
// Apply, Undo, OK and Cancel, with the datasets and the parser's output checked after every step.

#include <memory>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/dcolbase.h"
#include "core/xybas.h"
#include "dataedit/tests/tooljourney.h"
#include "dataedit/transformdlg.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmsem.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// Each test opens its own window on a fresh experiment, then opens the tool through the Data menu
// command. The helpers below hide the base class's ones of the same name so that typing and
// choosing also pump the queue before the next check.
class TransformTool : public tooljourney::ToolJourney {
protected:
    // "ref" y 2, 4, 8 and three datasets of 3 points, x 0..2.
    std::unique_ptr<ExpWindow> openWindow() {
        return ToolJourney::openWindow(exptest::experimentOf(
            "/d/transform.expm", {generated("ref", 3, [](int i) { return 2 << i; }),
                                  generated("a", 3, [](int i) { return 4 << i; }),
                                  generated("b", 3, [](int i) { return 6 << i; }),
                                  generated("c", 3, [](int i) { return 2.0 * (i + 1); })}));
    }
    TransformDlg* openTool(ExpWindow& w) {
        // Returns null when the command left no tool record under KeyTransform, so every test
        // asserts the pointer before using it.
        return ToolJourney::openTool<TransformDlg>(w, IDM_DATA_TRANSFORMS, ExpWindow::KeyTransform);
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        ToolJourney::type(dialog, id, text);
        // Pumping lets the dialog handle the text change, for example turning Apply off after an
        // edit, before the test reads the button state.
        pumpWaiting();
    }
    // Only the given lines of the source list selected.
    static void choose(TransformDlg& dlg, std::initializer_list<int> lines) {
        // DID_UD_NONE clears every selection first, so afterwards the given lines are the only
        // ones selected, whatever an earlier call chose.
        send(dlg.window(), DID_UD_NONE);
        for (int line : lines)
            WinSendMsg(WinWindowFromID(dlg.window(), DID_TF_SOURCES), LM_SELECTITEM,
                       MPFROMSHORT(line), MPFROMSHORT(TRUE));
        // The selection notifications are queued to the dialog, so they are pumped before the
        // caller checks anything.
        pumpWaiting();
    }
    static std::string output(TransformDlg& dlg) {
        Str text;
        // The parser's messages ("Parsing successful.", errors) are read back from the output view
        // as one text.
        dlg.outputView().getText(text);
        return text.text();
    }
    static std::vector<std::string> lines(PmListBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.itemCount(); ++i) {
            Str t;
            box.itemText(i, t);
            out.push_back(t.text());
        }
        return out;
    }
    // Sends the closing button to the tool's own window, then waits until the window no longer
    // finds a record under KeyTransform. Only then does it settle, so the checks that follow see
    // the window's handling of the tool's end.
    void closeWith(ExpWindow& w, USHORT id) {
        send(w.findTool(ExpWindow::KeyTransform)->tool()->window(), id);
        ASSERT_TRUE(closes(w, ExpWindow::KeyTransform));
        ASSERT_TRUE(settle(w));
    }
};

TEST_F(TransformTool, ParseApplyUndoOverThreeDatasets) {
    auto w = openWindow();
    TransformDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    EXPECT_EQ(lines(dlg->list()), (std::vector<std::string>{"0: ref", "1: a", "2: b", "3: c"}));
    // The auxiliary list, whose line numbers y(n) reads, starts as a copy of the source list.
    EXPECT_EQ(lines(dlg->auxList()), lines(dlg->list()));
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_FALSE(itemEnabled(h, DID_TF_SUFFIX));

    // Selects a, b and c; "ref" stays unselected and only serves as y(0).
    choose(*dlg, {1, 2, 3});
    type(h, DID_TF_EXPRESSION, "y = y/y(0)");
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY)); // not parsed yet
    // Apply and OK turn on only after a successful Parse of the exact text in the field.
    send(h, DID_TF_PARSE);
    EXPECT_NE(output(*dlg).find("Parsing successful."), std::string::npos) << output(*dlg);
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_TRUE(itemEnabled(h, DID_OK));

    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // y(0) reads "ref", so a gives 4/2, 8/4, 16/8 = 2, 2, 2; b gives 3, 3, 3; c gives 2/2, 4/4,
    // 6/8 = 1, 1, 0.75. "ref" itself, being unselected, is untouched.
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{3, 3, 3}));
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{1, 1, 0.75}));
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));

    // An edit after the parse: Apply and OK wait for the next Parse.
    type(h, DID_TF_EXPRESSION, "y = y/y(0) ");
    // A trailing space is enough: the text no longer matches what was parsed.
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_FALSE(itemEnabled(h, DID_OK));

    // Undo of two of them; the third stays transformed.
    choose(*dlg, {1, 2});
    // Undo acts on the selected datasets only, so c keeps its applied values.
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{4, 8, 16}));
    EXPECT_EQ(ysOf(*e.dataset(2)), (std::vector<double>{6, 12, 24}));
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{1, 1, 0.75}));

    // Cancel gives back the rest and the former mark, which the title shows.
    const std::string marked = w->title().text();
    // The window title ends in " *" while the experiment is modified.
    EXPECT_EQ(marked.substr(marked.size() - 2), " *");
    // Cancel restores the datasets still transformed and the modified flag as it was at opening.
    closeWith(*w, DID_CANCEL);
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{2, 4, 6}));
    EXPECT_FALSE(e.modified);
    EXPECT_EQ(std::string(w->title().text()), marked.substr(0, marked.size() - 2));
}

TEST_F(TransformTool, DivisionByZeroAndParseFailureChangeNothing) {
    auto w = openWindow();
    TransformDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    choose(*dlg, {0, 1});

    type(h, DID_TF_EXPRESSION, "y = 2*(y");
    send(h, DID_TF_PARSE);
    // The unbalanced parenthesis fails the parse, and the output starts with the failure and an
    // error line.
    EXPECT_NE(output(*dlg).find("Parsing failed.\nError: "), std::string::npos) << output(*dlg);
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));

    type(h, DID_TF_EXPRESSION, "y = 1/x");
    send(h, DID_TF_PARSE);
    ASSERT_TRUE(dlg->parsed());
    // The log is cleared so that only the beeps of this Apply are counted.
    clearBeepLog();
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // One beep and one error line for each dataset; both as they were.
    const auto beeps = beepLog();
    // Both selected datasets have x = 0 at their first point, so 1/x fails once for each. Each
    // failure beeps and leaves that dataset whole.
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[0].frequency, 2500u);
    EXPECT_NE(output(*dlg).find("Parsing successful.\n\nError:  divide by zero"), std::string::npos)
        << output(*dlg);
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{4, 8, 16}));
    // No dataset changed, so the experiment stays unmodified and there is nothing to undo.
    EXPECT_FALSE(e.modified);
    EXPECT_FALSE(itemEnabled(h, DID_UD_UNDO));

    // OK closes without transforming.
    closeWith(*w, DID_OK);
    EXPECT_EQ(ysOf(*e.dataset(1)), (std::vector<double>{4, 8, 16}));
    EXPECT_FALSE(e.modified);
}

TEST_F(TransformTool, IntoANewDatasetThenUndoKeepsItAndCancelTakesItAway) {
    auto w = openWindow();
    TransformDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // Only "b" is selected; checking "to new" enables the suffix field.
    choose(*dlg, {2});
    WinSendMsg(WinWindowFromID(h, DID_TF_TONEW), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    EXPECT_TRUE(itemEnabled(h, DID_TF_SUFFIX));
    type(h, DID_TF_SUFFIX, "_s");
    // An upper-case X before "=" makes x the target too.
    type(h, DID_TF_EXPRESSION, "X = x - 10");
    send(h, DID_TF_PARSE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // The result is appended as a fifth dataset at index 4, named after its source plus the
    // suffix.
    ASSERT_EQ(e.count(), 5);
    EXPECT_STREQ(e.dataset(4)->name.text(), "b_s");
    // x 0, 1, 2 minus 10 gives -10, -9, -8; y is copied unchanged, and the source keeps its own x.
    EXPECT_EQ(xsOf(*e.dataset(4)), (std::vector<double>{-10, -9, -8}));
    EXPECT_EQ(ysOf(*e.dataset(4)), (std::vector<double>{6, 12, 24}));
    EXPECT_EQ(xsOf(*e.dataset(2)), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(e.modified);
    // The new dataset is listed in both lists, numbered on.
    EXPECT_EQ(lines(dlg->list()).back(), "4: b_s");
    EXPECT_EQ(lines(dlg->auxList()).back(), "4: b_s");

    // Undo puts back only changed datasets: the new one stays.
    choose(*dlg, {2, 4});
    // "b" was not changed and "b_s" was added, not changed, so Undo removes nothing and the count
    // stays 5.
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.count(), 5);

    // Cancel takes it away and the experiment is unchanged again, so closing asks nothing.
    closeWith(*w, DID_CANCEL);
    // Cancel removes the added dataset, which leaves four and the experiment unmodified.
    EXPECT_EQ(e.count(), 4);
    EXPECT_FALSE(e.modified);
}

TEST_F(TransformTool, OtherOpenExperimentsAreNumberedOnAndAskedForEachTime) {
    std::unique_ptr<XYBas> other(generated("far/other.dat", 3, [](int i) { return 100.0 * i; }));
    ScriptedCoreUi ui;
    int asked = 0;
    // Each request for other datasets is counted and answered with a new view holding the one
    // extra dataset (y 0, 100, 200).
    ui.otherDatasetsAnswer = [&](DColBase&) {
        ++asked;
        auto* view = new TempDatacol();
        view->insert(other.get());
        return view;
    };
    ScopedCoreUi scoped(ui);
    auto w = openWindow();
    TransformDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // Opening the tool asks nothing; only checking "All open datasets" brings the other data in.
    EXPECT_EQ(asked, 0);
    WinSendMsg(WinWindowFromID(h, DID_TF_ALLOPEN), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    EXPECT_EQ(lines(dlg->auxList()),
              (std::vector<std::string>{"0: ref", "1: a", "2: b", "3: c", "4: other"}));

    choose(*dlg, {3});
    // With no "y =" target given, y is still the one written. c's 2, 4, 6 plus other's 0, 100, 200
    // gives 2, 104, 206.
    type(h, DID_TF_EXPRESSION, "y + y(4)");
    const int before = asked;
    send(h, DID_TF_PARSE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // The other datasets are asked for again on Parse and on Apply, not taken from the earlier
    // list.
    EXPECT_GE(asked, before + 2);
    EXPECT_EQ(ysOf(*e.dataset(3)), (std::vector<double>{2, 104, 206}));

    // Unchecked, y(4) reads nothing: the list holds this experiment only.
    WinSendMsg(WinWindowFromID(h, DID_TF_ALLOPEN), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    EXPECT_EQ(dlg->auxList().itemCount(), 4);
    closeWith(*w, DID_CANCEL);
}

// With "All open datasets" the other experiments are read under their own windows' locks: every
// time they are asked for, the other window's mutex is this thread's.
TEST_F(TransformTool, OtherExperimentsAreReadUnderTheirWindowsLocks) {
    // The fake main window lists both experiment windows, so the tool can reach the second one and
    // its lock.
    exptest::FakeMain mainWindow;
    auto* e = exptest::experimentOf("/d/transform.expm",
                                    {generated("a", 3, [](int i) { return 4.0 * i; })});
    auto* o = exptest::experimentOf("/d/other.expm",
                                    {generated("far", 3, [](int i) { return 100.0 * i; })});
    auto w = std::make_unique<ExpWindow>(e, mainWindow.window());
    auto other = std::make_unique<ExpWindow>(o, mainWindow.window());
    mainWindow.windows = {w.get(), other.get()};
    ASSERT_TRUE(settle(*w));
    ASSERT_TRUE(settle(*other));
    ScriptedCoreUi ui;
    int asked = 0, lockedWhenAsked = 0;
    // A call counts as locked only if the mutex query succeeds, the lock is held (count above
    // zero) and this thread owns it.
    ui.otherDatasetsAnswer = [&](DColBase&) {
        ++asked;
        ULONG pid = 0;
        TID owner = 0;
        ULONG count = 0;
        if (DosQueryMutexSem(other->mutex(), &pid, &owner, &count) == NO_ERROR && count > 0 &&
            owner == currentThreadId())
            ++lockedWhenAsked;
        auto* view = new TempDatacol();
        view->insert(o->dataset(0));
        return view;
    };
    ScopedCoreUi scoped(ui);
    TransformDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    WinSendMsg(WinWindowFromID(h, DID_TF_ALLOPEN), BM_CLICK, nullptr, nullptr);
    pumpWaiting();
    choose(*dlg, {0});
    type(h, DID_TF_EXPRESSION, "y + y(1)");
    send(h, DID_TF_PARSE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    // a's 0, 4, 8 plus far's 0, 100, 200 gives 0, 104, 208.
    EXPECT_EQ(ysOf(*e->dataset(0)), (std::vector<double>{0, 104, 208}));
    EXPECT_GE(asked, 3);
    // Every single request came while the other window's mutex was held by this thread.
    EXPECT_EQ(lockedWhenAsked, asked);
    closeWith(*w, DID_CANCEL);
}

} // namespace
