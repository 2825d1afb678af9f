// Message sequences: for each action, the messages the windows get, in order.

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "platform/pmdlg.h"
#include "platform/tests/wm_recorder.h"
#include "platform/wininput.h"

namespace {

// The procedure that the thread window's subclass forwards to. It is a single global, so sendsBack
// reaches the right base only while one subclassed ThreadWindow exists at a time.
PFNWP threadBase = nullptr;

// A window living on a thread of its own, which runs a message loop until WM_QUIT.
class ThreadWindow {
public:
    // Starts a thread that sets up its own anchor block, queue and object window, then waits until
    // that thread has published the handle. When the constructor returns, hwnd() is valid and the
    // window already belongs to the other thread's queue.
    explicit ThreadWindow(PFNWP subclass = nullptr) {
        std::mutex m;
        std::condition_variable cv;
        bool ready = false;
        // subclass is captured by value. The locals m, cv and ready are captured by reference,
        // which holds because the constructor does not return before ready is set.
        thread_ = std::thread([&, subclass] {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            // An object window with no visible parent. Its sent and posted messages are served
            // only by the loop below, on this thread.
            HWND w = makeWindow(HWND_OBJECT, 0, 0, 0, 10, 10);
            // Stored before ready is published, so a send that arrives after the constructor
            // returns finds threadBase already set.
            if (subclass) threadBase = WinSubclassWindow(w, subclass);
            {
                std::lock_guard<std::mutex> g(m);
                hwnd_ = w;
                ready = true;
                cv.notify_all(); // inside the lock: the waiter owns cv
            }
            QMSG q{};
            while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
            WinDestroyWindow(w);
            WinDestroyMsgQueue(hmq);
        });
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return ready; });
    }
    // WM_QUIT goes into the window's queue, and join waits for the window's destruction. So T's
    // WM_DESTROY is already recorded when the destructor returns, which the "send across threads
    // and back" case relies on.
    ~ThreadWindow() {
        WinPostMsg(hwnd_, WM_QUIT, nullptr, nullptr);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    HWND hwnd_ = 0;
};

// The main thread's window that sendsBack calls. The case sets it before building the
// ThreadWindow.
HWND sendBackTo = 0;
// Calls the main thread back while it waits for this answer.
MRESULT sendsBack(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The base runs first, so the recorder logs T:WM_USER before A:WM_USER+1, in the order the
    // case expects.
    MRESULT r = threadBase(hwnd, msg, mp1, mp2);
    // The main thread is blocked in its own WinSendMsg to this window. This send can only be
    // answered if that wait serves incoming sends; otherwise both threads wait forever. The result
    // is A's answer, not the base's.
    if (msg == WM_USER) return WinSendMsg(sendBackTo, WM_USER + 1, nullptr, nullptr);
    return r;
}

// Names the windows of one case. nameOf is a linear reverse lookup that answers "" for an unnamed
// handle, and the runner drops such messages. operator[] uses at(), so an unknown name throws
// instead of inserting 0.
struct Env {
    std::map<std::string, HWND> windows;
    HWND operator[](const std::string& n) const { return windows.at(n); }
    std::string nameOf(HWND h) const {
        for (auto& [n, w] : windows)
            if (w == h) return n;
        return "";
    }
};

using Step = std::pair<std::string, ULONG>;

// prepare runs before the queue is pumped and the log cleared, so its messages never appear. Only
// what action causes is compared with expected.
struct Case {
    const char* name;
    std::function<void(Env&)> prepare; // before recording starts
    std::function<void(Env&, kvwin::HeadlessDriver&)> action;
    std::vector<Step> expected;
};

// Joins the steps into one string, so a mismatch shows both whole sequences. For example, {{"N",
// WM_CREATE}} becomes "N:" plus the message's name plus a trailing space.
std::string describe(const std::vector<Step>& steps) {
    std::string s;
    for (auto& [w, m] : steps) s += w + ":" + messageName(m) + " ";
    return s;
}

class WmSequenceTest : public WmTest {};

