#include "plate/ui/mpexportdlg.h"

#include <cmath>
#include <string>

#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/platewindow.h"
#include "platform/pmwin.h"
#include "pmframe/fieldnumber.h"
#include "resources/platedlgres.h"

namespace {

Str directoryOf(PlateWindow& plate) {
    return plate.withData([&plate] { return plate.model().experimentDirectory(); });
}

std::string outputNameOf(PlateWindow& plate) {
    const Str title = plate.withData([&plate] { return plate.model().experimentTitle(); });
    return std::string(title.text()) + ".out";
}

// Whether the typed value moved the regression bound: more than 0.0001 of the old magnitude (any
// change from 0), compared in single precision as the bound is shown.
bool boundMoved(double before, double after) {
    const float old = static_cast<float>(before);
    return std::fabs(after - static_cast<double>(old)) > 0.0001 * std::fabs(old);
}

} // namespace

MPExportDlg::MPExportDlg(PlateWindow& plate, MPTemplates& set, bool optionsOnly)
    : KvDialog(DLG_MPEXPORT, plate.window(), nullptr), plate_(plate), set_(set),
      path_(directoryOf(plate)), pathText_(DID_MX_PATH, path_.text()),
      file_(DID_MX_FILE, outputNameOf(plate).c_str(), 256),
      treatment_(DID_MX_NONE, DID_MX_PERCENT, static_cast<int>(set.treatment)),
      output_(DID_MX_WELLID, DID_MX_SLOPESD, static_cast<int>(set.exportMask)),
      layout_(DID_MX_VERTICAL, DID_MX_HORIZONTAL, set.verticalTable ? 0 : 1),
      xStart_(DID_MX_XSTART, static_cast<float>(plate.model().regressionStart)),
      xStop_(DID_MX_XSTOP, static_cast<float>(plate.model().regressionStop)),
      default_(DID_MX_DEFAULT, 0), optionsOnly_(optionsOnly) {
    setChildrenNotOwned(true);
    addChild(&pathText_);
    addChild(&file_);
    addChild(&treatment_);
    addChild(&output_);
    addChild(&layout_);
    addChild(&xStart_);
    addChild(&xStop_);
    addChild(&default_);
}

bool MPExportDlg::run(PlateWindow& plate, MPTemplates& set, bool optionsOnly) {
    MPExportDlg dialog(plate, set, optionsOnly);
    return dialog.runModal() == static_cast<int32_t>(DID_OK);
}

void MPExportDlg::attach() {
    KvDialog::attach();
    output_.setMask(set_.exportMask);
    pathText_.setText(path_.text());
    if (!optionsOnly_) {
        WinSetDlgItemText(window(), DID_OK, "S~ave");
        return;
    }
    file_.enable(false);
    enableItem(DID_MX_CHOOSEPATH, false);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(window(), DID_MX_NONE));
}

MRESULT MPExportDlg::onCommand(USHORT commandId, USHORT source) {
    if (commandId == DID_MX_CHOOSEPATH) {
        choosePath();
        return nullptr;
    }
    return KvDialog::onCommand(commandId, source);
}

void MPExportDlg::choosePath() {
    Str chosen("");
    const std::string initial = std::string(path_.text()) + "*.out";
    if (!plateUi().askSaveFileName("Select export path:", initial.c_str(), chosen)) return;
    // The export goes where the user pointed: the chosen directory, and its name when one was
    // typed.
    const std::string name = chosen.text();
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) {
        file_.setText(name.c_str());
        return;
    }
    path_ = name.substr(0, slash + 1).c_str();
    pathText_.setText(path_.text());
    const std::string file = name.substr(slash + 1);
    if (!file.empty() && file.find('*') == std::string::npos) file_.setText(file.c_str());
}

bool MPExportDlg::ok(int source) {
    if (!KvDialog::ok(source)) return false;
    const int mask = output_.mask();
    if (mask == 0) {
        plateUi().showError("At least one export item must be selected.");
        return false;
    }
    PlateModel& model = plate_.model();
    double start = model.regressionStart;
    double stop = model.regressionStop;
    if (!readFieldNumber(*this, xStart_, start) || !readFieldNumber(*this, xStop_, stop))
        return false;
    Str typed("");
    file_.getText(typed);
    const std::string target = std::string(path_.text()) + typed.text();
    // Asked before anything is stored: keeping the file keeps the dialog and the set as they were.
    if (!optionsOnly_ && !plateUi().confirmOverwrite(target.c_str())) return false;

    set_.exportMask = static_cast<uint32_t>(mask);
    set_.treatment = static_cast<uint32_t>(treatment_.checkedIndex());
    set_.verticalTable = layout_.checkedIndex() == 0 ? 1 : 0;
    set_.modified = 1;

    const bool moved =
        boundMoved(model.regressionStart, start) || boundMoved(model.regressionStop, stop);
    model.regressionStart = start;
    model.regressionStop = stop;
    // The wells' slopes follow the new window, and the wells show them at once.
    if (moved) plate_.rebindWells();

    if (!optionsOnly_) {
        // The table reads the wells' statistics only; a failure is told without the data lock.
        plate_.withData([] { return 0; });
        if (!set_.exportResults(target.c_str())) return false;
    }
    if (default_.isChecked() && set_.makeDefault()) set_.modified = 0;
    return true;
}
