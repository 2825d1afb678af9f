/*
 * Wraps a dialog made from a template. Every constructor makes the desktop the parent and the
 * template id the item id. create and runModal load the template with this object marked as the
 * one being created, and with the default dialog procedure as the previous procedure. WM_INITDLG
 * leads to initDialog, which posts UM_PLACE when WF_PLACE is set; onPlace then centres the dialog.
 * OK and Cancel first pass through validate over the children.
 */
#include "pmframe/pmdialog.h"

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "pmframe/pmapp.h"
#include "pmframe/screenfit.h"

PmDialog::PmDialog(int templateId, HWND owner, const char* title)
    : PmWindowCol(title), ownerWindow_(owner) {
    parent_ = HWND_DESKTOP;
    itemId_ = static_cast<uint32_t>(templateId);
    setFlag(WF_PLACE, true);
}

PmDialog::PmDialog(int templateId, const char* className, const char* title)
    : PmWindowCol(title), ownerWindow_(PmApp::activeHwnd()) {
    parent_ = HWND_DESKTOP;
    itemId_ = static_cast<uint32_t>(templateId);
    className_ = className ? className : "";
    setFlag(WF_PLACE, true);
}

PmDialog::PmDialog(int templateId, const char* title)
    : PmWindowCol(title), ownerWindow_(PmApp::activeHwnd()) {
    parent_ = HWND_DESKTOP;
    // WF_PLACE is not set here, so initDialog posts no UM_PLACE.
    itemId_ = static_cast<uint32_t>(templateId);
}

PmDialog::~PmDialog() {
    // When childrenNotOwned_ is set, the children are taken off the list before the base part is
    // destroyed.
    if (childrenNotOwned_) children_.removeAll();
}

MRESULT PmDialog::onCreate() {
    initDialog();
    return nullptr;
}

MRESULT PmDialog::onCommand(USHORT commandId, USHORT source) {
    // A refused OK or Cancel answers 0 without reaching the default procedure, so the dialog stays
    // open.
    if (commandId == DID_OK && !ok(source)) return nullptr;
    if (commandId == DID_CANCEL && !cancel(source)) return nullptr;
    return PmWindowCol::onCommand(commandId, source);
}

void PmDialog::onPlace() {
    SWP dlg{};
    if (!window_ || !WinQueryWindowPos(window_, &dlg)) return;
    // The reference: the active window's frame in desktop coordinates, or the desktop itself.
    RECTL ref{};
    WinQueryWindowRect(HWND_DESKTOP, &ref);
    PmWindowCol* active = PmApp::activeWindow();
    const HWND refFrame = active ? active->frame() : 0;
    SWP refPos{};
    // The active frame's origin is mapped into desktop coordinates. Without an active frame, or
    // when its position cannot be read, the desktop rectangle stays the reference.
    if (refFrame && refFrame != HWND_DESKTOP && WinQueryWindowPos(refFrame, &refPos)) {
        POINTL corner{0, 0};
        WinMapWindowPoints(refFrame, HWND_DESKTOP, &corner, 1);
        ref = RECTL{corner.x, corner.y, corner.x + refPos.cx, corner.y + refPos.cy};
    }
    // For example, a reference 800 wide with a dialog 300 wide gives x = 250. A dialog larger than
    // the reference gets a negative offset before fitToScreen.
    const LONG x = ref.xLeft + (ref.xRight - ref.xLeft - dlg.cx) / 2;
    const LONG y = ref.yBottom + (ref.yTop - ref.yBottom - dlg.cy) / 2;
    // Centred on a small window near an edge, the dialog would pass it: it is kept on the screen.
    const WindowRect r = fitToScreen(WindowRect{x, y, x + dlg.cx, y + dlg.cy});
    WinSetWindowPos(window_, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_SHOW | SWP_MOVE | SWP_SIZE);
    show(true);
}

bool PmDialog::validate(int reason, Str& message) {
    // The walk stops at the first child that refuses; whatever text the children appended to
    // message is what the box shows.
    for (PmWinBase* child : children_) {
        if (child->validate(reason, message)) continue;
        showValidationError(message);
        child->setFocus();
        return false;
    }
    return true;
}

int PmDialog::compareChildren(const PmWinBase* a, const PmWinBase* b) const {
    if (a->itemId() < b->itemId()) return -1;
    return a->itemId() == b->itemId() ? 0 : 1;
}

bool PmDialog::create(ULONG, ULONG, HMODULE module) {
    if (!className_.isEmpty()) registerClass(); // an existing class is fine
    setDefaultProc();
    // This object is marked as the one being created only for the span of the load. It is cleared
    // afterwards, whether or not a dialog came back.
    setCreatingObject(this);
    const HWND dialog =
        WinLoadDlg(parent_, ownerWindow_, pmClassWindowProc, module, itemId_, nullptr);
    setCreatingObject(nullptr);
    if (!dialog) {
        setFlag(WF_CREATEFAILED, true);
        WinGetLastError(hab_);
        return false;
    }
    // The loaded dialog window serves as the frame handle.
    frame_ = dialog;
    return true;
}

void PmDialog::initDialog() {
    if (hasFlag(WF_PLACE)) WinPostMsg(window_, UM_PLACE, nullptr, nullptr);
}

int32_t PmDialog::runModal(HMODULE module) {
    setDefaultProc();
    setCreatingObject(this);
    const ULONG result =
        WinDlgBox(parent_, ownerWindow_, pmClassWindowProc, module, itemId_, nullptr);
    setCreatingObject(nullptr);
    WinGetLastError(hab_);
    return static_cast<int32_t>(result);
}

bool PmDialog::ok(int) {
    Str message("");
    // Each call starts from a fresh empty message, so text from an earlier refusal is not shown
    // again.
    return validate(1, message);
}

bool PmDialog::cancel(int) {
    Str message("");
    return validate(2, message);
}

void PmDialog::showValidationError(const Str& message) {
    WinMessageBox(HWND_DESKTOP, ownerWindow_, message.text(), "Validation Error", 0,
                  MB_OK | MB_ERROR);
}

void PmDialog::setDefaultProc() {
    previous_ = WinDefDlgProc;
}
