/*
 * Shared helpers for the window-manager tests: a recording window class whose procedure appends
 * every message it receives to a process-wide log, queue pumping, a bounded wait for one message,
 * window factories and the WmTest fixture. The message log and the painter table each have their
 * own mutex, so windows on any thread can write to them, and readers get copies. WmTest::SetUp
 * registers the classes, gives the thread a queue, sets the desktop to 1024x768 and clears focus,
 * capture, input state and the log. TearDown destroys every desktop and object window and empties
 * the queue, so no test sees another's leftovers. The headless backend is forced through an
 * environment variable during static initialisation.
 */
#include "platform/tests/wm_recorder.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/wininput.h"

namespace wmtest {

const char* const kRecorder = "WmRecorder";
const char* const kMoveRecorder = "WmMoveRecorder";

namespace {

std::mutex logMutex;
// A function-local static is built on first use, so it is ready for any caller during static
// initialisation.
std::vector<Received>& log() {
    static std::vector<Received> l;
    return l;
}

MRESULT recorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    {
        std::lock_guard<std::mutex> g(logMutex);
        // Every message is logged before default processing, so recorder windows otherwise act as
        // plain windows.
        log().push_back(Received{hwnd, msg, mp1, mp2});
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Every test in this program runs on the headless backend.
const bool headlessForced = [] {
    // Setting the variable with overwrite enabled, before main runs, puts every test on the
    // headless backend.
    setenv("KALVOR_HEADLESS", "1", 1);
    return true;
}();

} // namespace

void registerRecorders() {
    // Registers both classes once. kMoveRecorder differs only by CS_MOVENOTIFY.
    static const bool once = [] {
        WinRegisterClass(0, kRecorder, recorderProc, 0, 4);
        WinRegisterClass(0, kMoveRecorder, recorderProc, CS_MOVENOTIFY, 4);
        return true;
    }();
    (void)once;
    (void)headlessForced;
}

std::vector<Received> received() {
    std::lock_guard<std::mutex> g(logMutex);
    // Returns a copy, so callers can walk it without holding the lock.
    return log();
}

void clearReceived() {
    std::lock_guard<std::mutex> g(logMutex);
    log().clear();
}

std::vector<ULONG> messagesOf(HWND hwnd) {
    std::vector<ULONG> out;
    for (const Received& r : received())
        if (r.hwnd == hwnd) out.push_back(r.msg);
    return out;
}

bool heard(HWND hwnd, ULONG msg) {
    for (const Received& r : received())
        if (r.hwnd == hwnd && r.msg == msg) return true;
    return false;
}

// Gives readable names for failure messages. Any message not listed gives "other".
const char* messageName(ULONG msg) {
    switch (msg) {
#define NAME(m)                                                                                    \
    case m:                                                                                        \
        return #m;
        NAME(WM_CREATE)
        NAME(WM_DESTROY)
        NAME(WM_ENABLE)
        NAME(WM_SHOW)
        NAME(WM_MOVE)
        NAME(WM_SIZE)
        NAME(WM_ADJUSTWINDOWPOS)
        NAME(WM_WINDOWPOSCHANGED)
        NAME(WM_SETWINDOWPARAMS)
        NAME(WM_QUERYWINDOWPARAMS)
        NAME(WM_ACTIVATE)
        NAME(WM_SETFOCUS)
        NAME(WM_SETSELECTION)
        NAME(WM_PRESPARAMCHANGED)
        NAME(WM_COMMAND)
        NAME(WM_PAINT)
        NAME(WM_TIMER)
        NAME(WM_CLOSE)
        NAME(WM_QUIT)
        NAME(WM_CHAR)
        NAME(WM_MOUSEMOVE)
        NAME(WM_BUTTON1DOWN)
        NAME(WM_BUTTON1UP) NAME(WM_BUTTON1DBLCLK) NAME(WM_BUTTON2DOWN) NAME(WM_BUTTON2UP)
            NAME(WM_BUTTON1CLICK) NAME(WM_BUTTON2CLICK) NAME(WM_BEGINDRAG) NAME(WM_ENDDRAG)
                NAME(WM_BEGINSELECT) NAME(WM_ENDSELECT) NAME(WM_CONTEXTMENU) NAME(WM_USER)
#undef NAME
                    default : return "other";
    }
}

void ensureQueue() {
    HAB hab = WinInitialize(0);
    // WinCreateMsgQueue fails if the thread already has a queue. Reading the last error discards
    // that error, so later checks do not see it.
    if (!WinCreateMsgQueue(hab, 0)) WinGetLastError(hab); // the thread has one already
}

int pumpMessages() {
    int n = 0;
    QMSG q{};
    // Two ranges skip WM_TIMER, so a flashing cursor's timer cannot keep the loop going. The count
    // returned lets tests check how many messages were handled, such as exactly one WM_PAINT.
    while (WinPeekMsg(0, &q, 0, 0, WM_TIMER - 1, PM_REMOVE) ||
           WinPeekMsg(0, &q, 0, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
        WinDispatchMsg(0, &q);
        ++n;
    }
    return n;
}

bool getMsgWithin(QMSG& q, const char* waitingFor, std::chrono::milliseconds timeout) {
    // A window of the calling thread tells the guard which queue to end the wait in.
    const HWND own = makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1);
    const HMQ queue = static_cast<HMQ>(WinQueryWindowULong(own, QWL_HMQ));
    std::mutex m;
    std::condition_variable cv;
    bool taken = false, gaveUp = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(m);
        // wait_for with the predicate returns true if the message was taken before the timeout.
        // Otherwise the guard posts WM_QUIT, so WinGetMsg returns FALSE.
        if (cv.wait_for(lock, timeout, [&] { return taken; })) return;
        gaveUp = true;
        WinPostQueueMsg(queue, WM_QUIT, nullptr, nullptr);
    });
    const bool got = WinGetMsg(0, &q, 0, 0, 0);
    {
        const std::lock_guard<std::mutex> lock(m);
        taken = true;
    }
    cv.notify_all();
    guard.join();
    QMSG left{};
    // The guard's WM_QUIT, posted just as the awaited message came, must not end a later wait.
    if (gaveUp && got) WinPeekMsg(0, &left, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    WinDestroyWindow(own);
    // Only a real timeout, with no message received, counts as a failure.
    if (gaveUp && !got) {
        ADD_FAILURE() << "waited " << timeout.count() << " ms for " << waitingFor
                      << ", which never came";
        return false;
    }
    return got;
}

HWND makeWindow(HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner, ULONG id,
                const char* cls) {
    return WinCreateWindow(parent, cls ? cls : kRecorder, "", style, x, y, cx, cy, owner, HWND_TOP,
                           id, nullptr, nullptr);
}

namespace {

// The fill colour and the procedure that the subclass replaced.
struct Painter {
    LONG colour;
    PFNWP base;
};
std::mutex paintersMutex;
std::map<HWND, Painter>& painters() {
    static std::map<HWND, Painter> p;
    return p;
}

// The entry is copied under the lock and used outside it, so nested messages sent during painting
// do not deadlock.
MRESULT paintAllInProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Painter painter{};
    {
        std::lock_guard<std::mutex> g(paintersMutex);
        if (auto it = painters().find(hwnd); it != painters().end()) {
            painter = it->second;
            // The entry is erased on WM_DESTROY, but the copy still forwards that message to the
            // previous procedure.
            if (msg == WM_DESTROY) painters().erase(it);
        }
    }
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, painter.colour);
        WinEndPaint(hps);
        return nullptr;
    }
    return painter.base ? painter.base(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void paintAllIn(HWND hwnd, LONG colour) {
    {
        std::lock_guard<std::mutex> g(paintersMutex);
        // The entry is inserted before subclassing, so a message arriving meanwhile finds the
        // colour. base stays null until the next step, and until then messages go to
        // WinDefWindowProc.
        painters()[hwnd] = Painter{colour, nullptr};
    }
    const PFNWP base = WinSubclassWindow(hwnd, paintAllInProc);
    std::lock_guard<std::mutex> g(paintersMutex);
    painters()[hwnd].base = base;
}

HWND makeMenuFrame(const char* title, LONG x, LONG y, LONG cx, LONG cy, HWND* client) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;
    HWND c = 0;
    // The frame is created hidden and at zero size. It is then placed, shown, activated and raised
    // in one call.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, title, 0, 0, MENU_MAIN, &c);
    if (frame)
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    if (client) *client = c;
    return frame;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e)) out.push_back(h);
    WinEndEnumWindows(e);
    return out;
}

