// Experiment > Replot as a user meets it: variables chosen in the lists, a data window or a new
// experiment as the destination, with the names and refusals the dialog gives.

#include "core/xybas.h"
#include "dataedit/replotdlg.h"
#include "dataedit/tests/replotressupport.h"
#include "experiment/datagraph.h"
#include "experiment/datawindow.h"
#include "resources/dataedit-replotres.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::click;
using dialogtest::itemEnabled;
using dialogtest::press;
using exptest::settle;
using replotres::fittedLine;
using replotres::TestMain;
using usersupport::User;
using usersupport::waitUntil;

std::vector<std::string> listTexts(HWND dialog, ULONG id) {
    const HWND list = WinWindowFromID(dialog, id);
    std::vector<std::string> texts;
    const LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < n; ++i) {
        char buffer[128] = {};
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buffer), buffer);
        texts.emplace_back(buffer);
    }
    return texts;
}

LONG listSelection(HWND dialog, ULONG id) {
    return LONGFROMMR(
        WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
}

std::vector<std::pair<double, double>> pointsOf(const XYBas& d) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < d.count(); ++i) points.emplace_back(d.x(i), d.y(i));
    return points;
}

class ReplotJourney : public replotres::ReplotResTest {
protected:
    // A window on "/d/rep/kin.expm": datasets a, b, c with variables 1, 2, 3 (named "conc") and
    // fitted slopes m = 2, 4, 6 (model "m*x + b": the list offers conc, m, b).
    ExpWindow* openWindow() {
        Experiment* e = exptest::experimentOf("/d/rep/kin.expm", {fittedLine("a", 5, 2, 1, 1, 1),
                                                                  fittedLine("b", 5, 4, 1, 1, 2),
                                                                  fittedLine("c", 5, 6, 1, 1, 3)});
        e->variableName = "conc";
        auto* w = new ExpWindow(e, main->window());
        EXPECT_TRUE(settle(*w));
        return w;
    }
    void replot(ExpWindow& w, const std::function<void(HWND)>& actions) {
        User user(DLG_REPLOT, actions);
        w.onCommand(IDM_EXPERIMENT_REPLOT, 0);
    }
};

