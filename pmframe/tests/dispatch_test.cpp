// Message dispatch of the window objects: binding through the creation record and word 0, the
// split of messages into operations, subclass chains, children and the collection windows.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::createFor;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// A collection window that logs which operation each message reached.
class LoggingWindow : public PmWindowCol {
public:
    // Records, in order, each operation a message reached.
    std::vector<std::string> log;
    int attachCount = 0;
    bool refuseClose = false;
    // The overridden operations return 7, so a result of 7 shows that the override answered and
    // not a base.
    MRESULT answer = MRFROMLONG(7);

    // Whatever the object leaves goes on to the default window procedure.
    LoggingWindow() { setPreviousProc(WinDefWindowProc); }
    void attach() override {
        ++attachCount;
        PmWindowCol::attach();
    }
    MRESULT onCreate() override {
        log.push_back("onCreate");
        return PmWindowCol::onCreate();
    }
    MRESULT onSize(SHORT ow, SHORT oh, SHORT nw, SHORT nh) override {
        log.push_back("onSize " + std::to_string(ow) + " " + std::to_string(oh) + " " +
                      std::to_string(nw) + " " + std::to_string(nh));
        return answer;
    }
    MRESULT onCommand(USHORT id, USHORT source) override {
        log.push_back("onCommand " + std::to_string(id) + " " + std::to_string(source));
        return answer;
    }
    MRESULT onPaint() override {
        log.push_back("onPaint");
        return PmWindowCol::onPaint();
    }
    MRESULT onTimer(USHORT id) override {
        log.push_back("onTimer " + std::to_string(id));
        return answer;
    }
    MRESULT onControl(USHORT id, USHORT code, MPARAM) override {
        log.push_back("onControl " + std::to_string(id) + " " + std::to_string(code));
        return answer;
    }
    MRESULT onChar(UCHAR repeat, USHORT flags, USHORT ch, USHORT vk) override {
        log.push_back("onChar " + std::to_string(repeat) + " " + std::to_string(flags) + " " +
                      std::to_string(ch) + " " + std::to_string(vk));
        return answer;
    }
    MRESULT onQuit() override {
        log.push_back("onQuit");
        return answer;
    }
    // Only logs and places nothing; one test calls the base version explicitly.
    void onPlace() override { log.push_back("onPlace"); }
    void onInitMenu(USHORT id, HWND) override { log.push_back("onInitMenu " + std::to_string(id)); }
    MRESULT onFormatFrame(MPARAM, MPARAM) override {
        log.push_back("onFormatFrame");
        return answer;
    }
    // Logs the id, and the text only when one is given.
    bool showStatusHelp(int id, const char* text) override {
        log.push_back("help " + std::to_string(id) + (text ? std::string(" ") + text : ""));
        return true;
    }
    // A refusal is decided before the base is asked at all.
    bool canClose(int reason) override {
        log.push_back("canClose " + std::to_string(reason));
        return !refuseClose && PmWindowCol::canClose(reason);
    }
};

// A child object that answers UM_DRAWITEM / UM_MEASUREITEM and may refuse to close.
class ItemChild : public PmWinBase {
public:
    std::vector<ULONG> got;
    bool refuseClose = false;
    int attached = 0;
    explicit ItemChild(uint32_t id) { setItemId(id); }
    // Records every message it reaches. The answer of 17 to UM_MEASUREITEM lets the test see that
    // the owner's WM_MEASUREITEM result came from this child.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        got.push_back(msg);
        if (msg == UM_MEASUREITEM) return MRFROMLONG(17);
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
    void attach() override {
        ++attached;
        PmWinBase::attach();
    }
    bool canClose(int) override { return !refuseClose; }
};

using DispatchTest = WindowTest;

// The object is bound through the creation record. Its pointer ends up in QWP_USER, attach runs
// once, and the record is empty again afterwards.
TEST_F(DispatchTest, CreationBindsWordZeroOnceAndEmptiesTheRecord) {
    LoggingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(WinQueryWindowPtr(hwnd, QWP_USER), static_cast<PmMinWindow*>(&w));
    EXPECT_EQ(w.window(), hwnd);
    EXPECT_EQ(w.attachCount, 1);
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "onCreate"), 1);
    EXPECT_EQ(creatingObject(), nullptr);
    EXPECT_EQ(w.frame(), HWND_DESKTOP);
}