HWND windowOpenedSince(const std::vector<HWND>& before) {
    HWND found = 0;
    for (HWND h : topLevelWindows()) {
        if (!WinIsWindowVisible(h) || std::find(before.begin(), before.end(), h) != before.end())
            continue;
        // A second new visible window makes the result ambiguous, so 0 is returned, as when there
        // are none.
        if (found) return 0;
        found = h;
    }
    return found;
}

void WmTest::SetUp() {
    registerRecorders();
    ensureQueue();
    headless().setDesktopSize(SIZEL{1024, 768});
    WinSetFocus(HWND_DESKTOP, 0);
    WinSetCapture(HWND_DESKTOP, 0);
    // No key held and no click to pair with from an earlier test.
    kvwin::resetInputState();
    pumpMessages();
    clearReceived();
}

void WmTest::TearDown() {
    std::vector<HWND> left;
    // Handles are collected first and destroyed afterwards, so destroying windows does not disturb
    // the enumeration.
    for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
        HENUM e = WinBeginEnumWindows(root);
        while (HWND h = WinGetNextWindow(e)) left.push_back(h);
        WinEndEnumWindows(e);
    }
    for (HWND h : left) WinDestroyWindow(h);
    pumpMessages();
    // Drop a WM_QUIT or anything else a test left in the queue.
    QMSG q{};
    while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) {
    }
    // Discards the last error so the next test starts without one.
    WinGetLastError(0);
    clearReceived();
}

kvwin::HeadlessDriver& WmTest::headless() {
    kvwin::HeadlessDriver* h = kvwin::headlessDriver();
    // Records a test failure when no headless driver exists.
    EXPECT_NE(h, nullptr);
    return *h;
}

} // namespace wmtest
