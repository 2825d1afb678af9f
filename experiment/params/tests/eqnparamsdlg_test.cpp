// "Model Parameters" as a user meets it on an experiment window: values typed and parameters
// fixed, datasets stepped through, settings copied to the other models, start values estimated,
// a wrong number refused, OK and Cancel, with the experiment's models checked afterwards.

#include <cmath>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/params/eqnparamsdlg.h"
#include "experiment/params/paramstools.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "pmframe/statusbar.h"
#include "resources/experimentres.h"
#include "resources/paramsres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using usersupport::User;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// A fitted slope no float can hold.
constexpr double FittedSlope = 238.94212918;

class ParamsTool : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installParamsTools();
    }
    // A window on datasets a (y = 2x + 5), b (y = 0.1 + x) and c (y = 3x), x = 0..9, each with
    // the default straight line "m*x + b" (rules slope0 and intercept0); a's line fitted with an
    // m no float can hold.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf("/d/params.expm",
                                        {generated("a", 10, [](int i) { return 2 * i + 5; }),
                                         generated("b", 10, [](int i) { return 0.1 + i; }),
                                         generated("c", 10, [](int i) { return 3.0 * i; })});
        Equation& a = *e->modelOf(0);
        EXPECT_EQ(a.paramCount(), 2);
        a.findParam("m")->value = FittedSlope;
        a.setFitted(true);
        auto w = std::make_unique<ExpWindow>(e, 0);
        EXPECT_TRUE(settle(*w));
        return w;
    }
    EqnParamsDlg* openTool(ExpWindow& w) {
        w.onCommand(IDM_EXPERIMENT_SETPARAMETERS, 0);
        pumpWaiting();
        ExpWinRec* record = w.findTool(ExpWindow::KeyModelParameters);
        return record ? static_cast<EqnParamsDlg*>(record->tool()) : nullptr;
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
    }
    // A click on a line of a list: the selection moves and the list tells the dialog.
    static void pick(HWND dialog, ULONG listId, int row) {
        WinSendMsg(WinWindowFromID(dialog, listId), LM_SELECTITEM, MPFROMSHORT(row),
                   MPFROMSHORT(TRUE));
        pumpWaiting();
    }
    static void click(HWND dialog, ULONG id) {
        WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr);
        pumpWaiting();
    }
    static std::string line(HWND dialog, ULONG listId, int row) {
        char buffer[128] = {};
        WinSendMsg(WinWindowFromID(dialog, listId), LM_QUERYITEMTEXT,
                   MPFROM2SHORT(row, sizeof buffer), buffer);
        return buffer;
    }
    static bool closed(ExpWindow& w) {
        return pumpUntil([&] { return !w.findTool(ExpWindow::KeyModelParameters); });
    }
};

