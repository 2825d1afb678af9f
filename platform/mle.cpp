// The multi-line edit class (WC_MLE): a text of lines ended by "\n", moved in and out through the
// program's import/export buffer, with a text limit, a read-only mode for the user, a selection,
// scrolling by first line, and MLN_ notifications to the owner.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

constexpr LONG kDefaultLimit = 4096;
// Tab stops lie this many average character widths apart.
constexpr LONG kTabChars = 8;

// One line laid out in a space's current font: a tab is white space up to the next tab stop,
// counted from the line's left. Drawing, the caret, clicks and the selection all place the
// characters through it, so that they agree.
class LineLayout {
public:
    LineLayout(HPS hps, std::string_view line) : hps_(hps), line_(line) {
        FONTMETRICS fm{};
        const LONG ave = GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lAveCharWidth > 0
                             ? fm.lAveCharWidth
                             : kvui::defaultFont().aveWidth;
        step_ = std::max<LONG>(1, kTabChars * ave);
    }

    // Where the character at index n of the line begins (n at the end: where the line ends),
    // from the line's left.
    LONG xOf(size_t n) const {
        n = std::min(n, line_.size());
        LONG x = 0;
        size_t run = 0; // the start of the run of characters since the last tab
        for (size_t i = 0; i < n; ++i) {
            if (line_[i] != '\t') continue;
            x += kvui::textWidth(hps_, line_.substr(run, i - run));
            x = (x / step_ + 1) * step_;
            run = i + 1;
        }
        return x + kvui::textWidth(hps_, line_.substr(run, n - run));
    }

    // Draws the characters [from, to) with the line's left at x and its baseline at y; tabs
    // leave their space as it is.
    void draw(LONG x, LONG y, size_t from, size_t to, LONG rgb) const {
        to = std::min(to, line_.size());
        while (from < to) {
            size_t end = std::min(line_.find('\t', from), to);
            if (end > from) kvui::text(hps_, x + xOf(from), y, line_.substr(from, end - from), rgb);
            from = end + 1;
        }
    }

private:
    HPS hps_;
    std::string_view line_;
    LONG step_ = 1;
};

struct Mle {
    HWND hwnd = 0;
    std::string text;
    std::vector<size_t> starts{0}; // where each line begins
    char* buffer = nullptr;
    ULONG bufferSize = 0;
    ULONG format = MLFIE_CFTEXT;
    LONG limit = kDefaultLimit;
    bool readOnly = false;
    bool changed = false;
    bool focused = false;
    size_t anchor = 0;
    size_t cursor = 0;
    LONG firstLine = 0;
    LONG textColor = -1; // colour index; -1 with colorSet false: the presentation parameters
    LONG backColor = -1;
    bool textColorSet = false;
    bool backColorSet = false;

