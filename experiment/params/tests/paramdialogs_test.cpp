// The modal dialogs of a parameter, opened from "Model Parameters" as a user does: constraints,
// grid range and details, with their refusals, and what reaches the model on OK and Cancel.

#include <cmath>
#include <filesystem>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/expwindow.h"
#include "experiment/params/eqnparamsdlg.h"
#include "experiment/params/paramstools.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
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
using usersupport::waitUntil;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

class ParamDialogs : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installParamsTools();
        auto* e =
            exptest::experimentOf("/d/p.expm", {generated("a", 5, [](int i) { return 2.0 * i; })});
        window_ = std::make_unique<ExpWindow>(e, 0);
        ASSERT_TRUE(settle(*window_));
        window_->onCommand(IDM_EXPERIMENT_SETPARAMETERS, 0);
        pumpWaiting();
        ExpWinRec* record = window_->findTool(ExpWindow::KeyModelParameters);
        ASSERT_TRUE(record);
        dlg_ = static_cast<EqnParamsDlg*>(record->tool());
        // The first parameter, m, is shown.
        ASSERT_EQ(dlg_->currentParam(), dlg_->model(0)->param(0));
    }
    void TearDown() override {
        if (window_ && window_->findTool(ExpWindow::KeyModelParameters)) {
            send(dlg_->window(), DID_CANCEL);
            pumpUntil([&] { return !window_->findTool(ExpWindow::KeyModelParameters); });
        }
        window_.reset();
        DialogTest::TearDown();
    }
    EqnParam& shown() { return *dlg_->currentParam(); }
    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
    }
    static void click(HWND dialog, ULONG id) {
        WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr);
    }
    std::string paramLine(int row) {
        char buffer[128] = {};
        WinSendMsg(WinWindowFromID(dlg_->window(), DID_EP_PARAMS), LM_QUERYITEMTEXT,
                   MPFROM2SHORT(row, sizeof buffer), buffer);
        return buffer;
    }

    std::unique_ptr<ExpWindow> window_;
    EqnParamsDlg* dlg_ = nullptr;
};

TEST_F(ParamDialogs, BetweenStoresItsLimitsInOrderAndMarksTheParameter) {
    {
        User user(DLG_CONSTRAINTS, [](HWND d) {
            // No constraint yet: the second field is off.
            EXPECT_FALSE(itemEnabled(d, DID_PC_LIMIT2));
            click(d, DID_PC_BETWEEN);
            EXPECT_TRUE(waitUntil([&] { return itemEnabled(d, DID_PC_LIMIT2); }));
            EXPECT_EQ(itemText(d, DID_PC_LIMIT2LABEL), "Limit 2:");
            type(d, DID_PC_LIMIT1, "5");
            type(d, DID_PC_LIMIT2, "2");
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_CONSTRAINTS);
    }
    EXPECT_EQ(shown().constraintType, EqnParam::Between);
    EXPECT_EQ(shown().limit1, 2.0f);
    EXPECT_EQ(shown().limit2, 5.0f);
    EXPECT_EQ(paramLine(0), "\xF9 m");
    EXPECT_TRUE(dlg_->modelChanged(0));
}

TEST_F(ParamDialogs, AZeroDeltaIsRefusedAndTheDialogStays) {
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_CONSTRAINTS, [](HWND d) {
            click(d, DID_PC_GREATER);
            EXPECT_TRUE(waitUntil([&] { return itemText(d, DID_PC_LIMIT2LABEL) == "Delta:"; }));
            type(d, DID_PC_LIMIT1, "5");
            type(d, DID_PC_LIMIT2, "0");
            press(d, DID_OK);
            EXPECT_TRUE(waitUntil([] { return kvwin::messageBoxesShown().size() == 1; }));
            // Still up: a delta of 2 is taken.
            type(d, DID_PC_LIMIT2, "2");
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_CONSTRAINTS);
    }
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Delta cannot be zero for constraints '>' and '<'."}));
    EXPECT_EQ(shown().constraintType, EqnParam::Greater);
    EXPECT_EQ(shown().limit1, 5.0f);
    EXPECT_EQ(shown().limit2, 2.0f);
}

TEST_F(ParamDialogs, AtLeastKeepsTheDisabledSecondFieldAndCancelChangesNothing) {
    shown().limit2 = 7.0f;
    {
        User user(DLG_CONSTRAINTS, [](HWND d) {
            click(d, DID_PC_ATLEAST);
            type(d, DID_PC_LIMIT1, "1.5");
            press(d, DID_CANCEL);
        });
        send(dlg_->window(), DID_EP_CONSTRAINTS);
    }
    EXPECT_EQ(shown().constraintType, EqnParam::NoConstraint);
    EXPECT_FALSE(dlg_->modelChanged(0));
    {
        User user(DLG_CONSTRAINTS, [](HWND d) {
            click(d, DID_PC_ATLEAST);
            type(d, DID_PC_LIMIT1, "1.5");
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_CONSTRAINTS);
    }
    EXPECT_EQ(shown().constraintType, EqnParam::AtLeast);
    EXPECT_EQ(shown().limit1, 1.5f);
    EXPECT_EQ(shown().limit2, 7.0f);
}

TEST_F(ParamDialogs, GridRangeIsOrderedAndAnEmptyOneRefused) {
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_GRID, [](HWND d) {
            type(d, DID_PG_FROM, "3");
            type(d, DID_PG_TO, "3");
            press(d, DID_OK);
            EXPECT_TRUE(waitUntil([] { return kvwin::messageBoxesShown().size() == 1; }));
            type(d, DID_PG_FROM, "10");
            type(d, DID_PG_TO, "1");
            type(d, DID_PG_DIVISIONS, "12");
            click(d, DID_PG_LOG);
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_GRIDS);
    }
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error:  A non-zero grid range must be entered.");
    EXPECT_EQ(boxes[0].title, "Kalvor Error");
    EXPECT_EQ(shown().gridFrom, 1.0f);
    EXPECT_EQ(shown().gridTo, 10.0f);
    EXPECT_EQ(shown().gridDivisions, 12);
    EXPECT_EQ(shown().gridLogarithmic, 1);
}

