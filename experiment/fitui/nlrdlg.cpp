#include "experiment/fitui/nlrdlg.h"

#include <algorithm>

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "core/xybas.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "experiment/fit/fitcycler.h"
#include "experiment/fit/fitdialogtext.h"
#include "experiment/fit/fithandshake.h"
#include "experiment/fit/fitnlr.h"
#include "experiment/fit/nlrdata.h"
#include "experiment/fit/nlrobj.h"
#include "experiment/fitui/fitthread.h"
#include "experiment/fitui/fitwindow.h"
#include "foundation/numbertext.h"
#include "foundation/pathtext.h"
#include "platform/pmdos.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/messageboxes.h"
#include "resources/fituires.h"

namespace {

// A number as the progress labels show it.
std::string shown(double x) {
    char text[64];
    return formatNumber(text, x, -1);
}

std::string itemName(const NLRObj* item) {
    return item && item->dataset() ? item->dataset()->displayName(false).text() : "";
}

// The Greek epsilon of the program's code page.
const std::string Epsilon = "\xEE";

} // namespace

// ---- the dataset list as the items' selection ----

void NLRDlg::ListSelection::read(Bitlist& into) {
    if (box_.window()) box_.getSelection(&into);
}

void NLRDlg::ListSelection::select(const Bitlist& flagged) {
    if (box_.window()) box_.selectFlagged(&flagged);
}

// ---- NLRDlg ----

NLRDlg::NLRDlg(ExpWinRec* record)
    : KvModalDlg(DLG_NLR, record, nullptr), expRecord_(record),
      datasets_(DID_NLR_DATASETS, experiment(), true), selection_(datasets_),
      params_(DID_NLR_PARAMS, nullptr), watchBox_(DID_NLR_WATCH, 0),
      logView_(DID_NLR_LOG, LogLimit + 1), keepChoice_(DID_NLR_KEEPALL, DID_NLR_KEEPSELECTED, 0),
      cyclesSpin_(DID_NLR_MAXCYCLES, experiment() ? experiment()->maxCycles : 100, 1, 1000),
      epsilonField_(DID_NLR_TARGET), pValueField_(DID_NLR_PVALUE) {
    setChildrenNotOwned(true);
    static Experiment empty;
    Experiment* e = experiment() ? experiment() : &empty;
    items_ = std::make_unique<FitList>(e, &log_, &selection_);
    if (e->maxCycles == 0) e->maxCycles = 100;
    for (PmWinBase* child : std::initializer_list<PmWinBase*>{&datasets_, &params_, &watchBox_,
                                                              &logView_, &keepChoice_, &cyclesSpin_,
                                                              &epsilonField_, &pValueField_})
        addChild(child);
}

NLRDlg::~NLRDlg() {
    stopThread();
    delete watch_;
    watch_ = nullptr;
}

PmWinBase* NLRDlg::makeTool(ExpWinRec* record) {
    auto* dialog = new NLRDlg(record);
    dialog->create(0, 0, 0);
    return dialog;
}

void NLRDlg::showText(int id, const std::string& text) {
    setItemText(id, text.c_str());
}