TEST_F(DispatchTest, EachMessageReachesItsOperation) {
    LoggingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    ASSERT_NE(hwnd, 0u);
    struct Case {
        ULONG msg;
        MPARAM mp1;
        MPARAM mp2;
        std::string logged; // "" = no operation logged
        LONG result;
    };
    // In WM_CHAR, mp1 holds the flags in bits 0 to 15, the repeat count in bits 16 to 23 and the
    // scan code in bits 24 to 31. mp2 holds the character low and the virtual key high.
    // WM_MENUSELECT with a high word of 1 logs nothing and answers 1. WM_DRAWITEM and
    // WM_MEASUREITEM for an id without a child reach no operation.
    const Case cases[] = {
        {WM_SIZE, MPFROM2SHORT(-3, 4), MPFROM2SHORT(300, 200), "onSize -3 4 300 200", 7},
        {WM_COMMAND, MPFROM2SHORT(2035, 9), MPFROM2SHORT(CMDSRC_MENU, 1), "onCommand 2035 2", 7},
        {WM_TIMER, MPFROMSHORT(12), nullptr, "onTimer 12", 7},
        {WM_QUIT, nullptr, nullptr, "onQuit", 7},
        {WM_CONTROL, MPFROM2SHORT(301, 5), nullptr, "onControl 301 5", 7},
        // Flags 0x11, repeat 3, scan code 0x2A (dropped); character 'a', virtual key 0.
        {WM_CHAR, MPFROMLONG(0x2A030011), MPFROM2SHORT('a', 0), "onChar 3 17 97 0", 7},
        {WM_MENUSELECT, MPFROM2SHORT(4097, 0), nullptr, "help 4097", 0},
        {WM_MENUSELECT, MPFROM2SHORT(4098, 1), nullptr, "", 1},
        {WM_MENUEND, nullptr, nullptr, "help 0", 0},
        {UM_PLACE, nullptr, nullptr, "onPlace", 0},
        {UM_STATUS_TEXT, MPFROMLONG(5), MPFROMP("Loading"), "help 5 Loading", 0},
        {WM_INITMENU, MPFROMSHORT(6144), nullptr, "onInitMenu 6144", 0},
        {WM_FORMATFRAME, nullptr, nullptr, "onFormatFrame", 7},
        {WM_CLOSE, nullptr, nullptr, "canClose 41", 0},
        {WM_DRAWITEM, MPFROMSHORT(99), nullptr, "", 0},
        {WM_MEASUREITEM, MPFROMSHORT(99), nullptr, "", 0},
        {WM_USER + 5, nullptr, nullptr, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        w.log.clear();
        // The close is refused so the window survives for the cases after it.
        if (c.msg == WM_CLOSE) w.refuseClose = true;
        const MRESULT r = WinSendMsg(hwnd, c.msg, c.mp1, c.mp2);
        EXPECT_EQ(LONGFROMMR(r), c.result);
        // On failure, the message shows the first entry that should not be there.
        if (c.logged.empty())
            EXPECT_TRUE(w.log.empty()) << w.log.front();
        else
            EXPECT_EQ(w.log, std::vector<std::string>{c.logged});
    }
    EXPECT_TRUE(WinIsWindow(hab_, hwnd)); // the refused WM_CLOSE kept it
}

TEST_F(DispatchTest, CancelPostsTheCancelCommandToItself) {
    LoggingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    // Messages queued by creation are handled first, so they cannot appear in the log.
    pumpWaiting();
    w.log.clear();
    // Returns 0 at once and posts a command with id 2 and source 0, which reaches onCommand only
    // when the queue is pumped.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, UM_CANCEL, nullptr, nullptr)), 0);
    EXPECT_TRUE(w.log.empty()); // posted, not sent
    pumpWaiting();
    EXPECT_EQ(w.log.back(), "onCommand 2 0");
}

TEST_F(DispatchTest, PlaceFlagPostsUmPlaceAfterCreation) {
    LoggingWindow w;
    w.setFlag(WF_PLACE, true);
    createFor(w, HWND_DESKTOP);
    // Creation alone does not place the window; UM_PLACE waits in the queue.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "onPlace"), 0);
    pumpWaiting();
    EXPECT_EQ(w.log.back(), "onPlace");
}

TEST_F(DispatchTest, PointerHelpOnlyWithFlagBitFour) {
    LoggingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    w.log.clear();
    // Without WF_POINTERHELP, WM_CONTROLPOINTER gives no help; with it, the control id becomes the
    // help id.
    WinSendMsg(hwnd, WM_CONTROLPOINTER, MPFROMSHORT(2021), nullptr);
    EXPECT_TRUE(w.log.empty());
    w.setFlag(WF_POINTERHELP, true);
    WinSendMsg(hwnd, WM_CONTROLPOINTER, MPFROMSHORT(2021), nullptr);
    EXPECT_EQ(w.log, std::vector<std::string>{"help 2021"});
}

TEST_F(DispatchTest, ChildrenGetDrawAndMeasureByIdAndVetoClosing) {
    LoggingWindow w;
    auto* child = new ItemChild(99);
    w.addChild(child);
    // A child added before the window exists is kept, and attached along with the window.
    EXPECT_EQ(child->attached, 0); // stored only until the window is attached
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    EXPECT_EQ(child->attached, 1);
    EXPECT_EQ(child->owner(), &w);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_MEASUREITEM, MPFROMSHORT(99), nullptr)), 17);
    WinSendMsg(hwnd, WM_DRAWITEM, MPFROMSHORT(99), nullptr);
    EXPECT_EQ(child->got, (std::vector<ULONG>{UM_MEASUREITEM, UM_DRAWITEM}));

    // A child added now is attached at once; one with an equal key (itself) is refused.
    auto* late = new ItemChild(100);
    // Here the window exists, so the child is attached at once. The second add has an equal item
    // id and is refused, so the count stays at 2. Index 2 lies past the last child, and -1 gives
    // no window.
    w.addChild(late);
    EXPECT_EQ(late->attached, 1);
    w.addChild(late);
    EXPECT_EQ(w.children().count(), 2);
    EXPECT_EQ(w.children().findId(100), late);
    EXPECT_EQ(w.children().at(2), nullptr);
    EXPECT_EQ(w.children().windowAt(-1), 0u);

    // One refusing child is enough to keep the window through WM_CLOSE.
    child->refuseClose = true;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr)), 0);
    EXPECT_TRUE(WinIsWindow(hab_, hwnd));
    // Removing the child clears its owner, so the window no longer refers to it when it is deleted
    // here.
    w.removeChild(late);
    EXPECT_EQ(late->owner(), nullptr);
    delete late;
}

