// The entry field: one line of single-byte text with a selection, a text limit, scrolling and the
// clipboard. Pasting always goes through EM_PASTE sent to the field itself, and keys arrive as
// WM_CHAR, so that a subclass sees both.

#include <algorithm>
#include <cstring>

#include "platform/ctlclasses.h"
#include "platform/pmframewin.h"
#include "platform/uistyle.h"

namespace kvctl {

namespace {

struct EntryState {
    std::string text;
    size_t anchor = 0; // the fixed end of the selection
    size_t cursor = 0; // the moving end, where the cursor is
    size_t first = 0;  // the first character shown
    LONG limit = ENTRY_DEFAULT_LIMIT;
    bool readOnly = false;
    bool changed = false;
    bool focus = false;
    bool insertMode = true;
    bool dragging = false;

    size_t selStart() const { return std::min(anchor, cursor); }
    size_t selEnd() const { return std::max(anchor, cursor); }
};

// The margin's depth above and below the text: the full three pixels (edge and frame) where the
// font's whole height (ascender to descender) fits inside them, else a single pixel, so that a
// field of a template's usual height (the font's height) still shows underscores and descenders.
LONG verticalInset(HWND hwnd, const RECTL& rc) {
    if (!(kvui::styleOf(hwnd) & ES_MARGIN)) return 1;
    const kvui::Font font = kvui::fontOf(hwnd);
    return rc.yTop - rc.yBottom - 6 >= font.ascent + font.descent ? 3 : 1;
}

RECTL textArea(HWND hwnd) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const LONG inset = (kvui::styleOf(hwnd) & ES_MARGIN) ? 3 : 1;
    const LONG vertical = verticalInset(hwnd, rc);
    return {rc.xLeft + inset, rc.yBottom + vertical, rc.xRight - inset, rc.yTop - vertical};
}

// The baseline of the text in the area: the font's whole height centred where it fits, else the
// descender kept inside the area (the top of the tallest accents is what goes).
LONG baselineIn(const RECTL& area, const kvui::Font& font) {
    const LONG room = area.yTop - area.yBottom - (font.ascent + font.descent);
    return area.yBottom + std::max<LONG>(room / 2, 0) + font.descent;
}

// The margin as drawn: a sunken edge with a frame inside it, or where the field is too low for
// that, a one-pixel sunken line.
void drawMargin(HWND hwnd, HPS hps, const RECTL& rc) {
    if (verticalInset(hwnd, rc) == 3) {
        kvui::edge(hps, rc, true);
        kvui::frame(hps, {rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1},
                    WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    } else {
        kvui::edge(hps, rc, true, 1);
    }
}

std::string shown(HWND hwnd, const EntryState& s) {
    if (kvui::styleOf(hwnd) & ES_UNREADABLE) return std::string(s.text.size(), '*');
    return s.text;
}

void placeCursor(HWND hwnd, EntryState& s) {
    if (!s.focus) return;
    const RECTL area = textArea(hwnd);
    const std::string t = shown(hwnd, s);
    const LONG x =
        area.xLeft + kvui::measure(hwnd, std::string_view(t).substr(s.first, s.cursor - s.first));
    const kvui::Font font = kvui::fontOf(hwnd);
    const LONG h = std::min<LONG>(font.ascent + font.descent, area.yTop - area.yBottom);
    const LONG y = std::max(area.yBottom, baselineIn(area, font) - font.descent);
    WinCreateCursor(hwnd, x, y, s.insertMode ? 1 : 0, h, CURSOR_SOLID | CURSOR_FLASH, nullptr);
    WinShowCursor(hwnd, TRUE);
}

// Scrolls so that the cursor shows, then repaints.
void refresh(HWND hwnd, EntryState& s) {
    s.cursor = std::min(s.cursor, s.text.size());
    s.anchor = std::min(s.anchor, s.text.size());
    s.first = std::min(s.first, s.text.size());
    if (s.cursor < s.first) s.first = s.cursor;
    const RECTL area = textArea(hwnd);
    const LONG width = std::max<LONG>(area.xRight - area.xLeft - 1, 1);
    const std::string t = shown(hwnd, s);
    while (s.first < s.cursor &&
           kvui::measure(hwnd, std::string_view(t).substr(s.first, s.cursor - s.first)) > width)
        ++s.first;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (s.focus) {
        WinDestroyCursor(hwnd);
        placeCursor(hwnd, s);
    }
}

void edited(HWND hwnd, EntryState& s) {
    s.changed = true;
    refresh(hwnd, s);
    kvui::notify(hwnd, EN_CHANGE, reinterpret_cast<MPARAM>(hwnd));
}

// Replaces the selection by what fits of insert within the limit; false when nothing could go in.
bool replaceSelection(HWND hwnd, EntryState& s, std::string_view insert) {
    const size_t a = s.selStart(), b = s.selEnd();
    const size_t kept = s.text.size() - (b - a);
    const size_t room = s.limit > 0 && kept < static_cast<size_t>(s.limit)
                            ? static_cast<size_t>(s.limit) - kept
                            : 0;
    const size_t n = std::min(room, insert.size());
    if (n < insert.size()) kvui::notify(hwnd, EN_OVERFLOW, reinterpret_cast<MPARAM>(hwnd));
    if (n == 0 && a == b) return false;
    s.text.replace(a, b - a, insert.substr(0, n));
    s.cursor = s.anchor = a + n;
    edited(hwnd, s);
    return n > 0;
}

size_t indexAt(HWND hwnd, const EntryState& s, LONG x) {
    const RECTL area = textArea(hwnd);
    const std::string t = shown(hwnd, s);
    size_t i = s.first;
    LONG prev = 0;
    while (i < t.size()) {
        const LONG w = kvui::measure(hwnd, std::string_view(t).substr(s.first, i + 1 - s.first));
        if (area.xLeft + (prev + w) / 2 > x) break;
        prev = w;
        ++i;
    }
    return i;
}

void moveCursor(HWND hwnd, EntryState& s, size_t to, bool extend) {
    s.cursor = std::min(to, s.text.size());
    if (!extend) s.anchor = s.cursor;
    refresh(hwnd, s);
}

void paintEntry(HWND hwnd, EntryState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const kvui::Font font = kvui::prepare(hps, hwnd);
    const bool enabled = WinIsWindowEnabled(hwnd);
    kvui::fill(hps, rc, kvui::background(hwnd, SYSCLR_ENTRYFIELD));
    if (kvui::styleOf(hwnd) & ES_MARGIN) drawMargin(hwnd, hps, rc);
    const RECTL area = textArea(hwnd);
    const std::string t = shown(hwnd, s);
    const std::string_view visible = std::string_view(t).substr(std::min(s.first, t.size()));
    const LONG fore = enabled ? kvui::foreground(hwnd, SYSCLR_WINDOWTEXT)
                              : WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
    const LONG baseline = baselineIn(area, font);
    if (s.selStart() != s.selEnd() && s.focus) {
        const size_t a = std::max(s.selStart(), s.first), b = std::max(s.selEnd(), s.first);
        const LONG x0 = area.xLeft + kvui::textWidth(hps, visible.substr(0, a - s.first));
        const LONG x1 = area.xLeft + kvui::textWidth(hps, visible.substr(0, b - s.first));
        kvui::fill(hps,
                   {x0, baseline - font.descent, std::min(x1, area.xRight), baseline + font.ascent},
                   kvui::presColor(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX,
                                   SYSCLR_HILITEBACKGROUND));
    }
    GpiSetColor(hps, fore);
    // The text is drawn in pieces so that the selection shows in its own colour.
    LONG x = area.xLeft;
    auto piece = [&](size_t from, size_t to, LONG colour) {
        if (to <= from) return;
        std::string_view p = visible.substr(from - s.first, to - from);
        GpiSetColor(hps, colour);
        POINTL at{x, baseline};
        GpiCharStringAt(hps, &at, static_cast<LONG>(p.size()), p.data());
        x += kvui::textWidth(hps, p);
    };
    const size_t end = t.size();
    if (s.focus && s.selStart() != s.selEnd()) {
        const size_t a = std::clamp(s.selStart(), s.first, end);
        const size_t b = std::clamp(s.selEnd(), s.first, end);
        piece(s.first, a, fore);
        piece(a, b,
              kvui::presColor(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX,
                              SYSCLR_HILITEFOREGROUND));
        piece(b, end, fore);
    } else {
        piece(s.first, end, fore);
    }
    // Text running past the right edge is cut off by the margin.
    if (kvui::styleOf(hwnd) & ES_MARGIN) {
        const LONG vertical = verticalInset(hwnd, rc);
        kvui::fill(hps, {area.xRight, rc.yBottom + vertical, rc.xRight - 2, rc.yTop - vertical},
                   kvui::background(hwnd, SYSCLR_ENTRYFIELD));
        drawMargin(hwnd, hps, rc);
    }
    WinEndPaint(hps);
}

MRESULT setText(HWND hwnd, EntryState& s, const WNDPARAMS* wp) {
    if (!wp || !(wp->fsStatus & WPM_TEXT)) return reinterpret_cast<MRESULT>(TRUE);
    s.text.assign(wp->pszText ? wp->pszText : "",
                  wp->pszText ? strnlen(wp->pszText, wp->cchText) : 0);
    s.first = 0;
    s.cursor = s.anchor = 0;
    edited(hwnd, s);
    return reinterpret_cast<MRESULT>(TRUE);
}

MRESULT queryText(const EntryState& s, WNDPARAMS* wp) {
    if (!wp) return nullptr;
    if ((wp->fsStatus & WPM_TEXT) && wp->pszText && wp->cchText > 0) {
        const size_t n = std::min<size_t>(s.text.size(), wp->cchText - 1);
        std::memcpy(wp->pszText, s.text.data(), n);
        wp->pszText[n] = 0;
        wp->cchText = static_cast<ULONG>(n);
    } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(s.text.size());
    }
    if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
    if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
    return reinterpret_cast<MRESULT>(TRUE);
}

void copySelection(const EntryState& s) {
    if (s.selStart() != s.selEnd())
        ctlSetClipboardText(
            std::string_view(s.text).substr(s.selStart(), s.selEnd() - s.selStart()));
}

void deleteAround(HWND hwnd, EntryState& s, bool before) {
    if (s.selStart() == s.selEnd()) {
        if (before && s.cursor > 0)
            s.anchor = s.cursor - 1;
        else if (!before && s.cursor < s.text.size())
            s.anchor = s.cursor + 1;
        else
            return;
    }
    replaceSelection(hwnd, s, {});
}

// A key: TRUE when the field used it; keys it leaves (Tab, Enter, Escape, up and down...) go on
// to the owner.
bool onChar(HWND hwnd, EntryState& s, MPARAM mp1, MPARAM mp2) {
    const USHORT fl = SHORT1FROMMP(mp1);
    if (fl & KC_KEYUP) return false;
    const bool shift = fl & KC_SHIFT, ctrl = fl & KC_CTRL;
    if (fl & KC_VIRTUALKEY) {
        switch (SHORT2FROMMP(mp2)) {
        case VK_LEFT:
            moveCursor(hwnd, s, s.cursor > 0 ? s.cursor - 1 : 0, shift);
            return true;
        case VK_RIGHT:
            moveCursor(hwnd, s, s.cursor + 1, shift);
            return true;
        case VK_HOME:
            moveCursor(hwnd, s, 0, shift);
            return true;
        case VK_END:
            moveCursor(hwnd, s, s.text.size(), shift);
            return true;
        case VK_BACKSPACE:
            if (!s.readOnly) deleteAround(hwnd, s, true);
            return true;
        case VK_DELETE:
            if (shift) {
                WinSendMsg(hwnd, EM_CUT, nullptr, nullptr);
            } else if (!s.readOnly) {
                deleteAround(hwnd, s, false);
            }
            return true;
        case VK_INSERT:
            if (shift)
                WinSendMsg(hwnd, EM_PASTE, nullptr, nullptr);
            else if (ctrl)
                WinSendMsg(hwnd, EM_COPY, nullptr, nullptr);
            else
                s.insertMode = !s.insertMode;
            return true;
        case VK_SPACE:
            break;
        default:
            return false;
        }
    }
    if (!(fl & KC_CHAR) || (fl & KC_ALT)) return false;
    const USHORT ch = SHORT1FROMMP(mp2);
    if (ctrl) {
        switch (ch | 0x20) {
        case 'v':
            WinSendMsg(hwnd, EM_PASTE, nullptr, nullptr);
            return true;
        case 'c':
            WinSendMsg(hwnd, EM_COPY, nullptr, nullptr);
            return true;
        case 'x':
            WinSendMsg(hwnd, EM_CUT, nullptr, nullptr);
            return true;
        default:
            return false;
        }
    }
    if (ch < 32 || ch > 255 || ch == 127) return false;
    if (s.readOnly) return true;
    if (!s.insertMode && s.selStart() == s.selEnd() && s.cursor < s.text.size())
        s.anchor = s.cursor + 1;
    const char c = static_cast<char>(ch);
    replaceSelection(hwnd, s, std::string_view(&c, 1));
    return true;
}

void paste(HWND hwnd, EntryState& s) {
    if (s.readOnly) return;
    std::string clip;
    if (!ctlClipboardText(clip)) return;
    // One line of printable characters.
    std::string line;
    for (char c : clip) {
        if (c == '\n' || c == '\r') break;
        if (static_cast<unsigned char>(c) >= 32 && c != 127) line += c;
    }
    replaceSelection(hwnd, s, line);
}

} // namespace

