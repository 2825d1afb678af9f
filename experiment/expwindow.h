#pragma once

#include <functional>
#include <vector>

#include "experiment/explock.h"
#include "experiment/expwinrec.h"
#include "foundation/str.h"
#include "graphics/graphwindow.h"
#include "pmframe/owneddialogs.h"
#include "shell/expwinlist.h"

class DataGraph;
class DColBase;
class Experiment;
class OpenExpMenuList;
class TableText;

// The window of one open experiment: a graph window whose DataGraph shows the experiment's
// displayed datasets and fitted curves, with the experiment menu (36865). It owns its experiment,
// its tools (one ExpWinRec per kind, under a key), its worker threads and the mutex that guards
// the experiment's datasets. It registers itself with the main window (UM_ADD_WINDOW), whose list
// owns it from then on, and talks to it only by the application messages.
//
// The mutex: every change of the datasets takes it (ExpLock), in the window's thread too, and
// every worker that reads them holds it or reads a copy made under it. The window's own code
// takes it around the changes it makes itself (imported datasets, a replaced experiment).
class ExpWindow : public GraphWindow, public ExpWindowLink {
public:
    static constexpr int32_t ClassId = 3002;
    // Tools with keys above this one change datasets or models: while one is open the commands
    // that replace or restructure the experiment are disabled.
    static constexpr int BusyToolKey = 20;
    // Tool keys.
    static constexpr int KeyStatistics = 1;
    static constexpr int KeyPlate = 2;
    static constexpr int KeyPlateResults = 3;
    static constexpr int KeyRegressions = 4;
    static constexpr int KeyInformation = 20;
    static constexpr int KeyLevelTrim = 21;
    static constexpr int KeyEditor = 22;
    static constexpr int KeyShift = 23;
    static constexpr int KeySplice = 24;
    static constexpr int KeyConstrain = 25;
    static constexpr int KeyCull = 26;
    static constexpr int KeyTransform = 27;
    static constexpr int KeyNormalize = 28;
    static constexpr int KeyPlotSelector = 29;
    static constexpr int KeyAverageSum = 30;
    static constexpr int KeyAutoAverage = 31;
    static constexpr int KeyFit = 40;
    static constexpr int KeyErrorBars = 41;
    static constexpr int KeyPlotOptions = 42;
    static constexpr int KeyModelParameters = 43;

    // File > Define and Experiment > Import Files, installed by the program (the import windows
    // live above the experiment windows). Both get this window, which receives the new
    // experiment (UM_OPEN_EXPERIMENT, replacing its own) or the datasets (UM_IMPORT_DATASETS).
    // A large run answers the modeless Data-Loader that reads it, which this window keeps until
    // its UM_CHILD_CLOSED. Without them Define and Import Files do nothing.
    struct ImportCommands {
        std::function<PmWinBase*(HWND experimentWindow)> define;
        std::function<PmWinBase*(HWND experimentWindow)> importFiles;
    };
    // Replaces the commands; answers the previous ones.
    static ImportCommands setImportCommands(ImportCommands commands);

    // Takes the experiment over (its window link becomes this window), makes the window with the
    // experiment menu, registers with the main window's client (0: none, for tests), asks it for
    // the window list, titles the window and switches selections off. The graph's first refresh
    // is posted.
    ExpWindow(Experiment* experiment, HWND mainClient);
    // Stops a drawing pass, deletes the tools, the experiment and the mutex (after every job of
    // the window has ended).
    ~ExpWindow() override;

    int32_t classId() const { return ClassId; }

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The command table (expwincommands.cpp).
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // At the experiment's saved rectangle when it is larger than 100 x 100 pixels, moved and made
    // smaller where it must be to lie on the screen (fitToScreen).
    void onPlace() override;
    // A help id without text shows its string resource; no text at all shows "Ready".
    bool showStatusHelp(int helpId, const char* text) override;
    // prepareClose; reason 0 (the main window closes it: Quit, Close All) waits for a plate
    // that agreed to end and then answers true; any other reason posts UM_WINDOW_CLOSED and
    // answers false (the main window deletes the window), and is refused at once while the
    // program's Quit asks the windows (KalvWin::refusedWhileAsking).
    bool canClose(int reason) override;
    void onInitMenu(USHORT menuId, HWND menu) override;
    // The completion of a job, then the menu states follow.
    void threadFinished(Thread* thread) override;
    // A DataGraph over the window's mutex; posts the first refresh.
    Graph* newGraph() override;