TEST_F(ParamsTool, EditValueAndFixedThenOkWritesBackOnlyTheChangedModel) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();

    // Opening: the first dataset's model on its first parameter; Previous off, Next on.
    EXPECT_EQ(itemText(h, DID_EP_MODELNAME), "Linear Regression");
    EXPECT_EQ(itemText(h, DID_EP_MODELTEXT), "m*x + b");
    EXPECT_EQ(line(h, DID_EP_PARAMS, 0), "  m");
    EXPECT_EQ(line(h, DID_EP_PARAMS, 1), "  b");
    EXPECT_EQ(dlg->currentParam(), dlg->model(0)->param(0));
    EXPECT_EQ(std::stod(itemText(h, DID_EP_VALUE)), std::stod("238.94"));
    EXPECT_FALSE(itemEnabled(h, DID_EP_PREVIOUS));
    EXPECT_TRUE(itemEnabled(h, DID_EP_NEXT));
    EXPECT_TRUE(itemEnabled(h, DID_EP_ESTIMATE));

    // Looking around changes nothing: the rounded value shown stays exact, the fit stays.
    pick(h, DID_EP_PARAMS, 1);
    pick(h, DID_EP_PARAMS, 0);
    send(h, DID_EP_NEXT);
    send(h, DID_EP_PREVIOUS);
    EXPECT_EQ(dlg->model(0)->param(0)->value, FittedSlope);
    EXPECT_TRUE(dlg->model(0)->isFitted());
    EXPECT_FALSE(dlg->modelChanged(0));

    // b of dataset b: typed 3.5 and fixed; stored when another parameter is shown.
    pick(h, DID_EP_DATASETS, 1);
    pick(h, DID_EP_PARAMS, 1);
    type(h, DID_EP_VALUE, "3.5");
    click(h, DID_EP_FIXED);
    pick(h, DID_EP_PARAMS, 0);
    EXPECT_EQ(dlg->model(1)->param(1)->value, 3.5);
    EXPECT_TRUE(dlg->model(1)->param(1)->isFixed());
    EXPECT_EQ(line(h, DID_EP_PARAMS, 1), "\xFB b");
    EXPECT_TRUE(dlg->modelChanged(1));
    // Nothing reached the experiment yet.
    EXPECT_EQ(e.modelOf(1)->param(1)->value, 0.0);

    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.modelOf(1)->param(1)->value, 3.5);
    EXPECT_TRUE(e.modelOf(1)->param(1)->isFixed());
    EXPECT_FALSE(e.modelOf(1)->isFitted());
    // The model only looked at keeps its exact value and its fit.
    EXPECT_EQ(e.modelOf(0)->param(0)->value, FittedSlope);
    EXPECT_TRUE(e.modelOf(0)->isFitted());
    EXPECT_TRUE(e.modified);
}

TEST_F(ParamsTool, CancelAndAnUntouchedOkLeaveTheExperimentAsItWas) {
    auto w = openWindow();
    Experiment& e = *w->experiment();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    type(dlg->window(), DID_EP_VALUE, "1");
    type(dlg->window(), DID_EP_XFROM, "2");
    send(dlg->window(), DID_CANCEL);
    ASSERT_TRUE(closed(*w));
    EXPECT_EQ(e.modelOf(0)->param(0)->value, FittedSlope);
    EXPECT_EQ(e.modelOf(0)->xFrom, 0.0f);
    EXPECT_TRUE(e.modelOf(0)->isFitted());
    EXPECT_FALSE(e.modified);

    dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    send(dlg->window(), DID_EP_NEXT);
    send(dlg->window(), DID_OK);
    ASSERT_TRUE(closed(*w));
    EXPECT_TRUE(e.modelOf(0)->isFitted());
    EXPECT_FALSE(e.modified);
}

