// The numeric spin button: an inner entry field (owned by the spin button, so its notifications
// and WM_CONTROLPOINTER come here) and two arrows; the value stays within the limits.

#include <charconv>

#include "platform/ctlclasses.h"
#include "platform/uistyle.h"

namespace kvctl {

namespace {

// Width in pixels of the arrow column at the right edge; the entry field gets the rest, and
// painting, sizing and the click hit test all split the window at this same line.
constexpr LONG kArrowWidth = 14;

// Per-window state, created in WM_CREATE and freed in WM_DESTROY. value is the last accepted
// number: the entry's text can differ from it until a spin or SPBM_QUERYVALUE reads the text back.
// Limits start at 0..100.
struct SpinState {
    HWND entry = 0;
    // The entry field's procedure before subclassing, to which numericEntryProc forwards every
    // message it does not refuse.
    PFNWP entryProcPrev = nullptr;
    LONG value = 0;
    LONG lower = 0;
    LONG upper = 100;
};

// Accepts only spaces around the number (not tabs), an optional leading '+', and nothing after the
// digits. Examples: " +42 " gives 42, "12a" and "+" fail. out is written only on success.
bool parseLong(const std::string& text, LONG& out) {
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    // An empty or all-space text fails here; e is used only after this check, because it is also
    // npos in that case.
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+') ++first;
    long long v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    // Parsing into long long lets a value outside the 32-bit range be refused instead of wrapped
    // by the narrowing cast.
    if (ec != std::errc() || p != last || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<LONG>(v);
    return true;
}

// With SPBS_PADWITHZEROS the digits are padded to the width of the larger limit's magnitude, with
// the sign kept in front. Example: limits -5..250, value 7 gives "007" and value -3 gives "-003".
void showValue(HWND hwnd, SpinState& s) {
    if (!s.entry) return;
    std::string t = std::to_string(s.value);
    if (kvui::styleOf(hwnd) & SPBS_PADWITHZEROS) {
        const size_t digits = std::to_string(std::max(std::abs(s.lower), std::abs(s.upper))).size();
        const bool neg = s.value < 0;
        // The value is widened before std::abs, so the magnitude of the most negative LONG can be
        // taken.
        std::string d = std::to_string(std::abs(static_cast<long long>(s.value)));
        if (d.size() < digits) d.insert(0, digits - d.size(), '0');
        t = (neg ? "-" : "") + d;
    }
    WinSetWindowText(s.entry, t.c_str());
}

// Text the user typed counts as the starting point when it parses, even if it lies outside the
// limits. Otherwise the stored value is used. The sum is taken in long long, so adding steps
// cannot overflow.
void spin(HWND hwnd, SpinState& s, LONG steps) {
    LONG v = s.value;
    if (!parseLong(kvui::textOf(s.entry), v)) v = s.value;
    long long n = static_cast<long long>(v) + steps;
    // Past a limit the value wraps to the other one, as the old control did.
    if (n > s.upper) n = steps > 1 ? s.upper : s.lower;
    if (n < s.lower) n = steps < -1 ? s.lower : s.upper;
    s.value = static_cast<LONG>(n);
    showValue(hwnd, s);
    // The owner gets the new value in mp2; the direction comes from the sign of steps.
    kvui::notify(hwnd, steps > 0 ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMLONG(s.value));
}

// The inner entry field refuses what is not part of a number in a numeric-only spin button.
MRESULT numericEntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The entry is a child of the spin button, so its parent's state holds the previous procedure.
    HWND spinWnd = WinQueryWindow(hwnd, QW_PARENT);
    SpinState* s = kvui::stateOf<SpinState>(spinWnd);
    // Falls back to the layer's entry procedure when the spin button has no state or no previous
    // procedure is stored yet.
    PFNWP prev = s && s->entryProcPrev ? s->entryProcPrev : entryProc;
    if (msg == WM_CHAR && (kvui::styleOf(spinWnd) & SPBS_NUMERICONLY)) {
        const USHORT fl = SHORT1FROMMP(mp1);
        const USHORT ch = SHORT1FROMMP(mp2);
        // Only typed characters are filtered: key releases, Ctrl or Alt chords, virtual keys and
        // control characters below 32 pass, so editing keys still work. Digits and '-' pass too. A
        // '+', which parseLong would accept, is refused.
        if ((fl & KC_CHAR) && !(fl & (KC_KEYUP | KC_CTRL | KC_ALT | KC_VIRTUALKEY)) && ch >= 32 &&
            !(ch >= '0' && ch <= '9') && ch != '-') {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            // Answering TRUE marks the key as handled, so the previous procedure never inserts the
            // character.
            return reinterpret_cast<MRESULT>(TRUE);
        }
    }
    return prev(hwnd, msg, mp1, mp2);
}

// Only the arrow column is painted here; the entry child covers the rest of the window.
void paintSpin(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    kvui::prepare(hps, hwnd);
    const RECTL arrows{rc.xRight - kArrowWidth, rc.yBottom, rc.xRight, rc.yTop};
    // PM's y axis grows upward, so the up arrow is the half above mid.
    const LONG mid = (rc.yBottom + rc.yTop) / 2;
    const LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
    const LONG ink = WinIsWindowEnabled(hwnd)
                         ? WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0)
                         : WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
    const RECTL up{arrows.xLeft, mid, arrows.xRight, arrows.yTop};
    const RECTL down{arrows.xLeft, arrows.yBottom, arrows.xRight, mid};
    for (const RECTL& r : {up, down}) {
        kvui::fill(hps, r, face);
        kvui::edge(hps, r, false);
    }
    // Small triangles.
    const LONG cx = (arrows.xLeft + arrows.xRight) / 2;
    // The triangle height is half the up half's height, held between 1 and 4. Example: a control
    // 20 high has a 10-pixel half, which gives 5, capped to 4.
    const LONG h = std::max<LONG>(std::min<LONG>((up.yTop - up.yBottom) / 2, 4), 1);
    for (LONG i = 0; i < h; ++i) {
        // Each triangle is vertically centred. For the up triangle, row i is 2*(h-1-i)+1 wide,
        // widest at the bottom; with h = 4 the rows are 7, 5, 3 and 1 wide. The down triangle is
        // the mirror image, 2i+1 wide.
        const LONG yu = up.yBottom + (up.yTop - up.yBottom - h) / 2 + i;
        kvui::fill(hps, {cx - (h - 1 - i), yu, cx + (h - i), yu + 1}, ink);
        const LONG yd = down.yBottom + (down.yTop - down.yBottom - h) / 2 + i;
        kvui::fill(hps, {cx - i, yd, cx + i + 1, yd + 1}, ink);
    }
    WinEndPaint(hps);
}

} // namespace

