// "Microplate Template Definition" driven as a user would on the headless backend: the copies
// that fit a template, dilution series and their refusals, replication, OK into the wells and
// Cancel back to the set as it was.

#include <cmath>
#include <filesystem>

#include "plate/microtemplate.h"
#include "plate/ui/microexpdlg.h"
#include "plate/ui/tests/platedlgtestsupport.h"
#include "pmframe/pmmessages.h"
#include "resources/platedlgres.h"
#include "resources/plateuires.h"

namespace {

using namespace platedlgtest;

// Fixture for the template dialog tests. It adds helpers to mark samples on the 96-well grid of 12
// columns per row, to read a well's value and to poll the plate's status line from the dialog's
// user thread.
class TemplateDefinition : public PlateDialogTest {
protected:
    // Sample s in the wells of the rows and columns (1-based, inclusive).
    void mark(int sample, int row0, int row1, int col0, int col1) {
        // The selection is cleared first so that assignSample marks only this rectangle and no
        // wells left selected by an earlier call.
        plate->model().selection.clearAll();
        for (int r = row0; r <= row1; ++r)
            for (int c = col0; c <= col1; ++c)
                plate->model().selection.set(static_cast<uint32_t>((r - 1) * 12 + c - 1));
        // Sample 100 is the one the dialog lists as "Control".
        plate->assignSample(static_cast<uint8_t>(sample));
    }
    // The well pointer is dereferenced unchecked, so the name must lie on the plate.
    float valueOf(const char* well) const { return plate->model().well(wellIndex(well))->value; }
    // Waits for the plate's status line to read text (shown while the dialog is open).
    bool statusReads(const std::string& text) {
        // status() reads through a sent message, so it can be polled from the user thread. The
        // bool from waitUntil is returned so that EXPECT_TRUE reports a text that never appears.
        return usersupport::waitUntil([&] { return status() == text; });
    }
};

// The template covers A1-B3, two rows by three columns. Rows 3-4, 5-6 and 7-8 give 3 row-wise
// copies, and columns 4-6, 7-9 and 10-12 give 3 column-wise copies.
TEST_F(TemplateDefinition, CopiesThatFitSetUpTheReplicateControls) {
    open(96);
    mark(100, 1, 1, 1, 3);
    mark(1, 2, 2, 1, 3); // rows A-B, columns 1-3
    // The dialog is built directly instead of through the menu command, so its fit counts can be
    // read after runModal returns.
    MicroExpDlg dlg(*plate);
    {
        User user(DLG_MICROEXP, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_ME_TEMPLATES), "Experiment 1");
            EXPECT_EQ(itemText(d, DID_ME_RECORDNAME), "Control");
            EXPECT_TRUE(itemEnabled(d, DID_ME_REPLICATE));
            EXPECT_TRUE(itemEnabled(d, DID_ME_ROWWISE));
            EXPECT_TRUE(itemEnabled(d, DID_ME_COLUMNWISE));
            EXPECT_EQ(
                SHORT1FROMMR(WinSendDlgItemMsg(d, DID_ME_ROWWISE, BM_QUERYCHECK, nullptr, nullptr)),
                1);
            press(d, DID_CANCEL);
        });
        dlg.runModal();
    }
    // The plate's 8 rows hold four 2-row blocks, and the template takes one, which leaves 3. The
    // 12 columns hold four 3-column blocks, which also leaves 3. The times field starts at that 3.
    EXPECT_EQ(dlg.rowFits(), 3);
    EXPECT_EQ(dlg.colFits(), 3);
    EXPECT_EQ(dlg.times().storedValue(), 3);
}

