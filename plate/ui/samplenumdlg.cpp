#include "plate/ui/samplenumdlg.h"

#include <string>

#include "experiment/dialogsupport.h"
#include "plate/ui/platewindow.h"
#include "plate/welllist.h"
#include "platform/pmdos.h"
#include "resources/platedlgres.h"

namespace {

int countOf(const Bitlist& wells) {
    int n = 0;
    for (int i = -1; wells.next(i, true);)
        if (i < PlateModel::WellCount) ++n;
    return n;
}

std::string countText(const Bitlist& wells) {
    return std::to_string(countOf(wells)) + " wells selected.";
}

} // namespace

SampleNumDlg::SampleNumDlg(PlateWindow& plate)
    : KvDialog(DLG_SAMPLENUM, plate.window(), nullptr), plate_(plate),
      wells_(plate.model().selection), count_(DID_SN_COUNT, countText(wells_).c_str()),
      number_(DID_SN_NUMBER, 1, 1, 96), mode_(DID_SN_SAME, DID_SN_SERIAL, 0),
      order_(DID_SN_ROWWISE, DID_SN_COLUMNWISE, 0),
      reps_(DID_SN_REPS, 1, 1, countOf(wells_) > 0 ? countOf(wells_) : 1),
      backward_(DID_SN_BACKWARD, 0) {
    setChildrenNotOwned(true);
    addChild(&count_);
    addChild(&number_);
    addChild(&mode_);
    addChild(&order_);
    addChild(&reps_);
    addChild(&backward_);
}

bool SampleNumDlg::run(PlateWindow& plate) {
    SampleNumDlg dialog(plate);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void SampleNumDlg::enableSerial(bool on) {
    order_.enable(on);
    enableItem(DID_SN_BYLABEL, on);
    reps_.enable(on);
    backward_.enable(on);
}

void SampleNumDlg::attach() {
    KvDialog::attach();
    enableSerial(mode_.checkedIndex() == 1);
}

MRESULT SampleNumDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if ((itemId == DID_SN_SAME || itemId == DID_SN_SERIAL) &&
        (notifyCode == BN_CLICKED || notifyCode == BN_DBLCLICKED)) {
        enableSerial(itemId == DID_SN_SERIAL);
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT SampleNumDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_SN_NUMBERLABEL:
        focusItem(*this, DID_SN_NUMBER);
        return nullptr;
    case DID_SN_BYLABEL:
        focusItem(*this, DID_SN_REPS);
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

bool SampleNumDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    const bool serial = mode_.checkedIndex() == 1;
    long number = 0;
    long reps = 1;
    if (!number_.getLong(number)) {
        DosBeep(2400, 25);
        plate_.status("Sample numbers run from 1 to 96.");
        focusItem(*this, DID_SN_NUMBER);
        return false;
    }
    if (serial && !reps_.getLong(reps)) {
        DosBeep(2400, 25);
        plate_.status("Replicates run from 1 to the number of selected wells.");
        focusItem(*this, DID_SN_REPS);
        return false;
    }
    // Sample 100 is the Control: a series must end at 99.
    if (!assignSampleNumbers(plate_.model(), wells_, static_cast<int>(number), serial,
                             order_.checkedIndex() == 1, backward_.isChecked(),
                             static_cast<int>(reps))) {
        DosBeep(2400, 25);
        plate_.status("Sample numbers cannot go beyond 99.");
        return false;
    }
    return true;
}