// Quit while a modal window blocks this one: nothing closes, and the modal window comes to the
// front with the alarm instead of nothing happening at all.
TEST_F(DispatchTest, CloseWhileAModalWindowBlocksTheWindowBringsTheModalWindowBack) {
    LoggingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP, 0, WS_VISIBLE);
    LoggingWindow dialog;
    const HWND modal = createFor(dialog, HWND_DESKTOP, 0, WS_VISIBLE);
    // The window becomes the modal window's owner and is disabled, as a modal run leaves it.
    WinSetOwner(modal, hwnd);
    WinSetActiveWindow(HWND_DESKTOP, hwnd);
    WinEnableWindow(hwnd, FALSE);
    // Cleared so that only the beep caused by this close is counted.
    kvwin::headlessDriver()->clearBeeps();
    w.log.clear();
    WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    EXPECT_TRUE(w.log.empty()); // canClose was not even asked
    EXPECT_TRUE(WinIsWindow(hab_, hwnd));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
    EXPECT_EQ(kvwin::headlessDriver()->beeps().size(), 1u);
    WinDestroyWindow(modal);
}

TEST_F(DispatchTest, ActivationRecordFollowsTheWindowAndForgetsItWhenDestroyed) {
    HWND hwnd = 0;
    {
        LoggingWindow w;
        hwnd = createFor(w, HWND_DESKTOP);
        // An mp1 of 1 records the window and its handle as active and sets WF_ACTIVE; 0 clears the
        // flag.
        WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(1), nullptr);
        EXPECT_EQ(PmApp::activeWindow(), &w);
        EXPECT_EQ(PmApp::activeHwnd(), hwnd);
        EXPECT_TRUE(w.hasFlag(WF_ACTIVE));
        WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(0), nullptr);
        EXPECT_FALSE(w.hasFlag(WF_ACTIVE));
    }
    EXPECT_EQ(PmApp::activeWindow(), nullptr);
    EXPECT_FALSE(WinIsWindow(hab_, hwnd)); // the window went with its object
}

