#include "pmframe/kvdialog.h"

#include "platform/resource.h"
#include "pmframe/pmapp.h"

namespace {

// The framework object bound to a window (word 0), or null.
PmWinBase* objectOf(HWND hwnd) {
    if (!hwnd || hwnd == HWND_DESKTOP) return nullptr;
    auto* bound = static_cast<PmMinWindow*>(WinQueryWindowPtr(hwnd, QWP_USER));
    return dynamic_cast<PmWinBase*>(bound);
}

} // namespace

KvDialog::KvDialog(int dialogId, const char* title) : PmDialog(dialogId, title) {
    setUp();
}

KvDialog::KvDialog(int dialogId, HWND owner, const char* title) : PmDialog(dialogId, owner, title) {
    setUp();
}

void KvDialog::setUp() {
    setFlag(WF_PLACE, true);
    setFlag(WF_POINTERHELP, true);
    ownerObject_ = objectOf(ownerWindow_);
}

KvDialog::~KvDialog() {
    PmWinBase* target = ownerObject_ ? liveOwnerObject() : PmApp::mainWindow();
    if (target) target->showStatusHelp(0, nullptr);
}

PmWinBase* KvDialog::liveOwnerObject() const {
    // The owner may go first (a tool closed while a dialog it opened is still there): its window
    // is asked again rather than the pointer kept from the start trusted.
    if (!ownerObject_ || !WinIsWindow(0, ownerWindow_)) return nullptr;
    return objectOf(ownerWindow_) == ownerObject_ ? ownerObject_ : nullptr;
}

bool KvDialog::showStatusHelp(int itemId, const char* text) {
    // Only the control counts: moving within one control does not load its string again.
    if (text || itemId == lastHelpId_) return false;
    lastHelpId_ = itemId;
    char buffer[HelpLength + 1] = {};
    const LONG length = WinLoadString(
        PmApp::hab(), NULLHANDLE, static_cast<ULONG>(itemId + HelpOffset), sizeof buffer, buffer);
    const char* help = length > 0 ? buffer : nullptr;
    if (ownerObject_) {
        PmWinBase* owner = liveOwnerObject();
        return owner ? owner->showStatusHelp(0, help) : false;
    }
    return PmWindowCol::showStatusHelp(itemId, nullptr);
}

void KvDialog::initDialog() {
    PmDialog::initDialog();
    if (!keepTemplateCaption_ && !title_.isEmpty() && window_)
        WinSetWindowText(window_, title_.text());
}

bool KvDialog::enableItem(int itemId, bool enable) {
    const HWND item = window_ ? WinWindowFromID(window_, static_cast<ULONG>(itemId)) : 0;
    if (!item) return false;
    return WinEnableWindow(item, enable ? TRUE : FALSE) != FALSE;
}