// Every case starts from the same fresh set of windows: O at 0,0 sized 100x100; A at 200,200 sized
// 200x200 and owned by O; C, a child of A and owned by A, at desktop 210..260; B at 600,200; and M
// of the move-notify class at 0,400.
TEST_F(WmSequenceTest, ActionsGiveTheseMessagesInOrder) {
    const std::vector<Case> cases = {
        {"create visible top-level",
         nullptr,
         [](Env& e, auto&) { e.windows["N"] = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50); },
         {{"N", WM_CREATE}, {"N", WM_SIZE}, {"N", WM_SHOW}}},
        {"create hidden with no size",
         nullptr,
         [](Env& e, auto&) { e.windows["N"] = makeWindow(e["A"], 0, 0, 0, 0, 0); },
         {{"N", WM_CREATE}}},
        {"hide and show a child",
         nullptr,
         [](Env& e, auto&) {
             // C starts visible, and each call changes its state, so each gives one WM_SHOW.
             WinShowWindow(e["C"], FALSE);
             WinShowWindow(e["C"], TRUE);
         },
         {{"C", WM_SHOW}, {"C", WM_SHOW}}},
        {"move and size",
         nullptr,
         [](Env& e, auto&) { WinSetWindowPos(e["B"], 0, 610, 210, 150, 150, SWP_MOVE | SWP_SIZE); },
         {{"B", WM_ADJUSTWINDOWPOS}, {"B", WM_WINDOWPOSCHANGED}, {"B", WM_SIZE}}},
        {"move a CS_MOVENOTIFY window",
         nullptr,
         [](Env& e, auto&) { WinSetWindowPos(e["M"], 0, 5, 405, 0, 0, SWP_MOVE); },
         {{"M", WM_ADJUSTWINDOWPOS}, {"M", WM_WINDOWPOSCHANGED}, {"M", WM_MOVE}}},
        {"focus into another top-level window",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["B"]); },
         [](Env& e, auto&) { WinSetFocus(HWND_DESKTOP, e["C"]); },
         {{"B", WM_SETFOCUS},
          {"B", WM_SETSELECTION},
          {"B", WM_ACTIVATE},
          {"A", WM_ACTIVATE},
          {"C", WM_SETSELECTION},
          {"C", WM_SETFOCUS}}},
        {"focus within the active window",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["A"]); },
         [](Env& e, auto&) { WinSetFocus(HWND_DESKTOP, e["C"]); },
         {{"A", WM_SETFOCUS}, {"A", WM_SETSELECTION}, {"C", WM_SETSELECTION}, {"C", WM_SETFOCUS}}},
        {"destroy a parent",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["B"]); },
         [](Env& e, auto&) { WinDestroyWindow(e["A"]); },
         {{"A", WM_DESTROY}, {"C", WM_DESTROY}}},
        {"destroying the active window activates its owner",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["C"]); },
         [](Env& e, auto&) { WinDestroyWindow(e["A"]); },
         {{"C", WM_SETFOCUS},
          {"C", WM_SETSELECTION},
          {"A", WM_ACTIVATE},
          {"O", WM_ACTIVATE},
          {"O", WM_SETSELECTION},
          {"O", WM_SETFOCUS},
          {"A", WM_DESTROY},
          {"C", WM_DESTROY}}},
        {"a press activates, capture takes the mouse",
         [](Env& e) {
             // B is made active, but A holds the capture. The press at 650,250 lies over B, yet it
             // goes to A and activates A.
             WinSetFocus(HWND_DESKTOP, e["B"]);
             WinSetCapture(HWND_DESKTOP, e["A"]);
         },
         [](Env&, auto& h) { h.click(1, 650, 250, 1000); },
         {{"A", WM_BUTTON1DOWN},
          {"B", WM_SETFOCUS},
          {"B", WM_SETSELECTION},
          {"B", WM_ACTIVATE},
          {"A", WM_ACTIVATE},
          {"A", WM_SETSELECTION},
          {"A", WM_SETFOCUS},
          {"A", WM_BUTTON1UP},
          {"A", WM_BUTTON1CLICK}}},
        {"clicks go to the deepest window under the pointer",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["A"]); },
         [](Env&, auto& h) {
             // Both presses fall at 220,220, which is inside C (A's origin 200 plus C's offset 10,
             // up to 260). The second press comes 200 ms after the first, so it arrives as
             // WM_BUTTON1DBLCLK rather than a second WM_BUTTON1DOWN.
             h.click(1, 220, 220, 2000);
             h.click(1, 220, 220, 2200);
         },
         {{"C", WM_BUTTON1DOWN},
          {"C", WM_BUTTON1UP},
          {"C", WM_BUTTON1CLICK},
          {"C", WM_BUTTON1DBLCLK},
          {"C", WM_BUTTON1UP},
          {"C", WM_BUTTON1CLICK}}},
        {"the drag button drags",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["A"]); },
         [](Env&, auto& h) {
             // Moving while button 2 is down gives WM_BEGINDRAG before the move. The release then
             // gives WM_ENDDRAG after WM_BUTTON2UP.
             h.mouseDown(2, 220, 220, 3000);
             h.mouseMove(240, 225, 3100);
             h.mouseUp(2, 240, 225, 3200);
         },
         {{"C", WM_BUTTON2DOWN},
          {"C", WM_BEGINDRAG},
          {"C", WM_MOUSEMOVE},
          {"C", WM_BUTTON2UP},
          {"C", WM_ENDDRAG}}},
        {"a button-2 click asks for the context menu",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["A"]); },
         [](Env&, auto& h) { h.click(2, 220, 220, 4000); },
         // A window with no pop-up menu of its own leaves it to its owner.
         {{"C", WM_BUTTON2DOWN},
          {"C", WM_BUTTON2UP},
          {"C", WM_BUTTON2CLICK},
          {"C", WM_CONTEXTMENU},
          {"A", WM_CONTEXTMENU}}},
        {"Shift+F10 and the Menu key ask the focus window for its pop-up menu",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["C"]); },
         [](Env&, auto& h) {
             // Each of the two requests reaches C and then climbs to A as WM_CONTEXTMENU. Each
             // release is then a WM_CHAR that climbs the same way.
             h.virtualKey(VK_F10, KC_SHIFT);
             h.virtualKey(VK_MENUKEY);
         },
         // Their release is a key like any other.
         {{"C", WM_CONTEXTMENU},
          {"A", WM_CONTEXTMENU},
          {"C", WM_CHAR},
          {"A", WM_CHAR},
          {"C", WM_CONTEXTMENU},
          {"A", WM_CONTEXTMENU},
          {"C", WM_CHAR},
          {"A", WM_CHAR}}},
        {"disable and enable",
         nullptr,
         [](Env& e, auto&) {
             // The second disable does not change the state and gives no WM_ENABLE, so only two
             // are expected for three calls.
             WinEnableWindow(e["C"], FALSE);
             WinEnableWindow(e["C"], FALSE);
             WinEnableWindow(e["C"], TRUE);
         },
         {{"C", WM_ENABLE}, {"C", WM_ENABLE}}},
        {"disabled windows get no input",
         [](Env& e) { WinEnableWindow(e["A"], FALSE); },
         [](Env&, auto& h) { h.click(1, 220, 220, 5000); },
         {}},
        {"keys go to the focus window",
         [](Env& e) { WinSetFocus(HWND_DESKTOP, e["C"]); },
         [](Env&, auto& h) { h.key('x'); },
         // Unhandled keys climb the owner chain, up to the top-level window.
         {{"C", WM_CHAR}, {"A", WM_CHAR}, {"C", WM_CHAR}, {"A", WM_CHAR}}},
        {"send across threads and back",
         nullptr,
         [](Env& e, auto&) {
             // T is named so that its messages are kept in the result. The log is cleared after T
             // is created, so only the send and its answer count. The destructor at the end of the
             // lambda adds T's WM_DESTROY.
             sendBackTo = e["A"];
             ThreadWindow t(sendsBack);
             e.windows["T"] = t.hwnd();
             clearReceived();
             // Blocks until T has answered. Meanwhile T's send to A must be served inside this
             // wait.
             WinSendMsg(t.hwnd(), WM_USER, nullptr, nullptr);
         },
         {{"T", WM_USER}, {"A", WM_USER + 1}, {"T", WM_DESTROY}}},
    };

    for (const Case& c : cases) {
        // Names the failing case in every expectation message raised inside this iteration.
        SCOPED_TRACE(c.name);
        Env e;
        e.windows["O"] = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
        e.windows["A"] = makeWindow(HWND_DESKTOP, WS_VISIBLE, 200, 200, 200, 200, e["O"]);
        e.windows["C"] = makeWindow(e["A"], WS_VISIBLE, 10, 10, 50, 50, e["A"]);
        e.windows["B"] = makeWindow(HWND_DESKTOP, WS_VISIBLE, 600, 200, 200, 200);
        e.windows["M"] = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 400, 50, 50, 0, 0, kMoveRecorder);
        if (c.prepare) c.prepare(e);
        // Dispatches whatever prepare queued (focus and activation messages) so that it is gone
        // before the log is cleared.
        pumpMessages();
        clearReceived();
        c.action(e, headless());
        // Synthetic input only queues messages. They are logged only when this pump dispatches
        // them.
        pumpMessages();
        std::vector<Step> got;
        for (const Received& r : received()) {
            std::string n = e.nameOf(r.hwnd);
            // Messages for unnamed windows and all WM_PAINT are left out, so when painting happens
            // does not affect the sequence.
            if (!n.empty() && r.msg != WM_PAINT) got.emplace_back(n, r.msg);
        }
        EXPECT_EQ(describe(got), describe(c.expected));
        // The fixture's TearDown and SetUp run again, so the next case starts with no windows left
        // from this one. The framework's own TearDown still follows the last SetUp.
        TearDown();
        SetUp();
    }
}

