/*
 * Exercises standard frame windows made with WinCreateStdWindow: how the frame lays out its
 * controls around the client, which messages it hands on to the client, how close, maximise,
 * restore and minimise go through it, and a frame subclass that adds two windows of its own
 * through WM_QUERYFRAMECTLCOUNT and WM_FORMATFRAME. Each test builds frames through the FrameTest
 * fixture. Positions are read back with posOf. Messages that reach a client of the recorder class
 * are read with messagesOf. Frames subclassed with logWindow have their messages read with
 * loggedMessages, and the fixture empties that log before every test.
 */
#include <gtest/gtest.h>

#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/framelog.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

// statusFrameProc finds the extra windows only by these ids, so the windows the test creates must
// carry the same values.
constexpr ULONG kStatusId = 32778, kClockId = 32779;

class FrameTest : public WmTest {
protected:
    // clearLog empties the process-wide message log and sets the WM_MENUSELECT answer back to
    // TRUE, so nothing logged or set by an earlier test leaks into this one.
    void SetUp() override {
        WmTest::SetUp();
        clearLog();
    }
    // The client class defaults to the recorder, so whatever reaches the client shows up in
    // messagesOf. Every frame sits at (100, 100) and is 400 by 300, and later assertions are
    // written against those numbers.
    HWND makeFrame(ULONG fcf, HWND* client, const char* cls = kRecorder) {
        HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, cls, "Kalvor", 0, 0, MENU_MAIN, client);
        EXPECT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // Messages are pumped here so that any layout the show and move leave queued has run
        // before a test reads positions.
        pumpMessages();
        return frame;
    }
};

TEST_F(FrameTest, StandardWindowLaysOutItsControlsAroundTheClient) {
    HWND client = 0;
    HWND frame = makeFrame(kStdFlags, &client);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    EXPECT_EQ(WinQueryWindowPtr(frame, QWL_USER), nullptr); // word 0 is the program's
    // The count the default frame procedure reports for kStdFlags; the subclass test below adds 2
    // to it.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 5);

    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG mh = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    SWP title = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    SWP menu = posOf(WinWindowFromID(frame, FID_MENU));
    SWP cl = posOf(client);
    // From the top down: the sizing border b, then the title bar th high, the menu mh high below
    // it, and the client down to the bottom border. For example, with b = 4 the title bar's top is
    // at 296 and the client is 400 - 8 = 392 wide.
    EXPECT_EQ(title.y + title.cy, 300 - b);
    EXPECT_EQ(title.cy, th);
    EXPECT_EQ(menu.y + menu.cy, title.y);
    EXPECT_EQ(menu.cy, mh);
    EXPECT_EQ(cl.x, b);
    EXPECT_EQ(cl.y, b);
    EXPECT_EQ(cl.y + cl.cy, menu.y);
    EXPECT_EQ(cl.cx, 400 - 2 * b);

    char text[32] = {};
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
    EXPECT_STREQ(text, "Kalvor");
    // Setting the frame's text is passed on to its title bar control, which is where it is read
    // back.
    WinSetWindowText(frame, "Renamed");
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
    EXPECT_STREQ(text, "Renamed");
}

// WM_CREATE is recorded during WinCreateStdWindow itself, before any message is pumped, so it is
// the first entry for the client.
TEST_F(FrameTest, ClientGetsWmCreateInsideTheCall) {
    HWND client = 0;
    ULONG fcf = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    auto msgs = messagesOf(client);
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.front(), WM_CREATE);
}

TEST_F(FrameTest, MissingClientClassFailsCleanly) {
    // The client handle starts nonzero, so the test shows that a failed creation writes 0 to it.
    HWND client = 1;
    ULONG fcf = FCF_TITLEBAR;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "NoSuchClass", "", 0, 0, 0, &client), 0u);
    EXPECT_EQ(client, 0u);
    EXPECT_NE(WinGetLastError(0), 0u);
}

