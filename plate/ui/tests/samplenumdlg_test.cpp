// "Assign Sample #" and the template list boxes, driven as a user would on the headless backend.

#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/ui/samplenumdlg.h"
#include "plate/ui/templatelists.h"
#include "plate/ui/tests/platedlgtestsupport.h"
#include "resources/kalvorres.h"
#include "resources/platedlgres.h"

namespace {

using namespace platedlgtest;

class SampleNumbers : public PlateDialogTest {};

TEST_F(SampleNumbers, SerialColumnwiseGivesEachNumberToItsReplicates) {
    open(96);
    select({"A1", "A2", "A3", "B1", "B2", "B3"});
    SampleNumDlg dlg(*plate);
    dlg.number().setValue(5);
    dlg.mode().setChecked(1);
    dlg.order().setChecked(1);
    dlg.reps().setValue(2);
    {
        User user(DLG_SAMPLENUM, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_SN_COUNT), "6 wells selected.");
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    // Column order: A1 B1 A2 B2 A3 B3.
    const std::vector<int> got = {sampleOf("A1"), sampleOf("B1"), sampleOf("A2"),
                                  sampleOf("B2"), sampleOf("A3"), sampleOf("B3")};
    EXPECT_EQ(got, (std::vector<int>{5, 5, 6, 6, 7, 7}));
}

TEST_F(SampleNumbers, BackwardRowwiseStartsFromTheLastWell) {
    open(96);
    select({"A1", "A2", "B1"});
    SampleNumDlg dlg(*plate);
    {
        User user(DLG_SAMPLENUM, [](HWND d) {
            WinSendDlgItemMsg(d, DID_SN_SERIAL, BM_CLICK, nullptr, nullptr);
            WinSendDlgItemMsg(d, DID_SN_BACKWARD, BM_CLICK, nullptr, nullptr);
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_EQ(sampleOf("B1"), 1);
    EXPECT_EQ(sampleOf("A2"), 2);
    EXPECT_EQ(sampleOf("A1"), 3);
}

TEST_F(SampleNumbers, TheSerialOptionsFollowTheModeAndASeriesPast99IsRefused) {
    open(96);
    plate->onCommand(IDM_WELLS_SELECTALL, CMDSRC_MENU);
    {
        User user(DLG_SAMPLENUM, [this](HWND d) {
            EXPECT_EQ(itemText(d, DID_SN_COUNT), "96 wells selected.");
            for (int id : {DID_SN_ROWWISE, DID_SN_COLUMNWISE, DID_SN_REPS, DID_SN_BACKWARD})
                EXPECT_FALSE(itemEnabled(d, id)) << id;
            WinSendDlgItemMsg(d, DID_SN_SERIAL, BM_CLICK, nullptr, nullptr);
            usersupport::waitUntil([d] { return itemEnabled(d, DID_SN_REPS); });
            for (int id : {DID_SN_ROWWISE, DID_SN_COLUMNWISE, DID_SN_BACKWARD})
                EXPECT_TRUE(itemEnabled(d, id)) << id;
            // 96 numbers from 5 would reach 100, the Control, and beyond.
            WinSetDlgItemText(d, DID_SN_NUMBER, "5");
            press(d, DID_OK);
            usersupport::waitUntil([] { return !beepLog().empty(); });
            // The dialog's texts show in the plate's status line while it is open.
            usersupport::waitUntil([this] { return !status().empty(); });
            EXPECT_EQ(status(), "Sample numbers cannot go beyond 99.");
            press(d, DID_CANCEL);
        });
        command(IDM_TEMPLATE_MORE);
    }
    for (int i = 0; i < 96; ++i) EXPECT_EQ(plate->model().well(i)->sampleNumber, 0) << i;
    EXPECT_TRUE(plate->model().selection.any()) << "Cancel keeps the selection";
}

TEST_F(SampleNumbers, MoreNumbersTheSelectionThenEmptiesIt) {
    open(96);
    plate->onCommand(IDM_PLATEOPT_VIEWTEMPLATE, CMDSRC_MENU);
    plate->onCommand(IDM_WELLS_SELECTALL, CMDSRC_MENU);
    for (int row = 0; row < 8; ++row)
        plate->model().selection.set(static_cast<uint32_t>(row * 12), false);
    {
        User user(DLG_SAMPLENUM, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_SN_COUNT), "88 wells selected.");
            WinSendDlgItemMsg(d, DID_SN_SERIAL, BM_CLICK, nullptr, nullptr);
            WinSendDlgItemMsg(d, DID_SN_COLUMNWISE, BM_CLICK, nullptr, nullptr);
            WinSetDlgItemText(d, DID_SN_REPS, "8");
            press(d, DID_OK);
        });
        command(IDM_TEMPLATE_MORE);
    }
    EXPECT_FALSE(plate->model().selection.any());
    EXPECT_EQ(sampleOf("A1"), 0);
    EXPECT_EQ(sampleOf("A2"), 1);
    EXPECT_EQ(sampleOf("H2"), 1);
    EXPECT_EQ(sampleOf("A12"), 11);
    EXPECT_EQ(sampleOf("H12"), 11);
}

class TemplateLists : public PlateDialogTest {};

TEST_F(TemplateLists, RecordsAndTemplatesShowTheirNames) {
    open(0);
    PlateModel& m = plate->model();
    auto set = std::make_unique<MPTemplates>(m);
    auto* t = new MicroPlTemplate(m, false);
    for (uint8_t s : {uint8_t{2}, TemplateRec::ControlSample, uint8_t{1}}) {
        TemplateRec* r = t->findOrAdd(s);
        r->wells.set(s == TemplateRec::ControlSample ? 0u : s);
        r->updateTexts(m);
    }
    set->add(t);
    set->add(new MicroPlTemplate(m, false));
    TmplRecListBox records(DID_ME_RECORDS, t);
    std::vector<std::string> names;
    Str text;
    for (int i = 0; records.itemText(i, text); ++i) names.emplace_back(text.text());
    EXPECT_EQ(names, (std::vector<std::string>{"Control", "Sample 1", "Sample 2"}));
    EXPECT_EQ(records.recordName(7).text(), std::string(""));
    records.setItems(nullptr, true);
    EXPECT_EQ(t->count(), 3) << "the box never deletes a template";
    EXPECT_EQ(records.recordValue(0), 0.0f);

    TemplateComboBox combo(DID_ME_TEMPLATES, set.get());
    TemplateListBox list(DID_GX_TEMPLATES, set.get());
    for (PmListBox* box : {static_cast<PmListBox*>(&combo), static_cast<PmListBox*>(&list)}) {
        ASSERT_TRUE(box->itemText(1, text));
        EXPECT_EQ(text.text(), std::string("Experiment 2"));
        EXPECT_FALSE(box->itemText(2, text));
    }
}

} // namespace