// The window gaining activation or focus is flagged 1 and the one losing it 0. WM_ACTIVATE carries
// the flag in mp1. WM_SETFOCUS carries it in mp2 and names the other window in mp1.
TEST_F(WmSequenceTest, ActivateAndFocusCarryTheirFlags) {
    HWND a = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    HWND b = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, a);
    clearReceived();
    WinSetFocus(HWND_DESKTOP, b);
    for (const Received& r : received()) {
        if (r.msg == WM_ACTIVATE) {
            EXPECT_EQ(SHORT1FROMMP(r.mp1), r.hwnd == b ? 1 : 0);
        }
        if (r.msg == WM_SETFOCUS) {
            EXPECT_EQ(SHORT1FROMMP(r.mp2), r.hwnd == b ? 1 : 0);
            EXPECT_EQ(HWNDFROMMP(r.mp1), r.hwnd == b ? a : b);
        }
    }
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b) << "activation raises";
    // Activation gives the focus back to where it was in that window.
    HWND child = makeWindow(a, WS_VISIBLE, 0, 0, 10, 10);
    WinSetFocus(HWND_DESKTOP, child);
    WinSetFocus(HWND_DESKTOP, b);
    WinSetActiveWindow(HWND_DESKTOP, a);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child);
}

TEST_F(WmSequenceTest, SizeMessageCarriesOldAndNewSizes) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 40, 30);
    clearReceived();
    // The old size, 40x30, is in mp1 and the new size, 80x60, is in mp2, each as two shorts.
    WinSetWindowPos(w, 0, 0, 0, 80, 60, SWP_SIZE);
    for (const Received& r : received()) {
        if (r.msg != WM_SIZE) continue;
        EXPECT_EQ(SHORT1FROMMP(r.mp1), 40);
        EXPECT_EQ(SHORT2FROMMP(r.mp1), 30);
        EXPECT_EQ(SHORT1FROMMP(r.mp2), 80);
        EXPECT_EQ(SHORT2FROMMP(r.mp2), 60);
    }
    clearReceived();
    // Asking for the size the window already has still gives WM_ADJUSTWINDOWPOS, but no WM_SIZE.
    WinSetWindowPos(w, 0, 0, 0, 80, 60, SWP_SIZE);
    EXPECT_EQ(messagesOf(w), std::vector<ULONG>{WM_ADJUSTWINDOWPOS}) << "no change, no WM_SIZE";
}

