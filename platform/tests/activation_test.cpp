// When the active window is destroyed or hidden another window takes the activation: the window
// it stays above (its owner, or the frame its modal loop blocks) when that can take it, else the
// topmost frame that can. The keyboard never falls to no window while a frame can have it.

#include <functional>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

// The top-level window that holds hwnd (0 for none).
HWND topOf(HWND hwnd) {
    while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != WinQueryDesktopWindow(0, 0))
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
    return hwnd;
}

class ActivationTest : public WmTest {
protected:
    HWND frame(const char* title, LONG x, HWND owner = 0) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND c = 0;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, title, 0, 0, 0, &c);
        if (owner) WinSetOwner(f, owner);
        WinSetWindowPos(f, HWND_TOP, x, 100, 300, 200,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        pumpMessages();
        return f;
    }
};

// Each way the active window can go, and who takes over.
TEST_F(ActivationTest, AnotherWindowTakesTheActivationWhenTheActiveOneGoes) {
    struct Case {
        const char* what;
        bool owned;   // the going window is owned by the lowest frame
        bool destroy; // destroyed, else hidden
    };
    for (const Case& c :
         {Case{"unowned, destroyed", false, true}, Case{"unowned, hidden", false, false},
          Case{"owned, destroyed", true, true}, Case{"owned, hidden", true, false}}) {
        SCOPED_TRACE(c.what);
        HWND lowest = frame("Lowest", 10);
        HWND middle = frame("Middle", 320);
        HWND going = frame("Going", 630, c.owned ? lowest : 0);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), going);
        if (c.destroy)
            WinDestroyWindow(going);
        else
            WinShowWindow(going, FALSE);
        pumpMessages();
        // The owner first, else the next frame down.
        const HWND expected = c.owned ? lowest : middle;
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), expected);
        EXPECT_EQ(topOf(WinQueryFocus(HWND_DESKTOP)), expected);
        if (!c.destroy) WinDestroyWindow(going);
        WinDestroyWindow(middle);
        WinDestroyWindow(lowest);
    }
}

// A disabled frame (one a modal dialog blocks) is passed over: a modeless window closed while
// the dialog runs (a test plot of the dialog's) hands the activation to the dialog.
TEST_F(ActivationTest, AWindowClosedDuringAModalDialogActivatesTheDialog) {
    HWND main = frame("Main", 10);
    HWND owner = WinWindowFromID(main, FID_CLIENT);
    HWND dialogSeen = 0, activeAfterClose = 0;
    kvwin::postCall(main, [&] {
        pumpMessages();
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        dialogSeen = dlg;
        HWND plot = frame("Plot", 400);
        WinDestroyWindow(plot);
        pumpMessages();
        activeAfterClose = WinQueryActiveWindow(HWND_DESKTOP);
        WinPostMsg(dlg, WM_CLOSE, nullptr, nullptr);
    });
    HWND dlg = WinLoadDlg(HWND_DESKTOP, owner, WinDefDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    pumpMessages();
    EXPECT_EQ(activeAfterClose, dialogSeen);
    EXPECT_EQ(dialogSeen, dlg);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
    WinDestroyWindow(main);
}

// A dismissed modal dialog hands the activation straight back to the frame it blocked, never
// to another frame and never to no window on the way: the frame is enabled before the dialog
// hides.
TEST_F(ActivationTest, ADismissedDialogGivesTheActivationStraightBackToItsOwner) {
    HWND other = frame("Other", 400);
    HWND main = frame("Main", 10);
    HWND owner = WinWindowFromID(main, FID_CLIENT);
    std::vector<HWND> activated;
    kvwin::postCall(main, [&] {
        pumpMessages();
        clearReceived();
        WinDismissDlg(WinQueryActiveWindow(HWND_DESKTOP), DID_OK);
        activated.push_back(WinQueryActiveWindow(HWND_DESKTOP));
    });
    HWND dlg = WinLoadDlg(HWND_DESKTOP, owner, WinDefDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    pumpMessages();
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], main);
    EXPECT_FALSE(heard(WinWindowFromID(other, FID_CLIENT), WM_ACTIVATE));
    EXPECT_FALSE(heard(other, WM_ACTIVATE));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
    WinDestroyWindow(main);
    WinDestroyWindow(other);
}

// A window given the focus as it is made (as every graph window takes it), while hidden or once
// it shows itself, takes the activation. Placed behind another window without being asked to
// activate (the fit dialog's watch window, placed behind the dialog), it leaves the keyboard to
// the window in front; placed on top, or asked to activate, it keeps it.
TEST_F(ActivationTest, AWindowPlacedBehindAnotherLeavesItTheKeyboard) {
    enum Place { BehindTheFront, AtTheBottom, OnTop, BehindButActivated };
    struct Case {
        Place place;
        bool shownFirst; // shown before it takes the focus, then placed
        bool keeps;
    };
    for (const Case c : {Case{BehindTheFront, false, false}, Case{AtTheBottom, false, false},
                         Case{OnTop, false, true}, Case{BehindButActivated, false, true},
                         Case{BehindTheFront, true, false}, Case{OnTop, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.place << (c.shownFirst ? " shown first" : ""));
        HWND other = frame("Other", 10);
        HWND front = frame("Front", 320);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(front, FID_CLIENT));
        const HWND frontFocus = WinQueryFocus(HWND_DESKTOP);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        HWND client = 0;
        HWND placed =
            WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Watch", 0, 0, 0, &client);
        if (c.shownFirst)
            WinSetWindowPos(placed, 0, 100, 100, 300, 300, SWP_SHOW | SWP_MOVE | SWP_SIZE);
        WinSetFocus(HWND_DESKTOP, client);
        ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), placed);
        const HWND behind = c.place == AtTheBottom ? HWND_BOTTOM
                            : c.place == OnTop     ? HWND_TOP
                                                   : front;
        WinSetWindowPos(placed, behind, 0, 0, 300, 400,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW |
                            (c.place == BehindButActivated ? SWP_ACTIVATE : 0));
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), c.keeps ? placed : front);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.keeps ? client : frontFocus);
        EXPECT_TRUE(WinIsWindowVisible(placed));
        WinDestroyWindow(placed);
        WinDestroyWindow(front);
        WinDestroyWindow(other);
    }
}

} // namespace
