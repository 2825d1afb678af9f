// Error Bar Assignments as a user meets it on an experiment window: errors from an expression and
// from another dataset, into a dataset of their own, the error bars shown, Undo All, Close and
// Cancel, and the refusals in the system's words.

#include <memory>
#include <string>
#include <vector>

#include "core/equation.h"
#include "core/xybas.h"
#include "dataedit/errbardlg.h"
#include "dataedit/tests/tooljourney.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "resources/dataedit-transformres.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using usersupport::User;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

class ErrorBarTool : public tooljourney::ToolJourney {
protected:
    // "target" y 10, 40, 90; "errs" y 0.5, 0.6, 0.7; "short" of 2 points.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf(
            "/d/errors.expm",
            {generated("dir/target.dat", 3, [](int i) { return 10.0 * (i + 1) * (i + 1); }),
             generated("errs", 3, [](int i) { return 0.5 + 0.1 * i; }),
             generated("short", 2, [](int) { return 1.0; })});
        for (int i = 0; i < e->count(); ++i) e->dataset(i)->flags &= ~0x780u;
        return ToolJourney::openWindow(e);
    }
    ErrBarDlg* openTool(ExpWindow& w) {
        return ToolJourney::openTool<ErrBarDlg>(w, IDM_DATA_ASSIGNERRORS, ExpWindow::KeyErrorBars);
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        ToolJourney::type(dialog, id, text);
        pumpWaiting();
    }
    static void pick(HWND dialog, ULONG listId, int line) {
        WinSendMsg(WinWindowFromID(dialog, listId), LM_SELECTITEM, MPFROMSHORT(line),
                   MPFROMSHORT(TRUE));
        pumpWaiting();
    }
    void closeWith(ExpWindow& w, USHORT id) {
        send(w.findTool(ExpWindow::KeyErrorBars)->tool()->window(), id);
        ASSERT_TRUE(closes(w, ExpWindow::KeyErrorBars));
        ASSERT_TRUE(settle(w));
    }
};

TEST_F(ErrorBarTool, ExpressionErrorsShownThenClosedAsChanged) {
    auto w = openWindow();
    ErrBarDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    XYBas* target = e.dataset(0);
    static_cast<DataObject*>(target)->currentModel()->setFitted(true);
    EXPECT_EQ(itemText(h, DID_EB_STATUS), "target: no x errors;  no y errors; ");
    EXPECT_FALSE(itemEnabled(h, DID_EB_USEEXPR));
    EXPECT_FALSE(itemEnabled(h, DID_EB_UNDOALL));
    EXPECT_FALSE(itemEnabled(h, DID_EB_COPYOUT)); // no errors yet

    type(h, DID_EB_EXPRESSION, "0.05*y");
    EXPECT_TRUE(itemEnabled(h, DID_EB_USEEXPR));
    send(h, DID_EB_USEEXPR);
    ASSERT_TRUE(settle(*w));
    EXPECT_DOUBLE_EQ(target->yError(0), 0.5);
    EXPECT_DOUBLE_EQ(target->yError(2), 4.5);
    EXPECT_EQ(itemText(h, DID_EB_STATUS), "target: no x errors;  y errors assigned.");
    EXPECT_TRUE(itemEnabled(h, DID_EB_UNDOALL));
    EXPECT_TRUE(itemEnabled(h, DID_EB_COPYOUT));
    EXPECT_TRUE(e.modified);

    // The bars of the chosen kind on and off; x errors chosen, the box shows their state.
    click(h, DID_EB_VIEW);
    EXPECT_EQ(target->flags & 0x780u, 0x180u);
    click(h, DID_EB_XERRORS);
    EXPECT_FALSE(dlg->viewChanges().isChecked());
    click(h, DID_EB_VIEW);
    EXPECT_EQ(target->flags & 0x780u, 0x780u);
    click(h, DID_EB_VIEW);
    EXPECT_EQ(target->flags & 0x780u, 0x180u);

    // Close keeps the errors; every model of the experiment is marked not fitted.
    closeWith(*w, DID_OK);
    EXPECT_DOUBLE_EQ(target->yError(1), 2.0);
    EXPECT_FALSE(static_cast<DataObject*>(target)->currentModel()->isFitted());
    EXPECT_TRUE(e.modified);
}

