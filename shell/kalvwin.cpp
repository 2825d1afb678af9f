#include "shell/kalvwin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/experiment.h"
#include "foundation/collection.h"
#include "foundation/filetests.h"
#include "foundation/stringcol.h"
#include "import/loadtypes.h"
#include "platform/driver.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/resource.h"
#include "pmframe/messageboxes.h"
#include "pmframe/os2app.h"
#include "pmframe/pmapp.h"
#include "pmframe/screenfit.h"
#include "pmframe/statusbar.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"
#include "shell/arrange.h"
#include "shell/commandshell.h"
#include "shell/desktoprect.h"
#include "shell/exploadthread.h"
#include "shell/kalvinis.h"
#include "shell/shelltexts.h"
#include "shell/windowsetdialogs.h"

namespace {

KalvWin* theMainWindow = nullptr;

KalvWin::FileTypesEditor& fileTypesEditor() {
    static KalvWin::FileTypesEditor editor;
    return editor;
}

KalvWin::DefineCommand& defineCommand() {
    static KalvWin::DefineCommand command;
    return command;
}

KalvWin::WindowMaker& windowMaker() {
    static KalvWin::WindowMaker maker;
    return maker;
}

// The experiment windows live above the shell: the program installs their maker at start-up.
// Without one no window can show the experiment, which then goes.
void makeDefaultWindow(Experiment* experiment, HWND) {
    delete experiment;
}

constexpr ULONG MainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                 FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST | FCF_ICON |
                                 FCF_NOBYTEALIGN | FCF_AUTOICON;
constexpr ULONG ListBoxStyles = LS_MULTIPLESEL | LS_EXTENDEDSEL | LS_OWNERDRAW | LS_NOADJUSTPOS;
constexpr int MaxHelpText = 80;
// Text of a list item: 24 pixels in, centred on a line 32 pixels up.
constexpr LONG ItemTextX = 24;
constexpr LONG ItemTextY = 32;

Str fileOf(const ExpWindowLink* window) {
    return window ? window->experimentName() : Str("");
}

// Where the frame is, as the system reports it: a minimised or maximised frame where it will be
// restored to. False without a frame or with an empty rectangle.
bool framePlace(HWND frame, WindowRect& out) {
    SWP swp{};
    if (!frame || !WinQueryWindowPos(frame, &swp)) return false;
    WindowRect r{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    if (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
        // The restore position is kept in 16-bit words; it may lie left of or below the screen.
        const LONG x = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE));
        const LONG y = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
        const LONG cx = WinQueryWindowUShort(frame, QWS_CXRESTORE);
        const LONG cy = WinQueryWindowUShort(frame, QWS_CYRESTORE);
        if (cx <= 0 || cy <= 0) return false;
        r = {x, y, x + cx, y + cy};
    }
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return false;
    out = r;
    return true;
}

} // namespace

KalvWin* mainKalvWin() {
    return theMainWindow;
}

// ---- SubmenuTarget ----

int SubmenuTarget::insertItem(uint16_t id, const char* text) {
    if (!menu_) return -1;
    MENUITEM item{MIT_END, static_cast<USHORT>(MIS_TEXT), 0, id, 0, 0};
    return static_cast<SHORT>(
        LONGFROMMR(WinSendMsg(menu_, MM_INSERTITEM, &item, const_cast<char*>(text))));
}

void SubmenuTarget::deleteItem(uint16_t id) {
    if (menu_) WinSendMsg(menu_, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), nullptr);
}

// ---- KalvWin ----

KalvWin::WindowMaker KalvWin::setWindowMaker(WindowMaker maker) {
    WindowMaker previous = std::move(windowMaker());
    windowMaker() = std::move(maker);
    return previous;
}

KalvWin::FileTypesEditor KalvWin::setFileTypesEditor(FileTypesEditor editor) {
    FileTypesEditor previous = std::move(fileTypesEditor());
    fileTypesEditor() = std::move(editor);
    return previous;
}

KalvWin::DefineCommand KalvWin::setDefineCommand(DefineCommand command) {
    DefineCommand previous = std::move(defineCommand());
    defineCommand() = std::move(command);
    return previous;
}

