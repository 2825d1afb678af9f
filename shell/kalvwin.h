#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/str.h"
#include "pmframe/framewindow.h"
#include "pmframe/owneddialogs.h"
#include "pmframe/pmwindow.h"
#include "shell/expwininirec.h"
#include "shell/expwinlist.h"
#include "shell/filehistory.h"
#include "shell/openexpmenulist.h"

class Experiment;
class KalvFrame;
class KalvInis;
class LoadTypes;
struct OWNERITEM;

// A submenu window as a menu list's target.
class SubmenuTarget : public MenuTarget {
public:
    explicit SubmenuTarget(HWND menu = 0) : menu_(menu) {}
    int insertItem(uint16_t id, const char* text) override;
    void deleteItem(uint16_t id) override;
    HWND menu() const { return menu_; }
    void setMenu(HWND menu) { menu_ = menu; }

private:
    HWND menu_;
};

// The main window: a frame titled "Kalvor" with the main menu (36864), a status line and a clock,
// whose client is an owner-drawn list box with one entry per open experiment window. It owns the
// experiment windows, the Recall list ("kvfiles.history") and the Window > List submenu, handles
// the main menu's commands, answers the experiment windows' messages (UM_...) and decides whether
// the program may end.
class KalvWin : public PmWindow {
public:
    // Makes the window for an experiment that came in (UM_OPEN_EXPERIMENT[S]); the window takes
    // the experiment over and registers itself with UM_ADD_WINDOW. The main window's client is
    // given as the window's owner.
    using WindowMaker = std::function<void(Experiment* experiment, HWND mainClient)>;
    // Replaces the maker (an empty one restores the default); answers the previous one.
    static WindowMaker setWindowMaker(WindowMaker maker);
    // Edits the file-type table for File > File Extensions (the import windows live above the
    // shell: the program installs the editor); true when the table was written.
    using FileTypesEditor = std::function<bool(LoadTypes& types, HWND owner)>;
    // Replaces the editor (an empty one leaves the command inert); answers the previous one.
    static FileTypesEditor setFileTypesEditor(FileTypesEditor editor);
    // File > Define: reads chosen data files into a new experiment sent back to the window given
    // (installed by the program, as the editor is; empty leaves the command inert). A large run
    // answers the modeless dialog that reads it, which the main window keeps (keepDialog).
    using DefineCommand = std::function<PmWinBase*(HWND mainClient)>;
    // Replaces the command; answers the previous one.
    static DefineCommand setDefineCommand(DefineCommand command);

    // Builds and shows the window at the settings record's rectangle; when the record remembers
    // windows of the last run, their files start loading in the background.
    KalvWin(LoadTypes* fileTypes, KalvInis* settings);
    // The Window > List menu, the Recall list (which writes its file) and the experiment windows
    // go before the frame.
    ~KalvWin() override;

    // The message protocol with the experiment windows; the rest as PmWindow.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // Enter (or a double click) in the list gives the first selected window the focus.
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    // Places the frame at the settings record's rectangle, shown, active and on top; moved and
    // made smaller where it must be to lie on the screen (fitToScreen).
    void onPlace() override;
    // The text when given, else the help string of the id, else, while experiments load, the
    // text the load put up (a menu or dialog that ends takes only its own help away), else
    // "Datapath: " and the data path.
    bool showStatusHelp(int helpId, const char* text) override;
    // False while a job of the main window runs or an experiment window refuses. WM_CLOSE does
    // not wait for the experiment loads under way: once nothing else refuses, it stops them, and
    // the open windows, then the files those loads were to open, and the frame's place are
    // remembered in the settings record. A refused WM_CLOSE leaves the loads running. False at
    // once, asking nothing, while an earlier call still asks: the window it asks comes to the
    // front (its question with it) with the alarm.
    bool canClose(int reason) override;
    // Enables the items of the File, Plot and Window pull-downs by the open windows.
    void onInitMenu(USHORT menuId, HWND menu) override;
    // The status line: one boxed field showing texts, made on first use.
    PmWinBase* statusBar() override;