// An edit of a fitted model's values, fixed flags or window leaves no figures of the fit made at
// the old ones: OK writes the model with chi-square, iterations, standard deviations and
// confidence limits 0 (Statistics showed m 0.500 and b 1.000 typed beside the chi-square 0.550,
// the 3 iterations and the deviations of the fit at m 1.988, b 1.122); a model only looked at
// keeps its figures.
TEST_F(ParamsTool, AnEditedModelKeepsNoFiguresOfTheFitAtItsOldValues) {
    struct Case {
        const char* edit;
        void (*apply)(HWND);
    };
    const Case cases[] = {
        {"value", [](HWND h) { type(h, DID_EP_VALUE, "0.5"); }},
        {"fixed", [](HWND h) { click(h, DID_EP_FIXED); }},
        {"window", [](HWND h) { type(h, DID_EP_XFROM, "2"); }},
        {"estimate", [](HWND h) { send(h, DID_EP_ESTIMATE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        auto w = openWindow();
        Experiment& e = *w->experiment();
        for (int i = 0; i < 2; ++i) {
            Equation& m = *e.modelOf(i);
            m.chiSquare = 0.55;
            m.iterations = 3;
            for (int k = 0; k < m.paramCount(); ++k) {
                m.param(k)->sd = 0.029;
                m.param(k)->cl = 0.071;
            }
        }
        EqnParamsDlg* dlg = openTool(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        c.apply(h);
        pick(h, DID_EP_PARAMS, 1);
        send(h, DID_EP_NEXT);
        send(h, DID_OK);
        ASSERT_TRUE(closed(*w));
        ASSERT_TRUE(settle(*w));
        const Equation& edited = *e.modelOf(0);
        EXPECT_FALSE(edited.isFitted());
        EXPECT_EQ(edited.chiSquare, 0.0);
        EXPECT_EQ(edited.iterations, 0);
        for (int k = 0; k < edited.paramCount(); ++k) {
            EXPECT_EQ(edited.param(k)->sd, 0.0) << k;
            EXPECT_EQ(edited.param(k)->cl, 0.0) << k;
        }
        const Equation& looked = *e.modelOf(1);
        EXPECT_EQ(looked.chiSquare, 0.55);
        EXPECT_EQ(looked.iterations, 3);
        EXPECT_EQ(looked.param(0)->sd, 0.029);
        EXPECT_EQ(looked.param(1)->cl, 0.071);
    }
}

TEST_F(ParamsTool, AWrongNumberIsRefusedWithTheFieldsComplaintAndNothingMoves) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    boxTexts();

    // Another parameter: refused, the list back on m, m unchanged.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    type(h, DID_EP_VALUE, "1.2.3");
    pick(h, DID_EP_PARAMS, 1);
    auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Validation Error");
    EXPECT_EQ(boxes[0].text, "Invalid value: 1.2.3");
    boxTexts();
    EXPECT_EQ(dlg->currentParam(), dlg->model(0)->param(0));
    EXPECT_EQ(dlg->params().selection(), 0);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(h, DID_EP_VALUE));

    // Another dataset and OK: refused too; a cleared x field as well.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    pick(h, DID_EP_DATASETS, 2);
    EXPECT_EQ(dlg->currentModel(), dlg->model(0));
    EXPECT_EQ(dlg->datasets().selection(), 0);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_OK);
    EXPECT_TRUE(w->findTool(ExpWindow::KeyModelParameters));
    type(h, DID_EP_VALUE, "7");
    type(h, DID_EP_XTO, "");
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    send(h, DID_OK);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Invalid value: 1.2.3", "Invalid value: 1.2.3",
                                                    "Invalid value: "}));
    EXPECT_TRUE(w->findTool(ExpWindow::KeyModelParameters));

    type(h, DID_EP_XTO, "8");
    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    const Equation& m = *w->experiment()->modelOf(0);
    EXPECT_EQ(m.param(0)->value, 7.0);
    EXPECT_EQ(m.xTo, 8.0f);
}