void NLRDlg::attach() {
    ignoreList_ = true;
    KvModalDlg::attach();
    Experiment& e = *items_->experiment();
    WinSendMsg(logView_.window(), MLM_SETTEXTLIMIT, MPFROMLONG(LogLimit), nullptr);
    flushLog();
    char name[512];
    showText(DID_NLR_EXPERIMENT,
             std::string("Experiment: ") + fileNameOf(name, e.name.text()) +
                 (extensionOf(e.name.text(), true) ? extensionOf(e.name.text(), true) : ""));
    const Equation* first = e.count() > 0 ? e.modelOf(0) : nullptr;
    showText(DID_NLR_MODEL, std::string("Model: ") + (first ? first->name.text() : ""));
    WinSendMsg(logView_.window(), MLM_SETBACKCOLOR, MPFROMLONG(CLR_BLACK), nullptr);
    WinSendMsg(logView_.window(), MLM_SETTEXTCOLOR, MPFROMLONG(CLR_WHITE), nullptr);
    if (HWND head = WinWindowFromID(window(), DID_NLR_STARTHEAD)) {
        LONG red = CLR_RED;
        WinSetPresParam(head, PP_FOREGROUNDCOLORINDEX, sizeof red, &red);
        WinSetWindowText(head, "Start Value");
    }
    epsilonField_.setValue(static_cast<float>(e.epsilon));
    pValueField_.setValue(static_cast<float>(e.pValue));
    cyclesSpin_.setValue(e.maxCycles);

    // The opening status, over the datasets the list selects now.
    const int fitted = items_->count(0, false);
    const int fittable = items_->count(1, false);
    if (items_->count() == fitted)
        showText(DID_NLR_STATUS, "All equations are fitted within the current criterion.");
    else if (fitted != 0 || fittable != 0)
        showSelectionStatus(true);
    else
        showText(DID_NLR_STATUS, "No equations are fittable.  Use model editor to fix.");
    showItem(items_->nextSelected(nullptr));
    items_->selectFittable();
    ignoreList_ = false;
    enableControls();
}

void NLRDlg::appendToView(const std::string& text) {
    if (text.empty() || !logView_.window()) return;
    // Keep only what fits: whole lines from the end of the new text, then the oldest shown lines
    // make way.
    std::string add = text;
    if (add.size() > static_cast<std::size_t>(LogLimit)) {
        std::size_t cut = add.size() - LogLimit;
        const std::size_t line = add.find('\n', cut);
        add = line == std::string::npos ? std::string() : add.substr(line + 1);
        logView_.clearText();
    }
    const LONG length = logView_.textLength();
    const LONG excess = length + static_cast<LONG>(add.size()) - LogLimit;
    if (excess > 0) {
        const LONG line = LONGFROMMR(
            WinSendMsg(logView_.window(), MLM_LINEFROMCHAR, MPFROMLONG(excess), nullptr));
        LONG upTo = LONGFROMMR(
            WinSendMsg(logView_.window(), MLM_CHARFROMLINE, MPFROMLONG(line + 1), nullptr));
        if (upTo < excess || line + 1 >= logView_.lineCount()) upTo = length;
        WinSendMsg(logView_.window(), MLM_DELETE, MPFROMLONG(0), MPFROMLONG(upTo));
    }
    std::istringstream in(add);
    logView_.appendStream(in);
}

void NLRDlg::flushLog() {
    std::string fresh;
    for (std::string line; std::getline(log_, line);) {
        fresh += line;
        fresh += '\n';
    }
    // Reading met the end: later writes and reads go on.
    log_.clear();
    appendToView(fresh);
    if (logView_.window()) logView_.showLastLines(5);
    if (watch_ && watchBox_.isChecked()) refreshWatch();
}

void NLRDlg::showItem(NLRObj* item) {
    current_ = item;
    threadItem_.store(item);
    if (busy_) {
        // The thread may be in a cycle of the item: shown when its code arrives.
        showPending_ = true;
        enableControls();
        return;
    }
    showPending_ = false;
    Experiment& e = *items_->experiment();
    if (item && item->model()) {
        const Equation& stored = *item->model();
        showText(DID_NLR_CYCLES, "[" + std::to_string(e.maxCycles + stored.iterations) + "]");
        showText(DID_NLR_CHISQ, "[" + shown(stored.chiSquare) + "]");
        showText(DID_NLR_EPS, "[" + shown(stored.relativeChange) + "]");
        showText(DID_NLR_ITEMSTATUS, item->statusText());
    } else {
        showText(DID_NLR_ITEMSTATUS, "-------------");
        showText(DID_NLR_CYCLES, "0");
        showText(DID_NLR_CHISQ, "0");
        showText(DID_NLR_EPS, "0");
    }
    params_.setEquation(item ? item->workingModel() : nullptr);
    showProgress();
    enableControls();
    if (watch_ && watchBox_.isChecked() && current_) showWatchItem();
}