    // ExpWindowLink.
    Experiment* experiment() const override { return experiment_; }
    bool save() override;
    HWND frame() const override { return frame_; }
    void collectWindows(std::vector<HWND>& into, bool withTools) override;
    void activate() override;

    DataGraph* dataGraph() const;
    HMTX mutex() const { return mutex_; }
    HWND mainClient() const { return mainClient_; }
    OpenExpMenuList* windowList() const { return windowList_; }

    // "Plot: " and the experiment's title; the task list "  Plot: " and the file name.
    void updateTitle();
    // The modified mark (kept on a read-only experiment), the title, the tools and the main window
    // told (UM_EXP_CHANGED), then a refresh of the data (recompute) or of the screen.
    void setModified(bool modified, bool recompute);
    // setModified (true, recompute) when changed.
    void noteChange(bool changed, bool recompute);
    // What reading fn gives, read while the window's data lock is held.
    template <class Fn>
    auto underLock(Fn fn) {
        ExpLock lock(mutex_);
        return fn();
    }
    // setModified when the mark differs, otherwise only the refresh.
    void restoreModified(bool modified, bool recompute);
    // Starts the refresh job.
    void startRefresh();
    // A beep and "Not implemented."; 0.
    int notImplemented();
    // The jobs, the tools (closed from the last), the save question: true when the window may go.
    // A Yes that saved takes the mark off the title, whatever the caller does next.
    // A window thread that agreed to end (the plate's) refuses the close unless
    // waitForEndingTools, when its end is waited for instead.
    bool prepareClose(bool waitForEndingTools = false);
    // The new experiment in place of the old one (deleted), keeping its own modified mark; with
    // ask, only after prepareClose.
    bool replaceExperiment(Experiment* experiment, bool ask);

    ExpWinRec* findTool(int key) const;
    bool activateTool(int key);
    // A new record appended, then its tool made by the maker (when given). A maker that makes no
    // tool (it refused) leaves no record: null then.
    ExpWinRec* addTool(ExpWinRec::Maker maker, int key, void* data);
    // Opens the tool of the key: the open one activated, else addTool with the maker and no data.
    ExpWinRec* openTool(ExpWinRec::Maker maker, int key);
    // Removes and deletes a listed record (its tool with it); others are ignored.
    void removeTool(ExpWinRec* record);
    int toolCount() const { return static_cast<int>(tools_.size()); }
    ExpWinRec* toolAt(int i) const { return tools_[static_cast<size_t>(i)]; }
    // Some tool with a key above BusyToolKey is open.
    bool toolBusy() const;
    // An Open or Define of this window is waiting for its experiment: the commands that touch the
    // experiment are refused until it arrives.
    bool replacing() const { return replacing_; }

    // The data windows the window opened (UM_OPEN_DATAWINDOW), until they close.
    const std::vector<PmWinBase*>& dataWindows() const { return dataWindows_; }

    // UM_SHOW_TEXT: the text shown under the key (0: always a new information window); false for
    // null.
    bool showText(TableText* text, int key);

    // Posts UM_WINDOW_CLOSED with the window to the main window.
    static void postClosed(HWND mainClient, ExpWindowLink* window);
    // The experiment window object of a client or frame window, or null.
    static ExpWindow* fromHandle(HWND hwnd);

private:
    // Commands of expwincommands.cpp that need more than a line.
    void commandOpen();
    // prepareClose, then the installed Define on this window.
    void commandDefine();
    void commandSave();
    void commandStatistics();
    void commandRegressions();
    void commandAutoColours();
    MRESULT commandToMain(USHORT commandId, bool inMp2);

    // The Define's Data-Loader ended (UM_CHILD_CLOSED): commands are taken again.
    void defineEnded();
    void importDatasets(DColBase* datasets);
    void openDataWindow(DColBase* datasets);
    void deleteDataWindow(PmWinBase* window);
    void setMenuItem(HWND menu, USHORT id, bool enabled);

    Experiment* experiment_;
    std::vector<ExpWinRec*> tools_;
    std::vector<PmWinBase*> dataWindows_;
    // The Data-Loaders of this window's Import Files runs.
    OwnedDialogs dialogs_;
    OpenExpMenuList* windowList_ = nullptr;
    HWND windowListMenu_ = 0;
    HWND mainClient_;
    HMTX mutex_ = 0;
    bool replacing_ = false;
    // The dataset count the menus were last set up with (read under the lock when it is free).
    int menuDatasetCount_ = 0;
    Thread* loader_ = nullptr; // the Open's loading job while it runs
    // The Define's Data-Loader while it runs (kept in dialogs_).
    PmWinBase* defineLoader_ = nullptr;
};