MRESULT entryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EntryState* s = kvui::stateOf<EntryState>(hwnd);
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: {
        s = kvui::attachState<EntryState>(hwnd);
        const CREATESTRUCT* cs = static_cast<const CREATESTRUCT*>(mp2);
        if (cs && cs->pszText) s->text = cs->pszText;
        s->readOnly = cs && (cs->flStyle & ES_READONLY);
        return nullptr;
    }
    case WM_DESTROY:
        if (s->focus) WinDestroyCursor(hwnd);
        kvui::detachState<EntryState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paintEntry(hwnd, *s);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        return setText(hwnd, *s, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS:
        return queryText(*s, static_cast<WNDPARAMS*>(mp1));
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
    case WM_SIZE:
        refresh(hwnd, *s);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
        s->focus = SHORT1FROMMP(mp2) != 0;
        if (s->focus) {
            placeCursor(hwnd, *s);
        } else {
            WinDestroyCursor(hwnd);
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        kvui::notify(hwnd, s->focus ? EN_SETFOCUS : EN_KILLFOCUS, reinterpret_cast<MPARAM>(hwnd));
        return nullptr;
    case WM_CHAR:
        if (onChar(hwnd, *s, mp1, mp2)) return reinterpret_cast<MRESULT>(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN: {
        WinSetFocus(HWND_DESKTOP, hwnd);
        const size_t i = indexAt(hwnd, *s, static_cast<SHORT>(SHORT1FROMMP(mp1)));
        const bool extend = SHORT2FROMMP(mp2) & KC_SHIFT;
        s->dragging = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        moveCursor(hwnd, *s, i, extend);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_MOUSEMOVE:
        if (s->dragging)
            moveCursor(hwnd, *s, indexAt(hwnd, *s, static_cast<SHORT>(SHORT1FROMMP(mp1))), true);
        kvui::pointerMoved(hwnd, SPTR_TEXT);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1UP:
        if (s->dragging) {
            s->dragging = false;
            WinSetCapture(HWND_DESKTOP, 0);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1DBLCLK:
        s->anchor = 0;
        moveCursor(hwnd, *s, s->text.size(), true);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_PASTE:
        paste(hwnd, *s);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_COPY:
        copySelection(*s);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_CUT:
        copySelection(*s);
        if (!s->readOnly && s->selStart() != s->selEnd()) replaceSelection(hwnd, *s, {});
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_CLEAR:
        if (!s->readOnly && s->selStart() != s->selEnd()) replaceSelection(hwnd, *s, {});
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_SETSEL:
        s->anchor = std::min<size_t>(SHORT1FROMMP(mp1), s->text.size());
        moveCursor(hwnd, *s, SHORT2FROMMP(mp1), true);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_QUERYSEL:
        return MRFROM2SHORT(static_cast<SHORT>(s->selStart()), static_cast<SHORT>(s->selEnd()));
    case EM_SETTEXTLIMIT:
        s->limit = SHORT1FROMMP(mp1);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_QUERYCHANGED: {
        const bool was = s->changed;
        s->changed = false;
        return reinterpret_cast<MRESULT>(was ? TRUE : FALSE);
    }
    case EM_SETREADONLY: {
        const bool was = s->readOnly;
        s->readOnly = SHORT1FROMMP(mp1) != 0;
        WinSetWindowBits(hwnd, QWL_STYLE, s->readOnly ? ES_READONLY : 0, ES_READONLY);
        return reinterpret_cast<MRESULT>(was ? TRUE : FALSE);
    }
    case EM_QUERYREADONLY:
        return reinterpret_cast<MRESULT>(s->readOnly ? TRUE : FALSE);
    case EM_SETFIRSTCHAR:
        s->first = std::min<size_t>(SHORT1FROMMP(mp1), s->text.size());
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case EM_QUERYFIRSTCHAR:
        return MRFROMSHORT(static_cast<SHORT>(s->first));
    case EM_SETINSERTMODE: {
        const bool was = s->insertMode;
        s->insertMode = SHORT1FROMMP(mp1) != 0;
        return reinterpret_cast<MRESULT>(was ? TRUE : FALSE);
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool ctlClipboardText(std::string& out) {
    out.clear();
    if (!WinOpenClipbrd(0)) return false;
    if (const char* text = reinterpret_cast<const char*>(WinQueryClipbrdData(0, CF_TEXT)))
        out = text;
    WinCloseClipbrd(0);
    return !out.empty();
}

void ctlSetClipboardText(std::string_view text) {
    if (!WinOpenClipbrd(0)) return;
    WinEmptyClipbrd(0);
    const std::string copy(text);
    WinSetClipbrdData(0, reinterpret_cast<LHANDLE>(copy.c_str()), CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(0);
}

} // namespace kvctl