    void reindex() {
        starts.assign(1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
        firstLine = std::clamp<LONG>(firstLine, 0, lineCount() - 1);
    }
    LONG lineCount() const { return static_cast<LONG>(starts.size()); }
    LONG lineOf(size_t pos) const {
        auto it = std::upper_bound(starts.begin(), starts.end(), pos);
        return static_cast<LONG>(it - starts.begin()) - 1;
    }
    // Length of the line holding pos, its line end included.
    size_t lineLength(LONG line) const {
        if (line < 0 || line >= lineCount()) return 0;
        size_t end = line + 1 < lineCount() ? starts[line + 1] : text.size();
        return end - starts[line];
    }
    size_t lineEndNoBreak(LONG line) const {
        size_t end = starts[line] + lineLength(line);
        return end > starts[line] && text[end - 1] == '\n' ? end - 1 : end;
    }

    RECTL rect() const {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        return r;
    }
    bool hasStrip() const { return WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_VSCROLL; }
    RECTL textArea() const {
        RECTL r = rect();
        RECTL a{r.xLeft + 3, r.yBottom + 2, r.xRight - 2, r.yTop - 2};
        if (hasStrip()) a.xRight -= kvui::kScrollWidth;
        return a;
    }
    LONG visibleLines() const {
        RECTL a = textArea();
        return std::max<LONG>(1, (a.yTop - a.yBottom) / kvui::rowHeight());
    }
    bool userMayEdit() const {
        return !readOnly && !(WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_READONLY);
    }

    void invalidate() { WinInvalidateRect(hwnd, nullptr, FALSE); }
    void notify(USHORT code) { kvui::notify(hwnd, code, MPFROMHWND(hwnd)); }

    // Replaces [from, from + count) by s when the limit allows; false (and MLN_OVERFLOW) if not.
    bool replace(size_t from, size_t count, const std::string& s) {
        from = std::min(from, text.size());
        count = std::min(count, text.size() - from);
        if (limit >= 0 && text.size() - count + s.size() > static_cast<size_t>(limit)) {
            notify(MLN_OVERFLOW);
            return false;
        }
        text.replace(from, count, s);
        auto shift = [&](size_t& p) {
            if (p >= from + count)
                p = p - count + s.size();
            else if (p > from)
                p = from + s.size();
        };
        shift(anchor);
        shift(cursor);
        reindex();
        changed = true;
        invalidate();
        notify(MLN_CHANGE);
        return true;
    }

    std::string imported(const char* p, size_t n) const {
        std::string s(p, n);
        if (format != MLFIE_NOTRANS) s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        return s;
    }

    MRESULT import(LONG* at, ULONG count) {
        if (!at || !buffer) return MRFROMLONG(0);
        count = std::min(count, bufferSize);
        size_t pos =
            *at < 0 ? text.size() : std::min<size_t>(static_cast<size_t>(*at), text.size());
        std::string s = imported(buffer, count);
        if (!replace(pos, 0, s)) return MRFROMLONG(0);
        *at = static_cast<LONG>(pos + s.size());
        return MRFROMLONG(static_cast<LONG>(count));
    }

    MRESULT exportText(LONG* at, ULONG* count) {
        if (!at || !count || !buffer || *at < 0) return MRFROMLONG(0);
        size_t pos = std::min<size_t>(static_cast<size_t>(*at), text.size());
        size_t written = 0;
        size_t taken = 0;
        while (taken < *count && pos + taken < text.size()) {
            char c = text[pos + taken];
            size_t need = (c == '\n' && format != MLFIE_NOTRANS) ? 2 : 1;
            if (written + need > bufferSize) break;
            if (need == 2) buffer[written++] = '\r';
            buffer[written++] = c;
            ++taken;
        }
        if (written < bufferSize) buffer[written] = 0;
        *at = static_cast<LONG>(pos + taken);
        *count -= static_cast<ULONG>(taken);
        return MRFROMLONG(static_cast<LONG>(written));
    }

    void setFirstLine(LONG line) {
        line = std::clamp<LONG>(line, 0, lineCount() - 1);
        if (line == firstLine) return;
        firstLine = line;
        invalidate();
        notify(MLN_VSCROLL);
    }
    void showCursor() {
        LONG line = lineOf(cursor);
        if (line < firstLine) setFirstLine(line);
        if (line >= firstLine + visibleLines()) setFirstLine(line - visibleLines() + 1);
    }
    void moveTo(size_t pos, bool extend) {
        cursor = std::min(pos, text.size());
        if (!extend) anchor = cursor;
        showCursor();
        invalidate();
    }

    kvui::Colors colors() const {
        kvui::Colors c = kvui::colorsOf(hwnd);
        if (textColorSet) c.fore = kvui::rgbOfIndex(textColor);
        if (backColorSet) c.back = kvui::rgbOfIndex(backColor);
        return c;
    }

    void paint() {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (!hps) return;
        kvui::useRgb(hps);
        kvui::Colors c = colors();
        RECTL r = rect();
        kvui::fill(hps, r, c.back);
        if (WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_BORDER) kvui::frame(hps, r, c.border);
        RECTL a = textArea();
        LONG h = kvui::rowHeight();
        size_t selFrom = std::min(anchor, cursor);
        size_t selTo = std::max(anchor, cursor);
        for (LONG k = 0; k < visibleLines() + 1 && firstLine + k < lineCount(); ++k) {
            LONG line = firstLine + k;
            size_t from = starts[line];
            size_t end = lineEndNoBreak(line);
            std::string_view s(text.data() + from, end - from);
            LONG yTop = a.yTop - k * h;
            LONG base = yTop - h + kvui::rowBaseline();
            size_t a0 = std::clamp(selFrom, from, end) - from;
            size_t a1 = std::clamp(selTo, from, end) - from;
            const LineLayout layout(hps, s);
            layout.draw(a.xLeft, base, 0, s.size(), c.fore);
            if (a1 > a0) {
                // The selected part again, in the highlight colours.
                LONG x0 = a.xLeft + layout.xOf(a0);
                LONG x1 = a.xLeft + layout.xOf(a1);
                kvui::fill(hps, RECTL{x0, yTop - h, x1, yTop}, c.hiliteBack);
                layout.draw(a.xLeft, base, a0, a1, c.hiliteFore);
            }
            if (focused && lineOf(cursor) == line) {
                LONG x = a.xLeft + layout.xOf(std::min(cursor, end) - from);
                kvui::fill(hps, RECTL{x, yTop - h, x + 1, yTop}, c.fore);
            }
        }
        if (hasStrip()) {
            RECTL strip{r.xRight - 1 - kvui::kScrollWidth, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
            kvui::drawScrollStrip(hps, strip, lineCount(), visibleLines(), firstLine, c);
        }
        WinEndPaint(hps);
    }

    // The text position nearest to a point.
    size_t posAt(POINTL pt) {
        RECTL a = textArea();
        LONG line = firstLine + (a.yTop - 1 - pt.y) / kvui::rowHeight();
        line = std::clamp<LONG>(line, 0, lineCount() - 1);
        size_t from = starts[line];
        size_t end = lineEndNoBreak(line);
        HPS hps = WinGetPS(hwnd);
        const LineLayout layout(hps, std::string_view(text.data() + from, end - from));
        size_t best = from;
        for (size_t p = from; p <= end; ++p) {
            if (a.xLeft + layout.xOf(p - from) > pt.x) break;
            best = p;
        }
        WinReleasePS(hps);
        return best;
    }

    MRESULT key(MPARAM mp1, MPARAM mp2) {
        USHORT kc = SHORT1FROMMP(mp1);
        if (kc & KC_KEYUP) return nullptr;
        bool shift = kc & KC_SHIFT;
        size_t selFrom = std::min(anchor, cursor);
        size_t selLen = std::max(anchor, cursor) - selFrom;
        if (kc & KC_VIRTUALKEY) {
            LONG line = lineOf(cursor);
            size_t col = cursor - starts[line];
            auto toLine = [&](LONG l) {
                l = std::clamp<LONG>(l, 0, lineCount() - 1);
                return std::min(starts[l] + col, lineEndNoBreak(l));
            };
            switch (SHORT2FROMMP(mp2)) {
            case VK_LEFT:
                moveTo(cursor ? cursor - 1 : 0, shift);
                return MRFROMLONG(TRUE);
            case VK_RIGHT:
                moveTo(cursor + 1, shift);
                return MRFROMLONG(TRUE);
            case VK_UP:
                moveTo(toLine(line - 1), shift);
                return MRFROMLONG(TRUE);
            case VK_DOWN:
                moveTo(toLine(line + 1), shift);
                return MRFROMLONG(TRUE);
            case VK_PAGEUP:
                moveTo(toLine(line - visibleLines()), shift);
                return MRFROMLONG(TRUE);
            case VK_PAGEDOWN:
                moveTo(toLine(line + visibleLines()), shift);
                return MRFROMLONG(TRUE);
            case VK_HOME:
                moveTo((kc & KC_CTRL) ? 0 : starts[line], shift);
                return MRFROMLONG(TRUE);
            case VK_END:
                moveTo((kc & KC_CTRL) ? text.size() : lineEndNoBreak(line), shift);
                return MRFROMLONG(TRUE);
            case VK_BACKSPACE:
                if (!userMayEdit()) return MRFROMLONG(TRUE);
                if (selLen) {
                    replace(selFrom, selLen, "");
                } else if (cursor) {
                    replace(cursor - 1, 1, "");
                }
                anchor = cursor;
                return MRFROMLONG(TRUE);
            case VK_DELETE:
                if (!userMayEdit()) return MRFROMLONG(TRUE);
                replace(selFrom, selLen ? selLen : 1, "");
                anchor = cursor;
                return MRFROMLONG(TRUE);
            case VK_NEWLINE:
            case VK_ENTER:
                if (userMayEdit() && replace(selFrom, selLen, "\n")) moveTo(selFrom + 1, false);
                return MRFROMLONG(TRUE);
            case VK_TAB:
                // A view the user cannot edit has no use for Tab: the dialog moves on with it.
                if (!userMayEdit() || (WinQueryWindowULong(hwnd, QWL_STYLE) & MLS_IGNORETAB))
                    return nullptr;
                break;
            case VK_ESC:
                // Never text: the owner's (a dialog cancels).
                return nullptr;
            default:
                if (!(kc & KC_CHAR)) return nullptr;
            }
        }
        if ((kc & KC_CHAR) && !(kc & (KC_CTRL | KC_ALT))) {
            if (!userMayEdit()) return MRFROMLONG(TRUE);
            std::string s(1, static_cast<char>(SHORT1FROMMP(mp2)));
            if (replace(selFrom, selLen, s)) moveTo(selFrom + 1, false);
            return MRFROMLONG(TRUE);
        }
        return nullptr;
    }
};

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Mle* m = kvui::stateOf<Mle>(hwnd);
    if (msg == WM_CREATE) {
        m = new Mle;
        m->hwnd = hwnd;
        WinSetWindowPtr(hwnd, kvui::kStateWord, m);
        auto* cs = static_cast<CREATESTRUCT*>(mp2);
        if (cs && cs->pszText) {
            m->text = cs->pszText;
            m->reindex();
        }
        return nullptr;
    }
    if (!m) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        WinSetWindowPtr(hwnd, kvui::kStateWord, nullptr);
        delete m;
        return nullptr;
    case WM_PAINT:
        m->paint();
        return nullptr;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
        m->invalidate();
        return nullptr;
    case WM_SETFOCUS:
        m->focused = SHORT1FROMMP(mp2) != 0;
        m->invalidate();
        m->notify(m->focused ? MLN_SETFOCUS : MLN_KILLFOCUS);
        return nullptr;
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) m->moveTo(m->posAt(kvui::mousePos(mp1)), true);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        WinSetFocus(HWND_DESKTOP, hwnd);
        POINTL pt = kvui::mousePos(mp1);
        RECTL r = m->rect();
        if (m->hasStrip() && pt.x >= r.xRight - 1 - kvui::kScrollWidth) {
            RECTL strip{r.xRight - 1 - kvui::kScrollWidth, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
            bool page = false;
            int dir = kvui::scrollStripHit(strip, pt, &page);
            m->setFirstLine(m->firstLine + dir * (page ? m->visibleLines() : 1));
            return MRFROMLONG(TRUE);
        }
        m->moveTo(m->posAt(pt), kvui::mouseKc(mp2) & KC_SHIFT);
        WinSetCapture(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (MRESULT r = m->key(mp1, mp2)) return r;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETWINDOWPARAMS: {
        const auto* p = static_cast<const WNDPARAMS*>(mp1);
        if (!p || !(p->fsStatus & WPM_TEXT)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        std::string s = p->pszText ? std::string(p->pszText, strnlen(p->pszText, p->cchText)) : "";
        m->anchor = m->cursor = 0;
        m->firstLine = 0;
        return MRFROMLONG(m->replace(0, m->text.size(), m->imported(s.data(), s.size())));
    }
    case WM_QUERYWINDOWPARAMS: {
        auto* p = static_cast<WNDPARAMS*>(mp1);
        if (!p) return nullptr;
        if ((p->fsStatus & WPM_TEXT) && p->pszText && p->cchText > 0) {
            size_t n = std::min<size_t>(m->text.size(), p->cchText - 1);
            std::memcpy(p->pszText, m->text.data(), n);
            p->pszText[n] = 0;
            p->cchText = static_cast<ULONG>(n);
        } else if (p->fsStatus & WPM_CCHTEXT) {
            p->cchText = static_cast<ULONG>(m->text.size());
        }
        return MRFROMLONG(TRUE);
    }

    case MLM_SETIMPORTEXPORT:
        m->buffer = static_cast<char*>(mp1);
        m->bufferSize = m->buffer ? static_cast<ULONG>(LONGFROMMP(mp2)) : 0;
        return MRFROMLONG(TRUE);
    case MLM_FORMAT:
        m->format = static_cast<ULONG>(LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    case MLM_IMPORT:
        return m->import(static_cast<LONG*>(mp1), static_cast<ULONG>(LONGFROMMP(mp2)));
    case MLM_EXPORT:
        return m->exportText(static_cast<LONG*>(mp1), static_cast<ULONG*>(mp2));
    case MLM_QUERYLINECOUNT:
        return MRFROMLONG(m->lineCount());
    case MLM_CHARFROMLINE: {
        LONG line = LONGFROMMP(mp1);
        if (line < 0) line = m->lineOf(m->cursor);
        if (line >= m->lineCount()) return MRFROMLONG(static_cast<LONG>(m->text.size()));
        return MRFROMLONG(static_cast<LONG>(m->starts[line]));
    }
    case MLM_QUERYLINELENGTH: {
        LONG pos = LONGFROMMP(mp1);
        if (pos < 0) pos = static_cast<LONG>(m->cursor);
        if (static_cast<size_t>(pos) > m->text.size()) return MRFROMLONG(0);
        return MRFROMLONG(static_cast<LONG>(m->lineLength(m->lineOf(static_cast<size_t>(pos)))));
    }
    case MLM_LINEFROMCHAR: {
        LONG pos = LONGFROMMP(mp1);
        if (pos < 0) pos = static_cast<LONG>(m->cursor);
        return MRFROMLONG(m->lineOf(std::min<size_t>(static_cast<size_t>(pos), m->text.size())));
    }
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<LONG>(m->text.size()));
    case MLM_SETFIRSTCHAR: {
        LONG pos = std::max<LONG>(0, LONGFROMMP(mp1));
        m->setFirstLine(m->lineOf(std::min<size_t>(static_cast<size_t>(pos), m->text.size())));
        return MRFROMLONG(TRUE);
    }
    case MLM_QUERYFIRSTCHAR:
        return MRFROMLONG(static_cast<LONG>(m->starts[m->firstLine]));
    case MLM_DELETE: {
        LONG from = std::max<LONG>(0, LONGFROMMP(mp1));
        LONG count = std::max<LONG>(0, LONGFROMMP(mp2));
        size_t before = m->text.size();
        m->replace(static_cast<size_t>(from), static_cast<size_t>(count), "");
        return MRFROMLONG(static_cast<LONG>(before - m->text.size()));
    }
    case MLM_INSERT: {
        const char* s = static_cast<const char*>(mp1);
        size_t from = std::min(m->anchor, m->cursor);
        size_t len = std::max(m->anchor, m->cursor) - from;
        std::string ins = m->imported(s ? s : "", s ? std::strlen(s) : 0);
        if (!m->replace(from, len, ins)) return MRFROMLONG(0);
        m->anchor = m->cursor = from + ins.size();
        return MRFROMLONG(static_cast<LONG>(ins.size()));
    }
    case MLM_SETSEL: {
        auto clampPos = [m](LONG p) {
            return p < 0 ? m->text.size()
                         : std::min<size_t>(static_cast<size_t>(p), m->text.size());
        };
        m->anchor = clampPos(LONGFROMMP(mp1));
        m->cursor = clampPos(LONGFROMMP(mp2));
        m->showCursor();
        m->invalidate();
        return MRFROMLONG(TRUE);
    }
    case MLM_QUERYSEL: {
        size_t lo = std::min(m->anchor, m->cursor);
        size_t hi = std::max(m->anchor, m->cursor);
        switch (LONGFROMMP(mp1)) {
        case MLFQS_MINSEL:
            return MRFROMLONG(static_cast<LONG>(lo));
        case MLFQS_MAXSEL:
            return MRFROMLONG(static_cast<LONG>(hi));
        case MLFQS_ANCHORSEL:
            return MRFROMLONG(static_cast<LONG>(m->anchor));
        case MLFQS_CURSORSEL:
            return MRFROMLONG(static_cast<LONG>(m->cursor));
        default:
            return MRFROM2SHORT(static_cast<SHORT>(std::min<size_t>(lo, 0x7FFF)),
                                static_cast<SHORT>(std::min<size_t>(hi, 0x7FFF)));
        }
    }
    case MLM_SETTEXTLIMIT: {
        LONG limit = LONGFROMMP(mp1);
        if (limit >= 0 && m->text.size() > static_cast<size_t>(limit)) return MRFROMLONG(FALSE);
        m->limit = limit;
        return MRFROMLONG(TRUE);
    }
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(m->limit);
    case MLM_SETREADONLY: {
        bool old = m->readOnly;
        m->readOnly = LONGFROMMP(mp1) != 0;
        return MRFROMLONG(old);
    }
    case MLM_QUERYREADONLY:
        return MRFROMLONG(!m->userMayEdit());
    case MLM_SETTEXTCOLOR:
        m->textColor = LONGFROMMP(mp1);
        m->textColorSet = true;
        m->invalidate();
        return MRFROMLONG(TRUE);
    case MLM_SETBACKCOLOR:
        m->backColor = LONGFROMMP(mp1);
        m->backColorSet = true;
        m->invalidate();
        return MRFROMLONG(TRUE);
    case MLM_QUERYCHANGED:
        return MRFROMLONG(m->changed);
    case MLM_SETCHANGED: {
        bool old = m->changed;
        m->changed = LONGFROMMP(mp1) != 0;
        return MRFROMLONG(old);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerMleClass() {
    registerSystemClass(WC_MLE, mleProc, CS_SIZEREDRAW, kvui::kControlWords);
}

} // namespace kvwin
