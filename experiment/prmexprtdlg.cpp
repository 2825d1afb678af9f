#include "experiment/prmexprtdlg.h"

#include "core/experiment.h"
#include "experiment/dialogsupport.h"
#include "experiment/explock.h"
#include "experiment/exportheading.h"
#include "experiment/ops/delimiters.h"
#include "experiment/ops/outputfiles.h"
#include "experiment/ops/parameterexport.h"
#include "experiment/ops/pathparts.h"
#include "foundation/tabletext.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "resources/expdialogs.h"
#include "resources/kalvormsgs.h"

PrmExprtDlg::PrmExprtDlg(Experiment& experiment)
    : KvDialog(DLG_PRMEXPORT, nullptr), experiment_(experiment),
      heading_(DID_PX_HEADING, exportHeading(experiment).c_str()),
      destination_(DID_PX_TOFILE, DID_PX_TOWINDOW, 1),
      fileName_(DID_PX_FILE, (baseNamePart(experiment.name.text()) + ".par").c_str(), 256),
      delimiter_(DID_PX_TAB, DID_PX_OTHER, DelimTab), otherDelimiter_(DID_PX_OTHERCHAR, ";", 1),
      details_(DID_PX_DETAILS, 0), errors_(DID_PX_ERRORS, 0) {
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&heading_, &destination_, &fileName_, &delimiter_,
                                           &otherDelimiter_, &details_, &errors_})
        addChild(child);
}

bool PrmExprtDlg::run(Experiment& experiment) {
    PrmExprtDlg dialog(experiment);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void PrmExprtDlg::attach() {
    KvDialog::attach();
    updateEnabling();
}

void PrmExprtDlg::updateEnabling() {
    const bool toFile = destination_.isCheckedOf(DID_PX_TOFILE);
    fileName_.enable(toFile);
    enableItem(DID_OK, toFile || destination_.isCheckedOf(DID_PX_TOWINDOW));
}

MRESULT PrmExprtDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_PX_TOFILE || itemId == DID_PX_TOWINDOW) {
        updateEnabling();
        return 0;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

bool PrmExprtDlg::ok(int) {
    const bool toFile = destination_.isCheckedOf(DID_PX_TOFILE);
    const bool toWindow = destination_.isCheckedOf(DID_PX_TOWINDOW);
    char delimiter = '\t';
    if (!readDelimiter(*this, delimiter_.checkedIndex(), otherDelimiter_, delimiter)) return false;
    path_.clear();
    if (toFile && !readOutputPath(*this, fileName_, experiment_.name.text(), ".par", path_))
        return false;

    std::unique_ptr<TableText> table;
    {
        ExpLock lock(experiment_.window);
        table = delimitedParameterTable(experiment_, details_.isChecked(), errors_.isChecked(),
                                        delimiter);
    }
    if (!table) return true;
    if (toFile && !writeLinesTo(*table, path_)) {
        showError(unableToWriteText(path_).c_str(), window());
        path_.clear();
        fileName_.setFocus();
        return false;
    }
    if (toWindow) {
        // The window takes the table over; a window only needs no file at all.
        const HWND client = experimentClient(experiment_.windowHandle());
        TableText* shown = table.release();
        if (!client || !WinSendMsg(client, UM_SHOW_TEXT, shown, MPFROMLONG(0))) {
            DosBeep(2400, 50);
            delete shown;
        }
    }
    return true;
}