MRESULT spinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SpinState* s = kvui::stateOf<SpinState>(hwnd);
    // Without state only WM_CREATE is handled; messages before creation or after WM_DESTROY go to
    // the default procedure.
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: {
        s = kvui::attachState<SpinState>(hwnd);
        const CREATESTRUCT* cs = static_cast<const CREATESTRUCT*>(mp2);
        // Without a CREATESTRUCT the entry starts with zero size, and WM_SIZE fixes it later.
        const LONG cx = cs ? cs->cx : 0, cy = cs ? cs->cy : 0;
        ULONG entryStyle = WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL;
        if (cs && (cs->flStyle & SPBS_READONLY)) entryStyle |= ES_READONLY;
        // The spin button is both parent and owner of the entry, which carries the spin button's
        // id, so the entry's WM_CONTROL and WM_CONTROLPOINTER come to spinProc.
        s->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, "", entryStyle, 0, 0,
                                   std::max<LONG>(cx - kArrowWidth, 0), cy, hwnd, HWND_TOP,
                                   cs ? cs->id : 0, nullptr, nullptr);
        if (s->entry) {
            s->entryProcPrev = WinSubclassWindow(s->entry, numericEntryProc);
            showValue(hwnd, *s);
            // Querying clears the entry's changed flag, so the initial text does not read as a
            // user edit.
            WinSendMsg(s->entry, EM_QUERYCHANGED, nullptr, nullptr);
        }
        return nullptr;
    }
    case WM_DESTROY:
        // Freeing the state makes any later message take the default path at the top.
        kvui::detachState<SpinState>(hwnd);
        return nullptr;
    case WM_SIZE:
        // mp2 carries the new width and height; the entry keeps the window's height and loses the
        // arrow column's width, never going below 0.
        if (s->entry)
            WinSetWindowPos(s->entry, 0, 0, 0,
                            std::max<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp2)) - kArrowWidth, 0),
                            static_cast<SHORT>(SHORT2FROMMP(mp2)), SWP_SIZE | SWP_MOVE);
        return nullptr;
    case WM_PAINT:
        paintSpin(hwnd);
        return nullptr;
    case WM_ENABLE:
        // The entry field is the spin button's own part: it takes no typing and shows the
        // disabled text while the spin button is disabled.
        if (s->entry) WinEnableWindow(s->entry, SHORT1FROMMP(mp1) ? TRUE : FALSE);
        // Repainting switches the arrows between the text and disabled colours.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
        // The focus belongs in the entry field.
        if (SHORT1FROMMP(mp2) && s->entry) WinSetFocus(HWND_DESKTOP, s->entry);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        // Text set on or queried from the spin button goes to the entry field.
        if (s->entry) return WinSendMsg(s->entry, msg, mp1, mp2);
        break;
    case WM_QUERYWINDOWPARAMS:
        if (s->entry) return WinSendMsg(s->entry, msg, mp1, mp2);
        break;
    case WM_CONTROL:
        // The entry field's notifications, as the spin button's own.
        if (HWNDFROMMP(mp2) == s->entry || SHORT1FROMMP(mp1) == kvui::idOf(hwnd)) {
            const USHORT code = SHORT2FROMMP(mp1);
            if (code == EN_CHANGE) kvui::notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd));
            if (code == EN_SETFOCUS) kvui::notify(hwnd, SPBN_SETFOCUS, MPFROMHWND(hwnd));
            if (code == EN_KILLFOCUS) kvui::notify(hwnd, SPBN_KILLFOCUS, MPFROMHWND(hwnd));
        }
        return nullptr;
    case WM_CONTROLPOINTER:
        // The inner field's pointer question, asked again with the spin button's own id.
        if (HWND owner = kvui::ownerOf(hwnd))
            return WinSendMsg(owner, WM_CONTROLPOINTER,
                              MPFROMSHORT(static_cast<SHORT>(kvui::idOf(hwnd))), mp2);
        return mp2;
    case WM_CHAR: {
        const USHORT fl = SHORT1FROMMP(mp1);
        // Only VK_UP and VK_DOWN presses are taken. In a read-only spin button they are still
        // swallowed, so they do not reach the dialog.
        if ((fl & KC_VIRTUALKEY) && !(fl & KC_KEYUP)) {
            const USHORT vk = SHORT2FROMMP(mp2);
            if (vk == VK_UP || vk == VK_DOWN) {
                if (!(kvui::styleOf(hwnd) & SPBS_READONLY)) spin(hwnd, *s, vk == VK_UP ? 1 : -1);
                return reinterpret_cast<MRESULT>(TRUE);
            }
        }
        break;
    }
    case WM_BUTTON1DOWN: {
        WinDefWindowProc(hwnd, msg, mp1, mp2); // activates the frame
        RECTL rc{};
        WinQueryWindowRect(hwnd, &rc);
        const SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        const SHORT y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        // A click in the arrow column spins one step and ends the spin at once. A click elsewhere,
        // or on a read-only button, is still answered TRUE.
        if (x >= rc.xRight - kArrowWidth && !(kvui::styleOf(hwnd) & SPBS_READONLY)) {
            if (s->entry) WinSetFocus(HWND_DESKTOP, s->entry);
            spin(hwnd, *s, y >= (rc.yTop + rc.yBottom) / 2 ? 1 : -1);
            kvui::notify(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
        }
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_MOUSEMOVE:
        // Asks the owner which pointer to show.
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case SPBM_SETLIMITS:
        // mp1 is the upper limit and mp2 the lower. Reversed limits are swapped (10 and 5 become
        // 5..10), and the value is clamped into them and shown.
        s->upper = LONGFROMMP(mp1);
        s->lower = LONGFROMMP(mp2);
        if (s->upper < s->lower) std::swap(s->upper, s->lower);
        s->value = std::clamp(s->value, s->lower, s->upper);
        showValue(hwnd, *s);
        return reinterpret_cast<MRESULT>(TRUE);
    case SPBM_OVERRIDESETLIMITS:
        // Unlike SPBM_SETLIMITS, this keeps the limits as given and leaves the value and its
        // display untouched.
        s->upper = LONGFROMMP(mp1);
        s->lower = LONGFROMMP(mp2);
        return reinterpret_cast<MRESULT>(TRUE);
    case SPBM_QUERYLIMITS:
        // Either output pointer may be null and is then skipped.
        if (LONG* up = static_cast<LONG*>(mp1)) *up = s->upper;
        if (LONG* low = static_cast<LONG*>(mp2)) *low = s->lower;
        return reinterpret_cast<MRESULT>(TRUE);
    case SPBM_SETCURRENTVALUE: {
        const LONG v = LONGFROMMP(mp1);
        // An out-of-range value is refused with FALSE and the old value kept.
        if (v < s->lower || v > s->upper) return nullptr;
        s->value = v;
        showValue(hwnd, *s);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case SPBM_SETTEXTLIMIT:
        if (s->entry) WinSendMsg(s->entry, EM_SETTEXTLIMIT, mp1, nullptr);
        return reinterpret_cast<MRESULT>(TRUE);
    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
        // A count of zero or less still spins one step.
        const LONG steps = std::max<LONG>(LONGFROMMP(mp1), 1);
        spin(hwnd, *s, msg == SPBM_SPINUP ? steps : -steps);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case SPBM_QUERYVALUE: {
        // The text when it is a number within the limits; otherwise FALSE and the value kept.
        const USHORT how = SHORT2FROMMP(mp2);
        LONG v = 0;
        const bool valid =
            s->entry && parseLong(kvui::textOf(s->entry), v) && v >= s->lower && v <= s->upper;
        if (valid && how != SPBQ_DONOTUPDATE) s->value = v;
        if (!valid && how == SPBQ_ALWAYSUPDATE) showValue(hwnd, *s);
        if (LONG* out = static_cast<LONG*>(mp1)) *out = valid ? v : s->value;
        return reinterpret_cast<MRESULT>(valid ? TRUE : FALSE);
    }
    case WM_QUERYDLGCODE:
        // Dialog navigation treats the spin button as an entry field.
        return MRFROMLONG(DLGC_ENTRYFIELD);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace kvctl