// A subclass adds a status line under the client (the menu bar's height) and a clock at the
// right end of the title bar, the way the program's frames do.
PFNWP oldFrameProc = nullptr;
// The two extra windows only get a place because the count is raised by 2 for
// WM_QUERYFRAMECTLCOUNT. WM_FORMATFRAME writes swp[n] and swp[n + 1] past the n entries the
// default procedure filled, which relies on the frame sizing its SWP array from that count.
MRESULT statusFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_QUERYFRAMECTLCOUNT)
        return MRFROMLONG(LONGFROMMR(oldFrameProc(hwnd, msg, mp1, mp2)) + 2);
    if (msg == WM_FORMATFRAME) {
        SWP* swp = static_cast<SWP*>(mp1);
        LONG n = LONGFROMMR(oldFrameProc(hwnd, msg, mp1, mp2));
        SWP* menu = nullptr;
        SWP* client = nullptr;
        SWP* title = nullptr;
        for (LONG i = 0; i < n; ++i) {
            if (swp[i].hwnd == WinWindowFromID(hwnd, FID_MENU)) menu = &swp[i];
            if (swp[i].hwnd == WinWindowFromID(hwnd, FID_CLIENT)) client = &swp[i];
            if (swp[i].hwnd == WinWindowFromID(hwnd, FID_TITLEBAR)) title = &swp[i];
        }
        // A frame without a menu, client or title bar keeps the default layout and reports only
        // the default count.
        if (!menu || !client || !title) return MRFROMLONG(n);
        // The status line takes the client's bottom strip, as wide as the client and as high as
        // the menu bar, and the client is moved up and shortened by the same height. With a
        // 20-pixel menu, a client at y = 4 with cy = 200 becomes y = 24, cy = 180.
        swp[n] = *client;
        swp[n].hwnd = WinWindowFromID(hwnd, kStatusId);
        swp[n].cy = menu->cy;
        client->y += menu->cy;
        client->cy -= menu->cy;
        // The clock is three and a half title-bar heights wide, using integer division: a 20-pixel
        // title gives 70, a 21-pixel title gives 73. It sits at the title bar's right end, and the
        // title bar is shortened by that width.
        LONG clock = title->cy * 7 / 2;
        swp[n + 1] = *title;
        swp[n + 1].hwnd = WinWindowFromID(hwnd, kClockId);
        swp[n + 1].x = title->x + title->cx - clock;
        swp[n + 1].cx = clock;
        title->cx -= clock;
        return MRFROMLONG(n + 2);
    }
    return oldFrameProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, SubclassAddsStatusLineAndClock) {
    HWND client = 0;
    HWND frame = makeFrame(kStdFlags, &client);
    SWP before = posOf(client);
    SWP titleBefore = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    HWND status = makeWindow(frame, WS_VISIBLE, 0, 0, 0, 0, frame, kStatusId);
    HWND clock = makeWindow(frame, WS_VISIBLE, 0, 0, 0, 0, frame, kClockId);
    // The subclass goes in after the controls exist. WM_UPDATEFRAME then makes the frame lay
    // itself out again through statusFrameProc.
    oldFrameProc = WinSubclassWindow(frame, statusFrameProc);
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(0), nullptr);

    LONG mh = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    SWP st = posOf(status), cl = posOf(client), ck = posOf(clock);
    // The status line takes exactly the space the client had at the bottom, and the client keeps
    // its old top edge.
    EXPECT_EQ(st.y, before.y);
    EXPECT_EQ(st.cy, mh);
    EXPECT_EQ(st.cx, before.cx);
    EXPECT_EQ(cl.y, before.y + mh);
    EXPECT_EQ(cl.y + cl.cy, before.y + before.cy);
    SWP title = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_EQ(title.x + title.cx, ck.x);
    EXPECT_EQ(ck.x + ck.cx, titleBefore.x + titleBefore.cx);

    // Resizing the frame lays everything out again through the subclass.
    WinSetWindowPos(frame, 0, 0, 0, 500, 350, SWP_SIZE);
    EXPECT_EQ(posOf(status).cx, posOf(client).cx);
    EXPECT_EQ(posOf(client).y, posOf(status).y + mh);

    // Minimised, the title row shows alone: the status line and the clock hide, the title takes
    // the clock's place; restored, they come back.
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_FALSE(WinIsWindowVisible(status));
    EXPECT_FALSE(WinIsWindowVisible(clock));
    EXPECT_FALSE(WinIsWindowVisible(client));
    title = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_EQ(title.x + title.cx, posOf(WinWindowFromID(frame, FID_MINMAX)).x);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_TRUE(WinIsWindowVisible(status));
    EXPECT_TRUE(WinIsWindowVisible(clock));
    EXPECT_TRUE(WinIsWindowVisible(client));
    EXPECT_EQ(posOf(WinWindowFromID(frame, FID_TITLEBAR)).x +
                  posOf(WinWindowFromID(frame, FID_TITLEBAR)).cx,
              posOf(clock).x);
}