    // Refills the list box (one blank item per window); nothing while closing.
    void refreshWindowList();
    // Every list item is 64 pixels high.
    static constexpr int ItemHeight = 64;
    MRESULT measureListItem() const { return MRFROMSHORT(ItemHeight); }
    // Draws item i as the file name of window i's experiment; false when there is nothing to draw.
    bool drawListItem(OWNERITEM* item);
    // Every experiment window's frame followed by those of its tool windows.
    std::vector<HWND> allWindows() const;
    void cascade();
    void tile();
    // Close All: closes windows from the first until one refuses; answers how many closed. While
    // a Quit asks the windows it closes none, as a second Quit is refused.
    int closeAll();
    // File > Close: closes the window selected in the list as Close All closes each (asked
    // canClose(0), its file to the Recall list); answers 1, or 0 without a selection, when the
    // window refuses or while a Quit asks.
    int closeSelected();
    // Save All: answers how many saved.
    int saveAll();
    // True while canClose asks the windows: then the window it asks comes to the front (its
    // question with it) with the alarm, and the caller is to refuse its close (an experiment
    // window's own close among them).
    bool refusedWhileAsking();
    // File > Shell: a terminal in the directory (the data directory for null).
    void openShell(const char* directory);

    // Keeps a modeless dialog started for this window (a Data-Loader) until its UM_CHILD_CLOSED;
    // while one may not close, neither may the main window.
    void keepDialog(PmWinBase* dialog) { dialogs_.keep(dialog); }
    const OwnedDialogs& dialogs() const { return dialogs_; }

    ExpWinList& windows() { return windows_; }
    ExpmFileHistory& history() { return history_; }
    OpenExpMenuList& windowMenu() { return windowMenu_; }
    KalvFrame* kalvFrame() const { return kalvFrame_; }
    bool closing() const { return closing_; }
    // The text the status line shows now.
    const Str& statusText() const { return statusText_; }
    // What File > Shell started last (or, without a display, would have started).
    const std::string& lastShellLaunch() const { return lastShellLaunch_; }
    // The frame's place when it was shown.
    const RECTL& placedRect() const { return placed_; }

private:
    void makeFrame();
    void bindSubmenus();
    void addWindow(ExpWindowLink* window);
    // UM_WINDOW_CLOSED: the file goes to Recall, the window is removed and deleted; when it held
    // the activation, the next window (else this one) takes the focus.
    void windowClosed(ExpWindowLink* window);
    MRESULT openExperiment(BaseObj* object, bool define);
    MRESULT openExperiments(Collection* experiments);
    void focusWindow(ExpWindowLink* window);
    void rememberFramePlace();
    // Whether an experiment load of the main window is still reading (ExpLoadThread::reading).
    bool loading() const;
    // Whether every job of the main window but the experiment loads is done.
    bool jobsOtherThanLoadsDone() const;
    // Asks the experiment loads still running to stop, waits for each to end (they give up
    // between blocks) and forgets them, with those that ended but were not reported yet: nothing
    // of what they loaded is opened. Answers the files they were to open, in order, each with
    // the rectangle it was to open at (empty for none), without those found unreadable.
    std::vector<ExpWinIniRec> stopLoads();
    // The experiments of the windows in list order, each given its window's present place.
    std::vector<const Experiment*> experimentsInPlace();
    Str dataDirectory() const;

    ExpWinList windows_;
    ExpmFileHistory history_;
    OpenExpMenuList windowMenu_;
    LoadTypes* fileTypes_;
    KalvInis* settings_;
    RECTL placed_{0, 0, 0, 0};
    bool closing_ = false;
    bool asking_ = false; // canClose is asking the windows
    HWND askedFrame_ = 0; // the frame of the window it asks now
    SubmenuTarget recallMenu_;
    SubmenuTarget listMenu_;
    KalvFrame* kalvFrame_ = nullptr;
    Str statusText_;
    // The status line's text as the loads under way began: the last given while none was reading.
    Str loadText_;
    std::string lastShellLaunch_;
    OwnedDialogs dialogs_;
};

// The main window's frame: WM_CLOSE from the frame (system menu, close button, task list) goes on
// to the main window's client; the list box's drawing requests, the menu's initialisation and its
// status help go to the main window.
class KalvFrame : public FrameWindow {
public:
    KalvFrame(HWND frame, KalvWin* main);

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

private:
    KalvWin* main_;
};

// The main window object while it exists (null otherwise).
KalvWin* mainKalvWin();
