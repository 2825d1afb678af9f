// The commands of the plate window's menu bar (37122) and of its wells' pop-up menu (37124), the
// states of their items, and the two commands that make new windows: Zoom and Clone.

#include <memory>

#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "foundation/tabletext.h"
#include "graphics/colorlistbox.h"
#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/microexpdlg.h"
#include "plate/ui/mpexportdlg.h"
#include "plate/ui/mpgeneratedlg.h"
#include "plate/ui/platecondlg.h"
#include "plate/ui/platewindow.h"
#include "plate/ui/platezoomwindow.h"
#include "plate/ui/samplenumdlg.h"
#include "plate/ui/wellwindow.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/pmapp.h"
#include "resources/kalvormsgs.h"
#include "resources/plateuires.h"
#include "shell/templaterec.h"

namespace {

void setItem(HWND menu, USHORT id, bool enabled) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

void checkItem(HWND menu, USHORT id, bool checked) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_CHECKED, checked ? MIA_CHECKED : 0));
}

} // namespace

void PlateWindow::updateMenu(HWND menu) {
    if (!menu) menu = frame_ ? WinWindowFromID(frame_, FID_MENU) : 0;
    if (!menu) return;
    const MPTemplates* set = model_.templates();
    const bool view = model_.templateView != 0;
    const bool selected = model_.selection.any();
    checkItem(menu, IDM_PLATEOPT_VIEWTEMPLATE, view);
    checkItem(menu, IDM_PLATEOPT_VIEWDATA, !view);
    checkItem(menu, IDM_PLATEFILE_MAKEDEFAULT, set && set->isDefault);
    setItem(menu, IDM_PLATEFILE_MAKEDEFAULT, set != nullptr);
    setItem(menu, IDM_TEMPLATE, view);
    setItem(menu, IDM_TEMPLATE_CONTROL, view);
    setItem(menu, IDM_TEMPLATE_SAMPLE, view);
    setItem(menu, IDM_PLATEEXP_DEFINE, model_.hasMarkup());
    setItem(menu, IDM_PLATEFILE_SAVETEMPLATE, set && set->fileName.length() > 0 && set->modified);
    setItem(menu, IDM_PLATEFILE_SAVETEMPLATEAS, set != nullptr);
    setItem(menu, IDM_WELLS_ZOOM, selected);
    for (USHORT id : {IDM_PLATEEXP_VIEWRESULTS, IDM_PLATEEXP_EXPORTRESULTS,
                      IDM_PLATEEXP_EXPORTOPTIONS, IDM_PLATEEXP_GENERATE})
        setItem(menu, id, set != nullptr);
    setItem(menu, IDM_WELLS_CLONE, !view && selected);
    setItem(menu, IDM_TEMPLATE_MORE, view && selected);
    setItem(menu, IDM_WELLS_SELECTALL, view);
}

