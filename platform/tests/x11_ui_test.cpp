// A frame window with an action bar, modal and modeless dialogs on a real display (an Xvfb in
// CI), driven by pointer and key input faked through the X server; skipped without DISPLAY.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/dialog_fixture.h"
#include "platform/tests/x11_fixture.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr ULONG kClickTimer = 1;
constexpr ULONG kGiveUpTimer = 2;
constexpr ULONG kGaveUp = 999;

// What the dialog procedure needs to click one of its buttons through the X server.
struct DialogDriver {
    std::function<bool(HWND)> shown;     // whether the server shows a window
    std::function<void(POINTL)> clickAt; // a click through the server
    ULONG button = 0;
    int clicks = 0;
};
DialogDriver* dialogDriver = nullptr;

// The centre of a window in desktop coordinates.
POINTL centreOnDesktop(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// Once the modal loop runs and the server shows the dialog, clicks the chosen button; gives up
// after twenty seconds so that a lost click fails the test instead of hanging it.
MRESULT clickingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinStartTimer(0, hwnd, kClickTimer, 100);
        WinStartTimer(0, hwnd, kGiveUpTimer, 20000);
        break;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kGiveUpTimer) {
            WinDismissDlg(hwnd, kGaveUp);
            return nullptr;
        }
        if (SHORT1FROMMP(mp1) == kClickTimer && dialogDriver->shown(hwnd)) {
            WinStopTimer(0, hwnd, kClickTimer);
            ++dialogDriver->clicks;
            dialogDriver->clickAt(centreOnDesktop(WinWindowFromID(hwnd, dialogDriver->button)));
        }
        return nullptr;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class X11UiTest : public X11Test {
protected:
    X11UiTest() : X11Test(true) {}

    bool clientHeardCommand(HWND client, USHORT id) {
        for (const Received& r : received())
            if (r.hwnd == client && r.msg == WM_COMMAND && SHORT1FROMMP(r.mp1) == id) return true;
        return false;
    }
};

TEST_F(X11UiTest, MenuChoiceAndDialogButtonByPointer) {
    HWND client = 0;
    HWND frame = makeMenuFrame("Kalvor", 80, 120, 400, 300, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame); })) << "the frame never mapped";

    // A click on "File" in the action bar drops its pull-down as a window of its own.
    HWND bar = WinWindowFromID(frame, FID_MENU);
    ASSERT_NE(bar, 0u);
    MENUITEM file{};
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_FILE, FALSE), &file));
    HWND pull = file.hwndSubMenu;
    ASSERT_NE(pull, 0u);
    RECTL r{};
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), &r));
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
    clearReceived();
    clickAt(p);
    ASSERT_TRUE(pumpUntil([&] { return WinIsWindowVisible(pull) && viewable(pull); }))
        << "the pull-down never showed";

    // A click on "Open..." closes it and the client gets the command.
    ASSERT_TRUE(WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_OPEN, FALSE), &r));
    p = {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(pull, HWND_DESKTOP, &p, 1);
    clickAt(p);
    EXPECT_TRUE(pumpUntil([&] { return clientHeardCommand(client, IDM_OPEN); }))
        << "no WM_COMMAND for the item";
    EXPECT_TRUE(pumpUntil([&] { return !WinIsWindowVisible(pull) && !viewable(pull); }));

    // A modal dialog owned by the frame ends with the id of the button clicked on the screen.
    for (ULONG button : {ULONG{DID_CANCEL}, ULONG{DID_OK}}) {
        DialogDriver driver{[this](HWND h) { return viewable(h); },
                            [this](POINTL p) { clickAt(p); }, button, 0};
        dialogDriver = &driver;
        ULONG result = WinDlgBox(HWND_DESKTOP, frame, clickingDlgProc, 0, DLG_PROMPT, nullptr);
        dialogDriver = nullptr;
        EXPECT_EQ(driver.clicks, 1);
        EXPECT_EQ(result, button);
        // The owner is usable again once the dialog has gone.
        EXPECT_TRUE(WinIsWindowEnabled(frame));
    }
    WinDestroyWindow(frame);
    x11->sync();
}

} // namespace