TEST_F(WmSequenceTest, MouseMessagesCarryPositionTimeAndFlags) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 200, 200);
    WinSetFocus(HWND_DESKTOP, w);
    pumpMessages();
    clearReceived();
    headless().mouseDown(1, 150, 130, 7000, KC_SHIFT | KC_CTRL);
    QMSG q{};
    // The message is taken straight from the queue without dispatch, so the raw QMSG fields and
    // the queue's time and position can be checked.
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_BUTTON1DOWN);
    // The press at desktop 150,130 on a window whose origin is 100,100 gives window coordinates
    // 50,30. The message position below stays in desktop coordinates.
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(q.mp1)), 50);
    EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(q.mp1)), 30);
    EXPECT_EQ(SHORT2FROMMP(q.mp2), KC_SHIFT | KC_CTRL);
    EXPECT_EQ(WinQueryMsgTime(0), 7000u);
    POINTL pos{};
    WinQueryMsgPos(0, &pos);
    EXPECT_EQ(pos.x, 150);
    EXPECT_EQ(pos.y, 130);
    // The release comes 900 ms after the press, and a click is still expected.
    headless().mouseUp(1, 150, 130, 7900);
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_BUTTON1UP);
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_BUTTON1CLICK) << "a click even after a long press";
}

// Taken from a's subclassing, and also used when b's messages are forwarded.
PFNWP pressBase = nullptr;
// Holds the capture from a press to its release, as a push button does.
MRESULT capturesWhilePressed(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Capture is taken on the press and released on the release, so between the two all mouse
    // input goes to this window.
    if (msg == WM_BUTTON1DOWN) WinSetCapture(HWND_DESKTOP, hwnd);
    if (msg == WM_BUTTON1UP) WinSetCapture(HWND_DESKTOP, 0);
    return pressBase(hwnd, msg, mp1, mp2);
}