MRESULT PlateWindow::onCommand(USHORT commandId, USHORT source) {
    MPTemplates* set = model_.templates();
    const bool view = model_.templateView != 0;
    switch (commandId) {
    // File
    case IDM_PLATEFILE_OPENDATA:
        // The experiment window's own Open, run in its own thread.
        if (record_ && record_->ownerWindow())
            WinPostMsg(record_->ownerWindow(), WM_COMMAND, MPFROMSHORT(IDM_FILE_OPEN),
                       MPFROM2SHORT(CMDSRC_MENU, FALSE));
        return nullptr;
    case IDM_PLATEFILE_OPENTEMPLATE:
        openTemplates();
        return nullptr;
    case IDM_PLATEFILE_SAVETEMPLATE:
        if (set) {
            freshExperiment();
            set->save();
        }
        return nullptr;
    case IDM_PLATEFILE_SAVETEMPLATEAS:
        saveTemplatesAs();
        return nullptr;
    case IDM_PLATEFILE_CLOSEPLATE:
        WinSendMsg(window_, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    case IDM_PLATEFILE_CLOSEEXPERIMENT:
        // Posted: the experiment window's close asks this window in turn.
        if (record_ && record_->ownerWindow())
            WinPostMsg(record_->ownerWindow(), WM_COMMAND, MPFROMSHORT(IDM_FILE_CLOSE),
                       MPFROM2SHORT(CMDSRC_MENU, FALSE));
        return nullptr;
    case IDM_PLATEFILE_MAKEDEFAULT:
        makeDefault();
        return nullptr;

    // Experiment
    case IDM_PLATEEXP_DEFINE:
        if (model_.hasMarkup() && MicroExpDlg::run(*this)) {
            repaintWells();
            updateTitle();
        }
        return nullptr;
    case IDM_PLATEEXP_VIEWRESULTS:
        viewResults();
        return nullptr;
    case IDM_PLATEEXP_EXPORTRESULTS:
    case IDM_PLATEEXP_EXPORTOPTIONS:
        if (set) MPExportDlg::run(*this, *set, commandId == IDM_PLATEEXP_EXPORTOPTIONS);
        return nullptr;
    case IDM_PLATEEXP_GENERATE:
        if (set) MPGenerateDlg::run(*this, *set);
        return nullptr;

    // Wells
    case IDM_WELLS_DELETE:
        setDeleted(true);
        return nullptr;
    case IDM_WELLS_UNDELETE:
        setDeleted(false);
        return nullptr;
    case IDM_WELLS_UNDELETEALL:
        undeleteAll();
        return nullptr;
    case IDM_WELLS_RERANGE:
        computeRange(false);
        repaintWells();
        return nullptr;
    case IDM_WELLS_ZOOM:
        zoom();
        return nullptr;
    case IDM_WELLS_CLONE:
        cloneSelection();
        return nullptr;
    case IDM_WELLS_SELECTALL:
        selectAll();
        return nullptr;

    // Options
    case IDM_PLATEOPT_VIEWDATA:
        setView(false);
        return nullptr;
    case IDM_PLATEOPT_VIEWTEMPLATE:
        setView(true);
        return nullptr;
    case IDM_PLATEOPT_WELLCONTENTS:
        if (PlateConDlg::run(*this)) repaintWells();
        return nullptr;
    case IDM_PLATEOPT_BACKGROUNDCOLOR:
    case IDM_PLATEOPT_TEXTCOLOR:
    case IDM_PLATEOPT_DATACOLOR: {
        int32_t& colour = commandId == IDM_PLATEOPT_BACKGROUNDCOLOR ? model_.backgroundColor
                          : commandId == IDM_PLATEOPT_TEXTCOLOR     ? model_.textColor
                                                                    : model_.dataColor;
        int chosen = colour;
        if (chooseColor(chosen, window_)) {
            colour = chosen;
            repaintWells();
        }
        return nullptr;
    }

    // Template
    case IDM_TEMPLATE_CONTROL:
        if (view && model_.selection.any()) assignSample(TemplateRec::ControlSample);
        return nullptr;
    case IDM_TEMPLATE_SAMPLE1:
    case IDM_TEMPLATE_SAMPLE2:
    case IDM_TEMPLATE_SAMPLE3:
    case IDM_TEMPLATE_SAMPLE4:
    case IDM_TEMPLATE_SAMPLE5:
    case IDM_TEMPLATE_SAMPLE6:
    case IDM_TEMPLATE_SAMPLE7:
        if (view && model_.selection.any())
            assignSample(static_cast<uint8_t>(commandId - IDM_TEMPLATE_SAMPLE1 + 1));
        return nullptr;
    case IDM_TEMPLATE_SAMPLE8:
        if (view && model_.selection.any()) assignSample(8);
        return nullptr;
    case IDM_TEMPLATE_MORE:
        if (model_.selection.any() && SampleNumDlg::run(*this)) {
            model_.clearSelection();
            repaintWells();
        }
        return nullptr;
    case IDM_TEMPLATE_CLEARMARKUP:
        clearMarkup();
        return nullptr;
    case IDM_TEMPLATE_CLEARTEMPLATES:
        clearTemplates();
        return nullptr;

    // Window
    case IDM_WINDOW_MAIN:
        if (const HWND main = mainClient()) WinSetFocus(HWND_DESKTOP, main);
        return nullptr;
    case IDM_WINDOW_EXPERIMENT:
        if (record_ && record_->ownerWindow()) WinSetFocus(HWND_DESKTOP, record_->ownerWindow());
        return nullptr;

    default:
        return PmWindow::onCommand(commandId, source);
    }
}

void PlateWindow::openTemplates() {
    // Opening replaces the set: its unsaved changes are offered for saving first.
    if (!querySaveTemplates()) return;
    freshExperiment();
    std::unique_ptr<MPTemplates> opened = MPTemplates::load(model_, "", false);
    if (!opened) return;
    model_.setTemplates(std::move(opened));
    model_.templates()->applyAll();
    // The file carries the well texts' font.
    setFont(model_.fontFace.text(), model_.fontSize);
    withData([this] {
        model_.computeRange(false);
        model_.rebindWells();
        return 0;
    });
    repaintWells();
    updateTitle();
}

void PlateWindow::saveTemplatesAs() {
    MPTemplates* set = model_.templates();
    if (!set) return;
    freshExperiment();
    if (set->saveAs()) updateTitle();
}

void PlateWindow::makeDefault() {
    MPTemplates* set = model_.templates();
    if (!set) return;
    freshExperiment();
    if (set->makeDefault()) updateTitle();
}

void PlateWindow::viewResults() {
    const MPTemplates* set = model_.templates();
    if (!set || !record_ || !record_->ownerWindow()) return;
    TableText* table = set->resultTable();
    if (!table) return;
    // The table passes to the experiment window, which shows it under the plate results' key.
    if (!WinPostMsg(record_->ownerWindow(), UM_SHOW_TEXT, table,
                    MPFROMLONG(ExpWindow::KeyPlateResults)))
        delete table;
}

void PlateWindow::zoom() {
    // Copies that the zoom window's graph owns: the experiment may drop its datasets while the
    // zoom window is open.
    TempDatacol shown;
    Str title("Plate Zoom Window:  ");
    withData([&] {
        for (int i = -1; model_.selection.next(i, true);) {
            if (i >= PlateModel::WellCount) break;
            if (const XYBas* d = model_.well(i)->dataset) {
                auto* copy = static_cast<XYBas*>(d->clone());
                copy->flags |= DF_OWNED;
                shown.insert(copy);
            }
            if (model_.contents != 0)
                if (WellWindow* well = wellAt(i + 1)) shown.insert(well->bestLine());
        }
        if (const Experiment* e = experiment()) title.append(e->title().text());
        return 0;
    });
    if (shown.count() == 0) {
        DosBeep(2400, 50);
        status("No wells selected for zoom.");
        return;
    }
    shown.selectByFlags(-1);
    if (!zoomWindow_) {
        zoomWindow_ = new PlateZoomWindow(&shown, this);
        zoomWindow_->setTitle(title.text());
    } else if (DataGraph* graph = zoomWindow_->dataGraph()) {
        graph->setDatasets(shown);
        zoomWindow_->setFocus();
    }
}

bool PlateWindow::cloneSelection() {
    auto clone = std::make_unique<Experiment>();
    withData([&] {
        for (int i = -1; model_.selection.next(i, true);) {
            if (i >= PlateModel::WellCount) break;
            if (const XYBas* d = model_.well(i)->dataset)
                clone->insert(static_cast<XYBas*>(d->clone()));
        }
        return 0;
    });
    if (clone->count() == 0) {
        DosBeep(2400, 50);
        return false;
    }
    clone->selection.setSize(clone->count() + 1);
    clone->modified = 1;
    // The main window opens it after its definition dialog has named it.
    if (!plateUi().openExperiment(clone.get(), true)) return false;
    clone.release();
    return true;
}