// With the pointer: a cleared value refused by a click on another parameter, the box answered
// with Enter. The refusal shows once, and one click on Cancel, past that parameter, closes.
TEST_F(ParamsTool, AfterAClickRefusedForAClearedValueOneClickOnCancelCloses) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    boxTexts();
    auto* input = kvwin::headlessDriver();
    const HWND list = WinWindowFromID(h, DID_EP_PARAMS);
    RECTL r{};
    WinQueryWindowRect(list, &r);
    POINTL second{r.xRight / 2, r.yTop - 1 - kvui::rowHeight() * 3 / 2};
    WinMapWindowPoints(list, HWND_DESKTOP, &second, 1);

    type(h, DID_EP_VALUE, "");
    kvwin::scriptMessageBoxKey(VK_NEWLINE, '\r');
    input->click(1, second.x, second.y);
    pumpWaiting();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Invalid value: "});
    EXPECT_EQ(dlg->currentParam(), dlg->model(0)->param(0));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(h, DID_EP_VALUE));

    // A second refusal, were there one, is answered rather than left waiting.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    input->mouseMove(second.x, second.y + 1);
    SWP cancel{};
    WinQueryWindowPos(WinWindowFromID(h, DID_CANCEL), &cancel);
    POINTL c{cancel.x + cancel.cx / 2, cancel.y + cancel.cy / 2};
    WinMapWindowPoints(h, HWND_DESKTOP, &c, 1);
    input->click(1, c.x, c.y);
    EXPECT_TRUE(closed(*w));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ParamsTool, NextAndPreviousFollowTheDatasetAndAShorterModelShowsNoParameter) {
    auto w = openWindow();
    Experiment& e = *w->experiment();
    // Dataset c's model has one parameter.
    e.datasetAt(2)->models.selectOrAdd("proportional", "k*x");
    ASSERT_EQ(e.modelOf(2)->paramCount(), 1);
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();

    pick(h, DID_EP_PARAMS, 1);
    send(h, DID_EP_NEXT);
    EXPECT_TRUE(itemEnabled(h, DID_EP_PREVIOUS));
    EXPECT_TRUE(itemEnabled(h, DID_EP_NEXT));
    EXPECT_EQ(dlg->currentParam(), dlg->model(1)->param(1));
    type(h, DID_EP_VALUE, "4.25");
    send(h, DID_EP_NEXT);
    EXPECT_FALSE(itemEnabled(h, DID_EP_NEXT));
    EXPECT_EQ(dlg->datasets().selection(), 2);
    EXPECT_EQ(itemText(h, DID_EP_MODELTEXT), "k*x");
    // The edit went with its model; no second parameter here: none shown, nothing selected,
    // the value field as it was.
    EXPECT_EQ(dlg->model(1)->param(1)->value, 4.25);
    EXPECT_EQ(dlg->currentParam(), nullptr);
    EXPECT_EQ(dlg->params().selection(), -1);
    EXPECT_EQ(itemText(h, DID_EP_VALUE), "4.25");
    // The parameter dialogs need a parameter: nothing opens. Next stays on the last dataset.
    send(h, DID_EP_CONSTRAINTS);
    send(h, DID_EP_NEXT);
    EXPECT_EQ(dlg->datasets().selection(), 2);
    // Back from a model with no parameter shown: the first row.
    send(h, DID_EP_PREVIOUS);
    EXPECT_EQ(dlg->datasets().selection(), 1);
    EXPECT_EQ(dlg->currentParam(), dlg->model(1)->param(0));
    send(h, DID_CANCEL);
    ASSERT_TRUE(closed(*w));
}

TEST_F(ParamsTool, EstimateAndEstimateAllTakeStartValuesFromTheData) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    send(h, DID_EP_ESTIMATE);
    EXPECT_NEAR(dlg->model(0)->findParam("m")->value, 2.0, 1e-9);
    EXPECT_NEAR(dlg->model(0)->findParam("b")->value, 5.0, 1e-9);
    EXPECT_NEAR(std::stod(itemText(h, DID_EP_VALUE)), 2.0, 1e-6);
    EXPECT_FALSE(dlg->model(0)->isFitted());
    EXPECT_FALSE(dlg->modelChanged(1));

    send(h, DID_EP_ESTIMATEALL);
    EXPECT_NEAR(dlg->model(1)->findParam("b")->value, 0.1, 1e-9);
    EXPECT_NEAR(dlg->model(2)->findParam("m")->value, 3.0, 1e-9);
    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    EXPECT_NEAR(w->experiment()->modelOf(2)->findParam("m")->value, 3.0, 1e-9);
}

