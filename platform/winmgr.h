#pragma once

// Inside the window manager: the window table, the per-thread queues and the lock that guards
// them. One process-wide mutex protects windows, queues, timers and semaphores; window procedures
// are always called with it released.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pmwin.h"
#include "platform/winregion.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kvwin {

using Lock = std::unique_lock<std::mutex>;
std::mutex& wmMutex();

struct ThreadQueue;

// A message sent from another thread, waiting for the receiver's message retrieval.
struct SentMessage {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    std::function<MRESULT()> call; // set: run this in the receiver instead of the procedure
    MRESULT result = nullptr;
    bool done = false;
    ThreadQueue* sender = nullptr;
};

struct Timer {
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG interval = 0;
    std::chrono::steady_clock::time_point due;
};

// A message in a thread's queue, with its place in the order of everything queued (a message
// that input hands to another thread goes in at its place there). Input picks its window when a
// thread takes it from its queue (see routeInputLocked): mouse input carries its point on the
// screen, a key nothing (it goes to the key target then).
enum class InputKind : uint8_t { None, Mouse, Key };
struct QueuedMsg : QMSG {
    QueuedMsg(const QMSG& m) : QMSG(m), order(nextOrder()) {} // NOLINT: posted messages convert
    QueuedMsg(const QMSG& m, InputKind k, POINTL screenPoint = {})
        : QMSG(m), order(nextOrder()), input(k), at(screenPoint) {}
    uint64_t order;
    InputKind input = InputKind::None;
    POINTL at{};

private:
    // Called with wmMutex held.
    static uint64_t nextOrder() {
        static uint64_t last = 0;
        return ++last;
    }
};

// Every thread that touches the layer has one; WinCreateMsgQueue gives it a queue handle.
struct ThreadQueue {
    TID tid = 0;
    HAB hab = 0;
    HMQ hmq = 0;
    bool alive = true;
    std::deque<QueuedMsg> posted; // posted messages and input, in order
    // What was left in posted when the queue or the thread ended, taken there by a swap: made
    // with the record, so that neither end needs memory (they could not fail there).
    std::deque<QueuedMsg> leftAtEnd;
    std::deque<SentMessage*> sent;
    std::vector<Timer> timers;
    std::condition_variable cv; // waited on with wmMutex()
    int inSend = 0;
    QMSG last{};
};

// The calling thread's record (made on first use; needs no lock). Memory that cannot be had for
// it throws std::bad_alloc.
ThreadQueue& currentThread();
std::shared_ptr<ThreadQueue> currentThreadShared();
// Ends the record of a thread that _beginthread started, as that thread ends (dosthread.cpp):
// such a thread keeps its record where no destructor of its own must be registered at its first
// use, a registration that ends the process when memory runs out.
void endStartedThreadQueue();
// Whether the calling thread was started by _beginthread (dosthread.cpp).
bool startedByBeginThread();

// The pixels of a top-level window and its children.
struct TopSurface {
    cairo_surface_t* surface = nullptr;
    std::recursive_mutex lock;
    LONG cx = 0;
    LONG cy = 0;
    ~TopSurface();
};

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWords = 0;
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* cls = nullptr;
    PFNWP proc = nullptr;
    Window* parent = nullptr;
    std::vector<Window*> children; // top of the z-order first
    HWND owner = 0;
    ULONG id = 0;
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0; // in the parent
    std::string text;
    std::vector<unsigned char> words;
    std::map<ULONG, std::vector<unsigned char>> presParams;
    USHORT restore[6]{};
    std::shared_ptr<ThreadQueue> thread; // null for the desktop and the object window
    RectRegion update;                   // in window coordinates
    bool destroying = false;
    bool updateDisabled = false;
    HWND lastFocus = 0; // top-level windows: the focus to give back on activation
    HWND modalOver = 0; // a modal dialog owned by no window: the frame it was opened from
    // A message box while it runs: a frame of the program that shows or is raised meanwhile
    // stays behind it (WinSetWindowPos), and the activation such a frame asks for
    // (deferredActivation, the last one) waits for the box's end.
    bool modalBox = false;
    HWND deferredActivation = 0;
    // A dialog loaded hidden: the focus WinLoadDlg would have given it waits for its first
    // showing, which activates it.
    bool activateOnShow = false;
    bool pointerTransparent = false;     // answers HT_TRANSPARENT everywhere (see below)
    std::shared_ptr<TopSurface> surface; // top-level windows only
};

