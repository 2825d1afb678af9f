#include "pmframe/pmlistbox.h"

#include "platform/pmwin.h"

PmListBox::PmListBox(int itemId, Collection* items, bool multiple)
    : PmControl(itemId), items_(items), multiple_(multiple) {}

MRESULT PmListBox::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_MEASUREITEM:
        return measureItem(static_cast<int>(LONGFROMMP(mp2)), static_cast<int>(LONGFROMMP(mp1)));
    case UM_DRAWITEM:
        return MRFROMLONG(drawItem(static_cast<OWNERITEM*>(PVOIDFROMMP(mp2))) ? TRUE : FALSE);
    default:
        return PmControl::windowProc(msg, mp1, mp2);
    }
}

void PmListBox::attach() {
    PmWinBase::attach();
    if (window_) {
        const ULONG bits = LS_MULTIPLESEL | LS_EXTENDEDSEL;
        WinSetWindowBits(window_, QWL_STYLE, multiple_ ? bits : 0, bits);
    }
    refill();
    if (current_ < 0)
        selectAll(false);
    else
        select(current_);
}

void PmListBox::setItems(Collection* items, bool freeOld) {
    if (freeOld && items_ && items_ != items) delete items_;
    items_ = items;
    refill();
    if (!attachPending_ && current_ == -1 && itemCount() > 0) current_ = 0;
}

bool PmListBox::refill() {
    if (!window_) return false;
    clear();
    int counted = 0;
    Str text("");
    const int n = itemCount();
    for (int j = 0; j < n; ++j) {
        const bool known = itemText(j, text);
        const auto at =
            static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(window_, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                                       MPFROMP(const_cast<char*>(text.text())))));
        if (known && at >= 0) ++counted;
    }
    if (current_ >= counted) current_ = counted - 1;
    return counted > 0;
}

void PmListBox::deselectAll() {
    WinSendMsg(window_, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
}

bool PmListBox::select(int index) {
    current_ = index;
    if (windowValid()) {
        const SHORT at = index >= 0 && index < itemCount() ? static_cast<SHORT>(index) : LIT_NONE;
        WinSendMsg(window_, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE));
    }
    return true;
}

int PmListBox::itemCount() const {
    return items_ ? items_->count() : 0;
}

bool PmListBox::refreshItem(int index) {
    Str text("");
    if (!itemText(index, text)) return false;
    WinSendMsg(window_, LM_SETITEMTEXT, MPFROMSHORT(static_cast<SHORT>(index)),
               MPFROMP(const_cast<char*>(text.text())));
    return true;
}

void PmListBox::clear() {
    WinSendMsg(window_, LM_DELETEALL, nullptr, nullptr);
}

bool PmListBox::itemText(int index, Str& text) {
    if (!items_ || index < 0 || index >= items_->count()) return false;
    const auto* line = dynamic_cast<const Str*>(items_->at(index));
    if (!line) return false;
    text = *line;
    return true;
}

MRESULT PmListBox::measureItem(int, int) {
    return MRFROMSHORT(static_cast<SHORT>(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR)));
}

bool PmListBox::drawItem(OWNERITEM*) {
    return false;
}

short PmListBox::selection() {
    current_ = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(window_, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    if (!window_) current_ = -1;
    return static_cast<short>(current_);
}

void PmListBox::setTopIndex(short index, short margin) {
    if (index < 0 || index >= itemCount()) return;
    const int top = index - margin < 0 ? 0 : index - margin;
    WinSendMsg(window_, LM_SETTOPINDEX, MPFROMSHORT(static_cast<SHORT>(top)), nullptr);
}

bool PmListBox::selectAll(bool on) {
    if (!on)
        return WinSendMsg(window_, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE)) !=
               nullptr;
    if (!multiple_) return select(current_);
    Bitlist all(static_cast<uint32_t>(itemCount() > 0 ? itemCount() : 1));
    all.clearAll(false);
    WinLockWindowUpdate(HWND_DESKTOP, window_);
    const bool any = itemCount() > 0 && selectEach(&all, false);
    WinLockWindowUpdate(HWND_DESKTOP, 0);
    return any;
}

bool PmListBox::selectEach(const Bitlist* flags, bool stopAfterFirst) {
    bool any = false;
    const int n = itemCount();
    for (int i = 0; i < n; ++i) {
        if (!flags->test(static_cast<uint32_t>(i))) continue;
        if (WinSendMsg(window_, LM_SELECTITEM, MPFROMSHORT(static_cast<SHORT>(i)),
                       MPFROMSHORT(TRUE)))
            any = true;
        if (stopAfterFirst) break;
    }
    return any;
}

void PmListBox::selectFlagged(const Bitlist* flags) {
    if (!flags || !flags->any()) {
        selectAll(false);
        return;
    }
    if (!multiple_) {
        selectEach(flags, true);
        return;
    }
    WinLockWindowUpdate(HWND_DESKTOP, window_);
    deselectAll(); // the selection becomes the flagged lines, nothing else
    selectEach(flags, false);
    WinLockWindowUpdate(HWND_DESKTOP, 0);
}

Bitlist* PmListBox::getSelection(Bitlist* reuse) {
    const int n = itemCount();
    const auto size = static_cast<uint32_t>(n > 0 ? n : 1);
    Bitlist* flags = reuse;
    if (flags) {
        if (flags->highest() < size) flags->resize(size);
        flags->clearAll();
    } else {
        flags = new Bitlist(size);
    }
    if (!window_) return flags;
    SHORT at = LIT_FIRST;
    for (int step = 0; step < n; ++step) {
        at = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(window_, LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)));
        if (at < 0) break;
        flags->set(static_cast<uint32_t>(at));
    }
    return flags;
}

int PmListBox::selectedCount() {
    if (itemCount() == 0 || !windowValid()) return 0;
    if (!multiple_) return selection() >= 0 ? 1 : 0;
    Bitlist* flags = getSelection(nullptr);
    const int n = flags->count();
    delete flags;
    return n;
}

bool PmListBox::windowValid() const {
    return window_ && WinIsWindow(0, window_);
}

// ---- PmComboBox ----

PmComboBox::PmComboBox(int itemId, Collection* items, short current)
    : PmListBox(itemId, items, false), entry_(itemId) {
    current_ = current;
}

void PmComboBox::attach() {
    PmListBox::attach();
    showItemText(current_);
    entry_.attach();
    if (hasFlag(WF_POINTERHELP)) subclass();
}

void PmComboBox::setOwner(PmWinBase* owner) {
    PmListBox::setOwner(owner);
    entry_.setOwner(owner);
}

bool PmComboBox::refill() {
    PmListBox::refill();
    if (current_ >= 0) showItemText(current_);
    return true;
}

bool PmComboBox::select(int index) {
    PmListBox::select(index);
    showItemText(index);
    return true;
}

bool PmComboBox::refreshItem(int index) {
    showItemText(index);
    return PmListBox::refreshItem(index);
}

void PmComboBox::clear() {
    WinSendMsg(window_, LM_DELETEALL, nullptr, nullptr);
    entry_.setText("");
}

void PmComboBox::getEntryText(Str& text) {
    entry_.getText(text);
}

void PmComboBox::showItemText(int index) {
    Str text("");
    if (!itemText(index, text)) return;
    entry_.setText(text.text());
}
