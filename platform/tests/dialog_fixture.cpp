/*
 * Implements the dialog helpers around one shared log that both logging procedures fill through
 * logged; the two procedures differ only in whether a command goes on to WinDefDlgProc. openDialog
 * loads with the given procedure, shows, activates and dispatches. The fixture resets the log
 * after the base SetUp, and key and type each send one synthetic key and dispatch what it queued.
 */
#include "platform/tests/dialog_fixture.h"

#include "platform/pmdlg.h"

namespace wmtest {

DialogLog dialogLog;

namespace {

// Logs what the dialog procedures log; true for a command.
bool logged(HWND hwnd, ULONG msg, MPARAM mp1) {
    switch (msg) {
    case WM_INITDLG:
        // The OK button is looked up as the sign that the items were made before WM_INITDLG
        // arrived.
        dialogLog.itemsAtInit = WinWindowFromID(hwnd, DID_OK) != 0;
        return false;
    case WM_COMMAND:
        dialogLog.commands.push_back(SHORT1FROMMP(mp1));
        // Only a command answers true, so a command is the only message that logAndStayOpenDlgProc
        // keeps from WinDefDlgProc.
        return true;
    case WM_CONTROL:
        dialogLog.controls.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        return false;
    case WM_CONTROLPOINTER:
        dialogLog.pointerIds.push_back(SHORT1FROMMP(mp1));
        return false;
    default:
        return false;
    }
}

} // namespace

MRESULT logThenDismissDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    logged(hwnd, msg, mp1);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT logAndStayOpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Returning nullptr before WinDefDlgProc sees the command keeps the dialog from being
    // dismissed.
    if (logged(hwnd, msg, mp1)) return nullptr;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

HWND openDialog(ULONG id, PFNWP proc, HWND owner) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, owner, proc, 0, id, nullptr);
    if (dlg) {
        WinShowWindow(dlg, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, dlg);
        pumpMessages();
    }
    return dlg;
}

ULONG focusId() {
    return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
}

void HeadlessDialogTest::SetUp() {
    WmTest::SetUp();
    dialogLog = DialogLog{};
}

void HeadlessDialogTest::key(USHORT vk, USHORT kc) {
    headless().virtualKey(vk, kc);
    pumpMessages();
}

void HeadlessDialogTest::type(char c, USHORT kc) {
    // The cast to UCHAR keeps a char above 127 from becoming a negative value when widened.
    headless().key(static_cast<UCHAR>(c), kc);
    pumpMessages();
}

} // namespace wmtest
