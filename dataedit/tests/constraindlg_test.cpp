// Constrain as a user meets it: the window shown, bounds typed, Apply, Undo, OK and Cancel, with
// the experiment checked after every step.

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "dataedit/constraindlg.h"
#include "dataedit/tests/tooljourney.h"
#include "experiment/datagraph.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::send;
using exptest::settle;
using tooljourney::datasetOf;

class ConstrainTool : public tooljourney::ToolJourney {
protected:
    // a: x 0.3 .. 1.5, y up to 0.7 (values a single-precision field rounds inward); b: far away.
    std::unique_ptr<ExpWindow> openWindow() {
        return ToolJourney::openWindow(exptest::experimentOf(
            "/d/constrain.expm", {datasetOf("a", {0.3, 0.7, 1.1, 1.5}, {0.1, 0.7, 0.3, 0.5}),
                                  datasetOf("b", {10, 11}, {5, 6})}));
    }
    ConstrainDlg* open(ExpWindow& w) {
        return openTool<ConstrainDlg>(w, IDM_DATA_CONSTRAIN, ExpWindow::KeyConstrain);
    }
};

TEST_F(ConstrainTool, OkWithTheWindowShownKeepsEveryPoint) {
    auto w = openWindow();
    ConstrainDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_CN_XMIN)), 0.3);
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_CN_YMAX)), 0.7);
    send(h, DID_OK);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyConstrain));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(w->experiment()->dataset(0)->count(), 4);
    EXPECT_FALSE(w->experiment()->modified);
}

TEST_F(ConstrainTool, TypedWindowCutsSkipsWhatItWouldEmptyThenUndoAndCancel) {
    auto w = openWindow();
    ConstrainDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    send(h, DID_UD_ALL);
    // All: the first selected dataset's window is shown; the typed one replaces it.
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_CN_XMIN)), 0.3);
    type(h, DID_CN_XMIN, "0.5");
    type(h, DID_CN_XMAX, "1.2");
    type(h, DID_CN_YMIN, "0");
    type(h, DID_CN_YMAX, "0.6");
    answerNextBox();
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Dataset b would be empty after apply "
                                                    "constraints.  Skipping this one."}));
    // a keeps its one point inside (x 1.1), b is as it was.
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{1.1}));
    EXPECT_EQ(e.dataset(1)->count(), 2);
    EXPECT_TRUE(itemEnabled(h, DID_UD_UNDO));

    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 4);

    type(h, DID_CN_XMIN, "1");
    send(h, DID_UD_NONE);
    choose(h, DID_CN_LIST, 0);
    // Choosing a line shows that dataset's window again.
    EXPECT_EQ(std::stod(dialogtest::itemText(h, DID_CN_XMIN)), 0.3);
    type(h, DID_CN_XMIN, "1");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{1.1, 1.5}));
    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyConstrain));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0.3, 0.7, 1.1, 1.5}));
    EXPECT_FALSE(e.modified);
}

// A shown fit curve is made again for the points left: drawn from the old one, it ran past the
// dataset's new end to x = 0.
TEST_F(ConstrainTool, AShownFitCurveEndsWithItsDatasetAfterApply) {
    DataObject* d =
        datasetOf("fitted", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    d->models.selectOrAdd("line", "y = m*x + b");
    Equation* model = d->currentModel();
    ASSERT_TRUE(model->isValid(false, nullptr));
    model->findParam("m")->value = -1;
    model->findParam("b")->value = 10;
    d->flags |= DF_FIT_SHOWN;
    auto w = ToolJourney::openWindow(exptest::experimentOf("/d/fitted.expm", {d}));
    // The curve's points lie where its dataset's do, from first to last.
    auto curveEnds = [&](double& firstX, double& lastX) {
        const DColBase& shown = w->dataGraph()->datasets();
        for (int i = 0; i < shown.count(); ++i) {
            const XYBas* c = shown.dataset(i);
            if (std::string(c->name.text()) != "Fit_fitted") continue;
            firstX = c->x(c->firstIndex(0));
            lastX = c->x(c->lastIndex(0));
            return true;
        }
        return false;
    };
    double firstX = 0, lastX = 0;
    ASSERT_TRUE(curveEnds(firstX, lastX));
    EXPECT_EQ(lastX, 10);
    ConstrainDlg* dlg = open(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    type(h, DID_CN_YMIN, "2");
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(w->experiment()->dataset(0)->count(), 8);
    ASSERT_TRUE(curveEnds(firstX, lastX));
    EXPECT_EQ(firstX, 1);
    EXPECT_EQ(lastX, 8);
    send(h, DID_CANCEL);
    ASSERT_TRUE(closes(*w, ExpWindow::KeyConstrain));
}

} // namespace