TEST_F(DispatchTest, TheActiveHandleIsReadFromAnotherThreadWhileWindowsComeAndGo) {
    // A loader thread asks for the owner of its error box while this thread deletes windows.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<HWND> made;
    std::mutex madeMutex;
    std::atomic<bool> strangerSeen{false};
    // Every nonzero handle the reader sees must be one made by this thread. madeMutex guards the
    // vector between the two threads.
    std::thread reader([&] {
        while (!stop) {
            const HWND h = PmApp::activeHwnd();
            if (h) {
                std::lock_guard<std::mutex> lock(madeMutex);
                if (std::find(made.begin(), made.end(), h) == made.end()) strangerSeen = true;
            }
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto w = std::make_unique<LoggingWindow>();
        const HWND hwnd = createFor(*w, HWND_DESKTOP);
        {
            std::lock_guard<std::mutex> lock(madeMutex);
            // Listed before the activation, so the reader cannot find an active handle that is not
            // yet in the list.
            made.push_back(hwnd);
        }
        WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(1), nullptr);
        // Deleting the object must clear the active handle before its window is gone.
        w.reset();
        EXPECT_EQ(PmApp::activeHwnd(), 0u);
    }
    while (reads < 1000) std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_FALSE(strangerSeen) << "only handles of the windows made here";
}

TEST_F(DispatchTest, PlacementSizesTheFrameToTheParentOverOnePointTwoCentred) {
    // A frame on the desktop (1024 x 768) with the object's window as its client.
    WinRegisterClass(hab_, "KvPlainFrame", WinDefWindowProc, 0, sizeof(void*));
    const HWND frame = WinCreateWindow(HWND_DESKTOP, "KvPlainFrame", "", 0, 0, 0, 50, 50, 0,
                                       HWND_TOP, 0, nullptr, nullptr);
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    // Has no overrides of its own, so onPlace below is PmWindowCol's.
    class Placed : public PmWindowCol {
    } w;
    createFor(w, frame);
    ASSERT_EQ(w.frame(), frame);
    w.PmWindowCol::onPlace();
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    // For 1024 by 768: 1024 / 1.2 = 853.33, truncated to 853, and 768 / 1.2 = 640. That centres
    // the frame at x (1024 - 853) / 2 = 85 and y (768 - 640) / 2 = 64.
    const LONG cx = static_cast<LONG>(desk.xRight / 1.2);
    const LONG cy = static_cast<LONG>(desk.yTop / 1.2);
    EXPECT_EQ(swp.cx, cx);
    EXPECT_EQ(swp.cy, cy);
    EXPECT_EQ(swp.x, (desk.xRight - cx) / 2);
    EXPECT_EQ(swp.y, (desk.yTop - cy) / 2);
    if (desk.xRight == 1024 && desk.yTop == 768) {
        EXPECT_EQ(cx, 853);
        EXPECT_EQ(cy, 640);
    }
    // The frame was created hidden; placing it shows it.
    EXPECT_TRUE(WinIsWindowVisible(frame));
    WinDestroyWindow(frame);
}

// ---- subclass chains ----

std::vector<std::string> chainLog;

MRESULT baseProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only messages from WM_USER up are logged, so messages sent while the window is created stay
    // out of the chain log.
    if (msg >= WM_USER) chainLog.push_back("base");
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PFNWP firstPrevious = nullptr;
MRESULT firstSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER) chainLog.push_back("first");
    // Passes everything on to the procedure it replaced, which is baseProc.
    return firstPrevious(hwnd, msg, mp1, mp2);
}

class ChainObject : public PmWinBase {
public:
    // WM_USER + 1 is answered here with 5 and goes no further. Other user messages are logged and
    // passed through PmWinBase to the procedure the object replaced.
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_USER + 1) {
            chainLog.push_back("object handles");
            return MRFROMLONG(5);
        }
        if (msg >= WM_USER) chainLog.push_back("object");
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
};