// ---- Table (wintable.cpp); all need the lock ----
Window* findLocked(HWND hwnd);
Window* desktopLocked();
Window* objectLocked();
HWND newHandleLocked();
void insertLocked(Window* w);
void eraseLocked(HWND hwnd);
template <typename F>
void forEachWindowLocked(Window* root, F&& f) {
    f(root);
    for (Window* c : root->children) forEachWindowLocked(c, f);
}
// Parents before children, lower siblings before upper ones: the order of painting.
template <typename F>
void forEachWindowPaintOrderLocked(Window* root, F&& f) {
    f(root);
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it)
        forEachWindowPaintOrderLocked(*it, f);
}
bool isTopLevel(const Window* w);
Window* topLevelOf(Window* w);
// Visible itself and every ancestor up to a root.
bool isShowingLocked(const Window* w);
// The window's lower-left corner in the coordinates of its top-level window (or screen for one).
POINTL originInTopLocked(const Window* w);
POINTL originOnScreenLocked(const Window* w);
SWP swpOfLocked(const Window* w);

// ---- Classes (winclass.cpp) ----
const WindowClass* findClassLocked(const char* name);
// Registers a class of the layer itself (no error when it exists).
void registerSystemClass(const char* name, PFNWP proc, ULONG style, ULONG cbWords);

// ---- Errors (winerror.cpp) ----
void setError(USHORT code, ULONG severity = SEVERITY_ERROR);

// ---- Messages (winqueue.cpp) ----
ULONG nowMs();
// Handles one message sent from another thread; the lock is released during the call.
void serveOneSentLocked(Lock& lk, ThreadQueue& me);
// Runs fn on the thread that owns hwnd (directly when that is the caller).
MRESULT callOnWindowThread(HWND hwnd, std::function<MRESULT()> fn);
// Queues input for w's thread: kind Mouse with at, its point on the screen (mp1 holds it in w's
// coordinates), or Key.
void postInputLocked(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time, POINTL screen,
                     InputKind kind, POINTL at = {});
void wakeLocked(ThreadQueue* q);

// ---- Painting (winpaint.cpp, winps.cpp) ----
void invalidateLocked(Window* w, RectRegion rgn, bool includeDescendants);
RectRegion visibleRegionLocked(Window* w, bool clipChildren);
void ensureSurfaceLocked(Window* top);
void retargetAllLocked();
void forgetWindowPsLocked(HWND hwnd);
// Presents the windows that spaces drew on outside WM_PAINT since the last call (winps.cpp).
void presentDrawnLocked();
// The whole window's pixels presented to the backend.
void presentLocked(Window* w, const RectRegion& rgn);
// Window's pixels as 0xRRGGBB, PM coordinates (tests and the headless backend).
bool windowImage(HWND hwnd, std::vector<ULONG>& pixels, LONG& cx, LONG& cy);
// The pixels of a part of a window (window coordinates), top row first; part is clipped to the
// window first (it may come back empty); *windowCy gets the window's height. False when the window
// is gone.
bool windowImagePart(HWND hwnd, RECTL& part, std::vector<ULONG>& pixels, LONG* windowCy = nullptr);
// How many of the windows shown on the screen in a window, itself among them, still wait for a
// paint (an update region their thread has not painted, also one held back by an update lock): a
// backend shows a new window once none does, so that it never shows unpainted, and takes fewer
// than at its last look for its thread painting the window.
size_t windowsWaitingForPaint(HWND hwnd);