void NLRDlg::showProgress() {
    if (busy_) return;
    // A fit that has ended shows where it ended: one that converged in its first cycle reported
    // no cycle before its end, and the last cycle of any fit is reported only by its end.
    if (current_ && (current_->isFittable() || current_->hasResults(true))) {
        const FitNLR* fit = current_->fitState();
        showText(DID_NLR_CYCLESLABEL, "# Cycles: " + std::to_string(fit->cycles()));
        // None before the start, and none after a start the model could not be evaluated at.
        showText(DID_NLR_CHISQLABEL,
                 fit->hasChiSquare() ? "ChiSq: " + shown(fit->chiSquare()) : "ChiSq:");
        showText(DID_NLR_EPSLABEL, Epsilon + " = " + shown(fit->relChange()));
        // The fit's accepted values, those Done keeps.
        DoubleArray values;
        fit->resultValues(values);
        params_.showValues(values);
    } else {
        showText(DID_NLR_CYCLESLABEL, "# Cycles:");
        showText(DID_NLR_CHISQLABEL, "ChiSq:");
        showText(DID_NLR_EPSLABEL, Epsilon + " = ");
    }
}

void NLRDlg::enableControls() {
    const bool isIdle = idle();
    const bool anyFittable = items_->nextFittable(nullptr) != nullptr;
    enableItem(DID_NLR_GO, (state_ < SingleStep && anyFittable) || state_ == Run);
    enableItem(DID_NLR_CYCLE, isIdle && ((current_ && current_->isFittable()) || anyFittable));
    const bool canKeep = isIdle && items_->count(3, true) > 0;
    enableItem(DID_OK, canKeep);
    enableItem(DID_NLR_PVALUE, canKeep);
    enableItem(DID_NLR_PLABEL, canKeep);
    for (int id :
         {int(DID_CANCEL), int(DID_NLR_USEEPS), int(DID_NLR_USEMAX), int(DID_NLR_TARGET),
          int(DID_NLR_MAXCYCLES), int(DID_NLR_DATASETS), int(DID_NLR_ALL), int(DID_NLR_CLEAR)})
        enableItem(id, isIdle);
    showText(DID_NLR_GO, state_ < SingleStep ? "~Go" : "~Stop");
}

void NLRDlg::setState(int state) {
    state_ = state;
    if (state >= SingleStep) {
        // The thread finds the item's fit state made when it is released for it.
        if (current_) current_->fitState();
        if (!thread_ || thread_->doneFlag()) {
            if (thread_) thread_->join();
            thread_.reset();
            handshake_ = std::make_unique<FitHandshake>(
                [this]() -> FitCycler* {
                    NLRObj* item = threadItem_.load();
                    return item ? item->existingFitState() : nullptr;
                },
                [hwnd = window()](int code) {
                    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(code), nullptr);
                },
                [this](FitCycler& fit) {
                    // The cycle reads the dataset: under the window's lock, so that a dataset
                    // tool's change waits for it. A stop given meanwhile ends the wait, and the
                    // cycle is not made.
                    const HMTX mutex =
                        expRecord_ && expRecord_->owner() ? expRecord_->owner()->mutex() : 0;
                    const ExpLock lock(mutex, cycleMayWait_);
                    if (lock.held() || cycleMayWait_) fit.cycle();
                });
            cycleMayWait_ = true;
            thread_ = std::make_unique<FitThread>(handshake_.get(), window());
            thread_->start();
        }
    }
    if (handshake_) {
        if (state == Ready) {
            handshake_->storeState(Ready);
        } else if (busy_ && state >= SingleStep) {
            // A code is still to come (Go after a Stop, before the stopped cycle's code): the
            // thread may have posted it and wait already, and a release now would start a cycle
            // while the dialog reads that code's results, and one the dialog would not wait for
            // after the next Stop. The state is only stored: the code releases the thread.
            handshake_->storeState(state);
        } else {
            handshake_->setState(state);
            if (state >= SingleStep) busy_ = true;
        }
    }
    enableControls();
    switch (state) {
    case Terminate:
        showText(DID_NLR_STATUS, "Terminating thread.");
        break;
    case Ready:
        showText(DID_NLR_STATUS, "Ready.");
        break;
    case SingleStep:
        showText(DID_NLR_STATUS, "Single-stepping " + itemName(current_));
        break;
    default:
        showText(DID_NLR_STATUS, "Running " + itemName(current_));
        break;
    }
}