TEST_F(ParamsTool, CopyValuesOfOneParameterReachesEveryOtherModel) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    {
        User user(DLG_COPYPARAMS, [](HWND d) {
            EXPECT_FALSE(itemEnabled(d, DID_OK));
            WinSendMsg(WinWindowFromID(d, DID_CP_VALUES), BM_CLICK, nullptr, nullptr);
            EXPECT_FALSE(itemEnabled(d, DID_OK));
            WinSendMsg(WinWindowFromID(d, DID_CP_PARAMS), LM_SELECTITEM, MPFROMSHORT(0),
                       MPFROMSHORT(TRUE));
            EXPECT_TRUE(itemEnabled(d, DID_OK));
            press(d, DID_OK);
        });
        send(h, DID_EP_COPY);
    }
    for (int i : {1, 2}) {
        EXPECT_EQ(dlg->model(i)->findParam("m")->value, FittedSlope) << i;
        EXPECT_EQ(dlg->model(i)->findParam("b")->value, 0.0) << i;
        EXPECT_TRUE(dlg->modelChanged(i));
    }
    // The source keeps its fit.
    EXPECT_TRUE(dlg->model(0)->isFitted());
    EXPECT_FALSE(dlg->modelChanged(0));
    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    EXPECT_EQ(w->experiment()->modelOf(2)->findParam("m")->value, FittedSlope);
    EXPECT_TRUE(w->experiment()->modelOf(0)->isFitted());
}

TEST_F(ParamsTool, DatasetsTakenAwayOrAddedMeanwhileKeepTheirOwnModels) {
    auto w = openWindow();
    Experiment& e = *w->experiment();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    ASSERT_EQ(dlg->model(1)->dataset, e.dataset(1));
    // Unkept work on dataset b.
    pick(h, DID_EP_DATASETS, 1);
    type(h, DID_EP_VALUE, "9");

    // Other tools take b away and add d (as an undo and an import do), each saying so.
    {
        // As the dataset tools do: the plot lets go of the dataset first.
        ExpLock lock(w.get());
        w->dataGraph()->clear();
        e.atFree(1);
    }
    w->noteChange(true, true);
    ASSERT_TRUE(settle(*w));
    {
        ExpLock lock(w.get());
        e.insert(generated("d", 10, [](int i) { return 4.0 * i; }));
    }
    w->noteChange(true, true);
    ASSERT_TRUE(settle(*w));
    // b's model went with b: the first dataset is shown; the list is a, c, d.
    EXPECT_EQ(dlg->model(1)->dataset, nullptr);
    EXPECT_EQ(dlg->currentModel(), dlg->model(0));
    EXPECT_EQ(dlg->datasets().selection(), 0);
    EXPECT_EQ(line(h, DID_EP_DATASETS, 1), "c");
    EXPECT_EQ(line(h, DID_EP_DATASETS, 2), "d");

    // c and d show their own models; d's is cloned when shown, and Estimate All reaches it.
    pick(h, DID_EP_DATASETS, 1);
    EXPECT_EQ(dlg->currentModel(), dlg->model(2));
    send(h, DID_EP_NEXT);
    EXPECT_FALSE(itemEnabled(h, DID_EP_NEXT));
    Equation* d = dlg->currentModel();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dataset, e.dataset(2));
    send(h, DID_EP_ESTIMATEALL);
    EXPECT_NEAR(d->findParam("m")->value, 4.0, 1e-9);
    // The cut clone is left alone (the default slope 1), not estimated from nothing.
    EXPECT_EQ(dlg->model(1)->findParam("m")->value, 1.0);

    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    ASSERT_TRUE(settle(*w));
    EXPECT_NEAR(e.modelOf(0)->findParam("m")->value, 2.0, 1e-9);
    EXPECT_NEAR(e.modelOf(1)->findParam("m")->value, 3.0, 1e-9);
    EXPECT_NEAR(e.modelOf(2)->findParam("m")->value, 4.0, 1e-9);
}