// Control in column 1 and sample 1 in column 12 span all of A1-H12, so no copy fits either way.
TEST_F(TemplateDefinition, ATemplateReachingH12HasNoCopies) {
    open(96);
    mark(100, 1, 8, 1, 1);
    mark(1, 1, 8, 12, 12);
    {
        User user(DLG_MICROEXP, [](HWND d) {
            for (int id : {DID_ME_REPLICATE, DID_ME_TIMES, DID_ME_ROWWISE, DID_ME_COLUMNWISE})
                EXPECT_FALSE(itemEnabled(d, id)) << id;
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
}

// Records list index 0 is the Control and index 1 is Sample 1. A start value of 0 and a factor of
// 0 are both refused with the same status text.
TEST_F(TemplateDefinition, DilutingFromZeroOrByAZeroFactorIsRefused) {
    open(96);
    mark(100, 1, 1, 1, 3);
    mark(1, 2, 2, 1, 3);
    {
        User user(DLG_MICROEXP, [this](HWND d) {
            WinSendDlgItemMsg(d, DID_ME_RECORDS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            // The wait ensures the record fields follow the new selection before typing, so the
            // value goes to Sample 1 and not the Control.
            usersupport::waitUntil([d] { return itemText(d, DID_ME_RECORDNAME) == "Sample 1"; });
            WinSetDlgItemText(d, DID_ME_VALUE, "0");
            press(d, DID_ME_GENERATE);
            EXPECT_TRUE(statusReads("Cannot dilute from 0."));
            // Cleared in the window's own thread, where the status line is painted.
            WinSendMsg(plate->window(), UM_STATUS_TEXT, nullptr, const_cast<char*>(""));
            WinSetDlgItemText(d, DID_ME_VALUE, "10");
            WinSetDlgItemText(d, DID_ME_FACTOR, "0");
            press(d, DID_ME_GENERATE);
            // The status line was emptied just before, so this match comes from the factor-0
            // refusal, not the earlier one.
            EXPECT_TRUE(statusReads("Cannot dilute from 0."));
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
    // Each refusal beeps once, which makes two beeps in all. Only the first beep's tone is
    // checked.
    ASSERT_EQ(beepLog().size(), 2u);
    EXPECT_EQ(beepLog()[0].frequency, 2400u);
    EXPECT_EQ(beepLog()[0].duration, 25u);
}

// Column c holds sample c - 1, so samples 1 to 11 fill columns 2 to 12. Starting at 1000, the
// expected values halve per sample: column 3 (sample 2) gets 500, and column 12 (sample 11) gets
// 1000 * 0.5^10.
TEST_F(TemplateDefinition, ADilutionSeriesGoesIntoTheWellsOnOk) {
    open(96);
    mark(100, 1, 8, 1, 1);
    for (int c = 2; c <= 12; ++c) mark(c - 1, 1, 8, c, c);
    // The file name is taken before the dialog opens, or an empty string if no set exists yet, to
    // show that OK does not rename the set.
    const Str fileBefore = plate->model().templates() ? plate->model().templates()->fileName : "";
    {
        User user(DLG_MICROEXP, [this](HWND d) {
            WinSendDlgItemMsg(d, DID_ME_RECORDS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            usersupport::waitUntil([d] { return itemText(d, DID_ME_RECORDNAME) == "Sample 1"; });
            WinSetDlgItemText(d, DID_ME_VALUE, "1000");
            press(d, DID_ME_GENERATE);
            EXPECT_TRUE(statusReads("11 sample dilutions evaluated."));
            // The units are typed after Generate, and OK still stores them in the set.
            WinSetDlgItemText(d, DID_ME_UNITS, "nM");
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
    const MPTemplates* set = plate->model().templates();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->modified, 1);
    EXPECT_EQ(set->valueUnits.text(), std::string("nM"));
    EXPECT_EQ(set->fileName.text(), std::string(fileBefore.text()));
    EXPECT_EQ(valueOf("A1"), 0.0f) << "the Control keeps its value";
    EXPECT_EQ(valueOf("A2"), 1000.0f);
    EXPECT_EQ(valueOf("H3"), 500.0f);
    EXPECT_FLOAT_EQ(valueOf("D12"), 1000.0f * std::pow(0.5f, 10.0f));
    // C7 lies in the marked markup, so its well carries template number 1.
    EXPECT_EQ(plate->model().well(wellIndex("C7"))->templateNumber, 1);
}

// With values taken from sample numbers, sample 4 gets 4 and sample 9 gets 9. Records index 2 is
// Sample 9, after the Control and Sample 4.
TEST_F(TemplateDefinition, ValuesFromSampleNumbersLeaveTheDilutionControlsOff) {
    open(96);
    mark(100, 1, 1, 1, 3);
    mark(4, 2, 2, 1, 3);
    mark(9, 3, 3, 1, 3);
    {
        User user(DLG_MICROEXP, [](HWND d) {
            WinSendDlgItemMsg(d, DID_ME_FROMSAMPLES, BM_CLICK, nullptr, nullptr);
            // The click arrives by message, so the test waits for the factor field to turn off
            // before checking the other dilution controls.
            usersupport::waitUntil([d] { return !itemEnabled(d, DID_ME_FACTOR); });
            for (int id : {DID_ME_MULTIPLICATIVE, DID_ME_LINEAR, DID_ME_BACKWARD})
                EXPECT_FALSE(itemEnabled(d, id)) << id;
            WinSendDlgItemMsg(d, DID_ME_RECORDS, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
            usersupport::waitUntil([d] { return itemText(d, DID_ME_RECORDNAME) == "Sample 9"; });
            press(d, DID_ME_GENERATE);
            // Only the leading digit is checked, since the exact number format is not pinned.
            usersupport::waitUntil([d] { return itemText(d, DID_ME_VALUE).starts_with("9"); });
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
    EXPECT_EQ(valueOf("B2"), 4.0f);
    EXPECT_EQ(valueOf("C3"), 9.0f);
    EXPECT_EQ(valueOf("A1"), 0.0f);
}

// The template spans A1-B6, two rows by six columns. Rows 3-8 hold three more copies and columns
// 7-12 hold one. Replicate adds 3, which makes 4 templates in the list.
TEST_F(TemplateDefinition, ReplicateAddsTemplatesAndCancelPutsTheSetBack) {
    open(96);
    mark(100, 1, 1, 1, 6);
    mark(1, 2, 2, 1, 6); // three copies fit below, one to the right
    MPTemplates& set = plate->model().templateSet();
    // A known value is set and modified is cleared, so that Cancel can be shown to restore both.
    set.templateAt(0)->recordAt(1)->value = 7.0f;
    set.modified = 0;
    {
        User user(DLG_MICROEXP, [this](HWND d) {
            press(d, DID_ME_REPLICATE);
            EXPECT_TRUE(statusReads("3 new templates created."));
            EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(d, DID_ME_TEMPLATES, LM_QUERYITEMCOUNT,
                                                     nullptr, nullptr)),
                      4);
            // Column-wise, 3 asked where 1 fits: cut to 1 with a beep.
            WinSendDlgItemMsg(d, DID_ME_COLUMNWISE, BM_CLICK, nullptr, nullptr);
            // Column-wise with times still at 3 exceeds the single fit. The dialog cuts the count
            // down and beeps for 30 ms.
            usersupport::waitUntil([] { return !beepLog().empty(); });
            WinSendDlgItemMsg(d, DID_ME_RECORDS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            WinSetDlgItemText(d, DID_ME_VALUE, "99");
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
    ASSERT_FALSE(beepLog().empty());
    EXPECT_EQ(beepLog()[0].duration, 30u);
    // After Cancel, the set is back to the one template, with its value and modified flag as
    // before, and no copy was written to the wells.
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set.templateAt(0)->recordAt(1)->value, 7.0f);
    EXPECT_EQ(set.modified, 0);
    EXPECT_FALSE(std::filesystem::exists("temp.mpt"));
    EXPECT_EQ(plate->model().well(wellIndex("C1"))->templateNumber, 0) << "no copy applied";
    EXPECT_EQ(plate->model().well(wellIndex("C1"))->sampleNumber, 0);
}

// The copy is made before the dialog opens. ui.answers scripts the reply to any question replicate
// asks, and replicate reports 1 copy.
TEST_F(TemplateDefinition, AValueTypedForAnotherTemplateGoesToItsWells) {
    open(96);
    mark(100, 1, 1, 1, 3);
    mark(1, 2, 2, 1, 3);
    MPTemplates& set = plate->model().templateSet();
    ui.answers = {1};
    ASSERT_EQ(set.replicate(0, 1, 2), 1); // a copy in rows C-D
    {
        User user(DLG_MICROEXP, [](HWND d) {
            WinSendDlgItemMsg(d, DID_ME_TEMPLATES, LM_SELECTITEM, MPFROMSHORT(1),
                              MPFROMSHORT(TRUE));
            // The second template in the list is the copy, "Experiment 2".
            usersupport::waitUntil([d] { return itemText(d, DID_ME_TEMPLATES) == "Experiment 2"; });
            WinSendDlgItemMsg(d, DID_ME_RECORDS, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            usersupport::waitUntil([d] { return itemText(d, DID_ME_RECORDNAME) == "Sample 1"; });
            WinSetDlgItemText(d, DID_ME_VALUE, "42");
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_DEFINE);
    }
    // D2 is the copy's sample well (row 4, column 2). It alone takes 42, while B2 in template 1
    // keeps 0.
    EXPECT_EQ(valueOf("D2"), 42.0f);
    EXPECT_EQ(plate->model().well(wellIndex("D2"))->templateNumber, 2);
    EXPECT_EQ(valueOf("B2"), 0.0f) << "the first template's sample keeps its value";
}

} // namespace
