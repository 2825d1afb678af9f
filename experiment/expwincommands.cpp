// The command table of the experiment window: one case per command of its menu and of the plot
// key's pop-up menu.

#include "core/experiment.h"
#include "experiment/datagraph.h"
#include "experiment/datatoolmakers.h"
#include "experiment/explock.h"
#include "experiment/exportdlg.h"
#include "experiment/exptext.h"
#include "experiment/expthread.h"
#include "experiment/expvardlg.h"
#include "experiment/expwindow.h"
#include "experiment/expwinthread.h"
#include "experiment/mergedlg.h"
#include "experiment/plotopdlg.h"
#include "experiment/plotselector.h"
#include "experiment/prmexprtdlg.h"
#include "experiment/sortdlg.h"
#include "experiment/splitdlg.h"
#include "foundation/tabletext.h"
#include "import/vrqexperiment.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmapp.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"
#include "shell/exploadthread.h"
#include "shell/kalvwin.h"
#include "shell/openexpmenulist.h"

namespace {

// Commands that read or change the experiment: refused while an Open or Define of the window
// waits for the experiment that replaces it.
bool touchesExperiment(USHORT commandId) {
    // Close, Quit, the Window commands and the key commands are not listed, so they still run
    // while the window is being replaced.
    switch (commandId) {
    case IDM_FILE_OPEN:
    case IDM_FILE_DEFINE:
    case IDM_FILE_SAVE:
    case IDM_EXPERIMENT_NAMEMODEL:
    case IDM_EXPERIMENT_STATISTICS:
    case IDM_EXPERIMENT_IMPORTFILES:
    case IDM_EXPERIMENT_DELETEDATASETS:
    case IDM_EXPERIMENT_REORDER:
    case IDM_EXPORT_DATA:
    case IDM_EXPORT_PARAMETERS:
    case IDM_EXPERIMENT_SETPARAMETERS:
    case IDM_EXPERIMENT_LINEARREGRESSIONS:
    case IDM_EXPERIMENT_NONLINEARREGRESSIONS:
    case IDM_EXPERIMENT_RESIDUALS:
    case IDM_EXPERIMENT_REPLOT:
    case IDM_EXPERIMENT_MERGE:
    case IDM_EXPERIMENT_SPLIT:
    case IDM_DATA_EDIT:
    case IDM_DATA_SETVARIABLES:
    case IDM_DATA_ASSIGNERRORS:
    case IDM_DATA_CULL:
    case IDM_DATA_SHIFT:
    case IDM_DATA_SPLICE:
    case IDM_DATA_CONSTRAIN:
    case IDM_DATA_NORMALIZE:
    case IDM_DATA_LEVELTRIM:
    case IDM_DATA_AVERAGESUM:
    case IDM_DATA_AUTOAVERAGE:
    case IDM_DATA_TRANSFORMS:
    case IDM_PLOT_SELECTDATA:
    case IDM_PLOT_OPTIONS:
    case IDM_PLOT_AUTOCOLORS:
    case IDM_SPECIAL_MICROPLATE:
    case IDM_SPECIAL_SHOWVRQPEAKS:
    case IDM_SPECIAL_REPLOTVRQPEAKS:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// A function-local static, so every ExpWindow shares one table, built on first use.
ExpWindow::ImportCommands& importCommands() {
    static ExpWindow::ImportCommands commands;
    return commands;
}

} // namespace

// The previous table is returned so that a caller can put it back.
ExpWindow::ImportCommands ExpWindow::setImportCommands(ImportCommands commands) {
    ImportCommands previous = std::move(importCommands());
    importCommands() = std::move(commands);
    return previous;
}

MRESULT ExpWindow::onCommand(USHORT commandId, USHORT source) {
    // A refused command sounds the error alarm and does nothing else.
    if (replacing_ && touchesExperiment(commandId)) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return nullptr;
    }
    // The graph may be null; each plot command checks it before use.
    DataGraph* graph = dataGraph();
    switch (commandId) {
    // File
    case IDM_FILE_OPEN:
        commandOpen();
        return nullptr;
    case IDM_FILE_DEFINE:
        commandDefine();
        return nullptr;
    case IDM_FILE_SAVE:
        commandSave();
        return nullptr;
    case IDM_FILE_CLOSE:
        // Close goes through the same canClose path as a WM_CLOSE.
        canClose(WM_CLOSE);
        return nullptr;
    case IDM_FILE_SHELL:
        if (KalvWin* main = mainKalvWin()) main->openShell(nullptr);
        return nullptr;
    case IDM_FILE_QUIT:
        if (mainClient_) WinPostMsg(mainClient_, WM_CLOSE, nullptr, nullptr);
        return nullptr;

    // Experiment
    case IDM_EXPERIMENT_NAMEMODEL: {
        // The define runs under the window's mutex. The change counts only when an experiment
        // exists and define returns true.
        noteChange(underLock([this] { return experiment_ && experiment_->define(); }), true);
        return nullptr;
    }
    case IDM_EXPERIMENT_STATISTICS:
        commandStatistics();
        return nullptr;
    case IDM_EXPERIMENT_IMPORTFILES:
        // Nothing happens when no importFiles maker is installed. The window the maker returns is
        // handed to dialogs_.
        if (importCommands().importFiles) dialogs_.keep(importCommands().importFiles(window()));
        return nullptr;
    case IDM_EXPERIMENT_DELETEDATASETS: {
        noteChange(underLock([this] { return experiment_ && experiment_->deleteInteractive(); }),
                   true);
        return nullptr;
    }
    case IDM_EXPERIMENT_REORDER:
        if (experiment_) noteChange(SortDlg::run(*experiment_), true);
        return nullptr;
    case IDM_EXPORT_DATA:
        if (experiment_) ExportDlg::run(*experiment_);
        return nullptr;
    case IDM_EXPORT_PARAMETERS:
        if (experiment_) PrmExprtDlg::run(*experiment_);
        return nullptr;
    case IDM_EXPERIMENT_OMITDATA:
    case IDM_EXPERIMENT_GRIDSEARCH:
    case IDM_EXPERIMENT_BATCHFITTING:
    case IDM_KEY_SETTINGS:
        // These commands report notImplemented and do nothing else.
        return MRFROMLONG(notImplemented());
    case IDM_EXPERIMENT_LINEARREGRESSIONS:
        commandRegressions();
        return nullptr;
    // The tools of the libraries above this one, through the makers the program installs.
    case IDM_EXPERIMENT_SETPARAMETERS:        // the model parameters tool
    case IDM_EXPERIMENT_NONLINEARREGRESSIONS: // the fit dialog
    case IDM_EXPERIMENT_RESIDUALS:            // the residuals dialog
    case IDM_EXPERIMENT_REPLOT:               // the replots dialog
    {
        // A modal dialog runs through its runner and notes what it changed.
        if (const DataCommandRunner runner = dataCommandRunner(commandId)) {
            noteChange(runner(*this), false);
            return nullptr;
        }
        const DataToolMaker tool = dataToolMaker(commandId);
        if (tool.maker) openTool(tool.maker, tool.key);
        return nullptr;
    }
    case IDM_EXPERIMENT_MERGE: {
        // The other experiment windows come from the main client. Without one, MergeDlg gets null.
        auto* others =
            mainClient_
                ? static_cast<ExpWinList*>(WinSendMsg(mainClient_, UM_OTHER_WINDOWS,
                                                      static_cast<ExpWindowLink*>(this), nullptr))
                : nullptr;
        noteChange(MergeDlg::run(this, others), true);
        return nullptr;
    }
    case IDM_EXPERIMENT_SPLIT:
        noteChange(SplitDlg::run(experiment_), true);
        return nullptr;

    // Data: the dataset tools and the experimental variable dialog
    case IDM_DATA_SETVARIABLES:
        // run returns false without an experiment or datasets, so no change is noted then.
        noteChange(ExpVarDlg::run(experiment_), true);
        return nullptr;
    case IDM_DATA_EDIT:
    case IDM_DATA_ASSIGNERRORS:
    case IDM_DATA_CULL:
    case IDM_DATA_SHIFT:
    case IDM_DATA_SPLICE:
    case IDM_DATA_CONSTRAIN:
    case IDM_DATA_NORMALIZE:
    case IDM_DATA_LEVELTRIM:
    case IDM_DATA_AVERAGESUM:
    case IDM_DATA_AUTOAVERAGE:
    case IDM_DATA_TRANSFORMS: {
        const DataToolMaker tool = dataToolMaker(commandId);
        if (tool.maker) openTool(tool.maker, tool.key);
        return nullptr;
    }

    // Plot
    case IDM_PLOT_SELECTDATA:
        openTool(&PlotSelector::makeTool, KeyPlotSelector);
        return nullptr;
    case IDM_PLOT_OPTIONS:
        openTool(&PlotOpDlg::makeTool, KeyPlotOptions);
        return nullptr;
    case IDM_PLOT_SHOWKEY:
        if (graph) graph->toggleKey();
        return nullptr;
    case IDM_PLOT_KEYOPTIONS:
        if (graph) graph->keyOptions();
        return nullptr;
    case IDM_KEY_HOME:
        if (graph) graph->homeKey();
        return nullptr;
    case IDM_PLOT_AUTOCOLORS:
        commandAutoColours();
        return nullptr;
    case IDM_PLOT_MULTIPLEEXPTS:
        // Accepted and ignored.
        return nullptr;

    // Special
    case IDM_SPECIAL_MICROPLATE: {
        // Each command opens another plate window, on a thread of its own with its own queue.
        const DataToolMaker tool = dataToolMaker(commandId);
        if (!tool.maker) return nullptr;
        showStatusHelp(0, "Opening Microtitre-plate Window.  Please wait....");
        // The status text stays up while the thread opens the window.
        startThread(new ExpWinThread(KeyPlate, this, tool.maker, nullptr));
        return nullptr;
    }
    case IDM_SPECIAL_SHOWVRQPEAKS: {
        // The peak table is built under the lock and opens as KeyInformation, which ExpText titles
        // "Information: ".
        TableText* table = underLock(
            [this] { return experiment_ ? vrqExperimentPeakTable(*experiment_) : nullptr; });
        if (table) addTool(&ExpText::makeTool, KeyInformation, table);
        return nullptr;
    }
    case IDM_SPECIAL_REPLOTVRQPEAKS: {
        Experiment* peaks =
            underLock([this] { return experiment_ ? vrqPeakExperiment(*experiment_) : nullptr; });
        // A new experiment window opens for the replotted peaks, with the same main client.
        if (peaks) new ExpWindow(peaks, mainClient_);
        return nullptr;
    }

    // Window
    case IDM_WINDOW_MAIN:
        if (PmWinBase* main = PmApp::mainWindow()) main->setFocus();
        return nullptr;
    case IDM_WINDOW_NEXT:
    case IDM_WINDOW_PREVIOUS:
        // The main client gets the command itself as the message, with this window in mp1, and its
        // answer is returned.
        return mainClient_
                   ? WinSendMsg(mainClient_, commandId, static_cast<ExpWindowLink*>(this), nullptr)
                   : nullptr;
    case IDM_WINDOW_CASCADE:
    case IDM_WINDOW_TILE:
    case IDM_WINDOW_TOBACK:
        return commandToMain(commandId, true);

    // The window's own
    case UM_REFRESH_DATA:
        startRefresh();
        return nullptr;

    default:
        // Ids that the window list does not activate fall through to GraphWindow.
        if (windowList_ && windowList_->activateById(commandId)) return nullptr;
        return GraphWindow::onCommand(commandId, source);
    }
}

MRESULT ExpWindow::commandToMain(USHORT commandId, bool inMp2) {
    if (!mainClient_) return nullptr;
    // With inMp2 the main client receives this window in mp2 so it knows which window sent the
    // command.
    return WinSendMsg(mainClient_, WM_COMMAND, MPFROMSHORT(commandId),
                      inMp2 ? static_cast<ExpWindowLink*>(this) : nullptr);
}

void ExpWindow::commandOpen() {
    // The old experiment must agree to close first; a refusal leaves everything as it was.
    if (!prepareClose()) return;
    Thread* loader = openExperimentFiles(window_, false);
    if (!loader) {
        // Cancelled: the plot whose drawing the close stopped is drawn again.
        invalidate();
        return;
    }
    // replacing_ is set before startThread, because without threads the load runs inside that
    // call.
    replacing_ = true;
    loader_ = loader;
    startThread(loader);
    // Without threads the load has run already; what it loaded is on its way in the queue.
    if (!threads_.contains(loader)) {
        loader_ = nullptr;
        replacing_ = false;
    }
}

void ExpWindow::commandDefine() {
    const auto& define = importCommands().define;
    // Without an installed define command prepareClose is not even called, so the plot is not
    // stopped for nothing.
    if (!define || !prepareClose()) return;
    // A small run has read the files and sent the new experiment before the command returns; a
    // large one answers the Data-Loader that will send it.
    PmWinBase* loader = define(window_);
    if (!loader) {
        // Delivered or cancelled: either way the plot that the close stopped is drawn again.
        invalidate();
        return;
    }
    // Until the Data-Loader ends, the experiment it replaces is not to be changed.
    replacing_ = true;
    defineLoader_ = loader;
    dialogs_.keep(loader);
}

void ExpWindow::commandSave() {
    if (!experiment_) return;
    // A nameless experiment cannot be saved. The offer posts the Name command, so it runs after
    // this command returns.
    if (experiment_->name.isEmpty()) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        if (askYesNo("Cannot save a nameless experiment.  Invoke Experiment/Name menu?", frame_))
            WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(IDM_EXPERIMENT_NAMEMODEL), nullptr);
        return;
    }
    // A read-only experiment is refused with the name on the status line instead of a box.
    if (experiment_->readOnly) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        Str text("Experiment is read-only: ");
        text.append(experiment_->name.text());
        showStatusHelp(0, text.text());
        return;
    }
    // ExpThread takes the frame rectangle and shows "Saving data..." in this thread before the
    // save runs.
    startThread(new ExpThread(this, IDM_FILE_SAVE));
}

void ExpWindow::commandStatistics() {
    // An open statistics window is activated instead of opening a second one. That window then
    // follows changes through UM_EXP_CHANGED.
    if (activateTool(KeyStatistics) || !experiment_) return;
    TableText* report = underLock([this] { return experiment_->report(); });
    addTool(&ExpText::makeTool, KeyStatistics, report);
}

void ExpWindow::commandRegressions() {
    // As for statistics, but the regressions window keeps its first table, since ExpText refreshes
    // only statistics windows.
    if (activateTool(KeyRegressions) || !experiment_) return;
    TableText* table = underLock([this] { return experiment_->regressionTable(); });
    addTool(&ExpText::makeTool, KeyRegressions, table);
}

void ExpWindow::commandAutoColours() {
    if (!experiment_) return;
    {
        ExpLock lock(mutex_);
        // Only the used entries: the spare ones beyond them are black.
        ColorTable colours = colorTable();
        colours.resize(colours.used);
        experiment_->autoColours(colours, color(false), true);
    }
    refresh();
}