// Another tool frees b and, before its notice, makes a dataset at b's address in b's place: b's
// changed clone is cut, the new dataset shows its own model, and OK leaves that model alone.
TEST_F(ParamsTool, ADatasetMadeWhereAFreedOneWasGetsItsOwnModel) {
    auto w = openWindow();
    Experiment& e = *w->experiment();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    pick(h, DID_EP_DATASETS, 1);
    type(h, DID_EP_VALUE, "9");
    pick(h, DID_EP_DATASETS, 0); // b's edit is stored: its clone is to be written back
    ASSERT_TRUE(dlg->modelChanged(1));
    DataObject* made = nullptr;
    {
        ExpLock lock(w.get());
        w->dataGraph()->clear();
        auto* b = static_cast<DataObject*>(e.dataset(1));
        e.atRemove(1);
        made = remakeAtSameAddress(b);
        made->name = "made";
        e.atInsert(1, made);
    }
    w->noteChange(true, true);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(dlg->model(1)->dataset, nullptr);
    Equation* own = dlg->modelOfRow(1);
    ASSERT_TRUE(own);
    EXPECT_NE(own, dlg->model(1));
    EXPECT_EQ(own->dataset, static_cast<XYBas*>(made));
    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    ASSERT_TRUE(settle(*w));
    const Equation& kept = *made->currentModel();
    for (int i = 0; i < kept.paramCount(); ++i) EXPECT_NE(kept.param(i)->value, 9.0) << i;
}

TEST_F(ParamsTool, XyTakesTheRubberBandsEndsAndBeepsWithoutOne) {
    auto w = openWindow();
    EqnParamsDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    clearBeepLog();
    send(h, DID_EP_XFROMRECT);
    ASSERT_EQ(beepLog().size(), 1u);
    EXPECT_EQ(beepLog()[0].frequency, 2400u);
    EXPECT_EQ(std::string(w->statusLine()->text().text()), "No rectangle has been selected.");
    EXPECT_EQ(std::stod(itemText(h, DID_EP_XFROM)), 0.0);

    // A band across the middle of the plot, drawn with button 1.
    RECTL r{};
    WinQueryWindowRect(w->window(), &r);
    POINTL a{r.xRight * 2 / 5, r.yTop * 2 / 3}, b{r.xRight * 3 / 5, r.yTop / 3};
    WinMapWindowPoints(w->window(), HWND_DESKTOP, &a, 1);
    WinMapWindowPoints(w->window(), HWND_DESKTOP, &b, 1);
    auto* input = kvwin::headlessDriver();
    input->mouseMove(a.x, a.y, 100000, 0);
    input->mouseDown(1, a.x, a.y, 100000, 0);
    input->mouseMove(b.x, b.y, 100200, 0);
    input->mouseUp(1, b.x, b.y, 100400, 0);
    pumpWaiting();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(w->selectionRect(x1, y1, x2, y2));
    send(h, DID_EP_XFROMRECT);
    send(h, DID_EP_XTORECT);
    EXPECT_NEAR(std::stod(itemText(h, DID_EP_XFROM)), x1, 0.01);
    EXPECT_NEAR(std::stod(itemText(h, DID_EP_XTO)), x2, 0.01);
    send(h, DID_OK);
    ASSERT_TRUE(closed(*w));
    // The band's ends themselves, not their rounded texts.
    EXPECT_EQ(w->experiment()->modelOf(0)->xFrom, static_cast<float>(x1));
    EXPECT_EQ(w->experiment()->modelOf(0)->xTo, static_cast<float>(x2));
}

TEST_F(ParamsTool, AnExperimentWithoutDatasetsGetsABeepAndNoTool) {
    auto w = std::make_unique<ExpWindow>(exptest::experimentOf("/d/empty.expm", {}), 0);
    ASSERT_TRUE(settle(*w));
    clearBeepLog();
    w->onCommand(IDM_EXPERIMENT_SETPARAMETERS, 0);
    pumpWaiting();
    EXPECT_EQ(w->findTool(ExpWindow::KeyModelParameters), nullptr);
    EXPECT_FALSE(w->toolBusy());
    EXPECT_EQ(beepLog().size(), 1u);
}

} // namespace