namespace {

TEST_F(X11UiTest, AClickReachesTheControlsInsideAGroupBox) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, DLG_GROUPED, nullptr);
    ASSERT_NE(dlg, 0u);
    WinShowWindow(dlg, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    ASSERT_TRUE(pumpUntil([&] { return viewable(dlg); })) << "the dialog never mapped";
    // The group box lies above both radio buttons; each click checks the one under the pointer.
    for (ULONG id : {ULONG{ID_GRP_TWO}, ULONG{ID_GRP_ONE}}) {
        clickAt(centreOnDesktop(WinWindowFromID(dlg, id)));
        EXPECT_TRUE(pumpUntil([&] {
            return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, nullptr, nullptr)) == 1;
        })) << id;
    }
    WinDestroyWindow(dlg);
}

} // namespace

namespace {

// A modeless dialog owned by a frame's client, loaded hidden and shown where it is placed, as an
// experiment window's tools open: on a display without a window manager it opens active, the
// server gives it the keyboard, and keys typed reach its first tab stop.
TEST_F(X11UiTest, AModelessDialogOpensActiveAndTakesTheKeys) {
    HWND client = 0;
    HWND frame = makeMenuFrame("Owner", 80, 120, 500, 400, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(pumpUntil([&] { return viewable(frame) && hasXFocus(frame); }))
        << "the frame never had the keyboard";

    HWND dlg = WinLoadDlg(HWND_DESKTOP, client, WinDefDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    SWP d{};
    WinQueryWindowPos(dlg, &d);
    WinSetWindowPos(dlg, 0, 700, 40, d.cx, d.cy, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    EXPECT_TRUE(pumpUntil([&] {
        return viewable(dlg) && WinQueryActiveWindow(HWND_DESKTOP) == dlg && hasXFocus(dlg);
    })) << "active "
        << WinQueryActiveWindow(HWND_DESKTOP) << " (dialog " << dlg << "), X focus "
        << hasXFocus(dlg);
    // A late focus report of the server's would have taken the activation back by now.
    takeServerEvents();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);

    for (KeySym sym : {KeySym{XK_a}, KeySym{XK_b}}) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
    char text[16] = {};
    EXPECT_TRUE(pumpUntil([&] {
        WinQueryDlgItemText(dlg, 10002, sizeof text, text);
        return std::string(text) == "ab";
    })) << "the entry field holds \""
        << text << "\"";
    WinDestroyWindow(dlg);
    WinDestroyWindow(frame);
    x11->sync();
}

// The dialog's focused button disabled (its work done): Enter typed on the server still reaches
// the dialog, whose default button takes it.
TEST_F(X11UiTest, KeysStillWorkAfterTheFocusedButtonIsDisabled) {
    dialogLog = DialogLog{};
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    SWP d{};
    WinQueryWindowPos(dlg, &d);
    WinSetWindowPos(dlg, 0, 300, 300, d.cx, d.cy, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(pumpUntil([&] { return viewable(dlg) && hasXFocus(dlg); }))
        << "the dialog never had the keyboard";
    HWND cancel = WinWindowFromID(dlg, DID_CANCEL);
    WinSetFocus(HWND_DESKTOP, cancel);
    WinEnableWindow(cancel, FALSE);
    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, enter, True, CurrentTime);
    XTestFakeKeyEvent(display, enter, False, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(pumpUntil([&] { return !dialogLog.commands.empty(); }))
        << "Enter did nothing; the focus is on item "
        << WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
    EXPECT_EQ(dialogLog.commands, std::vector<USHORT>{DID_OK});
    WinDestroyWindow(dlg);
    x11->sync();
}

} // namespace