// Each of these four messages sent to the frame arrives at the client once and in the same order;
// anything else the client got in between would break the vector comparison.
TEST_F(FrameTest, FramePassesCommandsScrollsAndActivationToItsClient) {
    HWND client = 0;
    HWND frame = makeFrame(FCF_TITLEBAR, &client);
    clearReceived();
    for (ULONG msg : {WM_COMMAND, WM_CONTROL, WM_VSCROLL, WM_HSCROLL})
        WinSendMsg(frame, msg, MPFROMSHORT(7), nullptr);
    auto msgs = messagesOf(client);
    EXPECT_EQ(msgs, (std::vector<ULONG>{WM_COMMAND, WM_CONTROL, WM_VSCROLL, WM_HSCROLL}));

    // Owner-draw requests of frame controls go on to the client; the client's own stay with the
    // frame, their owner.
    clearReceived();
    // The id travels in mp1's low word. FID_MENU is a frame control, so its WM_DRAWITEM goes on to
    // the client; the WM_MEASUREITEM for FID_CLIENT stays with the frame.
    WinSendMsg(frame, WM_DRAWITEM, MPFROMSHORT(static_cast<SHORT>(FID_MENU)), nullptr);
    WinSendMsg(frame, WM_MEASUREITEM, MPFROMSHORT(static_cast<SHORT>(FID_CLIENT)), nullptr);
    EXPECT_EQ(messagesOf(client), (std::vector<ULONG>{WM_DRAWITEM}));

    // Activation reaches the frame first, then the client; the title bar follows it.
    logWindow(frame);
    clearReceived();
    WinSetActiveWindow(HWND_DESKTOP, frame);
    auto frameMsgs = loggedMessages(frame);
    bool frameActivated = false;
    for (const auto& m : frameMsgs) frameActivated |= m.msg == WM_ACTIVATE;
    EXPECT_TRUE(frameActivated);
    bool clientActivated = false;
    for (ULONG m : messagesOf(client)) clientActivated |= m == WM_ACTIVATE;
    EXPECT_TRUE(clientActivated);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    // The title bar reports its highlight through TBM_QUERYHILITE: it is on while its frame is the
    // active window and goes off once another frame is activated.
    EXPECT_TRUE(WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr));

    HWND other = 0;
    HWND frame2 = makeFrame(FCF_TITLEBAR, &other);
    WinSetActiveWindow(HWND_DESKTOP, frame2);
    EXPECT_FALSE(WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr));
    EXPECT_TRUE(
        WinSendMsg(WinWindowFromID(frame2, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr));
}

TEST_F(FrameTest, CloseGoesToTheFrameThenTheClientWhoseDefaultQuits) {
    HWND client = 0;
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_SYSMENU, &client);
    logWindow(frame);
    clearReceived();
    // SC_CLOSE makes the frame send WM_CLOSE to itself and then to the client. The recorder's
    // default answer posts WM_QUIT, so the queue is drained until it turns up. WinPeekMsg returns
    // false on an empty queue, so the loop ends even when no WM_QUIT was posted.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_CLOSE)), nullptr);
    QMSG q{};
    bool quit = false;
    while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) {
        if (q.msg == WM_QUIT) {
            quit = true;
            break;
        }
        WinDispatchMsg(0, &q);
    }
    EXPECT_TRUE(quit);
    bool frameClosed = false;
    for (const auto& m : loggedMessages(frame)) frameClosed |= m.msg == WM_CLOSE;
    EXPECT_TRUE(frameClosed);
    auto msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CLOSE), msgs.end());
}