KalvWin::KalvWin(LoadTypes* fileTypes, KalvInis* settings)
    : PmWindow("KalvWin", "Kalvor"),
      history_(OS2App::app() ? OS2App::app()->programFile(ExpmFileHistory::FileName).text() : ""),
      windowMenu_(
          [this] {
              std::vector<std::string> names;
              for (const ExpWindowLink* w : windows_.items()) names.emplace_back(fileOf(w).text());
              return names;
          },
          [this](int i) { focusWindow(windows_.at(i)); }),
      fileTypes_(fileTypes), settings_(settings) {
    theMainWindow = this;
    itemId_ = ID_KALVWIN;
    makeFrame();
    if (hasFlag(WF_CREATEFAILED)) return;

    onPlace();
    WinPostMsg(window_, LM_SETITEMHEIGHT, MPFROMLONG(ItemHeight), nullptr);
    showStatusHelp(0, nullptr);
    // The list's drawing requests and notifications go to the frame (KalvFrame).
    WinSetOwner(window_, frame_);
    bindSubmenus();
    // The status line tells why the Recall list is empty when its file was refused; a file too
    // large to be a history is told in a box at the start (startReport), which no reopening
    // window's status text hides.
    if (!history_.refusal().empty() && !history_.refusedAsTooLarge())
        showStatusHelp(0, history_.refusal().c_str());

    if (settings_) {
        if (auto work = settings_->reopenWindows()) {
            ExpLoadThread* job = ExpLoadThread::make(window_, std::move(work));
            showStatusHelp(0, "Loading data...");
            startThread(job);
        }
    }
}

KalvWin::~KalvWin() {
    windowMenu_.setMenu(nullptr);
    history_.setMenu(nullptr);
    // The windows go while the main window object is still whole: they may report to it.
    while (!windows_.empty()) windows_.remove(windows_.at(windows_.count() - 1));
    if (theMainWindow == this) theMainWindow = nullptr;
}

void KalvWin::makeFrame() {
    hab_ = PmApp::hab() ? PmApp::hab() : WinQueryAnchorBlock(HWND_DESKTOP);
    frameFlags_ = MainFrameFlags;
    HWND client = 0;
    // The client is the system list box; the "KalvWin" class name is never registered.
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &frameFlags_, WC_LISTBOX, title_.text(),
                                ListBoxStyles, 0, ID_KALVWIN, &client);
    if (!frame_ || !client) {
        setFlag(WF_CREATEFAILED, true);
        return;
    }
    // The list box keeps its own procedure as the previous one; its messages reach windowProc.
    window_ = client;
    previous_ = nullptr;
    subclass();
    auto frameObject = std::make_unique<KalvFrame>(frame_, this);
    kalvFrame_ = frameObject.get();
    setFrameWindow(std::move(frameObject));
    statusBar();
    clock();
    LONG blue = CLR_BLUE;
    WinSetPresParam(window_, PP_BACKGROUNDCOLORINDEX, sizeof blue, &blue);
}

void KalvWin::bindSubmenus() {
    const HWND menu = WinWindowFromID(frame_, FID_MENU);
    MENUITEM item{};
    if (menu && WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_FILE_RECALL, TRUE), &item))
        recallMenu_.setMenu(item.hwndSubMenu);
    item = MENUITEM{};
    if (menu && WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_WINDOW_LIST, TRUE), &item))
        listMenu_.setMenu(item.hwndSubMenu);
    history_.setMenu(&recallMenu_);
    windowMenu_.setMenu(&listMenu_);
}

void KalvWin::onPlace() {
    if (!frame_ || !settings_) return;
    // A rectangle without width or height (a damaged settings file) gives way to the first
    // start's.
    const WindowRect& saved = settings_->mainRect;
    if (saved.xRight <= saved.xLeft || saved.yTop <= saved.yBottom)
        settings_->defaultRect(desktopRect());
    // Saved on another screen, the rectangle may lie off this one, title bar and menus with it.
    const WindowRect r = fitToScreen(settings_->mainRect);
    WinSetWindowPos(frame_, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE);
    placed_ = RECTL{r.xLeft, r.yBottom, r.xRight, r.yTop};
}