TEST_F(WmSequenceTest, MouseInputGoesWhereTheInputTakenBeforeItLeftTheCapture) {
    // a covers 10..60 and b covers 110..160 within top, which sits at the desktop origin. So 30,30
    // falls in a and 130,40 falls in b.
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 300, 100);
    HWND a = makeWindow(top, WS_VISIBLE, 10, 10, 50, 50);
    HWND b = makeWindow(top, WS_VISIBLE, 110, 10, 50, 50);
    pressBase = WinSubclassWindow(a, capturesWhilePressed);
    WinSubclassWindow(b, capturesWhilePressed);
    WinSetFocus(HWND_DESKTOP, top);
    pumpMessages();
    clearReceived();

    // A user clicks A, then B, quicker than the program takes the input: A has taken its press
    // (and the capture) but not yet its release when the click on B comes.
    headless().click(1, 30, 30, 1000);
    QMSG q{};
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE));
    ASSERT_EQ(q.msg, WM_BUTTON1DOWN);
    // Only a's press is dispatched, so a holds the capture when the click on b is made. The click
    // on b is queued behind a's release.
    WinDispatchMsg(0, &q);
    ASSERT_EQ(WinQueryCapture(HWND_DESKTOP), a);
    headless().click(1, 130, 40, 2000);
    pumpMessages();

    const std::vector<ULONG> click{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK};
    auto mouse = [](HWND w) {
        std::vector<ULONG> m;
        for (ULONG msg : messagesOf(w))
            if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) m.push_back(msg);
        return m;
    };
    EXPECT_EQ(mouse(a), click);
    EXPECT_EQ(mouse(b), click) << "the click on B reaches B";
    for (const Received& r : received())
        if (r.hwnd == b && r.msg == WM_BUTTON1DOWN) {
            // 130,40 on the desktop minus b's origin of 110,10 gives 20,30.
            EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(r.mp1)), 20) << "in B's coordinates";
            EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMP(r.mp1)), 30);
        }
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // A window disabled after the click was made, before the program took it, gets none of it.
    clearReceived();
    // The click is queued first and b is disabled before the pump, so routing is judged when the
    // input is taken, not when it was made.
    headless().click(1, 130, 40, 5000);
    WinEnableWindow(b, FALSE);
    pumpMessages();
    EXPECT_TRUE(mouse(b).empty());
}

PFNWP hideBase = nullptr;
// Goes away when button 1 is released on it, as a menu does when its item is chosen.
MRESULT hidesOnRelease(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1UP) WinShowWindow(hwnd, FALSE);
    return hideBase(hwnd, msg, mp1, mp2);
}

