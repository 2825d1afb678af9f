// A window disabled while it holds the focus hands it on, so that keys keep working: in a dialog
// to the default push button, else to the next tab stop; elsewhere to its parent.

#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/dialog_fixture.h"
#include "platform/winmgr.h"

namespace {

class DisabledFocusTest : public HeadlessDialogTest {
protected:
    // Commands are logged, not dismissed: the dialog stays for the next key.
    HWND open(ULONG id) { return openDialog(id, logAndStayOpenDlgProc); }
};

// The focused item disabled, with the default button there, disabled too, or absent: the focus
// goes where the keys still work, and Enter, Escape, Tab and Alt with a mnemonic act from there.
TEST_F(DisabledFocusTest, ADialogsFocusedItemDisabledHandsTheFocusOn) {
    struct Case {
        const char* what;
        ULONG focused; // the item holding the focus, then disabled
        // What happens to OK first: 0 stays, 1 disabled, 2 made plain, 3 disabled and enabled
        // again right after the item is disabled, as a dialog sets its buttons in turn.
        ULONG defaultButton;
        ULONG expected;      // the item the focus goes to
        USHORT enterCommand; // what Enter then presses
    };
    // After All Files the tab order runs on to OK, then to the Files label (Cancel is no tab
    // stop).
    for (const Case& c : {
             Case{"a push button, default there", ID_ALL, 0, DID_OK, DID_OK},
             Case{"an entry field, default there", ID_ENTRY, 0, DID_OK, DID_OK},
             Case{"the default button itself", DID_OK, 0, ID_LABEL_FILES, ID_LABEL_FILES},
             Case{"default disabled", ID_ALL, 1, ID_LABEL_FILES, ID_LABEL_FILES},
             Case{"no default button", ID_ALL, 2, DID_OK, DID_OK},
             Case{"default enabled in the same turn", ID_ALL, 3, DID_OK, DID_OK},
         }) {
        SCOPED_TRACE(c.what);
        dialogLog.commands.clear();
        HWND dlg = open(DLG_ALL);
        ASSERT_NE(dlg, 0u);
        HWND ok = WinWindowFromID(dlg, DID_OK);
        if (c.defaultButton == 1 || c.defaultButton == 3) WinEnableWindow(ok, FALSE);
        if (c.defaultButton == 2) WinSendMsg(ok, BM_SETDEFAULT, MPFROMSHORT(FALSE), nullptr);
        HWND item = WinWindowFromID(dlg, c.focused);
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, item));
        WinEnableWindow(item, FALSE);
        if (c.defaultButton == 3) WinEnableWindow(ok, TRUE);
        // Enter typed at once, before the focus has moved, goes where it moves.
        key(VK_ENTER);
        EXPECT_EQ(focusId(), c.expected);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dlg);
        EXPECT_EQ(dialogLog.commands, std::vector<USHORT>{c.enterCommand});
        dialogLog.commands.clear();
        key(VK_ESC);
        EXPECT_EQ(dialogLog.commands, std::vector<USHORT>{DID_CANCEL});
        if (c.focused != ID_ALL) {
            dialogLog.commands.clear();
            headless().key('a', KC_ALT); // "~All Files"
            pumpMessages();
            EXPECT_EQ(dialogLog.commands, std::vector<USHORT>{ID_ALL});
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, c.expected));
        }
        key(VK_TAB);
        EXPECT_NE(focusId(), c.expected);
        EXPECT_NE(focusId(), c.focused);
        WinDestroyWindow(dlg);
    }
}

// A dialog that is not active when its remembered focus is disabled takes the new one when it is
// activated again.
TEST_F(DisabledFocusTest, AnInactiveDialogGetsTheNewFocusBackOnActivation) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    HWND all = WinWindowFromID(dlg, ID_ALL);
    WinSetFocus(HWND_DESKTOP, all);
    HWND other = makeWindow(HWND_DESKTOP, WS_VISIBLE, 400, 400, 200, 100);
    WinSetActiveWindow(HWND_DESKTOP, other);
    pumpMessages();
    WinEnableWindow(all, FALSE);
    pumpMessages();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    pumpMessages();
    EXPECT_EQ(focusId(), ULONG(DID_OK));
    key(VK_ENTER);
    EXPECT_EQ(dialogLog.commands, std::vector<USHORT>{DID_OK});
    WinDestroyWindow(other);
    WinDestroyWindow(dlg);
}

// Outside dialogs the parent takes the focus; a window disabled inside a disabled one (a frame a
// modal dialog blocks) moves nothing.
TEST_F(DisabledFocusTest, OutsideADialogTheParentTakesTheFocus) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecorder, "Frame", 0, 0, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
    HWND child = makeWindow(client, WS_VISIBLE, 10, 10, 50, 50, client, 1);
    HWND grandchild = makeWindow(child, WS_VISIBLE, 5, 5, 20, 20, child, 2);
    WinSetFocus(HWND_DESKTOP, grandchild);
    WinEnableWindow(child, FALSE);
    pumpMessages();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    WinEnableWindow(child, TRUE);
    WinSetFocus(HWND_DESKTOP, grandchild);
    WinEnableWindow(frame, FALSE);
    WinEnableWindow(child, FALSE);
    pumpMessages();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), grandchild);
    WinEnableWindow(frame, TRUE);
    WinDestroyWindow(frame);
}

// The deferred move finds the window it moves from destroyed by another thread after it chose it:
// it moves nothing, and the frame keeps the keyboard.
TEST_F(DisabledFocusTest, AMoveFromAWindowGoneMeanwhileLeavesTheFocus) {
    HWND frame = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 300, 200);
    HWND child = makeWindow(frame, WS_VISIBLE, 10, 10, 50, 50, frame, 1);
    HWND gone = makeWindow(frame, WS_VISIBLE, 70, 10, 50, 50, frame, 2);
    WinSetFocus(HWND_DESKTOP, child);
    WinDestroyWindow(gone);
    pumpMessages();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), child);

    kvwin::moveFocusOff(frame, gone, true, 0);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), child);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    WinDestroyWindow(frame);
}

} // namespace