void NLRDlg::showSelectionStatus(bool full) {
    showText(DID_NLR_STATUS, selectionStatusText(*items_, full));
}

void NLRDlg::stopThread() {
    if (!thread_) return;
    state_ = Terminate;
    cycleMayWait_ = false;
    if (handshake_) handshake_->setState(FitHandshake::Terminate);
    // Waited for before the object goes: the worker still calls its virtual finish.
    thread_->join();
    thread_.reset();
    handshake_.reset();
    busy_ = false;
    if (showPending_) showItem(current_);
}

void NLRDlg::selectAllItems(bool on) {
    ignoreList_ = true;
    datasets_.selectAll(on);
    ignoreList_ = false;
    showSelectionStatus(true);
    enableControls();
}

MRESULT NLRDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (itemId == DID_NLR_DATASETS) {
        if ((notifyCode == LN_SELECT || notifyCode == LN_ENTER) && idle() && !ignoreList_) {
            const int first = datasets_.selection();
            showItem(first >= 0 && first < items_->count() ? items_->item(first) : nullptr);
            showSelectionStatus(false);
        }
        return 0;
    }
    if (itemId == DID_NLR_WATCH) {
        watchChanged();
        return 0;
    }
    return KvModalDlg::onControl(itemId, notifyCode, mp2);
}

void NLRDlg::go() {
    if (!idle() && state_ >= SingleStep) {
        setState(Ready);
        return;
    }
    if (!busy_ && (!current_ || !current_->isFittable()))
        showItem(items_->nextFittableWrapping(current_));
    if (!current_ || !current_->isFittable()) {
        // Nothing to fit: no run without an item.
        DosBeep(2400, 50);
        enableControls();
        return;
    }
    setState(Run);
}

MRESULT NLRDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_OK:
        // Also Enter in a field: nothing to keep, or a cycle still running, keeps the dialog.
        if (!idle() || items_->count(3, true) == 0) return 0;
        stopThread();
        return KvModalDlg::onCommand(commandId, source);
    case DID_CANCEL:
        stopThread();
        return KvModalDlg::onCommand(commandId, source);
    case DID_NLR_TARGETLABEL:
        epsilonField_.setFocus();
        return 0;
    case DID_NLR_MAXLABEL:
        WinSetFocus(HWND_DESKTOP, cyclesSpin_.window());
        return 0;
    case DID_NLR_PLABEL:
        pValueField_.setFocus();
        return 0;
    case DID_NLR_ALL:
    case DID_NLR_CLEAR:
        if (idle()) selectAllItems(commandId == DID_NLR_ALL);
        return 0;
    case DID_NLR_GO:
        go();
        return 0;
    case DID_NLR_CYCLE:
        if (!idle()) return 0;
        if (!current_ || !current_->isFittable()) showItem(items_->nextFittableWrapping(current_));
        if (!current_ || !current_->isFittable()) {
            DosBeep(2400, 50);
            return 0;
        }
        setState(SingleStep);
        return 0;
    case DID_NLR_USEEPS: {
        if (!idle()) return 0;
        double eps = 0;
        if (!readFieldNumber(*this, epsilonField_, eps)) return 0;
        items_->setEpsilon(eps);
        showItem(current_);
        showSelectionStatus(false);
        return 0;
    }
    case DID_NLR_USEMAX: {
        if (!idle()) return 0;
        long n = 0;
        if (cyclesSpin_.getValue(n)) items_->setMaxCycles(static_cast<int>(n));
        showItem(current_);
        showSelectionStatus(false);
        return 0;
    }
    case DID_NLR_SAVELOG:
        saveLog();
        return 0;
    case UM_FIT_CYCLE_DONE:
    case UM_FIT_ITEM_DONE:
    case UM_FIT_STEP_DONE:
        handleCode(commandId);
        return 0;
    case UM_FIT_WAITING:
        // A release answered by no cycle (Stop before the thread woke): the thread waits again.
        // A Go pressed since only stored its state: the thread is released for it now.
        if (busy_) {
            if (!(state_ >= SingleStep && handshake_ && handshake_->releaseAfterCycle())) {
                busy_ = false;
                if (showPending_) showItem(current_);
            }
            enableControls();
        }
        return 0;
    case UM_FIT_WATCH_CLOSED:
        delete watch_;
        watch_ = nullptr;
        watchBox_.setCheck(0);
        return 0;
    default:
        return KvModalDlg::onCommand(commandId, source);
    }
}