TEST_F(DispatchTest, SubclassChainPassesOnWhatTheObjectLeaves) {
    WinRegisterClass(hab_, "KvChainBase", baseProc, 0, sizeof(void*));
    const HWND hwnd = WinCreateWindow(HWND_OBJECT, "KvChainBase", "", 0, 0, 0, 10, 10, 0, HWND_TOP,
                                      7, nullptr, nullptr);
    firstPrevious = WinSubclassWindow(hwnd, firstSubclass);
    chainLog.clear();
    {
        ChainObject obj;
        obj.setItemId(7);
        // Bound by id through an owner, as dialog items are, then subclassed on attach.
        PmWinBase owner;
        // The owner's window is HWND_OBJECT, so the object finds the window with id 7 created
        // there.
        owner.setWindow(HWND_OBJECT);
        obj.setOwner(&owner);
        EXPECT_EQ(obj.window(), hwnd);
        obj.setFlag(WF_SUBCLASS, true);
        obj.attach();
        // The procedure replaced by the object is firstSubclass, the one installed last.
        EXPECT_EQ(obj.previousProc(), firstSubclass);
        EXPECT_EQ(WinQueryWindowPtr(hwnd, QWP_USER), static_cast<PmMinWindow*>(&obj));

        WinSendMsg(hwnd, WM_USER + 2, nullptr, nullptr);
        EXPECT_EQ(chainLog, (std::vector<std::string>{"object", "first", "base"}));
        chainLog.clear();
        EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_USER + 1, nullptr, nullptr)), 5);
        EXPECT_EQ(chainLog, std::vector<std::string>{"object handles"});
        // Subclassing again keeps the chain as it is.
        EXPECT_FALSE(obj.subclass());
        EXPECT_EQ(obj.previousProc(), firstSubclass);
    }
    // The object is gone: the window has its previous procedure back and names no object.
    chainLog.clear();
    // Leaving the block destroyed the object: QWP_USER names no object, and firstSubclass is the
    // window's procedure again.
    EXPECT_EQ(WinQueryWindowPtr(hwnd, QWP_USER), nullptr);
    WinSendMsg(hwnd, WM_USER + 2, nullptr, nullptr);
    EXPECT_EQ(chainLog, (std::vector<std::string>{"first", "base"}));
    // A subclassed window without object answers 0.
    EXPECT_EQ(pmWindowProc(hwnd, WM_USER + 2, nullptr, nullptr), nullptr);
    WinDestroyWindow(hwnd);
}

TEST_F(DispatchTest, QuitGivesTheSubclassedWindowItsProcedureBack) {
    WinRegisterClass(hab_, "KvChainBase", baseProc, 0, sizeof(void*));
    const HWND hwnd = WinCreateWindow(HWND_OBJECT, "KvChainBase", "", 0, 0, 0, 10, 10, 0, HWND_TOP,
                                      0, nullptr, nullptr);
    ChainObject obj;
    // Bound directly to the handle, without an owner, and subclassed without attach.
    obj.setWindow(hwnd);
    ASSERT_TRUE(obj.subclass());
    WinSendMsg(hwnd, WM_QUIT, nullptr, nullptr);
    chainLog.clear();
    WinSendMsg(hwnd, WM_USER + 2, nullptr, nullptr);
    // After WM_QUIT the window's procedure is baseProc again, so neither the object nor anything
    // else logs before it.
    EXPECT_EQ(chainLog, std::vector<std::string>{"base"});
    WinDestroyWindow(hwnd);
}

TEST_F(DispatchTest, DestroyingTheDesktopAndTextOnItAreHarmless) {
    // Destroying the desktop is refused, and the desktop stays a window.
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    EXPECT_TRUE(WinIsWindow(hab_, HWND_DESKTOP));
    // A collection object whose frame is the desktop (as a dialog's) can be destroyed.
    auto* w = new LoggingWindow;
    w->setTitle("Title");
    createFor(*w, HWND_DESKTOP);
    EXPECT_EQ(w->frame(), HWND_DESKTOP);
    // Deleting an object whose frame is the desktop leaves the desktop in place.
    delete w;
    EXPECT_TRUE(WinIsWindow(hab_, HWND_DESKTOP));
}

TEST_F(DispatchTest, MessagesBeforeCreationGoToTheParkedObjectOnlyForUnboundWindows) {
    LoggingWindow bound;
    const HWND boundHwnd = createFor(bound, HWND_DESKTOP);
    LoggingWindow parked;
    // Parks an object as if a window were being created for it.
    setCreatingObject(&parked);
    // A message for a window that has its object does not go to the parked one.
    WinSendMsg(boundHwnd, WM_TIMER, MPFROMSHORT(3), nullptr);
    EXPECT_EQ(bound.log.back(), "onTimer 3");
    EXPECT_TRUE(parked.log.empty());
    // Cleared so that no parked pointer outlives the local object.
    setCreatingObject(nullptr);
}

} // namespace
