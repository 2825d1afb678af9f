#include "pmframe/pmtext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pmwin.h"

namespace {

int textLength(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

} // namespace

// ---- PmText ----

PmText::PmText(int itemId, const char* text)
    : PmControl(itemId), text_(text ? text : ""), limit_(std::max(32, textLength(text))) {}

PmText::PmText(int itemId) : PmControl(itemId), text_("") {}

void PmText::attach() {
    PmWinBase::attach();
    if (text_.isEmpty() && window_) {
        const LONG length = WinQueryWindowTextLength(window_);
        std::vector<char> buffer(static_cast<std::size_t>(std::max<LONG>(length, 0)) + 1, '\0');
        WinQueryWindowText(window_, static_cast<LONG>(buffer.size()), buffer.data());
        text_.assign(buffer.data());
        if (limit_ < text_.length()) limit_ = text_.length() + 1;
    }
    setLimit(limit_);
    WinSetWindowText(window_, text_.text());
}

void PmText::setText(const char* text) {
    text_.assign(text);
    WinSetWindowText(window_, text_.text());
}

void PmText::setLimit(int n) {
    limit_ = n;
    if (window_) WinSendMsg(window_, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<SHORT>(n)), nullptr);
}

// ---- PmInputline ----

PmInputline::PmInputline(int itemId, const char* text, int width) : PmText(itemId, text) {
    limit_ = std::max(width, 0);
    text_.reserve(limit_);
    if (text_.length() > limit_) text_.truncate(limit_);
}

PmInputline::PmInputline(int itemId, int width) : PmInputline(itemId, "", width) {}

MRESULT PmInputline::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == EM_PASTE) noteEdit();
    return PmControl::windowProc(msg, mp1, mp2);
}

void PmInputline::attach() {
    PmText::attach();
    if (selStart_ != 0 || selEnd_ != 0)
        WinSendMsg(window_, EM_SETSEL, MPFROM2SHORT(selStart_, selEnd_), nullptr);
}

MRESULT PmInputline::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                            USHORT virtualKey) {
    const bool down = (keyFlags & KC_KEYUP) == 0;
    const bool plain = (keyFlags & (KC_ALT | KC_CTRL)) == 0;
    const bool editing = (character >= 32 && character <= 126) || character == 8;
    if (down && plain && editing) noteEdit();
    return PmWinBase::onChar(repeatCount, keyFlags, character, virtualKey);
}

void PmInputline::setText(const char* text) {
    Str cut(text ? text : "");
    if (cut.length() > limit_) cut.truncate(limit_);
    PmText::setText(cut.text());
}

bool PmInputline::getText(Str& text) {
    text_ = windowText();
    text = text_;
    return true;
}

void PmInputline::setFocus() {
    if (!window_ || !WinIsWindow(0, window_)) return;
    WinSetFocus(HWND_DESKTOP, window_);
    selectAll();
}

bool PmInputline::copyText(char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    const Str text = windowText();
    const int n = std::min(text.length(), size);
    std::memcpy(buffer, text.text(), static_cast<std::size_t>(n));
    if (n < size) buffer[n] = '\0';
    return n > 0;
}

bool PmInputline::getFirstChar(char& c) {
    c = windowText().text()[0];
    return true;
}

void PmInputline::setSelection(short start, short end) {
    selStart_ = start;
    selEnd_ = end;
    if (!attachPending_) WinSendMsg(window_, EM_SETSEL, MPFROM2SHORT(start, end), nullptr);
}

bool PmInputline::selectAll() {
    const LONG length = WinQueryWindowTextLength(window_);
    if (length <= 0) return false;
    WinSendMsg(window_, EM_SETSEL, MPFROM2SHORT(0, static_cast<SHORT>(length)), nullptr);
    return true;
}

void PmInputline::setNotifyEdits(bool on) {
    setFlag(WF_REPORTEDIT, on);
    if (on) subclass();
}

Str PmInputline::windowText() const {
    Str text = Str::ofCapacity(std::max(limit_, 0) + 1);
    if (!window_) {
        // Before the field exists its text is the one kept for it.
        text.assign(text_.text());
        if (text.length() > limit_) text.truncate(std::max(limit_, 0));
        return text;
    }
    const LONG length = WinQueryWindowTextLength(window_);
    std::vector<char> buffer(static_cast<std::size_t>(std::max<LONG>(length, 0)) + 1, '\0');
    WinQueryWindowText(window_, static_cast<LONG>(buffer.size()), buffer.data());
    if (static_cast<int>(std::strlen(buffer.data())) > limit_)
        buffer[static_cast<std::size_t>(std::max(limit_, 0))] = '\0';
    text.assign(buffer.data());
    return text;
}

void PmInputline::noteEdit() {
    setFlag(WF_MODIFIED, true);
    if (hasFlag(WF_REPORTEDIT) && parent_)
        WinSendMsg(parent_, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(UM_EDIT_CHANGED)),
                   MPFROMSHORT(static_cast<SHORT>(itemId_)));
}