TEST_F(FrameTest, MaximiseAndRestoreGoThroughMinMaxFrame) {
    HWND client = 0;
    HWND frame = makeFrame(kStdFlags, &client);
    logWindow(frame);
    // The maximised size is the whole screen as the test expects it, 1024 by 768. The client still
    // keeps a sizing border on each side, which the width check at the end of this block relies
    // on.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_MAXIMIZE)), nullptr);
    SWP max = posOf(frame);
    EXPECT_EQ(max.cx, 1024);
    EXPECT_EQ(max.cy, 768);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    bool sawMax = false;
    for (const auto& m : loggedMessages(frame))
        if (m.msg == WM_MINMAXFRAME) sawMax |= (m.swp.fl & SWP_MAXIMIZE) != 0;
    EXPECT_TRUE(sawMax);
    EXPECT_EQ(posOf(client).cx, 1024 - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));

    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_RESTORE)), nullptr);
    SWP back = posOf(frame);
    // Restoring puts back the place and size the frame had before it was maximised, and clears
    // both WS_MAXIMIZED and WS_MINIMIZED.
    EXPECT_EQ(back.x, 100);
    EXPECT_EQ(back.cx, 400);
    EXPECT_EQ(back.cy, 300);
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MAXIMIZED | WS_MINIMIZED));

    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_MINIMIZE)), nullptr);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
    // Minimised, only the title row is left, far less than the 300 pixels the frame had.
    EXPECT_LT(posOf(frame).cy, 100);
}

// The list box is another helper's class; a stand-in registered as a system class shows that a
// system class serves as the client.
MRESULT standInListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Passes every message to the default window procedure, so only creation and visibility are
    // exercised.
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, SystemClassServesAsClient) {
    CLASSINFO ci{};
    // The class is registered only when it is not there yet, so the test runs whether or not
    // another test in the process registered it first.
    if (!WinQueryClassInfo(0, WC_LISTBOX, &ci))
        kvwin::registerSystemClass(WC_LISTBOX, standInListProc, 0, 8);
    HWND client = 0;
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, WC_LISTBOX, "List", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(client, 0u);
    // A client of this class has no user pointer set in QWL_USER.
    EXPECT_EQ(WinQueryWindowPtr(client, QWL_USER), nullptr);
    EXPECT_TRUE(WinIsWindowVisible(frame));
}

// Scroll bars are another helper's class: frames make them when the class exists.
MRESULT standInScrollProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Passes every message to the default window procedure.
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(FrameTest, ScrollBarsSitRightAndBelowTheClient) {
    CLASSINFO ci{};
    // The class is registered only when missing: the frame creates its scroll bars only when their
    // class exists, and the ASSERTs below would fail without it.
    if (!WinQueryClassInfo(0, WC_SCROLLBAR, &ci))
        kvwin::registerSystemClass(WC_SCROLLBAR, standInScrollProc, 0, 8);
    HWND client = 0;
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_VERTSCROLL | FCF_HORZSCROLL, &client);
    HWND vs = WinWindowFromID(frame, FID_VERTSCROLL), hs = WinWindowFromID(frame, FID_HORZSCROLL);
    ASSERT_NE(vs, 0u);
    ASSERT_NE(hs, 0u);
    SWP cl = posOf(client), v = posOf(vs), h = posOf(hs);
    // The vertical bar starts where the client ends on the right and is as tall as the client; the
    // horizontal bar ends where the client starts at the bottom and is as wide as the client. The
    // frame owns both bars.
    EXPECT_EQ(v.x, cl.x + cl.cx);
    EXPECT_EQ(h.y + h.cy, cl.y);
    EXPECT_EQ(h.cx, cl.cx);
    EXPECT_EQ(v.cy, cl.cy);
    EXPECT_EQ(WinQueryWindow(vs, QW_OWNER), frame);
}

} // namespace
