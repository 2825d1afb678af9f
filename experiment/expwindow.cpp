#include "experiment/expwindow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/experiment.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "experiment/drawthread.h"
#include "experiment/explock.h"
#include "experiment/exptext.h"
#include "experiment/expthread.h"
#include "foundation/tabletext.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmsem.h"
#include "platform/pmwin.h"
#include "platform/resource.h"
#include "pmframe/pmmessages.h"
#include "pmframe/pmthread.h"
#include "pmframe/screenfit.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"
#include "shell/kalvwin.h"
#include "shell/openexpmenulist.h"

namespace {

constexpr ULONG ExpFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST | FCF_NOBYTEALIGN |
                                FCF_ICON | FCF_AUTOICON;
constexpr LONG MinPlacedSize = 100;
constexpr int MaxHelpText = 80;
constexpr size_t MaxTaskTitle = 60;
// Data windows of more points than this draw on a thread.
constexpr int ThreadedDataWindowPoints = 500;
constexpr const char* BusyText = "Cannot close window while background processes are active.";

} // namespace

ExpWindow::ExpWindow(Experiment* experiment, HWND mainClient)
    : GraphWindow(""), experiment_(experiment), mainClient_(mainClient) {
    if (experiment_) experiment_->window = this;
    setItemId(ID_EXPWINDOW);
    setClassName("ExpWindow");
    setClassStyle(classStyle() | CS_CLIPCHILDREN | CS_CLIPSIBLINGS);
    DosCreateMutexSem(nullptr, &mutex_, 0, FALSE);
    if (!GraphWindow::create(ExpFrameFlags, WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) return;
    // The datasets are coloured from the table before anything is painted: an empty table takes
    // the presentation space's default colours now (a refresh would otherwise leave them black).
    if (colorTable().used == 0) releasePS(getPS());
    if (mainClient_) {
        WinSendMsg(mainClient_, UM_ADD_WINDOW, static_cast<ExpWindowLink*>(this), nullptr);
        windowList_ = static_cast<OpenExpMenuList*>(WinSendMsg(
            mainClient_, UM_GET_WINDOW_LIST, static_cast<ExpWindowLink*>(this), nullptr));
    }
    if (const HWND menu = WinWindowFromID(frame_, FID_MENU)) {
        MENUITEM item{};
        if (WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_WINDOW_LIST, TRUE), &item))
            windowListMenu_ = item.hwndSubMenu;
    }
    updateTitle();
    selectList().enable(false);
}

ExpWindow::~ExpWindow() {
    // A draw thread draws into the plot and a job reads the experiment: they end first. (A tool
    // on a thread of its own ends with its window, which the close has asked.)
    if (DataGraph* graph = dataGraph()) graph->stopDrawing();
    for (int i = 0; i < threads_.count(); ++i)
        if (Thread* thread = threads_.at(i); thread && !dynamic_cast<PmThread*>(thread))
            thread->join();
    for (PmWinBase* window : dataWindows_) delete window;
    dataWindows_.clear();
    // The tools know the experiment: they go before it.
    while (!tools_.empty()) {
        ExpWinRec* record = tools_.back();
        tools_.pop_back();
        delete record;
    }
    delete experiment_;
    experiment_ = nullptr;
    if (mutex_) DosCloseMutexSem(mutex_);
}

Graph* ExpWindow::newGraph() {
    auto* graph = new DataGraph(this, nullptr, true, mutex_);
    if (window_) WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(UM_REFRESH_DATA), nullptr);
    return graph;
}

DataGraph* ExpWindow::dataGraph() const {
    return dynamic_cast<DataGraph*>(currentGraph());
}

ExpWindow* ExpWindow::fromHandle(HWND hwnd) {
    return dynamic_cast<ExpWindow*>(GraphWindow::fromHandle(hwnd));
}