// ---- Focus (winfocus.cpp) ----
// Moves focus out of w and its descendants before it disappears (lock not held).
void focusLeaving(HWND hwnd);
// hwnd, a window below a top-level window, was just disabled with the focus inside it (or the
// focus its top-level window keeps for its next activation): once the thread of the top-level
// window has done what it is doing (a dialog enabling and disabling its items in turn), a focus
// still in a disabled window goes to the window of its dialog that dialogFocusAfterDisable names,
// outside dialogs to the disabled window's parent, so that keys keep working. Nothing moves while
// the top-level window is disabled (a modal window takes its activation). Lock not held.
void focusLeavingDisabled(HWND hwnd);
// The second half of that move, once target is chosen (0: from's parent): the focus, when hasFocus
// and it is still inside from, goes to target; else the focus top keeps for its next activation,
// when it is inside from. Nothing happens when from or target is gone by then (destroyed on another
// thread meanwhile). Lock not held.
void moveFocusOff(HWND top, HWND from, bool hasFocus, HWND target);
// hwnd, when it is the active top-level window, was just placed behind another window (0: at the
// bottom) without being asked to activate, as the fit dialog's watch window, given the focus when
// it is made, is placed behind the dialog: the active window stands in front, so the window it
// was placed behind takes the activation when it can, else the topmost frame above it that can,
// with the focus it kept. Windows hwnd owns take nothing (they always stand above it). Lock not
// held.
void activationToWindowInFront(HWND hwnd, HWND behind);
HWND captureLocked();
// The active top-level window (0: none).
HWND activeLocked();
void releaseCaptureIfInsideLocked(Window* w);
bool isEnabledChainLocked(const Window* w);
// Raises a top-level window to the top of the z-order, with the windows it owns above it.
void raiseLocked(Window* top);
// The message box that stays in front of w, a frame on the desktop, while it asks: the lowest of
// the boxes that run, unless w owns it or is owned by it (those stand with it); null when none.
// A frame that shows or is raised while a box asks stays behind it (winpos.cpp), and none takes the
// activation until the box ends (winfocus.cpp).
Window* boxInFrontOfLocked(Window* w);
// Puts every child of parent just below the children it owns (directly or through their
// children), as owned frames, dialogs and pop-ups stay above their owner: an owner and what it
// owns stand together where the highest of them stands, or where `moved` (just reordered) went.
// True when the order changed.
bool keepOwnedAboveLocked(Window* parent, Window* moved = nullptr);

// ---- Dialogs (dlgbox.cpp) ----
// Where the focus goes from a dialog's window just disabled: the dialog's enabled default push
// button, else the next enabled tab stop after the item holding it, else the dialog itself; 0
// when the window is in no dialog. Lock not held.
HWND dialogFocusAfterDisable(HWND disabled);

// ---- Modality (winfocus.cpp) ----
// The window w stays above: its owner, else the frame its modal loop blocks (modalOver); 0: none.
HWND stackOwnerLocked(const Window* w);
// Where the input refused by a disabled top-level window goes: the topmost showing, enabled
// top-level window that it owns (directly, through its children, or through windows owned in
// turn) or whose modal loop blocks it; null when there is none.
Window* modalTargetLocked(Window* top);
// A button went down at pt (screen) on a window that refuses input. On a top-level window that
// is disabled (or a window inside one) the alarm sounds and its modal window is activated, as
// Presentation Manager answers a click on a frame disabled by a modal dialog; on a disabled
// control of an enabled top-level window (a scroll bar with nothing to scroll) that top-level
// window is activated. False when pt is on no such window.
bool refusedClickLocked(POINTL pt);
// How many times the active window has changed so far (any thread).
uint64_t activationCount();
// The host gave a top-level window the keyboard (a click under a window manager, a task bar): it
// becomes active (its modal window does when it is disabled; see WinSetActiveWindow). The report
// is dropped when the program changed the active window after it arrived (seenActivations, the
// count then): it is older than the program's choice, such as a manager's focus falling back to
// a dialog's owner while the dialog's work opens a new window. Lock not held.
void hostActivated(HWND top, uint64_t seenActivations);
// The host asked a top-level window to close: WM_CLOSE is posted to it, or, when it is disabled,
// its modal window comes to the front with the alarm (lock not held).
void hostClose(HWND top);
// The host was asked to move or size a frame (Driver::beginMoveResize) but the button went up
// before it took the pointer: the frame's thread places the frame where the drag ended (lock not
// held; frametrack.cpp).
void hostMoveDropped(HWND frame);

// ---- Timers (wintimer.cpp) ----
void stopWindowTimersLocked(HWND hwnd, ThreadQueue* q);
// A due timer message of the thread, or false; the next due time in *next.
bool takeTimerLocked(ThreadQueue& q, HWND filter, bool remove, QMSG& out,
                     std::chrono::steady_clock::time_point* next);