// A click on a window that goes away with the release, taken after it went: the window beneath,
// which took no press, gets no click.
TEST_F(WmSequenceTest, AClickGoesOnlyToTheWindowThatTookItsPress) {
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 300, 100);
    HWND beneath = makeWindow(top, WS_VISIBLE, 10, 10, 200, 80);
    // Both windows contain 30,30. menu is raised above beneath, so it is the window under the
    // pointer.
    HWND menu = makeWindow(top, WS_VISIBLE, 10, 10, 100, 50);
    WinSetWindowPos(menu, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    // menu hides itself when its WM_BUTTON1UP arrives. The click that follows would then find
    // beneath under the pointer.
    hideBase = WinSubclassWindow(menu, hidesOnRelease);
    pumpMessages();
    clearReceived();

    headless().click(1, 30, 30, 1000);
    pumpMessages();
    auto mouse = [](HWND w) {
        std::vector<ULONG> m;
        for (ULONG msg : messagesOf(w))
            if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) m.push_back(msg);
        return m;
    };
    EXPECT_EQ(mouse(menu), (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP}));
    const std::vector<ULONG> got = mouse(beneath);
    EXPECT_EQ(std::find(got.begin(), got.end(), WM_BUTTON1CLICK), got.end())
        << "the window beneath took a click whose press it never had";

    // The next click there is its own.
    clearReceived();
    // menu is hidden now, so this press and release both land on beneath.
    headless().click(1, 30, 30, 3000);
    pumpMessages();
    EXPECT_EQ(mouse(beneath), (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK}));
}

TEST_F(WmSequenceTest, KeysCarryCodePageBytesAndVirtualKeys) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, w);
    pumpMessages();
    // Each call queues a press and a release. The four WM_CHAR messages are 0xEE down, 0xEE up,
    // backspace down and backspace up.
    headless().key(0xEE);
    headless().virtualKey(VK_BACKSPACE);
    std::vector<QMSG> keys;
    QMSG q{};
    while (WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE)) keys.push_back(q);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(SHORT1FROMMP(keys[0].mp2), 0xEE);
    EXPECT_TRUE(SHORT1FROMMP(keys[0].mp1) & KC_CHAR);
    EXPECT_TRUE(SHORT1FROMMP(keys[1].mp1) & KC_KEYUP);
    // The backspace press carries character 8 in the low short of mp2 and the virtual key in the
    // high short.
    EXPECT_EQ(SHORT1FROMMP(keys[2].mp2), 8);
    EXPECT_EQ(SHORT2FROMMP(keys[2].mp2), VK_BACKSPACE);
    EXPECT_TRUE(SHORT1FROMMP(keys[2].mp1) & KC_VIRTUALKEY);
    EXPECT_EQ(CHAR3FROMMP(keys[0].mp1), 1) << "repeat count";
    EXPECT_FALSE(SHORT1FROMMP(keys[0].mp1) & KC_PREVDOWN);
}

// A pop-up menu asked for from the keyboard carries no position and the keyboard flag, once while
// the key is held; F10 with Ctrl or Alt, or alone, stays a key. One asked for by a click, passed
// to the owner, carries its position in the owner's coordinates.
TEST_F(WmSequenceTest, PopupMenuRequestsCarryTheirSourceAndPosition) {
    // child covers desktop 110..160 by 120..170. The button-2 click at 140,150 is 30,30 in child
    // and 40,50 in top.
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 200, 200);
    HWND child = makeWindow(top, WS_VISIBLE, 10, 20, 50, 50, top);
    WinSetFocus(HWND_DESKTOP, child);
    pumpMessages();
    clearReceived();
    // Three presses marked held, then the release. Only the first press asks for the menu.
    for (int i = 0; i < 3; ++i) headless().pressKey(VK_MENUKEY, 0x7F, true);
    headless().pressKey(VK_MENUKEY, 0x7F, false);
    // All four combinations are expected to stay keys, including Shift+Ctrl: Shift+F10 asks for
    // the menu only without Ctrl.
    for (USHORT kc : {USHORT(0), USHORT(KC_CTRL), USHORT(KC_ALT), USHORT(KC_SHIFT | KC_CTRL)})
        headless().virtualKey(VK_F10, kc);
    pumpMessages();
    std::vector<Received> asked;
    int keys = 0;
    for (const Received& r : received()) {
        if (r.hwnd == child && r.msg == WM_CONTEXTMENU) asked.push_back(r);
        if (r.hwnd == child && r.msg == WM_CHAR && !(SHORT1FROMMP(r.mp1) & KC_KEYUP)) ++keys;
    }
    ASSERT_EQ(asked.size(), 1u) << "a held key asks once";
    // A request from the keyboard carries no position, so mp1 is null.
    EXPECT_EQ(asked[0].mp1, nullptr);
    EXPECT_EQ(SHORT1FROMMP(asked[0].mp2), 0);
    EXPECT_EQ(SHORT2FROMMP(asked[0].mp2), TRUE) << "from the keyboard";
    EXPECT_EQ(keys, 4) << "F10 alone or with Ctrl or Alt is a key";

    clearReceived();
    headless().click(2, 140, 150, 1000);
    pumpMessages();
    for (const Received& r : received())
        if (r.msg == WM_CONTEXTMENU) {
            EXPECT_EQ(SHORT2FROMMP(r.mp2), FALSE) << "from the pointer";
            EXPECT_EQ(SHORT1FROMMP(r.mp1), r.hwnd == top ? 40 : 30);
            EXPECT_EQ(SHORT2FROMMP(r.mp1), r.hwnd == top ? 50 : 30);
        }
    EXPECT_TRUE(heard(top, WM_CONTEXTMENU));
}

