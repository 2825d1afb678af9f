// Constrain as a user meets it: the window shown, bounds typed, Apply, Undo, OK and Cancel, with
// the experiment checked after every step.

#include "dataedit/constraindlg.h"
#include "dataedit/tests/tooljourney.h"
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

} // namespace
