// A press on a scroll bar of a frame lying behind another brings the frame forward and gives it
// the keyboard, and the bar still acts on it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/wm_recorder.h"

namespace {

constexpr ULONG kFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;

class ScrollBarClickTest : public WmTest {
protected:
    HWND makeFrame(LONG x, LONG y, HWND* client) {
        ULONG fcf = kFlags;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Frame", 0, 0, 0, client);
        WinSetWindowPos(frame, HWND_TOP, x, y, 400, 300,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        pumpMessages();
        return frame;
    }
    // The top-level window holding the focus.
    HWND focusTop() {
        HWND w = WinQueryFocus(HWND_DESKTOP);
        while (w && WinQueryWindow(w, QW_PARENT) != WinQueryDesktopWindow(0, 0))
            w = WinQueryWindow(w, QW_PARENT);
        return w;
    }
    // Whether a stands in front of b among the desktop's windows.
    static bool inFront(HWND a, HWND b) {
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        HWND first = 0;
        while (HWND w = WinGetNextWindow(e))
            if (!first && (w == a || w == b)) first = w;
        WinEndEnumWindows(e);
        return first == a;
    }
    // The scroll commands the client got (WM_VSCROLL or WM_HSCROLL).
    std::vector<USHORT> scrollCommands(HWND client, ULONG msg) {
        std::vector<USHORT> out;
        for (const Received& r : received())
            if (r.hwnd == client && r.msg == msg) out.push_back(SHORT2FROMMP(r.mp2));
        return out;
    }
};

TEST_F(ScrollBarClickTest, APressOnTheBarOfAFrameBehindActivatesItAndScrolls) {
    struct Case {
        const char* what;
        ULONG bar;
        bool enabled; // with a range to scroll; else disabled, as a bar with nothing to scroll
    };
    for (const Case& c :
         {Case{"vertical", FID_VERTSCROLL, true}, Case{"horizontal", FID_HORZSCROLL, true},
          Case{"vertical, disabled", FID_VERTSCROLL, false}}) {
        SCOPED_TRACE(c.what);
        HWND backClient = 0, frontClient = 0;
        HWND back = makeFrame(100, 100, &backClient);
        // In front, over the left part of the back frame's client; both bars still show.
        HWND front = makeFrame(50, 200, &frontClient);
        HWND bar = WinWindowFromID(back, c.bar);
        WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 10));
        if (!c.enabled) WinEnableWindow(bar, FALSE);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), front);
        // The arrow at the far end: a line down, or right.
        SWP s = posOf(bar);
        POINTL at = c.bar == FID_VERTSCROLL ? POINTL{s.cx / 2, 2} : POINTL{s.cx - 2, s.cy / 2};
        WinMapWindowPoints(bar, HWND_DESKTOP, &at, 1);
        ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, TRUE), bar);
        clearReceived();
        headless().click(1, at.x, at.y);
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), back);
        EXPECT_EQ(focusTop(), back);
        EXPECT_TRUE(inFront(back, front));
        const ULONG msg = c.bar == FID_VERTSCROLL ? WM_VSCROLL : WM_HSCROLL;
        const std::vector<USHORT> expected =
            c.enabled ? std::vector<USHORT>{SB_LINEDOWN, SB_ENDSCROLL} : std::vector<USHORT>{};
        EXPECT_EQ(scrollCommands(backClient, msg), expected);
        WinDestroyWindow(front);
        WinDestroyWindow(back);
    }
}

} // namespace