// ---- More of the table (wincreate.cpp, winpos.cpp) ----
// Removes the windows of a thread that has ended, without messages.
void dropThreadWindowsLocked(ThreadQueue* q);
// The window under pt (parent coordinates): the topmost visible child (deepest with deep), the
// parent itself when no child is there, null outside the parent. Children transparent to the
// pointer are passed over: what lies beneath them is found.
Window* windowFromPointLocked(Window* parent, POINTL pt, bool deep);
// Marks a window as transparent to the pointer all over (its WM_HITTEST answers HT_TRANSPARENT
// wherever the pointer is). The pointer is routed on the display's thread, which never waits for
// a program's thread, so WM_HITTEST is not sent while routing: a class whose windows let the
// pointer through says so once, here (the static controls do at creation).
void setPointerTransparent(HWND hwnd, bool transparent);
// The backend's screen size changed.
void desktopResized(SIZEL size);

// ---- More of painting (winpaint.cpp, winps.cpp) ----
// Painting is held back for a window under WinLockWindowUpdate or WinEnableWindowUpdate(FALSE).
bool paintSuppressedLocked(const Window* w);
// Fills a region (window coordinates of the space's window) of a space handed out by the window
// manager with a colour of the space's table.
bool fillOnPs(HPS hps, const RectRegion& rgn, LONG color);
// The RGB of a colour of the default table (CLR_ indexes -3..15) or of a system colour (SYSCLR_);
// larger values are RGB already.
LONG defaultColorRgb(LONG index);

// ---- Input (wininput.cpp, winfocus.cpp) ----
// The pointer position on the screen.
POINTL pointerPosLocked();
// Chooses, as a thread takes it from its queue, the window of input, as the input handled before
// it (a press that took the capture, a release that gave it back, a key that moved the focus)
// leaves things: mouse input goes to the capture window, else to the enabled window under its
// point, and gets its point in that window's coordinates; a key goes to the key target when it
// and its ancestors are enabled. Gives m that window; null when no window takes it.
Window* routeInputLocked(QueuedMsg& m);
// Where keys go: the key grab (an open menu), else the focus window, else the active window.
HWND keyTargetLocked();
// While a menu is open its keys go to it without moving the focus (0 ends the grab).
void setKeyGrabLocked(HWND hwnd);
// Whether a window holds the keyboard (menu mode, a frame moved or sized by the keys).
bool keyGrabbedLocked();

// ---- Text cursor (wincursor.cpp) ----
// The cursor steps aside while a window of its top-level window paints.
void cursorPaintBeginLocked(Window* w);
void cursorPaintEndLocked(Window* w);
void cursorWindowGoneLocked(HWND hwnd);
// WinDefWindowProc's answer to WM_TIMER(TID_CURSOR).
void cursorFlashLocked(HWND hwnd);

// ---- Switch list (winswitch.cpp) ----
// A window with an entry shows the entry's title, not its text.
bool hasSwitchEntryLocked(HWND hwnd);
void switchWindowGoneLocked(HWND hwnd);

// ---- Posted calls and the clock (winqueue.cpp) ----
// A message of the layer's own: WinDispatchMsg runs the function it carries.
constexpr ULONG kPostedCall = 0x0FFE;
// Runs fn on the thread owning hwnd when that thread next dispatches its queue; never waits.
bool postCall(HWND hwnd, std::function<void()> fn);
bool postCallLocked(HWND hwnd, std::function<void()> fn);
// Frees what the posted calls among the messages hold and empties the list: for the messages a
// queue's end took out of it (swapped into the record's leftAtEnd under the lock, which needs no
// memory), without the lock (what a call holds may take it as it goes).
void freePostedCalls(std::deque<QueuedMsg>& posted);
// The layer's clock (timers, message times): the real one, moved ahead by advanceLayerClock; while
// held, it stands still but for advanceLayerClock.
std::chrono::steady_clock::time_point layerNow();
// Moves the layer's clock ahead (tests: timers fire without waiting).
void advanceLayerClock(ULONG ms);
// Holds the layer's clock (true) or lets it go on (false) from where it stands; holds nest.
void holdLayerClock(bool hold);
bool layerClockHeld();
// How many threads wait for the mutex or event semaphore now (tests: a thread has got as far as
// its wait); 0 for an unknown handle.
int semaphoreWaiters(LHANDLE sem);

} // namespace kvwin