bool KalvWin::showStatusHelp(int helpId, const char* text) {
    if (text) {
        statusText_ = text;
        // A load's text is given just before it starts (ExpLoadThread::make, or the start's own).
        if (!loading()) loadText_ = text;
    } else {
        char help[MaxHelpText + 1] = {};
        if (helpId != 0 &&
            WinLoadString(hab_, 0, static_cast<ULONG>(helpId), sizeof help, help) > 0 && *help) {
            statusText_ = help;
        } else if (loading()) {
            statusText_ = loadText_;
        } else {
            Str path("");
            if (fileTypes_) fileTypes_->dataPath(path);
            statusText_ = dataPathText(path.text());
        }
    }
    if (PmWinBase* bar = statusBar()) bar->showStatusHelp(0, statusText_.text());
    return true;
}

Str KalvWin::dataDirectory() const {
    return fileTypes_ ? Str(fileTypes_->dataDirectory().text()) : Str("");
}

PmWinBase* KalvWin::statusBar() {
    if (!statusBar_ && frame_) {
        auto* bar = new PolyStatusBar(frameWindow(), 1);
        bar->setTextField(0);
        addFrameControl(bar);
    }
    return statusBar_;
}

// ---- Messages ----

MRESULT KalvWin::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* window = static_cast<ExpWindowLink*>(mp1);
    switch (msg) {
    case IDM_WINDOW_NEXT:
    case IDM_WINDOW_PREVIOUS:
        if (window) focusWindow(windows_.neighbour(window, msg == IDM_WINDOW_NEXT ? 1 : -1));
        return nullptr;
    case UM_WINDOW_CLOSED:
        windowClosed(window);
        return nullptr;
    case UM_IS_NAME_FREE: {
        const auto* name = static_cast<const Str*>(mp1);
        return MRFROMLONG(name && windows_.isOpen(name->text()) ? 0 : 1);
    }
    case UM_ADD_WINDOW:
        addWindow(window);
        return nullptr;
    case UM_EXP_CHANGED:
        WinInvalidateRect(window_, nullptr, FALSE);
        return nullptr;
    case UM_CHILD_CLOSED:
        // A dialog this window keeps, or another object handed over to be deleted.
        if (!dialogs_.remove(mp1)) delete static_cast<BaseObj*>(mp1);
        return nullptr;
    case UM_WINDOW_COUNT:
        return MRFROMLONG(windows_.count());
    case UM_OTHER_EXP_NAMES:
        return windows_.otherExperimentNames(window);
    case UM_OTHER_WINDOWS:
        return windows_.otherWindows(window);
    case UM_OTHER_EXPERIMENTS:
        return windows_.otherExperiments(static_cast<const Experiment*>(mp1));
    case UM_OTHER_DATASETS:
        return windows_.otherDatasets(static_cast<const Experiment*>(mp1));
    case UM_OPEN_EXPERIMENT:
        return openExperiment(static_cast<BaseObj*>(mp1), mp2 != nullptr);
    case UM_OPEN_EXPERIMENTS:
        return openExperiments(static_cast<Collection*>(mp1));
    case UM_START_THREAD:
        startThread(static_cast<Thread*>(mp1));
        return nullptr;
    case UM_GET_WINDOW_LIST:
        return &windowMenu_;
    default:
        return PmWindow::windowProc(msg, mp1, mp2);
    }
}

void KalvWin::addWindow(ExpWindowLink* window) {
    if (!window) return;
    windows_.add(window);
    refreshWindowList();
}

void KalvWin::windowClosed(ExpWindowLink* window) {
    if (!window || windows_.indexOf(window) < 0) return;
    ExpWindowLink* next = windows_.neighbour(window, 1);
    if (next == window) next = nullptr;
    // The focus moves on only from a window that held it: a window closed from another one (by
    // Merge's "Delete after merge") leaves the keyboard where the user works.
    std::vector<HWND> own;
    window->collectWindows(own, true);
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    const bool heldFocus = !active || std::find(own.begin(), own.end(), active) != own.end();
    if (!closing_) history_.addName(fileOf(window).text());
    windows_.remove(window);
    refreshWindowList();
    if (!heldFocus) return;
    if (next) {
        focusWindow(next);
    } else {
        WinSetFocus(HWND_DESKTOP, window_);
    }
}

