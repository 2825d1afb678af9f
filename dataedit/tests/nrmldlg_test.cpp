// Normalize as a user meets it: the ratio of the current pair calculated and shown, Apply, Undo.

#include <cmath>
#include <string>

#include "core/xybas.h"
#include "dataedit/datatools.h"
#include "dataedit/nrmldlg.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemText;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

class NormalizeTool : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installDataTools();
    }
};

TEST_F(NormalizeTool, RatioOfThePairThenApplyAndUndo) {
    auto* e =
        exptest::experimentOf("/d/nrm.expm", {generated("a", 5, [](int i) { return 2 * i + 1; }),
                                              generated("b", 5, [](int i) { return i + 3; })});
    ExpWindow w(e, 0);
    ASSERT_TRUE(settle(w));
    w.onCommand(IDM_DATA_NORMALIZE, 0);
    pumpWaiting();
    ExpWinRec* record = w.findTool(ExpWindow::KeyNormalize);
    ASSERT_TRUE(record && record->tool());
    auto* dlg = static_cast<NrmlDlg*>(record->tool());
    const HWND h = dlg->window();
    EXPECT_EQ(itemText(h, DID_NM_RATIO), "Ratio b/a: not calculated");

    send(h, DID_NM_CALCULATE);
    const std::string shown = itemText(h, DID_NM_RATIO);
    ASSERT_EQ(shown.rfind("Ratio b/a: ", 0), 0u) << shown;
    EXPECT_DOUBLE_EQ(std::stod(shown.substr(11)), 2.0);

    // Apply: b rises as a does, about its minimum 3; then Undo gives it back.
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(w));
    EXPECT_DOUBLE_EQ(e->dataset(1)->y(0), 3.0);
    EXPECT_DOUBLE_EQ(e->dataset(1)->y(4), 11.0);
    send(h, DID_UD_UNDO);
    ASSERT_TRUE(settle(w));
    EXPECT_DOUBLE_EQ(e->dataset(1)->y(4), 7.0);
    EXPECT_EQ(itemText(h, DID_NM_RATIO), "Ratio b/a: not calculated");
    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w.findTool(ExpWindow::KeyNormalize); }));
}

TEST_F(NormalizeTool, ABaseWithAMissingFirstValueStillGivesARatioAndNumbers) {
    auto* e = exptest::experimentOf(
        "/d/nrmgap.expm",
        {generated("a", 5, [](int i) { return i == 0 ? std::nan("") : 2.0 * i + 1; }),
         generated("b", 5, [](int i) { return i + 3.0; })});
    ExpWindow w(e, 0);
    ASSERT_TRUE(settle(w));
    w.onCommand(IDM_DATA_NORMALIZE, 0);
    pumpWaiting();
    ExpWinRec* record = w.findTool(ExpWindow::KeyNormalize);
    ASSERT_TRUE(record && record->tool());
    const HWND h = static_cast<NrmlDlg*>(record->tool())->window();

    send(h, DID_NM_CALCULATE);
    const std::string shown = itemText(h, DID_NM_RATIO);
    ASSERT_EQ(shown.rfind("Ratio b/a: ", 0), 0u) << shown;
    EXPECT_DOUBLE_EQ(std::stod(shown.substr(11)), 2.0) << shown;

    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(w));
    const XYBas& b = *e->dataset(1);
    for (int i = 0; i < b.count(); ++i) EXPECT_DOUBLE_EQ(b.y(i), 3.0 + 2.0 * i) << i;
    EXPECT_STREQ(b.description.text(), "Data normalized by scaling factor2.00  .");
    send(h, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w.findTool(ExpWindow::KeyNormalize); }));
}

} // namespace
