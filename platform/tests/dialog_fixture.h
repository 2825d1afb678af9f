#pragma once

// Dialogs in the tests: procedures that log what a dialog gets, and a headless fixture that opens
// the test script's dialogs and types into them.

#include <utility>
#include <vector>

#include "platform/tests/wm_recorder.h"

namespace wmtest {

// What the logging dialog procedures saw since the last clear.
struct DialogLog {
    bool itemsAtInit = false; // the dialog's items were there at WM_INITDLG
    std::vector<USHORT> commands;
    std::vector<std::pair<USHORT, USHORT>> controls; // id, notification code
    std::vector<USHORT> pointerIds;                  // WM_CONTROLPOINTER's ids
};
extern DialogLog dialogLog;

// Logs, then answers as WinDefDlgProc does: a command (Enter on the default button, Escape)
// dismisses the dialog.
MRESULT logThenDismissDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Logs, and answers a command itself: the dialog stays open for the next key.
MRESULT logAndStayOpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Loads the test script's dialog of that id with the procedure, shows and activates it, and
// dispatches what that queued; 0 when it does not load.
HWND openDialog(ULONG id, PFNWP proc, HWND owner = 0);
// The id of the window with the focus.
ULONG focusId();

// On the headless backend, with the log cleared before each test.
class HeadlessDialogTest : public WmTest {
protected:
    void SetUp() override;
    // A logging dialog that a command dismisses.
    HWND open(ULONG id, HWND owner = 0) { return openDialog(id, logThenDismissDlgProc, owner); }
    // A virtual key, or a character, typed and dispatched.
    void key(USHORT vk, USHORT kc = 0);
    void type(char c, USHORT kc = 0);
};

} // namespace wmtest