// Keys typed ahead go to the window that has the focus when the program takes them: the second
// key follows the focus that handling the first one moved.
TEST_F(WmSequenceTest, KeysTypedAheadFollowTheFocusAsTheyAreTaken) {
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 100);
    HWND a = makeWindow(top, WS_VISIBLE, 10, 10, 50, 50);
    HWND b = makeWindow(top, WS_VISIBLE, 110, 10, 50, 50);
    WinSetFocus(HWND_DESKTOP, a);
    pumpMessages();
    clearReceived();
    // Two keys give four queued WM_CHAR messages: x down, x up, y down, y up.
    headless().key('x');
    headless().key('y');
    QMSG q{};
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(q.hwnd, a);
    // Moving the focus between takes stands in for what handling the first key would do.
    WinSetFocus(HWND_DESKTOP, b); // what the first key did
    std::vector<HWND> targets;
    while (WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE)) targets.push_back(q.hwnd);
    EXPECT_EQ(targets, (std::vector<HWND>{b, b, b})) << "x's release and y's press and release";

    // A key for a window disabled before the program took it is not delivered.
    headless().key('z');
    // b is disabled after z is queued but before it is taken, so none of z's messages may be taken
    // for b.
    WinEnableWindow(b, FALSE);
    while (WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE)) EXPECT_NE(q.hwnd, b);
}

TEST_F(WmSequenceTest, AKeyHeldDownRepeatsWithPrevDown) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, w);
    pumpMessages();
    // Three presses of a held Down key, a release, then a fresh press. The expected flags are 0,
    // PREVDOWN, PREVDOWN, KEYUP, then 0 again.
    for (int i = 0; i < 3; ++i) headless().pressKey(VK_DOWN, 0x50, true);
    headless().pressKey(VK_DOWN, 0x50, false);
    headless().pressKey(VK_DOWN, 0x50, true);
    std::vector<USHORT> flags;
    QMSG q{};
    while (WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        EXPECT_EQ(CHAR3FROMMP(q.mp1), 1) << "one key per message";
        EXPECT_EQ(SHORT2FROMMP(q.mp2), VK_DOWN);
        flags.push_back(SHORT1FROMMP(q.mp1) & (KC_PREVDOWN | KC_KEYUP));
    }
    const std::vector<USHORT> expected = {0, KC_PREVDOWN, KC_PREVDOWN, KC_KEYUP, 0};
    EXPECT_EQ(flags, expected);
}