TEST_F(ReplotJourney, VariableAgainstFittedSlopeGoesToADataWindow) {
    ExpWindow* w = openWindow();
    replot(*w, [](HWND d) {
        EXPECT_EQ(listTexts(d, DID_RP_XLIST), (std::vector<std::string>{"conc", "m", "b"}));
        EXPECT_EQ(listSelection(d, DID_RP_XLIST), 0);
        EXPECT_EQ(listSelection(d, DID_RP_YLIST), 1);
        EXPECT_EQ(listTexts(d, DID_RP_DATASETS), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_FALSE(itemEnabled(d, DID_RP_NAME));
        EXPECT_TRUE(itemEnabled(d, DID_OK));
        press(d, DID_OK);
    });
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(w->dataWindows().size(), 1u);
    auto* window = dynamic_cast<DataWindow*>(w->dataWindows()[0]);
    ASSERT_TRUE(window);
    const DColBase& shown = window->dataGraph()->datasets();
    ASSERT_EQ(shown.count(), 1);
    const XYBas& d = *shown.dataset(0);
    EXPECT_STREQ(d.name.text(), "kin Replot: m vs. conc");
    EXPECT_STREQ(d.xUnit.text(), "conc");
    EXPECT_STREQ(d.yUnit.text(), "m");
    EXPECT_EQ(pointsOf(d), (std::vector<std::pair<double, double>>{{1, 2}, {2, 4}, {3, 6}}));
    EXPECT_TRUE(d.flags & DF_OWNED);
    // The experiment itself is untouched.
    EXPECT_EQ(w->experiment()->count(), 3);
    EXPECT_FALSE(w->experiment()->modified);
}

TEST_F(ReplotJourney, ANewExperimentNeedsAFreeNameAndOpensMarkedModified) {
    ExpWindow* w = openWindow();
    main->inUse.push_back("/d/rep/taken.expm");
    replot(*w, [](HWND d) {
        // b against m over a and c only.
        WinSendDlgItemMsg(d, DID_RP_XLIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(d, DID_RP_YLIST, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(d, DID_RP_DATASETS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
        WinSendMsg(d, WM_CONTROL, MPFROM2SHORT(DID_RP_DATASETS, LN_SELECT), nullptr);
        click(d, DID_RP_NEWEXP);
        waitUntil([d] { return itemEnabled(d, DID_RP_NAME); });
        // No name yet: OK is off, and pressed all the same it says what is missing.
        EXPECT_FALSE(itemEnabled(d, DID_OK));
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        press(d, DID_OK);
        waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
        // A name another open experiment has is refused; the directory typed is dropped.
        WinSetWindowText(WinWindowFromID(d, DID_RP_NAME), "elsewhere/taken.txt");
        waitUntil([d] { return itemEnabled(d, DID_OK); });
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        press(d, DID_OK);
        waitUntil([] { return kvwin::messageBoxesShown().size() == 2; });
        WinSetWindowText(WinWindowFromID(d, DID_RP_NAME), "slopes");
        press(d, DID_OK);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              ReplotDlg::NameMissingText,
                              "Experiment name /d/rep/taken.expm is in use.  Please select "
                              "another name."}));
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(main->windows.size(), 2u);
    ExpWindow* made = main->windows[1];
    ASSERT_TRUE(settle(*made));
    Experiment& e = *made->experiment();
    EXPECT_STREQ(e.name.text(), "/d/rep/slopes.expm");
    EXPECT_TRUE(e.modified);
    ASSERT_EQ(e.count(), 1);
    EXPECT_STREQ(e.dataset(0)->name.text(), "kin Replot: b vs. m");
    EXPECT_EQ(pointsOf(*e.dataset(0)), (std::vector<std::pair<double, double>>{{2, 1}, {6, 1}}));
    EXPECT_FALSE(e.dataset(0)->flags & DF_OWNED);
    EXPECT_EQ(std::string(made->title().text()), "Plot: /D/REP/SLOPES.EXPM *");
    EXPECT_TRUE(w->dataWindows().empty());
}

TEST_F(ReplotJourney, OneParameterAndEqualVariablesOffersOneVariable) {
    // Equal variables and a one-parameter model: the lists hold only "k", both on it.
    Experiment* e = exptest::experimentOf("/d/rep/flat.expm",
                                          {exptest::generated("a", 3, [](int) { return 2; }),
                                           exptest::generated("b", 3, [](int) { return 3; })});
    e->selectModelByText("flat", "y = k");
    for (int i = 0; i < 2; ++i) {
        Equation* m = e->modelOf(i);
        ASSERT_EQ(m->paramCount(), 1);
        m->param(0)->value = 2.0 + i;
    }
    auto* w = new ExpWindow(e, main->window());
    ASSERT_TRUE(settle(*w));
    replot(*w, [](HWND d) {
        EXPECT_EQ(listTexts(d, DID_RP_XLIST), std::vector<std::string>{"k"});
        EXPECT_EQ(listSelection(d, DID_RP_YLIST), 0);
        press(d, DID_OK);
    });
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(w->dataWindows().size(), 1u);
    const DColBase& shown = dynamic_cast<DataWindow*>(w->dataWindows()[0])->dataGraph()->datasets();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_STREQ(shown.dataset(0)->name.text(), "flat Replot: k vs. k");
    EXPECT_EQ(pointsOf(*shown.dataset(0)),
              (std::vector<std::pair<double, double>>{{2, 2}, {3, 3}}));
}

TEST_F(ReplotJourney, FewerThanTwoDatasetsKeepOkOffAndCancelMakesNothing) {
    ExpWindow* w = openWindow();
    replot(*w, [](HWND d) {
        press(d, DID_RP_NONE);
        waitUntil([d] { return !itemEnabled(d, DID_OK); });
        WinSendDlgItemMsg(d, DID_RP_DATASETS, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
        WinSendMsg(d, WM_CONTROL, MPFROM2SHORT(DID_RP_DATASETS, LN_SELECT), nullptr);
        EXPECT_FALSE(itemEnabled(d, DID_OK));
        press(d, DID_RP_ALL);
        waitUntil([d] { return itemEnabled(d, DID_OK); });
        press(d, DID_CANCEL);
    });
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(w->dataWindows().empty());
    EXPECT_EQ(main->windows.size(), 1u);
}

} // namespace
