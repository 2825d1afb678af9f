// The multi-line edit class (WC_MLE): a text of lines ended by "\n", moved in and out through the
// program's import/export buffer, with a text limit, a read-only mode for the user, a selection,
// word wrap (MLS_WORDWRAP) or sideways scrolling with an optional scroll bar (MLS_HSCROLL),
// scrolling by first line, the clipboard, and MLN_ notifications to the owner.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ctlclasses.h"
#include "platform/mleline.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

constexpr LONG kDefaultLimit = 4096;

// A space on the window for measuring text outside painting, released when done. Painting uses
// a fresh space too, so both measure in the same font.
class MeasuringPs {
public:
    explicit MeasuringPs(HWND hwnd) : hps_(WinGetPS(hwnd)) {}
    ~MeasuringPs() {
        if (hps_) WinReleasePS(hps_);
    }
    MeasuringPs(const MeasuringPs&) = delete;
    MeasuringPs& operator=(const MeasuringPs&) = delete;
    HPS get() const { return hps_; }

private:
    HPS hps_;
};

// Blanks between words, for the moves by word: a line end parts words too.
bool isWordGap(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The text lies in display lines: each line of the text, broken further at the field's width under
// MLS_WORDWRAP. A final line end opens an empty display line, where the caret stands after it.
// Without word wrap, a line wider than the field scrolls sideways (xOffset) to keep the
// caret in sight. The caret's position at the break of a wrapped line is both the end of one
// display line and the start of the next: `trailing` tells that it shows at the end.
struct Mle {
    HWND hwnd = 0;
    std::string text;
    std::vector<size_t> starts{0}; // where each display line begins
    char* buffer = nullptr;
    ULONG bufferSize = 0;
    ULONG format = MLFIE_CFTEXT;
    LONG limit = kDefaultLimit;
    bool readOnly = false;
    bool changed = false;
    bool focused = false;
    size_t anchor = 0;
    size_t cursor = 0;
    bool trailing = false; // the caret shows at the end of the display line before cursor's
    LONG goalX = -1;       // where Up and Down aim, kept while they repeat; -1: the caret's x
    LONG firstLine = 0;
    LONG xOffset = 0;    // pixels of the lines scrolled out at the left
    LONG widest = -1;    // the widest display line, -1 until measured again
    LONG textColor = -1; // colour index; -1 with colorSet false: the presentation parameters
    LONG backColor = -1;
    bool textColorSet = false;
    bool backColorSet = false;
    // What button 1 holds while it is down in the field: the text (a selection), or a thumb.
    enum class Held { text, vertThumb, horzThumb } held = Held::text;
    LONG grab = 0; // from the held thumb's top (left) to the pointer

    ULONG style() const { return WinQueryWindowULong(hwnd, QWL_STYLE); }
    bool wraps() const { return style() & MLS_WORDWRAP; }

    // Lays out the display lines of the text's lines from the one beginning at from through the
    // one that holds to, measured in a space on the field under word wrap.
    std::vector<size_t> layOut(size_t from, size_t to) const {
        const LONG width = wrapWidth();
        if (!wraps() || width <= 0) return mleDisplayLines(text, from, to, nullptr);
        MeasuringPs ps(hwnd);
        return mleDisplayLines(text, from, to, [&](std::string_view rest) {
            return MleLineLayout(ps.get(), rest).fitted(width);
        });
    }
    // Lays the whole text out again in display lines.
    void reindex() {
        starts = layOut(0, text.size());
        widest = -1;
        firstLine = std::clamp<LONG>(firstLine, 0, lineCount() - 1);
    }
    // Lays out again only the lines an edit went into: [from, from + count) of the text before it
    // became [from, from + added).
    void relayoutEdit(size_t from, size_t count, size_t added) {
        const auto [lineStart, to] = mleEditedLines(text, from, added);
        mleReplaceDisplayLines(starts, text, from, count, added, layOut(lineStart, to));
        firstLine = std::clamp<LONG>(firstLine, 0, lineCount() - 1);
    }
    // Lays the text out again for a new width, keeping the first character shown at the top.
    void relayout() {
        const size_t top = starts[firstLine];
        reindex();
        firstLine = lineOf(top);
        clampXOffset();
        invalidate();
    }
    LONG lineCount() const { return static_cast<LONG>(starts.size()); }
    // The lines the line messages count: the empty line after a final line end is not one of
    // them.
    LONG countedLines() const {
        return lineCount() - (!text.empty() && text.back() == '\n' ? 1 : 0);
    }
    // A position's line as the line messages count them.
    LONG countedLineOf(size_t pos) const {
        return std::min(lineOf(std::min(pos, text.size())), countedLines() - 1);
    }
    LONG lineOf(size_t pos) const {
        auto it = std::upper_bound(starts.begin(), starts.end(), pos);
        return static_cast<LONG>(it - starts.begin()) - 1;
    }
    // Length of the display line, its line end included.
    size_t lineLength(LONG line) const {
        if (line < 0 || line >= lineCount()) return 0;
        size_t end = line + 1 < lineCount() ? starts[line + 1] : text.size();
        return end - starts[line];
    }
    size_t lineEndNoBreak(LONG line) const {
        size_t end = starts[line] + lineLength(line);
        return end > starts[line] && text[end - 1] == '\n' ? end - 1 : end;
    }
    // True when the display line goes on in the next one (word wrap broke it).
    bool wrapsOn(LONG line) const {
        return line + 1 < lineCount() && text[starts[line + 1] - 1] != '\n';
    }
    std::string_view lineText(LONG line) const {
        return std::string_view(text.data() + starts[line], lineEndNoBreak(line) - starts[line]);
    }
    LONG caretLine() const {
        const LONG line = lineOf(cursor);
        return trailing && line > 0 && cursor == starts[line] && wrapsOn(line - 1) ? line - 1
                                                                                   : line;
    }
    LONG caretX(HPS hps) const {
        const LONG line = caretLine();
        return MleLineLayout(hps, lineText(line)).xOf(cursor - starts[line]);
    }
    // The position of a display line nearest to x (from the line's left), and whether it shows
    // at the line's end rather than at the next line's start.
    std::pair<size_t, bool> placeOnLine(HPS hps, LONG line, LONG x) const {
        line = std::clamp<LONG>(line, 0, lineCount() - 1);
        const size_t pos = starts[line] + MleLineLayout(hps, lineText(line)).indexAt(x);
        return {pos, wrapsOn(line) && pos == lineEndNoBreak(line)};
    }

    RECTL rect() const {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        return r;
    }
    bool hasStrip() const { return style() & MLS_VSCROLL; }
    bool hasHorzStrip() const { return style() & MLS_HSCROLL; }
    RECTL stripRect() const {
        RECTL r = rect();
        const LONG below = hasHorzStrip() ? kvui::kScrollWidth : 0;
        return RECTL{r.xRight - 1 - kvui::kScrollWidth, r.yBottom + 1 + below, r.xRight - 1,
                     r.yTop - 1};
    }
    RECTL horzStripRect() const {
        RECTL r = rect();
        const LONG beside = hasStrip() ? kvui::kScrollWidth : 0;
        return RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1 - beside,
                     r.yBottom + 1 + kvui::kScrollWidth};
    }
    RECTL textArea() const {
        RECTL r = rect();
        RECTL a{r.xLeft + 3, r.yBottom + 2, r.xRight - 2, r.yTop - 2};
        if (hasStrip()) a.xRight -= kvui::kScrollWidth;
        if (hasHorzStrip()) a.yBottom += kvui::kScrollWidth;
        return a;
    }
    LONG areaWidth() const {
        RECTL a = textArea();
        return a.xRight - a.xLeft;
    }
    // The widest a wrapped display line may be: one column stays free for the caret after it.
    LONG wrapWidth() const { return areaWidth() - 1; }
    LONG visibleLines() const {
        RECTL a = textArea();
        return std::max<LONG>(1, (a.yTop - a.yBottom) / kvui::rowHeight());
    }
    bool userMayEdit() const { return !readOnly && !(style() & MLS_READONLY); }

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
        trailing = false;
        const LONG widestBefore = widest;
        relayoutEdit(from, count, s.size());
        widest = -1;
        // An insertion that splits no line (no line break, or at a line's end, as a log grows)
        // narrows no line: only the lines it went into are measured, not the whole text again.
        const size_t after = from + s.size();
        if (count == 0 && widestBefore >= 0 && !wraps() &&
            (s.find('\n') == std::string::npos || after == text.size() || text[after] == '\n')) {
            MeasuringPs ps(hwnd);
            LONG measured = widestBefore;
            for (LONG line = lineOf(from), last = lineOf(after); line <= last; ++line)
                measured = std::max(measured, MleLineLayout(ps.get(), lineText(line)).width());
            widest = measured;
        }
        // Only a removal can narrow the widest line; a log growing line by line while scrolled
        // sideways is not measured whole at every line.
        if (count > 0) clampXOffset();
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

    // The widest display line, measured once after each change of the text.
    LONG widestLine(HPS hps) {
        if (widest < 0) {
            widest = 0;
            for (LONG line = 0; line < lineCount(); ++line)
                widest = std::max(widest, MleLineLayout(hps, lineText(line)).width());
        }
        return widest;
    }
    // How far the view may scroll sideways: until the end of the widest line, and the caret
    // after it, show at the right. Wrapped lines never need it.
    LONG maxXOffset(HPS hps) {
        return wraps() ? 0 : std::max<LONG>(0, widestLine(hps) + 1 - areaWidth());
    }
    void setXOffset(LONG x) {
        if (x == xOffset) return;
        xOffset = x;
        invalidate();
        notify(MLN_HSCROLL);
    }
    // Keeps the view from scrolling past the widest line after the text or the field shrank.
    void clampXOffset() {
        if (xOffset <= 0) return;
        MeasuringPs ps(hwnd);
        setXOffset(std::min(xOffset, maxXOffset(ps.get())));
    }

    // Scrolls the caret into sight: its line, and sideways its column, with a quarter of the
    // field's width of what lies beyond it in the direction it went when the text goes on.
    void showCursor() {
        const LONG line = caretLine();
        if (line < firstLine) setFirstLine(line);
        if (line >= firstLine + visibleLines()) setFirstLine(line - visibleLines() + 1);
        if (wraps()) {
            setXOffset(0);
            return;
        }
        MeasuringPs ps(hwnd);
        const LONG x = caretX(ps.get());
        const LONG width = areaWidth();
        if (x < xOffset)
            setXOffset(std::max<LONG>(0, x - width / 4));
        else if (x + 1 > xOffset + width)
            setXOffset(std::min(x + 1 - width + width / 4, maxXOffset(ps.get())));
    }
    void moveTo(size_t pos, bool extend, bool atLineEnd = false) {
        cursor = std::min(pos, text.size());
        trailing = atLineEnd;
        goalX = -1;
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
        if (style() & MLS_BORDER) kvui::frame(hps, r, c.border);
        if (hasStrip())
            kvui::drawScrollStrip(hps, stripRect(), lineCount(), visibleLines(), firstLine, c);
        if (hasHorzStrip()) {
            const LONG total = wraps() ? 0 : widestLine(hps) + 1;
            kvui::drawHorzScrollStrip(hps, horzStripRect(), total, areaWidth(), xOffset, c);
        }
        RECTL a = textArea();
        // The lines and the caret stay inside the text area, whatever their width: nothing of
        // them reaches the border, the scroll bars or the windows around.
        GpiIntersectClipRectangle(hps, &a);
        const LONG left = a.xLeft - xOffset;
        LONG h = kvui::rowHeight();
        size_t selFrom = std::min(anchor, cursor);
        size_t selTo = std::max(anchor, cursor);
        const LONG caretAt = focused ? caretLine() : -1;
        for (LONG k = 0; k < visibleLines() + 1 && firstLine + k < lineCount(); ++k) {
            LONG line = firstLine + k;
            size_t from = starts[line];
            size_t end = lineEndNoBreak(line);
            std::string_view s = lineText(line);
            LONG yTop = a.yTop - k * h;
            LONG base = yTop - h + kvui::rowBaseline();
            size_t a0 = std::clamp(selFrom, from, end) - from;
            size_t a1 = std::clamp(selTo, from, end) - from;
            const MleLineLayout layout(hps, s);
            layout.draw(left, base, 0, s.size(), c.fore);
            if (a1 > a0) {
                // The selected part again, in the highlight colours.
                LONG x0 = left + layout.xOf(a0);
                LONG x1 = left + layout.xOf(a1);
                kvui::fill(hps, RECTL{x0, yTop - h, x1, yTop}, c.hiliteBack);
                layout.draw(left, base, a0, a1, c.hiliteFore);
            }
            if (line == caretAt) {
                LONG x = left + layout.xOf(std::min(cursor, end) - from);
                // Blanks hanging at a wrapped line's end may reach past the area: the caret
                // after them stays at its edge.
                if (wraps()) x = std::min(x, a.xRight - 1);
                kvui::fill(hps, RECTL{x, yTop - h, x + 1, yTop}, c.fore);
            }
        }
        WinEndPaint(hps);
    }

    // Button 1 holds a thumb, grab pixels from its top (vertical) or left (horizontal) edge to the
    // pointer: until it is let go, the thumb follows the pointer and the view the thumb.
    void holdThumb(Held thumb, LONG grabbed) {
        held = thumb;
        grab = grabbed;
        WinSetCapture(HWND_DESKTOP, hwnd);
    }
    void dragThumb(POINTL pt) {
        if (held == Held::vertThumb) {
            setFirstLine(
                kvui::scrollFirstAt(stripRect(), lineCount(), visibleLines(), pt.y + grab));
        } else if (held == Held::horzThumb) {
            MeasuringPs ps(hwnd);
            const LONG width = areaWidth();
            const LONG max = maxXOffset(ps.get());
            setXOffset(std::clamp<LONG>(
                kvui::horzScrollFirstAt(horzStripRect(), max + width, width, pt.x - grab), 0, max));
        }
    }

    // The text position nearest to a point, and whether it shows at a wrapped line's end.
    std::pair<size_t, bool> posAt(POINTL pt) {
        RECTL a = textArea();
        const LONG h = kvui::rowHeight();
        const LONG below = a.yTop - 1 - pt.y; // rows above the area count back from firstLine
        const LONG line = firstLine + (below >= 0 ? below / h : -((h - 1 - below) / h));
        MeasuringPs ps(hwnd);
        return placeOnLine(ps.get(), line, pt.x - a.xLeft + xOffset);
    }

    size_t selFrom() const { return std::min(anchor, cursor); }
    size_t selLength() const { return std::max(anchor, cursor) - selFrom(); }
    // Puts the selection on the clipboard with the text's own line ends ("\r\n" there, as in
    // CF_TEXT), not the breaks word wrap shows; answers its length (0: nothing selected).
    LONG copy() {
        const size_t n = selLength();
        if (!n) return 0;
        std::string out;
        for (char c : std::string_view(text).substr(selFrom(), n)) {
            if (c == '\n') out += '\r';
            out += c;
        }
        kvctl::ctlSetClipboardText(out);
        return static_cast<LONG>(n);
    }
    // Deletes the selection when the user may edit; answers the characters deleted.
    LONG clearSelection() {
        const size_t from = selFrom(), n = selLength();
        if (!n || !userMayEdit() || !replace(from, n, "")) return 0;
        moveTo(from, false);
        return static_cast<LONG>(n);
    }
    // Puts the clipboard's text in place of the selection when the user may edit, the caret
    // after it; answers the characters inserted (0 also when the text limit refused them).
    LONG paste() {
        std::string clip;
        if (!userMayEdit() || !kvctl::ctlClipboardText(clip)) return 0;
        std::string in;
        for (size_t i = 0; i < clip.size(); ++i) {
            if (clip[i] == '\r') {
                // "\r\n" and a lone "\r" both end a line.
                if (i + 1 < clip.size() && clip[i + 1] == '\n') continue;
                in += '\n';
            } else {
                in += clip[i];
            }
        }
        const size_t from = selFrom();
        if (in.empty() || !replace(from, selLength(), in)) return 0;
        moveTo(from + in.size(), false);
        return static_cast<LONG>(in.size());
    }
    // The start of the word after pos (the text's end after the last), and of the word before
    // it or that it lies in (the text's start before the first).
    size_t nextWord(size_t pos) const {
        while (pos < text.size() && !isWordGap(text[pos])) ++pos;
        while (pos < text.size() && isWordGap(text[pos])) ++pos;
        return pos;
    }
    size_t previousWord(size_t pos) const {
        while (pos > 0 && isWordGap(text[pos - 1])) --pos;
        while (pos > 0 && !isWordGap(text[pos - 1])) --pos;
        return pos;
    }

    MRESULT key(MPARAM mp1, MPARAM mp2) {
        USHORT kc = SHORT1FROMMP(mp1);
        if (kc & KC_KEYUP) return nullptr;
        bool shift = kc & KC_SHIFT;
        size_t selFrom = std::min(anchor, cursor);
        size_t selLen = std::max(anchor, cursor) - selFrom;
        if (kc & KC_VIRTUALKEY) {
            const LONG line = caretLine();
            // Up and Down keep to the x where they started, across lines too short to reach it.
            auto toLine = [&](LONG l) {
                MeasuringPs ps(hwnd);
                const LONG x = goalX >= 0 ? goalX : caretX(ps.get());
                const auto [pos, atEnd] = placeOnLine(ps.get(), l, x);
                moveTo(pos, shift, atEnd);
                goalX = x;
                return MRFROMLONG(TRUE);
            };
            switch (SHORT2FROMMP(mp2)) {
            case VK_LEFT:
                if (kc & KC_CTRL)
                    moveTo(previousWord(cursor), shift);
                else
                    moveTo(cursor ? cursor - 1 : 0, shift);
                return MRFROMLONG(TRUE);
            case VK_RIGHT:
                // From the end of a wrapped line, first to the start of the next.
                if (kc & KC_CTRL)
                    moveTo(nextWord(cursor), shift);
                else
                    moveTo(trailing ? cursor : cursor + 1, shift);
                return MRFROMLONG(TRUE);
            case VK_UP:
                return toLine(line - 1);
            case VK_DOWN:
                return toLine(line + 1);
            case VK_PAGEUP:
                return toLine(line - visibleLines());
            case VK_PAGEDOWN:
                return toLine(line + visibleLines());
            case VK_HOME:
                moveTo((kc & KC_CTRL) ? 0 : starts[line], shift);
                return MRFROMLONG(TRUE);
            case VK_END:
                if (kc & KC_CTRL)
                    moveTo(text.size(), shift);
                else
                    moveTo(lineEndNoBreak(line), shift, wrapsOn(line));
                return MRFROMLONG(TRUE);
            case VK_BACKSPACE:
                if (!userMayEdit()) return MRFROMLONG(TRUE);
                if (selLen) {
                    replace(selFrom, selLen, "");
                } else if (cursor) {
                    replace(cursor - 1, 1, "");
                }
                moveTo(cursor, false);
                return MRFROMLONG(TRUE);
            case VK_DELETE:
                if (shift) {
                    WinSendMsg(hwnd, MLM_CUT, nullptr, nullptr);
                    return MRFROMLONG(TRUE);
                }
                if (!userMayEdit()) return MRFROMLONG(TRUE);
                replace(selFrom, selLen ? selLen : 1, "");
                moveTo(cursor, false);
                return MRFROMLONG(TRUE);
            case VK_INSERT:
                if (shift || (kc & KC_CTRL)) {
                    WinSendMsg(hwnd, shift ? MLM_PASTE : MLM_COPY, nullptr, nullptr);
                    return MRFROMLONG(TRUE);
                }
                return nullptr;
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
        if ((kc & KC_CHAR) && (kc & KC_CTRL) && !(kc & KC_ALT)) {
            // The entry fields' clipboard keys.
            static constexpr std::pair<USHORT, ULONG> clipboardKeys[] = {
                {'c', MLM_COPY}, {'x', MLM_CUT}, {'v', MLM_PASTE}};
            for (const auto& [ch, msg] : clipboardKeys)
                if ((SHORT1FROMMP(mp2) | 0x20) == ch) {
                    WinSendMsg(hwnd, msg, nullptr, nullptr);
                    return MRFROMLONG(TRUE);
                }
            return nullptr;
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
        m->relayout();
        return nullptr;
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
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
            if (m->held == Mle::Held::text) {
                const auto [pos, atEnd] = m->posAt(kvui::mousePos(mp1));
                m->moveTo(pos, true, atEnd);
            } else {
                m->dragThumb(kvui::mousePos(mp1));
            }
        }
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        WinSetFocus(HWND_DESKTOP, hwnd);
        POINTL pt = kvui::mousePos(mp1);
        const RECTL strip = m->stripRect();
        const RECTL horz = m->horzStripRect();
        if (m->hasHorzStrip() && pt.y < horz.yTop) {
            // Arrows scroll by an average character, the trough by the field's width.
            bool page = false;
            MeasuringPs ps(hwnd);
            const LONG width = m->areaWidth();
            const LONG max = m->maxXOffset(ps.get());
            const auto [x0, x1] = kvui::horzScrollThumb(horz, max + width, width, m->xOffset);
            if (pt.x >= x0 && pt.x < x1) {
                m->holdThumb(Mle::Held::horzThumb, pt.x - x0);
                return MRFROMLONG(TRUE);
            }
            const int dir =
                kvui::horzScrollStripHit(horz, pt, max + width, width, m->xOffset, &page);
            if (pt.x < horz.xRight) {
                const LONG step = page ? width : kvui::defaultFont().aveWidth;
                m->setXOffset(std::clamp<LONG>(m->xOffset + dir * step, 0, max));
            }
            return MRFROMLONG(TRUE);
        }
        if (m->hasStrip() && pt.x >= strip.xLeft) {
            const auto [bottom, top] =
                kvui::scrollThumb(strip, m->lineCount(), m->visibleLines(), m->firstLine);
            if (pt.y >= bottom && pt.y < top) {
                m->holdThumb(Mle::Held::vertThumb, top - pt.y);
                return MRFROMLONG(TRUE);
            }
            // The trough pages towards the side of the thumb the press is on.
            bool page = false;
            int dir = kvui::scrollStripHit(strip, pt, &page);
            if (page && top > bottom) dir = pt.y >= top ? -1 : 1;
            m->setFirstLine(m->firstLine + dir * (page ? m->visibleLines() : 1));
            return MRFROMLONG(TRUE);
        }
        const auto [pos, atEnd] = m->posAt(pt);
        m->moveTo(pos, kvui::mouseKc(mp2) & KC_SHIFT, atEnd);
        m->held = Mle::Held::text;
        WinSetCapture(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
        m->held = Mle::Held::text;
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
        m->setXOffset(0);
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
        return MRFROMLONG(m->countedLines());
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
        return MRFROMLONG(
            static_cast<LONG>(m->lineLength(m->countedLineOf(static_cast<size_t>(pos)))));
    }
    case MLM_LINEFROMCHAR: {
        LONG pos = LONGFROMMP(mp1);
        if (pos < 0) pos = static_cast<LONG>(m->cursor);
        return MRFROMLONG(m->countedLineOf(static_cast<size_t>(pos)));
    }
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<LONG>(m->text.size()));
    case MLM_SETFIRSTCHAR: {
        LONG pos = std::max<LONG>(0, LONGFROMMP(mp1));
        m->setFirstLine(m->countedLineOf(static_cast<size_t>(pos)));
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
        m->trailing = false;
        m->goalX = -1;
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
    case MLM_COPY:
        return MRFROMLONG(m->copy());
    case MLM_CUT: {
        const LONG n = m->copy();
        return MRFROMLONG(n && m->clearSelection() ? n : 0);
    }
    case MLM_CLEAR:
        return MRFROMLONG(m->clearSelection());
    case MLM_PASTE:
        return MRFROMLONG(m->paste());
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