void NLRDlg::handleCode(USHORT code) {
    // The thread waits now: the fit states and the log are the dialog's to read.
    if (code != UM_FIT_STEP_DONE || busy_) busy_ = false;
    if (showPending_) showItem(current_);
    switch (code) {
    case UM_FIT_CYCLE_DONE:
        showProgress();
        flushLog();
        if (handshake_ && handshake_->releaseAfterCycle()) busy_ = true;
        enableControls();
        break;
    case UM_FIT_ITEM_DONE:
        flushLog();
        if (state_ == Run) {
            if (current_) {
                log_ << itemEndLine(*current_) << '\n' << '\n';
                flushLog();
            }
            if (items_->nextFittable(current_)) {
                state_ = Ready;
                if (handshake_) handshake_->storeState(Ready);
                WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(DID_NLR_GO), nullptr);
            } else {
                setState(Ready);
                showText(DID_NLR_STATUS, runEndStatus(*items_));
                showProgress();
                showText(DID_NLR_ITEMSTATUS, current_ ? current_->statusText() : "-------------");
            }
        } else if (state_ == SingleStep) {
            WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(UM_FIT_STEP_DONE), nullptr);
        } else {
            showProgress();
            enableControls();
        }
        break;
    case UM_FIT_STEP_DONE: {
        showProgress();
        flushLog();
        setState(Ready);
        const FitNLR* fit = current_ ? current_->existingFitState() : nullptr;
        if (fit && fit->isDone()) {
            const std::string status = current_->statusText();
            showText(DID_NLR_ITEMSTATUS, status);
            if (NLRObj* next = items_->nextFittable(current_)) showItem(next);
            showText(DID_NLR_STATUS, status);
        }
        break;
    }
    default:
        break;
    }
}

void NLRDlg::keepResults(bool all) {
    int kept = 0;
    {
        // The datasets' models change: the plot reads them under the window's lock.
        ExpLock lock(expRecord_ ? expRecord_->owner() : nullptr);
        kept = items_->keepResults(all);
    }
    if (kept > 0 && expRecord_) expRecord_->changedExperiment(true);
    // The user asked to keep and nothing changes: said, not left to be found out later.
    if (kept == 0) showMessage(nothingKeptReason(*items_, all), window());
}

bool NLRDlg::ok(int) {
    double p = 0;
    if (!pValueField_.getDouble(p) || !isValidPValue(p)) {
        errorBox(invalidPValueText, window());
        pValueField_.setValue(static_cast<float>(items_->experiment()->pValue));
        pValueField_.setFocus();
        return false;
    }
    items_->experiment()->pValue = p;
    keepResults(keepChoice_.checkedIndex() != 1);
    return notifyClosed();
}