void ExpWindow::onPlace() {
    const WindowRect saved = experiment_ ? experiment_->windowRect : WindowRect{};
    // In 64 bits: the ends of a rectangle read from a damaged file may lie nearly 2^32 apart.
    if (int64_t{saved.xRight} - saved.xLeft > MinPlacedSize &&
        int64_t{saved.yTop} - saved.yBottom > MinPlacedSize) {
        // Saved on another screen, the rectangle may lie off this one, title bar and menus with it.
        const WindowRect r = fitToScreen(saved);
        WinSetWindowPos(frame_, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                        r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    } else {
        GraphWindow::onPlace();
    }
}

bool ExpWindow::showStatusHelp(int helpId, const char* text) {
    char buffer[MaxHelpText + 1] = {};
    if (!text && helpId != 0) {
        if (WinLoadString(anchorBlock(), 0, static_cast<ULONG>(helpId), sizeof buffer, buffer) > 0)
            text = buffer;
    }
    return GraphWindow::showStatusHelp(0, text);
}

void ExpWindow::updateTitle() {
    if (!experiment_) return;
    Str title("Plot: ");
    title.append(experiment_->title().text());
    setTitle(title.text());
    if (!frame_) return;
    if (const HSWITCH entry = WinQuerySwitchHandle(frame_, 0)) {
        SWCNTRL control{};
        if (WinQuerySwitchEntry(entry, &control) == 0) {
            std::string task = "  Plot: ";
            task += experiment_->name.fileNameExt().text();
            if (task.size() > MaxTaskTitle) task.resize(MaxTaskTitle);
            std::strncpy(control.szSwtitle, task.c_str(), sizeof control.szSwtitle - 1);
            WinChangeSwitchEntry(entry, &control);
        }
    }
}

void ExpWindow::setModified(bool modified, bool recompute) {
    if (experiment_ && !experiment_->readOnly) experiment_->modified = modified ? 1 : 0;
    updateTitle();
    for (ExpWinRec* record : std::vector<ExpWinRec*>(tools_)) record->notifyChanged();
    // Tools on threads of their own (plate windows) are told by a posted message: a sent one
    // would wait for a thread that may be waiting for this window's data lock.
    for (int i = 0; i < threads_.count(); ++i)
        if (auto* tool = dynamic_cast<PmThread*>(threads_.at(i)))
            if (const HWND window = tool->windowHandle())
                WinPostMsg(window, UM_EXP_CHANGED, MPFROMHWND(window_), experiment_);
    if (mainClient_)
        WinSendMsg(mainClient_, UM_EXP_CHANGED, static_cast<ExpWindowLink*>(this), experiment_);
    if (recompute) {
        startRefresh();
    } else {
        refresh();
    }
}

void ExpWindow::noteChange(bool changed, bool recompute) {
    if (changed) setModified(true, recompute);
}

void ExpWindow::restoreModified(bool modified, bool recompute) {
    if (experiment_ && (experiment_->modified != 0) != modified) {
        setModified(modified, recompute);
    } else if (recompute) {
        startRefresh();
    } else {
        refresh();
    }
}

void ExpWindow::startRefresh() {
    startThread(new ExpThread(this, UM_REFRESH_DATA));
}

int ExpWindow::notImplemented() {
    DosBeep(2000, 50);
    showStatusHelp(0, "Not implemented.");
    return 0;
}

bool ExpWindow::prepareClose(bool waitForEndingTools) {
    // A job still at work (not the drawing of the plot, which is stopped) refuses at once,
    // before any question: a save question now would race the job on the same file.
    DrawThread* drawer = nullptr;
    if (DataGraph* graph = dataGraph())
        if (DataPlot* plot = graph->dataPlot()) drawer = plot->drawThread();
    bool jobs = false;
    for (int i = 0; i < threads_.count(); ++i) {
        Thread* thread = threads_.at(i);
        if (!thread || thread == drawer || thread->isDone()) continue;
        // A tool on a thread of its own (the plate) that has just agreed to end is not a refusal
        // when the whole program or every window closes: its end is waited for, and the close
        // goes on to the experiment's own question.
        auto* tool = dynamic_cast<PmThread*>(thread);
        if (waitForEndingTools && tool && tool->ending()) {
            tool->joinServingSends();
            continue;
        }
        jobs = true;
    }
    if (jobs || !dialogs_.canCloseAll()) {
        showStatusHelp(0, BusyText);
        return false;
    }
    // The tools first: one may keep results (and so change the experiment) as it closes. They
    // stay open until the save question has agreed.
    for (int i = static_cast<int>(tools_.size()) - 1; i >= 0; --i)
        if (!tools_[static_cast<size_t>(i)]->canClose()) return false;
    if (experiment_) {
        const bool wasModified = experiment_->modified != 0;
        {
            // A Yes saves: the datasets must not change while they are written.
            ExpLock lock(mutex_);
            if (!experiment_->querySave()) return false;
        }
        // The window may stay after all (an Open or Define cancelled next, a program end that
        // another window refused): its title shows the saved experiment from now on.
        if (wasModified && !experiment_->modified) updateTitle();
    }
    while (!tools_.empty()) {
        ExpWinRec* record = tools_.back();
        tools_.pop_back();
        delete record;
    }
    if (DataGraph* graph = dataGraph()) graph->stopDrawing();
    return true;
}

bool ExpWindow::canClose(int reason) {
    // The window's own close (File > Close, its frame's) while the program's end asks the windows
    // is refused as the main window's closes are: the end may still have this window to ask, and
    // its question would open over the one that waits.
    if (reason != 0)
        if (KalvWin* main = mainKalvWin(); main && main->refusedWhileAsking()) return false;
    if (!prepareClose(reason == 0)) return false;
    if (reason == 0) return true;
    postClosed(mainClient_, this);
    return false;
}

void ExpWindow::postClosed(HWND mainClient, ExpWindowLink* window) {
    if (mainClient) WinPostMsg(mainClient, UM_WINDOW_CLOSED, window, nullptr);
}

bool ExpWindow::replaceExperiment(Experiment* experiment, bool ask) {
    if (!experiment) return false;
    if (ask && !prepareClose()) return false;
    replacing_ = false;
    Experiment* old = nullptr;
    {
        // A pass or a job may read the old datasets: they are swapped under the mutex.
        if (DataGraph* graph = dataGraph()) graph->stopDrawing();
        ExpLock lock(mutex_);
        if (DataGraph* graph = dataGraph()) graph->clear();
        old = experiment_;
        experiment_ = experiment;
        experiment_->window = this;
    }
    // The new experiment keeps its own mark: a defined one, never saved, must still ask to be
    // saved when the window closes (an opened one is unmodified).
    setModified(experiment_->modified != 0, true);
    delete old;
    if (DataGraph* graph = dataGraph()) graph->setTitle(experiment_->name.fileNameExt().text());
    return true;
}

bool ExpWindow::save() {
    if (!experiment_) return false;
    bool saved = false;
    {
        ExpLock lock(mutex_);
        saved = experiment_->save();
    }
    if (saved) setModified(false, false);
    return saved;
}

void ExpWindow::collectWindows(std::vector<HWND>& into, bool withTools) {
    into.push_back(frame_);
    if (!withTools) return;
    for (ExpWinRec* record : tools_) {
        PmWinBase* tool = record->tool();
        if (!tool) continue;
        auto* framed = dynamic_cast<PmWindowCol*>(tool);
        into.push_back(framed && framed->frame() ? framed->frame() : tool->window());
    }
}

void ExpWindow::activate() {
    setFocus();
}

ExpWinRec* ExpWindow::findTool(int key) const {
    for (ExpWinRec* record : tools_)
        if (record->key() == key) return record;
    return nullptr;
}

bool ExpWindow::activateTool(int key) {
    ExpWinRec* record = findTool(key);
    if (!record) return false;
    record->activate();
    return true;
}

ExpWinRec* ExpWindow::addTool(ExpWinRec::Maker maker, int key, void* data) {
    auto* record = new ExpWinRec(this, key, data);
    tools_.push_back(record);
    if (!maker) return record;
    record->setTool(maker(record));
    // A maker that refused (an experiment the tool cannot work on) leaves no record behind.
    if (!record->tool()) {
        removeTool(record);
        return nullptr;
    }
    return record;
}

ExpWinRec* ExpWindow::openTool(ExpWinRec::Maker maker, int key) {
    if (activateTool(key)) return findTool(key);
    return addTool(maker, key, nullptr);
}

void ExpWindow::removeTool(ExpWinRec* record) {
    auto it = std::find(tools_.begin(), tools_.end(), record);
    if (it == tools_.end()) return;
    tools_.erase(it);
    delete record;
}

bool ExpWindow::toolBusy() const {
    return std::any_of(tools_.begin(), tools_.end(),
                       [](const ExpWinRec* r) { return r->key() > BusyToolKey; });
}

bool ExpWindow::showText(TableText* text, int key) {
    if (!text) return false;
    if (key == 0) {
        addTool(&ExpText::makeTool, KeyInformation, text);
        return true;
    }
    if (ExpWinRec* record = findTool(key)) {
        record->activate();
        if (auto* window = dynamic_cast<ExpText*>(record->tool())) {
            window->setTable(text);
        } else {
            delete text;
        }
        return true;
    }
    addTool(&ExpText::makeTool, key, text);
    return true;
}

void ExpWindow::threadFinished(Thread* thread) {
    // The loader posted its experiments before it ended: when it found none, the window keeps
    // its experiment and takes commands again.
    if (thread && thread == loader_) {
        loader_ = nullptr;
        replacing_ = false;
    }
    GraphWindow::threadFinished(thread);
    if (frame_) onInitMenu(ID_EXPWINDOW, WinWindowFromID(frame_, FID_MENU));
}

void ExpWindow::defineEnded() {
    defineLoader_ = nullptr;
    if (!replacing_) return; // its experiment arrived
    // Cancelled, or its definition was: the window takes commands again and draws the plot that
    // the close stopped.
    replacing_ = false;
    invalidate();
}

void ExpWindow::setMenuItem(HWND menu, USHORT id, bool enabled) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

void ExpWindow::onInitMenu(USHORT menuId, HWND menu) {
    const HWND bar = frame_ ? WinWindowFromID(frame_, FID_MENU) : 0;
    const HWND target = bar ? bar : menu;
    if (target) {
        const bool busy = toolBusy() || replacing_;
        const int jobs = threads_.count();
        const bool several =
            mainClient_ && LONGFROMMR(WinSendMsg(mainClient_, UM_WINDOW_COUNT,
                                                 static_cast<ExpWindowLink*>(this), nullptr)) >= 2;
        // A job may be changing the datasets: their count is read under the lock, and while a job
        // holds the lock the menu keeps the count it last read rather than wait for the job.
        {
            const std::atomic<bool> noWait{false};
            ExpLock lock(mutex_, noWait);
            if (lock.held() || !mutex_) menuDatasetCount_ = experiment_ ? experiment_->count() : 0;
        }
        const int datasets = menuDatasetCount_;
        const bool all = menuId == ID_EXPWINDOW;
        if (all || menuId == IDM_FILE) {
            setMenuItem(target, IDM_FILE_OPEN, !busy && jobs == 0);
            setMenuItem(target, IDM_FILE_DEFINE, !busy && jobs == 0);
            setMenuItem(target, IDM_FILE_SAVE, !replacing_);
            setMenuItem(target, IDM_FILE_CLOSE, jobs == 0);
            setMenuItem(target, IDM_FILE_QUIT, jobs == 0);
        }
        if (all || menuId == IDM_EXPERIMENT) {
            setMenuItem(target, IDM_EXPERIMENT_NAMEMODEL, !busy);
            setMenuItem(target, IDM_EXPERIMENT_SPLIT, !busy);
            setMenuItem(target, IDM_EXPERIMENT_REPLOT, datasets >= 2);
            setMenuItem(target, IDM_EXPERIMENT_MERGE, several && !busy);
            // Tools that hold datasets by their place must not see them deleted or re-ordered.
            setMenuItem(target, IDM_EXPERIMENT_DELETEDATASETS, !busy);
            setMenuItem(target, IDM_EXPERIMENT_REORDER, !busy);
            setMenuItem(target, IDM_EXPERIMENT_IMPORTFILES, !replacing_);
        }
        if (all || menuId == IDM_WINDOW) {
            for (USHORT id : {IDM_WINDOW_NEXT, IDM_WINDOW_PREVIOUS, IDM_WINDOW_TILE,
                              IDM_WINDOW_CASCADE, IDM_PLOT_MULTIPLEEXPTS})
                setMenuItem(target, id, several);
            if (windowList_ && windowListMenu_) {
                SubmenuTarget list(windowListMenu_);
                windowList_->showIn(&list);
            }
        }
        if (all || menuId == IDM_DATA) {
            setMenuItem(target, IDM_DATA_NORMALIZE, datasets >= 2);
            setMenuItem(target, IDM_DATA_SETVARIABLES, !busy);
        }
        if (all || menuId == IDM_PLOT) {
            const DataGraph* graph = dataGraph();
            const char* text = graph && graph->isKeyShown() ? "Hide ~Key" : "Show ~Key";
            WinSendMsg(target, MM_SETITEMTEXT, MPFROM2SHORT(IDM_PLOT_SHOWKEY, TRUE),
                       const_cast<char*>(text));
        }
    }
    GraphWindow::onInitMenu(menuId, menu);
}

void ExpWindow::importDatasets(DColBase* datasets) {
    {
        ExpLock lock(mutex_);
        experiment_->addAll(datasets, false);
    }
    setModified(true, true);
}

void ExpWindow::openDataWindow(DColBase* datasets) {
    const bool threaded = datasets->pointCount(2) > ThreadedDataWindowPoints;
    dataWindows_.push_back(new DataWindow(datasets, window_, threaded));
    delete datasets;
}

void ExpWindow::deleteDataWindow(PmWinBase* window) {
    auto it = std::find(dataWindows_.begin(), dataWindows_.end(), window);
    if (it != dataWindows_.end()) dataWindows_.erase(it);
    delete window;
}

MRESULT ExpWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_CHILD_CLOSED:
        // A Data-Loader this window keeps, else a tool record.
        if (mp1 && mp1 == defineLoader_) defineEnded();
        if (!dialogs_.remove(mp1)) removeTool(static_cast<ExpWinRec*>(mp1));
        return nullptr;
    case UM_DATAWINDOW_CLOSED:
        deleteDataWindow(static_cast<PmWinBase*>(mp1));
        return nullptr;
    case UM_SHOW_TEXT:
        return MRFROMLONG(showText(static_cast<TableText*>(mp1),
                                   static_cast<int>(reinterpret_cast<intptr_t>(mp2)))
                              ? 1
                              : 0);
    case UM_OPEN_EXPERIMENT: {
        auto* object = static_cast<BaseObj*>(mp1);
        if (!object || object->classId() != Experiment::ClassId) return MRFROMLONG(0);
        auto* experiment = static_cast<Experiment*>(object);
        // A definition asked for (a Data-Loader's experiment, or one whose name is taken) runs
        // first, as the main window runs it: saving under a taken name would overwrite the other
        // experiment's file without a question. Cancelled, the window keeps its experiment.
        if (mp2 && !experiment->define()) return MRFROMLONG(0);
        setFocus();
        replaceExperiment(experiment, false);
        return MRFROMLONG(1);
    }
    case UM_IS_NAME_FREE: {
        // The name of the experiment a Define replaces is free; others as the main window says.
        const auto* name = static_cast<const Str*>(mp1);
        if (!name || (experiment_ && std::strcmp(experiment_->name.text(), name->text()) == 0))
            return MRFROMLONG(1);
        return mainClient_ ? WinSendMsg(mainClient_, UM_IS_NAME_FREE, mp1, mp2) : MRFROMLONG(1);
    }
    case UM_OPEN_EXPERIMENTS: {
        auto* list = static_cast<Collection*>(mp1);
        if (!list) return MRFROMLONG(0);
        setFocus();
        if (list->count() > 0) {
            auto* first = dynamic_cast<Experiment*>(list->at(0));
            list->atRemove(0);
            if (!replaceExperiment(first, false)) delete first;
        }
        delete list;
        replacing_ = false;
        return MRFROMLONG(1);
    }
    case UM_IMPORT_DATASETS: {
        auto* object = static_cast<BaseObj*>(mp1);
        if (!object || object->classId() != DataCollection::ClassId || !experiment_)
            return MRFROMLONG(0);
        setFocus();
        importDatasets(static_cast<DColBase*>(object));
        return MRFROMLONG(1);
    }
    case UM_OPEN_DATAWINDOW:
        if (mp1) openDataWindow(static_cast<DColBase*>(mp1));
        return nullptr;
    case UM_START_THREAD:
        startThread(static_cast<Thread*>(mp1));
        return nullptr;
    default:
        return GraphWindow::windowProc(msg, mp1, mp2);
    }
}