MRESULT KalvWin::openExperiment(BaseObj* object, bool define) {
    if (!object || object->classId() != Experiment::ClassId) return MRFROMLONG(1);
    auto* experiment = static_cast<Experiment*>(object);
    if (define && !experiment->define()) return MRFROMLONG(0);
    const WindowMaker& maker = windowMaker();
    if (maker) {
        maker(experiment, window_);
    } else {
        makeDefaultWindow(experiment, window_);
    }
    return MRFROMLONG(1);
}

MRESULT KalvWin::openExperiments(Collection* experiments) {
    if (!experiments) return MRFROMLONG(0);
    // A load that ended as the program quits opens nothing: its files are remembered for the next
    // start (canClose), and a window made now would only hold the end up.
    if (closing_) {
        delete experiments;
        return MRFROMLONG(1);
    }
    for (int i = 0; i < experiments->count(); ++i) {
        BaseObj* item = experiments->at(i);
        if (!item || item->classId() != Experiment::ClassId) {
            delete item;
            continue;
        }
        // A file that is open already (Open, Recall, Load Set) brings its window forward: a
        // second window on one file would overwrite the first one's work when saved.
        if (ExpWindowLink* open = windows_.windowOf(static_cast<Experiment*>(item)->name.text())) {
            delete item;
            focusWindow(open);
            continue;
        }
        openExperiment(item, false);
    }
    // The experiments belong to their windows now.
    experiments->setNotOwner(true);
    delete experiments;
    return MRFROMLONG(1);
}

void KalvWin::focusWindow(ExpWindowLink* window) {
    if (window) window->activate();
}

// ---- Commands ----

MRESULT KalvWin::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case IDM_FILE_OPEN:
        startThread(openExperimentFiles(window_, true));
        return nullptr;
    case IDM_FILE_EXTENSIONS:
        if (fileTypes_ && fileTypesEditor() && fileTypesEditor()(*fileTypes_, window_))
            showStatusHelp(0, "Datafile extensions updated.");
        return nullptr;
    case IDM_FILE_DEFINE:
        if (defineCommand()) dialogs_.keep(defineCommand()(window_));
        return nullptr;
    case IDM_FILE_PREFERENCES:
        return nullptr;
    case IDM_FILE_QUIT:
        WinPostMsg(window_, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    case IDM_FILE_SAVEALL:
        showStatusHelp(0, savedCountText(saveAll()).text());
        return nullptr;
    case IDM_FILE_CLOSE:
        showStatusHelp(0, closedCountText(closeSelected()).text());
        return nullptr;
    case IDM_FILE_CLOSEALL:
        showStatusHelp(0, closedCountText(closeAll()).text());
        return nullptr;
    case IDM_FILE_SAVESET:
        // The set holds where each window is now.
        if (askAndSaveWindowSet(dataDirectory().text(), experimentsInPlace(), window_))
            showStatusHelp(0, "Window set saved.");
        return nullptr;
    case IDM_FILE_LOADSET:
        startThread(
            ExpLoadThread::make(window_, askAndLoadWindowSet(dataDirectory().text(), window_)));
        return nullptr;
    case IDM_FILE_SHELL:
        openShell(nullptr);
        return nullptr;
    case IDM_WINDOW_CASCADE:
    case IDM_WINDOW_LISTALL:
        cascade();
        return nullptr;
    case IDM_WINDOW_TILE:
        tile();
        return nullptr;
    case IDM_WINDOW_TOBACK:
        if (!windows_.empty()) {
            WinSetWindowPos(frame_, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
            focusWindow(windows_.at(0));
        }
        return nullptr;
    default:
        break;
    }
    if (commandId >= IDM_RECALL_FIRST && commandId < IDM_RECALL_FIRST + 10) {
        if (const char* name = history_.nameById(commandId)) {
            if (ExpWindowLink* open = windows_.windowOf(name))
                focusWindow(open);
            else
                startThread(openExperimentFile(window_, name, false));
        }
        return nullptr;
    }
    if (windowMenu_.activateById(commandId)) return nullptr;
    return PmWindow::onCommand(commandId, source);
}