bool NLRDlg::canClose(int reason) {
    if (state_ > Ready) setState(Ready);
    const int n = items_->count(3, true);
    if (n > 0) {
        const int answer = askYesNoCancel(keepResultsQuestion(*items_).c_str(), window());
        if (answer < 0) return false;
        stopThread();
        if (answer == 1) keepResults(true);
    } else {
        stopThread();
    }
    if (reason == 0) return true;
    // The window's own Close ends the tool as Cancel does.
    return notifyClosed();
}

void NLRDlg::saveLog() {
    const Experiment& e = *items_->experiment();
    const std::string initial = std::string(directoryOf(e.name.text())) + "*.log";
    Str path;
    if (!askSaveFileName("Enter a log file name:", initial.c_str(), path, window())) return;
    if (!confirmOverwrite(path.text(), window())) return;
    std::string status;
    if (!saveFitLog(path.text(), e.name.text(), log_.str(), status))
        showError(status.c_str(), window());
    showText(DID_NLR_STATUS, status);
}

// ---- the watch window ----

namespace {

// The item's watch set and curve, made on first use.
void ensureWatchSet(NLRObj& item) {
    if (item.watchSet) return;
    auto set = std::make_unique<TempDatacol>();
    set->insert(item.dataset());
    FitNLR* fit = item.fitState();
    auto curve = std::make_unique<NLRData>(*item.dataset());
    // Drawn as a line; the watch set never owns it.
    curve->flags = DF_SHOWN | DF_LINE;
    if (fit) {
        curve->yMin = fit->lowestModelValue();
        curve->yMax = fit->highestModelValue();
    }
    set->insert(curve.get());
    set->selectByFlags(-1);
    item.watchData = std::move(curve);
    item.watchSet = std::move(set);
}

NLRData* curveOf(NLRObj& item) {
    return static_cast<NLRData*>(item.watchData.get());
}

} // namespace

void NLRDlg::watchChanged() {
    if (!watchBox_.isChecked()) {
        if (watch_) watch_->show(false);
        return;
    }
    if (watch_) {
        watch_->putBehindDialog();
        return;
    }
    if (!current_ || busy_) {
        if (!current_) {
            DosBeep(2400, 50);
            showText(DID_NLR_STATUS, "Nothing to watch!");
        }
        watchBox_.setCheck(0);
        return;
    }
    ensureWatchSet(*current_);
    NLRData* curve = curveOf(*current_);
    if (const FitNLR* fit = current_->existingFitState()) curve->take(*fit);
    watch_ =
        new FitWindow(static_cast<TempDatacol*>(current_->watchSet.get()), curve,
                      itemName(current_), expRecord_ ? expRecord_->ownerWindow() : 0, window());
    watchPlaced_ = false;
    watch_->onPlace();
}

void NLRDlg::showWatchItem() {
    ensureWatchSet(*current_);
    NLRData* curve = curveOf(*current_);
    const FitNLR* fit = current_->existingFitState();
    if (fit) curve->take(*fit);
    if (!fit || !fit->valid()) {
        curve->yMin = current_->dataset()->yMin;
        curve->yMax = current_->dataset()->yMax;
    }
    watch_->showSet(static_cast<TempDatacol*>(current_->watchSet.get()), curve, itemName(current_));
}

void NLRDlg::refreshWatch() {
    if (busy_ || !current_ || !watch_->curve()) return;
    const FitNLR* fit = current_->existingFitState();
    // After a rejected trial the model values are the trial's: the curve stays the accepted one.
    if (!fit || !fit->valid() || fit->failures() > 0) return;
    // A copy the window draws from whenever it repaints, also during the next cycle.
    watch_->curve()->take(*fit);
    if (!watchPlaced_) {
        watch_->putBehindDialog();
        watchPlaced_ = true;
    }
    watch_->invalidate();
}