TEST_F(ErrorBarTool, RefusalsInTheSystemsWordsChangeNothing) {
    auto w = openWindow();
    ErrBarDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();

    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_EB_USEEXPR);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Please enter an expression."}));

    // A division by zero at x = 1: the evaluator's error with the parser's output.
    type(h, DID_EB_EXPRESSION, "err = 1/(x - 1)");
    std::string shown, parserOutput;
    {
        User user(DLG_EVALERROR, [&](HWND box) {
            shown = itemText(box, DID_EE_ERROR);
            parserOutput = itemText(box, DID_EE_OUTPUT);
            // Enter reaches O~k, not the output field.
            usersupport::keys({VK_NEWLINE});
            if (!usersupport::waitUntil([box] { return !WinIsWindow(0, box); })) {
                ADD_FAILURE() << "Enter did not close the box";
                dialogtest::press(box, DID_OK);
            }
        });
        send(h, DID_EB_USEEXPR);
    }
    EXPECT_EQ(shown, "Error:  divide by zero");
    EXPECT_FALSE(parserOutput.empty());
    EXPECT_TRUE(e.dataset(0)->yErrors.empty());

    // A dataset of another size.
    pick(h, DID_EB_USELIST, 2);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_EB_COPYIN);
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Target and source datasets are not the same size."}));
    EXPECT_TRUE(e.dataset(0)->yErrors.empty());
    EXPECT_FALSE(e.modified);
    EXPECT_FALSE(itemEnabled(h, DID_EB_UNDOALL));
    closeWith(*w, DID_CANCEL);
    EXPECT_FALSE(e.modified);
}

TEST_F(ErrorBarTool, MoveFromADatasetThenUndoAllBringsItBack) {
    auto w = openWindow();
    ErrBarDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    XYBas* target = e.dataset(0);
    // The other list starts on the second dataset.
    EXPECT_TRUE(itemEnabled(h, DID_EB_MOVEIN));
    send(h, DID_EB_MOVEIN);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(e.count(), 2);
    EXPECT_STREQ(e.dataset(1)->name.text(), "short");
    EXPECT_DOUBLE_EQ(target->yError(1), 0.6);
    EXPECT_EQ(dlg->list().itemCount(), 2);
    EXPECT_EQ(dlg->useList().itemCount(), 2);

    send(h, DID_EB_UNDOALL);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(e.count(), 3);
    EXPECT_STREQ(e.dataset(1)->name.text(), "errs");
    EXPECT_EQ(e.dataset(0), target); // put back into the same object
    EXPECT_TRUE(target->yErrors.empty());
    EXPECT_FALSE(e.modified);
    EXPECT_EQ(dlg->useList().itemCount(), 3);
    EXPECT_FALSE(itemEnabled(h, DID_EB_UNDOALL));
    closeWith(*w, DID_CANCEL);
}

TEST_F(ErrorBarTool, ErrorsIntoANewDatasetOnceThenCancelTakesEverythingAway) {
    auto w = openWindow();
    ErrBarDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    send(h, DID_EB_COPYIN);
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(itemEnabled(h, DID_EB_COPYOUT));
    send(h, DID_EB_COPYOUT);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(e.count(), 4);
    EXPECT_STREQ(e.dataset(3)->name.text(), "YErrors_target");
    EXPECT_DOUBLE_EQ(e.dataset(3)->y(2), 0.7);
    // The name is taken now: no second copy.
    EXPECT_FALSE(itemEnabled(h, DID_EB_COPYOUT));
    EXPECT_FALSE(itemEnabled(h, DID_EB_MOVEOUT));

    closeWith(*w, DID_CANCEL);
    EXPECT_EQ(e.count(), 3);
    EXPECT_TRUE(e.dataset(0)->yErrors.empty());
    EXPECT_FALSE(e.modified);
}

} // namespace