MRESULT KalvWin::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    if (notifyCode == LN_ENTER) {
        const LONG first =
            LONGFROMMR(WinSendMsg(window_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
        if (first != LIT_NONE) focusWindow(windows_.at(first));
        return nullptr;
    }
    if (notifyCode == LN_SELECT) return nullptr;
    return PmWindow::onControl(itemId, notifyCode, mp2);
}

bool KalvWin::refusedWhileAsking() {
    if (!asking_) return false;
    if (askedFrame_ && WinIsWindow(hab_, askedFrame_))
        WinSetActiveWindow(HWND_DESKTOP, askedFrame_);
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return true;
}

int KalvWin::closeAll() {
    // A close from the loop of a question that a Quit asks would ask the same window again, and
    // could delete it under the question that still waits.
    if (refusedWhileAsking()) return 0;
    int closed = 0;
    while (!windows_.empty()) {
        ExpWindowLink* first = windows_.at(0);
        if (!first->canClose(0)) break;
        history_.addName(fileOf(first).text());
        windows_.remove(first);
        ++closed;
    }
    refreshWindowList();
    return closed;
}

int KalvWin::closeSelected() {
    // Refused before the selection is looked at: with nothing selected as with a window, the
    // question that waits is brought to the front.
    if (refusedWhileAsking()) return 0;
    const LONG first =
        LONGFROMMR(WinSendMsg(window_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    if (first == LIT_NONE || first < 0 || first >= windows_.count()) return 0;
    ExpWindowLink* chosen = windows_.at(first);
    if (!chosen->canClose(0)) return 0;
    history_.addName(fileOf(chosen).text());
    windows_.remove(chosen);
    refreshWindowList();
    return 1;
}

int KalvWin::saveAll() {
    int saved = 0;
    for (ExpWindowLink* window : std::vector<ExpWindowLink*>(windows_.items()))
        if (window->save()) ++saved;
    return saved;
}

// ---- Menus ----

void KalvWin::onInitMenu(USHORT menuId, HWND menu) {
    const HWND bar = WinWindowFromID(frame_, FID_MENU);
    const int n = windows_.count();
    int modified = 0;
    for (const Experiment* e : windows_.experiments())
        if (e && e->modified) ++modified;
    const auto enable = [bar](USHORT id, bool on) {
        if (bar)
            WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                       MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
    };
    switch (menuId) {
    case IDM_WINDOW:
        // The pull-down's own item stays enabled: disabled, the menu could not be opened again
        // to enable it once windows are open.
        for (USHORT id : {IDM_WINDOW_CASCADE, IDM_WINDOW_TILE, IDM_WINDOW_TOBACK})
            enable(id, n > 0);
        windowMenu_.showIn(nullptr);
        enable(IDM_WINDOW_LIST, windowMenu_.count() > 0);
        break;
    case IDM_PLOT:
        enable(IDM_PLOT_MULTIPLEEXPTS, n >= 2);
        break;
    case IDM_FILE:
        for (USHORT id : {IDM_FILE_CLOSE, IDM_FILE_CLOSEALL, IDM_FILE_SAVESET}) enable(id, n > 0);
        enable(IDM_FILE_SAVEALL, modified > 0);
        enable(IDM_FILE_RECALL, history_.count() > 0);
        break;
    default:
        break;
    }
    PmWindow::onInitMenu(menuId, menu);
}

// ---- The window list ----

void KalvWin::refreshWindowList() {
    if (closing_ || !window_) return;
    WinSendMsg(window_, LM_DELETEALL, nullptr, nullptr);
    for (int i = 0; i < windows_.count(); ++i)
        WinSendMsg(window_, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(" "));
}

bool KalvWin::drawListItem(OWNERITEM* item) {
    if (closing_ || !item || item->idItem < 0 || item->idItem >= windows_.count()) return false;
    const bool selected = item->fsState != 0;
    const LONG back = selected ? CLR_DARKBLUE : CLR_WHITE;
    const LONG fore = selected ? CLR_WHITE : CLR_DARKBLUE;
    RECTL box = item->rclItem;
    WinFillRect(item->hps, &box, back);
    const Str name = fileOf(windows_.at(item->idItem));
    GpiSetColor(item->hps, fore);
    GpiSetTextAlignment(item->hps, TA_LEFT, TA_HALF);
    POINTL at{box.xLeft + ItemTextX, box.yBottom + ItemTextY};
    GpiCharStringAt(item->hps, &at, static_cast<LONG>(std::strlen(name.text())),
                    const_cast<char*>(name.text()));
    GpiSetTextAlignment(item->hps, TA_NORMAL_HORIZ, TA_NORMAL_VERT);
    // The list box draws no highlight of its own over this one.
    item->fsState = item->fsStateOld = 0;
    return true;
}

std::vector<HWND> KalvWin::allWindows() const {
    std::vector<HWND> frames;
    for (ExpWindowLink* window : windows_.items()) window->collectWindows(frames, true);
    return frames;
}

void KalvWin::cascade() {
    const int step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                     WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    const std::vector<HWND> frames = allWindows();
    const auto places = cascadePlaces(static_cast<int>(frames.size()), desktopRect(), step);
    WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
    for (size_t i = 0; i < frames.size(); ++i) {
        const WindowRect& r = places[i].rect;
        if (places[i].minimise) {
            WinSetWindowPos(frames[i], 0, 0, 0, 0, 0, SWP_MINIMIZE);
        } else {
            WinSetWindowPos(frames[i], HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                            r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        }
    }
    WinLockWindowUpdate(HWND_DESKTOP, 0);
}

void KalvWin::tile() {
    const std::vector<HWND> frames = allWindows();
    const TilePlan plan = tilePlan(static_cast<int>(frames.size()), desktopRect());
    if (plan.outcome == TilePlan::Outcome::TooMany) {
        WinMessageBox(HWND_DESKTOP, frame_, TooManyToTileText, "Kalvor Error", 0, MB_OK | MB_ERROR);
        return;
    }
    if (plan.outcome == TilePlan::Outcome::NoWindows) {
        DosBeep(800, 50);
        return;
    }
    WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
    for (size_t i = 0; i < frames.size(); ++i) {
        const WindowRect& r = plan.cells[i];
        WinSetWindowPos(frames[i], 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_SHOW | SWP_MOVE | SWP_SIZE);
    }
    WinLockWindowUpdate(HWND_DESKTOP, 0);
}

void KalvWin::openShell(const char* directory) {
    const Str dir = directory ? Str(directory) : dataDirectory();
    const ShellLaunch launch = shellLaunch(dir.text());
    lastShellLaunch_ = describeLaunch(launch);
    // Without a display no terminal could show: the launch is only recorded.
    if (kvwin::driver().name() == std::string("headless")) return;
    startDetached(launch);
}

// ---- Closing ----

bool KalvWin::canClose(int reason) {
    // A quit never waits for a load: its reads (a large copy's digest, a large experiment's
    // records) give up between blocks once asked to stop, and a finish it was making stays
    // unfinished for the next open, nothing half-written. Other jobs (a save) are still waited
    // for. The loads are stopped only once nothing refuses the quit: a quit that is refused
    // leaves them loading, to open their windows.
    const bool quit = reason == static_cast<int>(WM_CLOSE);
    // A close asked while one already asks the windows (the loop of its question dispatched a
    // second Quit) would ask each question again under the first: it is refused, the question
    // that waits comes to the front with the alarm, and the first goes on as answered.
    if (refusedWhileAsking()) return false;
    asking_ = true;
    struct Asked {
        bool& asking;
        HWND& frame;
        ~Asked() {
            asking = false;
            frame = 0;
        }
    } asked{asking_, askedFrame_};
    if (!(quit ? jobsOtherThanLoadsDone() : threads_.allDone())) return false;
    if (!dialogs_.canCloseAll()) {
        showStatusHelp(0, "Cannot close window while background processes are active.");
        return false;
    }
    for (ExpWindowLink* window : std::vector<ExpWindowLink*>(windows_.items())) {
        askedFrame_ = window->frame();
        if (!window->canClose(0)) return false;
    }
    askedFrame_ = 0;
    std::vector<ExpWinIniRec> loading;
    if (quit) loading = stopLoads();
    if (quit && settings_) {
        // An experiment never saved has no file to reopen: remembering it would only give the
        // next start an "Unable to read file" box for it.
        std::vector<const Experiment*> kept;
        for (const Experiment* e : experimentsInPlace())
            if (fileExists(e->name.text())) kept.push_back(e);
        settings_->rememberWindows(kept);
        // The files still loading come after the windows, in the order they would have opened
        // in: the next start loads them again (the windows reopened at a start among them).
        for (const ExpWinIniRec& file : loading)
            if (!windows_.isOpen(file.fileName.text()) && fileExists(file.fileName.text()))
                settings_->rememberFile(file);
        rememberFramePlace();
    }
    closing_ = true;
    return true;
}

bool KalvWin::loading() const {
    for (int i = 0; i < threads_.count(); ++i) {
        auto* job = dynamic_cast<ExpLoadThread*>(threads_.at(i));
        if (job && job->reading()) return true;
    }
    return false;
}

bool KalvWin::jobsOtherThanLoadsDone() const {
    for (int i = 0; i < threads_.count(); ++i) {
        Thread* job = threads_.at(i);
        if (!dynamic_cast<ExpLoadThread*>(job) && !job->isDone()) return false;
    }
    return true;
}

std::vector<ExpWinIniRec> KalvWin::stopLoads() {
    std::vector<ExpWinIniRec> loading;
    std::vector<Thread*> ended;
    for (int i = 0; i < threads_.count(); ++i) {
        auto* job = dynamic_cast<ExpLoadThread*>(threads_.at(i));
        if (!job) continue;
        // A load that has ended may have its experiments still on their way here: they are not
        // opened either (openExperiments), so its files count as loading too.
        if (!job->doneFlag()) job->kill();
        job->joinServingSends();
        const ExpLoadWork& work = job->work();
        for (int k = 0; k < work.names().count(); ++k) {
            const char* name = work.names().textAt(k);
            if (name && !work.unreadable(k))
                loading.emplace_back(name, work.rectAt(k), work.readOnly());
        }
        ended.push_back(job);
    }
    for (Thread* job : ended) threads_.remove(job);
    // A load that ended before it was stopped may have posted its experiments already. They are
    // not opened (their files are remembered instead), and a message still queued when the window
    // goes would be dropped with the collection it owns: they are taken from the queue and freed.
    if (!ended.empty()) {
        QMSG queued{};
        while (WinPeekMsg(hab_, &queued, window(), UM_OPEN_EXPERIMENTS, UM_OPEN_EXPERIMENTS,
                          PM_REMOVE))
            delete static_cast<Collection*>(PVOIDFROMMP(queued.mp1));
    }
    return loading;
}

void KalvWin::rememberFramePlace() {
    WindowRect r;
    if (framePlace(frame_, r)) settings_->mainRect = r;
}

std::vector<const Experiment*> KalvWin::experimentsInPlace() {
    std::vector<const Experiment*> open;
    for (ExpWindowLink* window : windows_.items()) {
        Experiment* e = window->experiment();
        if (!e) continue;
        // Queried from the system: the rectangle the experiment opened at may be long gone.
        WindowRect r;
        if (framePlace(window->frame(), r)) e->windowRect = r;
        open.push_back(e);
    }
    return open;
}

// ---- KalvFrame ----

KalvFrame::KalvFrame(HWND frame, KalvWin* main) : FrameWindow(frame, main), main_(main) {}

MRESULT KalvFrame::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(main_->window(), WM_CLOSE, mp1, mp2);
        return nullptr;
    case WM_DRAWITEM:
        return MRFROMLONG(main_->drawListItem(static_cast<OWNERITEM*>(PVOIDFROMMP(mp2))) ? 1 : 0);
    case WM_MEASUREITEM:
        return main_->measureListItem();
    default:
        return FrameWindow::windowProc(msg, mp1, mp2);
    }
}