TEST_F(ParamDialogs, DetailsStoreRuleAndNumbersAndTheValueIsShownAfterwards) {
    // A value typed in the main dialog before More is not lost.
    type(dlg_->window(), DID_EP_VALUE, "6");
    {
        User user(DLG_PDETAILS, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_PD_EQUATION), "Equation: Linear Regression");
            EXPECT_EQ(itemText(d, DID_PD_PARAMETER), "Parameter: m");
            EXPECT_EQ(std::stod(itemText(d, DID_PD_VALUE)), 6.0);
            type(d, DID_PD_RULE, "slope1");
            type(d, DID_PD_SIGMA, "0.25");
            type(d, DID_PD_CL, "0.5");
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_MORE);
    }
    EXPECT_EQ(std::string(shown().rule.text()), "slope1");
    EXPECT_EQ(shown().value, 6.0);
    EXPECT_EQ(shown().sd, 0.25);
    EXPECT_EQ(shown().cl, 0.5);
    EXPECT_EQ(std::stod(itemText(dlg_->window(), DID_EP_VALUE)), 6.0);
}

// A deviation and limit the fit did not determine (NaN: a parameter the model never depends on)
// read "---", not "nan", and stay not determined through OK when left alone.
TEST_F(ParamDialogs, DetailsShowAnUndeterminedDeviationAsDashes) {
    shown().sd = std::nan("");
    shown().cl = std::nan("");
    {
        User user(DLG_PDETAILS, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_PD_SIGMA), "---");
            EXPECT_EQ(itemText(d, DID_PD_CL), "---");
            press(d, DID_OK);
        });
        send(dlg_->window(), DID_EP_MORE);
    }
    EXPECT_TRUE(std::isnan(shown().sd));
    EXPECT_TRUE(std::isnan(shown().cl));
}

TEST_F(ParamDialogs, EverySettingIsKeptThroughOkSaveAndReopen) {
    // b: value 1.25, fixed, between 2 and 5, grid 1 to 10 in 9 logarithmic steps; x from 1 to 3.
    const HWND h = dlg_->window();
    WinSendMsg(WinWindowFromID(h, DID_EP_PARAMS), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    pumpWaiting();
    ASSERT_EQ(std::string(shown().name.text()), "b");
    type(h, DID_EP_VALUE, "1.25");
    click(h, DID_EP_FIXED);
    type(h, DID_EP_XFROM, "1");
    type(h, DID_EP_XTO, "3");
    {
        User user(DLG_CONSTRAINTS, [](HWND d) {
            click(d, DID_PC_BETWEEN);
            type(d, DID_PC_LIMIT1, "5");
            type(d, DID_PC_LIMIT2, "2");
            press(d, DID_OK);
        });
        send(h, DID_EP_CONSTRAINTS);
    }
    {
        User user(DLG_GRID, [](HWND d) {
            type(d, DID_PG_FROM, "10");
            type(d, DID_PG_TO, "1");
            type(d, DID_PG_DIVISIONS, "9");
            click(d, DID_PG_LOG);
            press(d, DID_OK);
        });
        send(h, DID_EP_GRIDS);
    }
    EXPECT_EQ(paramLine(1), "\xFB b");
    send(h, DID_OK);
    ASSERT_TRUE(pumpUntil([&] { return !window_->findTool(ExpWindow::KeyModelParameters); }));
    ASSERT_TRUE(settle(*window_));

    Experiment& e = *window_->experiment();
    EXPECT_TRUE(e.modified);
    const std::string path = std::string(KALVOR_TEST_OUTPUT_DIR) + "/params-kept.expm";
    std::filesystem::remove(path);
    e.name = path.c_str();
    ASSERT_TRUE(e.save());
    std::unique_ptr<Experiment> back(Experiment::open(path.c_str(), false));
    ASSERT_TRUE(back);
    const Equation& m = *back->modelOf(0);
    EXPECT_EQ(m.xFrom, 1.0f);
    EXPECT_EQ(m.xTo, 3.0f);
    EXPECT_FALSE(m.isFitted());
    const EqnParam& b = *m.findParam("b");
    EXPECT_EQ(b.value, 1.25);
    EXPECT_TRUE(b.isFixed());
    EXPECT_EQ(b.constraintType, EqnParam::Between);
    EXPECT_EQ(b.limit1, 2.0f);
    EXPECT_EQ(b.limit2, 5.0f);
    EXPECT_EQ(b.gridFrom, 1.0f);
    EXPECT_EQ(b.gridTo, 10.0f);
    EXPECT_EQ(b.gridDivisions, 9);
    EXPECT_EQ(b.gridLogarithmic, 1);
    EXPECT_EQ(m.findParam("m")->value, e.modelOf(0)->findParam("m")->value);
}

} // namespace
