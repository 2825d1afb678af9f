/*
 * Tool dialogs owned by a tool record's window. The constructor takes the owner window, experiment
 * and graph from the record, and onPlace puts the dialog at the desktop's bottom right. OK, Cancel
 * and closing for any reason other than 0 tell the record and answer false.
 */
#include "pmframe/kvmodaldlg.h"

KvModalDlg::KvModalDlg(int dialogId, ToolRecord* record, const char* title)
    : KvDialog(dialogId, record ? record->ownerWindow() : HWND(0), title), record_(record),
      experiment_(record ? record->experiment() : nullptr),
      graph_(record ? record->graph() : nullptr) {
    // The experiment window is also the owner object of the window-object chain.
    owner_ = ownerObject();
}

void KvModalDlg::onPlace() {
    SWP dialog{};
    RECTL desktop{};
    if (!window_ || !WinQueryWindowPos(window_, &dialog)) return;
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    // x is the desktop's right edge minus the dialog width, and y is the desktop's bottom, so the
    // dialog sits in the bottom-right corner at its current size.
    WinSetWindowPos(window_, 0, desktop.xRight - dialog.cx, desktop.yBottom, dialog.cx, dialog.cy,
                    SWP_SHOW | SWP_MOVE | SWP_SIZE);
    show(true);
}

bool KvModalDlg::canClose(int reason) {
    // Reason 0 closes without telling the record.
    if (reason == 0) return true;
    return notifyClosed();
}

bool KvModalDlg::ok(int) {
    return notifyClosed();
}

bool KvModalDlg::cancel(int) {
    return notifyClosed();
}

bool KvModalDlg::notifyClosed() {
    if (record_) record_->postClosed();
    return false;
}
