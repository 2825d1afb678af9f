/*
 * Provides a modal pick list that opens at the mouse pointer, plus two uses of it: unit names read
 * from a file, and the recent-directory queue. PopupList records the pointer position when
 * constructed. onPlace keeps the popup on the desktop. onControl turns the list's Enter
 * notification into chosen_ and a posted OK, and choose runs the dialog modally. VarPopupDlg owns
 * the lines it shows, and chooseRecentPath shows the queue of a PathPopup. Both detach the list's
 * items before that data goes away.
 */
#include "pmframe/popuplist.h"

#include "foundation/textcase.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "pmframe/messageboxes.h"
#include "pmframe/programtextfile.h"

// ---- PopupList ----

PopupList::PopupList(HWND owner, PmListBox* list)
    : PmDialog(TemplateId, owner, nullptr), list_(list) {
    POINTL pointer{};
    // WinQueryMsgPos gives the pointer position at the time the last message was taken from the
    // queue, not the current position.
    WinQueryMsgPos(PmWindowCol::hab_, &pointer);
    x_ = pointer.x;
    y_ = pointer.y;
    addChild(list_);
}

void PopupList::setSize(int cx, int cy) {
    cx_ = cx;
    cy_ = cy;
    if (window_) WinSetWindowPos(window_, 0, 0, 0, cx_, cy_, SWP_SIZE);
}

int PopupList::choose() {
    // chosen_ counts only when the dialog ended with DID_OK. Any other result, such as Escape,
    // gives -1.
    return runModal() == static_cast<int32_t>(DID_OK) ? chosen_ : -1;
}

void PopupList::onPlace() {
    if (const HWND listWindow = WinWindowFromID(window_, ListId)) {
        LONG black = CLR_BLACK;
        LONG white = CLR_WHITE;
        WinSetPresParam(listWindow, PP_BACKGROUNDCOLORINDEX, sizeof black, &black);
        WinSetPresParam(listWindow, PP_FOREGROUNDCOLORINDEX, sizeof white, &white);
    }
    const LONG desktopWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG desktopHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Only the right and top edges are checked. Example: a desktop 1024 wide, x_ 950 and cx_ 120
    // give 1070 > 1024, so x_ = 1024 - 120 - 5 = 899.
    if (desktopWidth < x_ + cx_) x_ = desktopWidth - cx_ - 5;
    if (desktopHeight < y_ + cy_) y_ = desktopHeight - cy_ - 5;
    WinSetWindowPos(window_, 0, x_, y_, cx_, cy_, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    if (const HWND listWindow = WinWindowFromID(window_, ListId))
        WinSetWindowPos(listWindow, 0, 0, 0, cx_, cy_, SWP_SIZE);
}

MRESULT PopupList::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    // Notifications that arrive before the dialog is attached fall through to PmDialog. WinPostMsg
    // queues the OK, so the command is handled after this notification returns.
    if (!attachPending_ && itemId == ListId && notifyCode == LN_ENTER) {
        chosen_ = list_ ? list_->selection() : -1;
        WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(DID_OK)),
                   MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    }
    return PmDialog::onControl(itemId, notifyCode, mp2);
}

// ---- VarPopupDlg ----

VarPopupDlg::VarPopupDlg(HWND owner, const char* current)
    : PopupList(owner, new PmListBox(ListId, nullptr, false)),
      lines_(readUnits(programTextFile(FileName).text())) {
    // The first line stays preselected when current is null or is not found.
    chosen_ = 0;
    int index = 0;
    if (current && lines_->findFrom(current, index)) chosen_ = index;
    list_->setItems(lines_, false);
    list_->select(chosen_);
}

VarPopupDlg::~VarPopupDlg() {
    // The list is emptied before lines_ is deleted, so it never refers to freed lines.
    list_->setItems(nullptr, false);
    delete lines_;
}

Stringcol* VarPopupDlg::readUnits(const char* file) {
    Stringcol* lines = Stringcol::newFromTextFile(file, false);
    if (!lines) lines = new Stringcol();
    // Walking backwards keeps the indices still to visit valid after atFree removes a line. With
    // lines "m", "", "kg", index 1 goes and "kg" moves to index 1.
    for (int i = lines->count() - 1; i >= 0; --i)
        if (const Str* line = lines->strAt(i); !line || isBlank(*line)) lines->atFree(i);
    return lines;
}

bool VarPopupDlg::chooseUnit(Str& unit) {
    const int index = choose();
    const char* text = lines_->textAt(index);
    // Both a negative index, meaning nothing was picked, and a missing line answer false and leave
    // unit unchanged.
    if (index < 0 || !text) return false;
    unit = text;
    return true;
}

// ---- PathPopup ----

PathPopup::PathPopup(HWND owner, PmListBox* list) : PopupList(owner, list) {}

bool chooseRecentPath(HWND owner, Str& path) {
    PathPopup popup(owner, new PmListBox(PopupList::ListId, nullptr, false));
    StringQueue& queue = popup.queue();
    // When the queue reports a refusal, the error is shown and no popup opens.
    if (!queue.refusal().empty()) {
        showError(queue.refusal().c_str(), owner);
        return false;
    }
    popup.list()->setItems(&queue, false);
    popup.setSize(400, 240);
    int current = 0;
    // The first entry matching path without regard to case is preselected, else entry 0.
    for (int i = 0; i < queue.count(); ++i)
        if (sameTextIgnoringCase(queue.at(i)->text(), path.text())) {
            current = i;
            break;
        }
    popup.list()->select(current);
    const int index = popup.choose();
    // The chosen entry stays valid through the copy below, because the queue lives in popup until
    // this function returns.
    const Str* chosen = index >= 0 ? queue.at(index) : nullptr;
    // The list must not show the queue while the popup goes.
    popup.list()->setItems(nullptr, false);
    if (!chosen) return false;
    path = *chosen;
    return true;
}
