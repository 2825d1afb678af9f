#include "pmframe/pmtextview.h"

#include <algorithm>
#include <cstring>

#include "platform/pmwin.h"

PmTextView::PmTextView(int itemId, const Str& text, int capacity)
    : PmControl(itemId), text_(text),
      buffer_(static_cast<std::size_t>(std::max(capacity, text.length() + 1)), '\0') {}

PmTextView::PmTextView(int itemId, int capacity) : PmTextView(itemId, Str(""), capacity) {}

void PmTextView::attach() {
    PmWinBase::attach();
    WinSendMsg(window_, MLM_SETIMPORTEXPORT, MPFROMP(buffer_.data()),
               MPFROMLONG(static_cast<LONG>(buffer_.size())));
    WinSendMsg(window_, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
    if (!text_.isEmpty()) {
        const std::size_t n = static_cast<std::size_t>(text_.length());
        ensureBuffer(n + 1);
        std::memcpy(buffer_.data(), text_.text(), n);
        LONG at = 0;
        WinSendMsg(window_, MLM_IMPORT, MPFROMP(&at), MPFROMLONG(static_cast<LONG>(n)));
    }
}

void PmTextView::ensureBuffer(std::size_t n) {
    if (buffer_.size() >= n) return;
    buffer_.assign(n, '\0');
    WinSendMsg(window_, MLM_SETIMPORTEXPORT, MPFROMP(buffer_.data()),
               MPFROMLONG(static_cast<LONG>(buffer_.size())));
}

bool PmTextView::getText(Str& text) {
    text.assign("");
    const LONG lines = lineCount();
    for (LONG i = 0; i < lines; ++i) {
        LONG at = LONGFROMMR(WinSendMsg(window_, MLM_CHARFROMLINE, MPFROMLONG(i), nullptr));
        ULONG length = static_cast<ULONG>(
            LONGFROMMR(WinSendMsg(window_, MLM_QUERYLINELENGTH, MPFROMLONG(at), nullptr)));
        ensureBuffer(static_cast<std::size_t>(length) + 1);
        std::fill(buffer_.begin(), buffer_.end(), '\0');
        const LONG copied =
            LONGFROMMR(WinSendMsg(window_, MLM_EXPORT, MPFROMP(&at), MPFROMP(&length)));
        const std::size_t n =
            std::min(static_cast<std::size_t>(std::max<LONG>(copied, 0)), buffer_.size() - 1);
        buffer_[n] = '\0';
        text.append(buffer_.data());
    }
    return true;
}

LONG PmTextView::textLength() const {
    return LONGFROMMR(WinSendMsg(window_, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
}

LONG PmTextView::lineCount() const {
    return LONGFROMMR(WinSendMsg(window_, MLM_QUERYLINECOUNT, nullptr, nullptr));
}

LONG PmTextView::insertLine(const char* text, LONG* at) {
    LONG end = -1;
    if (!at) at = &end;
    if (*at < 0) *at = textLength();
    const std::size_t n = text ? std::strlen(text) : 0;
    ensureBuffer(n + 2);
    if (n) std::memcpy(buffer_.data(), text, n);
    buffer_[n] = '\n';
    buffer_[n + 1] = '\0';
    return LONGFROMMR(
        WinSendMsg(window_, MLM_IMPORT, MPFROMP(at), MPFROMLONG(static_cast<LONG>(n + 1))));
}

void PmTextView::appendLine(const char* text) {
    LONG at = -1;
    insertLine(text, &at);
}

void PmTextView::showLastLines(int n) {
    const LONG count = lineCount();
    const LONG first = n <= count ? count - n : 0;
    const LONG at = LONGFROMMR(WinSendMsg(window_, MLM_CHARFROMLINE, MPFROMLONG(first), nullptr));
    WinSendMsg(window_, MLM_SETFIRSTCHAR, MPFROMLONG(at), nullptr);
    if (count == 0) return;
    // The field may hold fewer lines than n (a log of four rows, less its horizontal scroll bar,
    // showed the newest of five below its edge): the cursor put at the start of the last line
    // scrolls that line whole into view, as the field does for its cursor.
    const LONG last =
        LONGFROMMR(WinSendMsg(window_, MLM_CHARFROMLINE, MPFROMLONG(count - 1), nullptr));
    WinSendMsg(window_, MLM_SETSEL, MPFROMLONG(last), MPFROMLONG(last));
}

void PmTextView::clearText() {
    WinSendMsg(window_, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(textLength()));
}

bool PmTextView::appendStream(std::istream& in) {
    Str line = Str::ofCapacity(256);
    bool all = true;
    WinEnableWindowUpdate(window_, FALSE);
    while (line.readLine(in)) {
        LONG at = -1;
        if (insertLine(line.text(), &at) <= 0) {
            all = false;
            break;
        }
    }
    WinEnableWindowUpdate(window_, TRUE);
    return all;
}