TEST_F(WmSequenceTest, ResetInputStateForgetsHeldKeysAndTheClickToPairWith) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, w);
    pumpMessages();
    // Down is held, button 2 is down and a button-1 click happened at time 7000. Each of these is
    // state that the reset must forget.
    headless().pressKey(VK_DOWN, 0x50, true);
    headless().mouseDown(2, 10, 10, 7000);
    headless().click(1, 10, 10, 7000);
    ASSERT_EQ(WinGetKeyState(HWND_DESKTOP, VK_DOWN), 0x8000);
    ASSERT_EQ(WinGetPhysKeyState(HWND_DESKTOP, 0x50), 0x8000);
    ASSERT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON2), 0x8000);
    pumpMessages();
    clearReceived();

    kvwin::resetInputState();
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_DOWN), 0);
    EXPECT_EQ(WinGetPhysKeyState(HWND_DESKTOP, 0x50), 0);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON2), 0);
    // The same press at the same moment is a first press now, and the key a fresh one.
    headless().mouseDown(1, 10, 10, 7000);
    headless().pressKey(VK_DOWN, 0x50, true);
    // Button 2 is up: moving does not start a drag.
    headless().mouseMove(30, 30, 7100);
    QMSG q{};
    // These WM_CHAR messages are removed without dispatch, so they are never logged. messagesOf
    // below then holds mouse messages only.
    while (WinPeekMsg(0, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE))
        EXPECT_FALSE(SHORT1FROMMP(q.mp1) & KC_PREVDOWN);
    pumpMessages();
    // With button 1 down, the move gives WM_BEGINSELECT rather than a drag.
    EXPECT_EQ(messagesOf(w), (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BEGINSELECT, WM_MOUSEMOVE}));
}

TEST_F(WmSequenceTest, TheWheelScrollsThroughTheScrollBarOfTheWindowUnderThePointer) {
    // A top-level window with a vertical scroll bar it owns and a client beside it.
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 100);
    // A vertical bar with id 77, owned by top, at 180..200 on the right edge. Its scroll
    // notifications go to top with that id.
    HWND bar = WinCreateWindow(top, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 180, 0, 20, 100, top,
                               HWND_TOP, 77, nullptr, nullptr);
    ASSERT_NE(bar, 0u);
    // Position 5 within the range 0..10. Every turn over the bar's owner is expected to report
    // this position.
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 10));
    HWND client = makeWindow(top, WS_VISIBLE, 0, 0, 180, 100);
    HWND plain = makeWindow(HWND_DESKTOP, WS_VISIBLE, 300, 0, 50, 50);
    pumpMessages();

    // over names the window at x; only x is passed to the wheel. to, msg, id, pos and commands are
    // what that turn must produce.
    struct Turn {
        HWND over;
        LONG x;
        int notches;
        bool horizontal;
        HWND to;
        ULONG msg;
        USHORT id;
        SHORT pos;
        std::vector<USHORT> commands;
    };
    // Positive notches scroll up and negative ones down, one command per notch. Over a window
    // without a bar, the window gets the scroll message itself, with id 0 and position 0. A
    // horizontal turn over client finds no horizontal bar and goes to client.
    const std::vector<Turn> turns = {
        {client, 50, 1, false, top, WM_VSCROLL, 77, 5, {SB_LINEUP}},
        {client, 50, -2, false, top, WM_VSCROLL, 77, 5, {SB_LINEDOWN, SB_LINEDOWN}},
        {bar, 190, 1, false, top, WM_VSCROLL, 77, 5, {SB_LINEUP}},
        {client, 50, 1, true, client, WM_HSCROLL, 0, 0, {SB_LINERIGHT}},
        {plain, 310, -1, false, plain, WM_VSCROLL, 0, 0, {SB_LINEDOWN}},
    };
    for (const Turn& t : turns) {
        clearReceived();
        headless().wheel(t.x, 20, t.notches, t.horizontal);
        pumpMessages();
        std::vector<USHORT> commands;
        for (const Received& r : received()) {
            if (r.msg != WM_VSCROLL && r.msg != WM_HSCROLL) continue;
            EXPECT_EQ(r.hwnd, t.to);
            EXPECT_EQ(r.msg, t.msg);
            EXPECT_EQ(SHORT1FROMMP(r.mp1), t.id);
            EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(r.mp2)), t.pos) << "the bar's position";
            commands.push_back(SHORT2FROMMP(r.mp2));
        }
        EXPECT_EQ(commands, t.commands) << t.x << " " << t.notches;
    }

    // A disabled scroll bar takes no turn.
    WinEnableWindow(bar, FALSE);
    clearReceived();
    headless().wheel(50, 20, 1);
    pumpMessages();
    EXPECT_TRUE(messagesOf(top).empty());
    EXPECT_TRUE(messagesOf(client).empty());
}

} // namespace
