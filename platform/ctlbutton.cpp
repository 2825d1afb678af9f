// Buttons: push buttons (the default one drawn heavier), user buttons painted by their owner,
// check boxes of two and three states and radio buttons.

#include <cmath>

#include "platform/ctlclasses.h"
#include "platform/uistyle.h"

namespace kvctl {

namespace {

// Implements the button window class, with a ButtonState attached at WM_CREATE holding the check
// value, the highlight and any press in progress. A mouse or space-key press highlights the
// button, and a completed release inside it, or BM_CLICK, goes to clicked. clicked posts
// WM_COMMAND to the owner for push and user buttons; for other kinds it advances the state of auto
// kinds, unchecks the other auto radio buttons of the group and notifies BN_CLICKED. paintButton
// draws each kind from the style and the state, while user buttons are filled and then left to
// their owner through BN_PAINT.
struct ButtonState {
    // 0 unchecked, 1 checked, 2 indeterminate; BM_SETCHECK allows 2 only for three-state kinds.
    USHORT check = 0;
    // Draws the button pressed; it is also set directly by BM_SETHILITE.
    bool hilite = false;
    bool mouseDown = false; // captured, waiting for the release
    // A space key-down was seen, so the matching key-up clicks.
    bool spaceDown = false;
    bool focus = false;
    // The fsState given in the last BN_PAINT, passed back as the previous state on the next one.
    ULONG userStateOld = 0;
};

ULONG kindOf(ULONG style) {
    // The low four style bits select the button kind.
    return style & 0x000F;
}

bool isPush(ULONG kind) {
    // User buttons act like push buttons for commands, default status and dialog codes.
    return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON;
}

bool isRadio(ULONG kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool isCheck(ULONG kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}

// The radio buttons of the group the button belongs to, in order (itself included).
std::vector<HWND> radioGroup(HWND hwnd) {
    std::vector<HWND> group;
    // Starts from the first item of the group, or from the button itself when none is found.
    HWND first = WinEnumDlgItem(WinQueryWindow(hwnd, QW_PARENT), hwnd, EDI_FIRSTGROUPITEM);
    HWND w = first ? first : hwnd;
    // Caps the walk at 1000 steps in case the enumeration never returns to the start.
    for (int guard = 0; w && guard < 1000; ++guard) {
        if (isRadio(kindOf(kvui::styleOf(w)))) {
            char cls[16] = {};
            WinQueryClassName(w, sizeof cls, cls);
            // Only windows of the button class are kept, besides having a radio style.
            if (std::string_view(cls) == WC_BUTTON) group.push_back(w);
        }
        HWND next = WinEnumDlgItem(WinQueryWindow(hwnd, QW_PARENT), w, EDI_NEXTGROUPITEM);
        // Stops when the enumeration ends or wraps back to the first item.
        if (!next || next == first) break;
        w = next;
    }
    return group;
}

// A radio button's indicator, round as Presentation Manager draws it: a ring of two pixels shaded
// as a sunken edge (dark above and to the left, light below and to the right), filled with inside,
// and a dot of ink in the middle when checked. Drawn row by row in runs of one colour.
void paintRadioIndicator(HPS hps, const RECTL& box, LONG inside, LONG ink, bool checked) {
    const double r = (box.xRight - box.xLeft) / 2.0;
    const double cx = box.xLeft + r, cy = box.yBottom + r;
    // For example, a 12-pixel box gives r = 6, a ring covering distances 4 to 6 and a dot of
    // radius 2.7.
    const double dot = r * 0.45;
    const LONG dark = kvui::sysRgb(SYSCLR_BUTTONDARK);
    const LONG light = kvui::sysRgb(SYSCLR_BUTTONLIGHT);
    for (LONG y = box.yBottom; y < box.yTop; ++y) {
        LONG runStart = box.xLeft, runColour = -1;
        auto flush = [&](LONG end) {
            if (runColour >= 0 && end > runStart)
                kvui::fill(hps, {runStart, y, end, y + 1}, runColour);
        };
        for (LONG x = box.xLeft; x < box.xRight; ++x) {
            // Distances are measured from pixel centres.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the circle stay unpainted and keep the background.
            LONG colour = -1;
            if (d <= r) {
                if (d > r - 2.0)
                    colour = dy - dx > 0 ? dark : light;
                else
                    colour = checked && d <= dot ? ink : inside;
            }
            // Consecutive pixels of one colour are merged into a single fill.
            if (colour != runColour) {
                flush(x);
                runStart = x;
                runColour = colour;
            }
        }
        flush(box.xRight);
    }
}

void paintButton(HWND hwnd, ButtonState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const kvui::Font font = kvui::prepare(hps, hwnd);
    const ULONG style = kvui::styleOf(hwnd);
    const ULONG kind = kindOf(style);
    const bool enabled = WinIsWindowEnabled(hwnd);
    const LONG fore = enabled ? kvui::foreground(hwnd, SYSCLR_WINDOWTEXT)
                              : WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
    const std::string text = kvui::textOf(hwnd);

    if (kind == BS_USERBUTTON) {
        kvui::fill(hps, rc, kvui::background(hwnd, SYSCLR_BUTTONMIDDLE));
        // The owner gets the current state together with the previous one, and draws the face in
        // its BN_PAINT handler.
        USERBUTTON ub{hwnd, hps, 0, s.userStateOld};
        if (s.hilite) ub.fsState |= BDS_HILITED;
        if (!enabled) ub.fsState |= BDS_DISABLED;
        if (style & BS_DEFAULT) ub.fsState |= BDS_DEFAULT;
        s.userStateOld = ub.fsState;
        kvui::notify(hwnd, BN_PAINT, &ub);
    } else if (kind == BS_PUSHBUTTON) {
        const LONG back = kvui::background(hwnd, SYSCLR_BUTTONMIDDLE);
        if (style & BS_NOBORDER) {
            kvui::fill(hps, rc, kvui::background(hwnd));
        } else {
            kvui::fill(hps, rc, back);
            RECTL face = rc;
            // A default button gets a one-pixel outer frame, and its face is inset by that pixel.
            if (style & BS_DEFAULT) {
                kvui::frame(hps, rc, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
                face = {rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1};
            }
            kvui::edge(hps, face, s.hilite, 2);
        }
        RECTL label = rc;
        // While pressed, the label moves one pixel right and one down, since y grows upward.
        if (s.hilite) WinOffsetRect(0, &label, 1, -1);
        const RECTL drawn =
            kvui::drawText(hps, font, label, text, DT_CENTER | DT_VCENTER | DT_MNEMONIC, fore);
        // The focus rectangle surrounds the drawn text with a 2-pixel margin, kept 3 pixels inside
        // the button's sides.
        if (s.focus)
            kvui::focusRect(hps, {std::max(rc.xLeft + 3, drawn.xLeft - 2), drawn.yBottom - 1,
                                  std::min(rc.xRight - 3, drawn.xRight + 2), drawn.yTop + 1});
    } else {
        kvui::fill(hps, rc, kvui::background(hwnd));
        // The indicator is a square two pixels shorter than the font, no taller than the button,
        // and centred vertically.
        const LONG box = std::min<LONG>(font.height - 2, rc.yTop - rc.yBottom);
        const LONG by = rc.yBottom + (rc.yTop - rc.yBottom - box) / 2;
        const RECTL mark{rc.xLeft, by, rc.xLeft + box, by + box};
        const LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
        // A pressed indicator is filled with the button face colour instead of the window colour.
        const LONG inside = s.hilite ? WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)
                                     : WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0);
        if (isRadio(kind)) {
            paintRadioIndicator(hps, mark, inside, ink, s.check != 0);
        } else {
            kvui::fill(hps, mark, inside);
            kvui::edge(hps, mark, true);
        }
        if (isRadio(kind)) {
            // The indicator shows the state already.
        } else if (s.check == 1) {
            // A check mark of two strokes.
            const LONG x0 = mark.xLeft + 2, y0 = mark.yBottom + box / 2;
            for (LONG i = 0; i < box / 3; ++i)
                kvui::fill(hps, {x0 + i, y0 - i - 1, x0 + i + 2, y0 - i + 1}, ink);
            const LONG x1 = x0 + box / 3, y1 = y0 - box / 3;
            for (LONG i = 0; x1 + i < mark.xRight - 2; ++i)
                kvui::fill(hps, {x1 + i, y1 + i, x1 + i + 2, y1 + i + 2}, ink);
        } else if (s.check == 2) {
            // The indeterminate state is a dark square inset 3 pixels.
            kvui::fill(hps, {mark.xLeft + 3, mark.yBottom + 3, mark.xRight - 3, mark.yTop - 3},
                       WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
        }
        const RECTL label{mark.xRight + 4, rc.yBottom, rc.xRight, rc.yTop};
        const RECTL drawn =
            kvui::drawText(hps, font, label, text, DT_LEFT | DT_VCENTER | DT_MNEMONIC, fore);
        if (s.focus)
            kvui::focusRect(hps, {drawn.xLeft - 2, drawn.yBottom - 1,
                                  std::min(rc.xRight, drawn.xRight + 2), drawn.yTop + 1});
    }
    WinEndPaint(hps);
}

void setCheck(HWND hwnd, ButtonState& s, USHORT state) {
    // Repaints only on a real change.
    if (s.check == state) return;
    s.check = state;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void setHilite(HWND hwnd, ButtonState& s, bool on) {
    if (s.hilite == on) return;
    s.hilite = on;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// What a completed press does.
void clicked(HWND hwnd, ButtonState& s) {
    const ULONG style = kvui::styleOf(hwnd);
    const ULONG kind = kindOf(style);
    // Push and user buttons post WM_COMMAND with the window id and return without BN_CLICKED.
    if (isPush(kind)) {
        if (HWND owner = kvui::ownerOf(hwnd))
            WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(kvui::idOf(hwnd))),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return;
    }
    // Toggles to 1 from 0 and to 0 from any other value, 2 included.
    if (kind == BS_AUTOCHECKBOX) setCheck(hwnd, s, s.check ? 0 : 1);
    // Cycles 0 to 1 to 2 and back to 0.
    if (kind == BS_AUTO3STATE) setCheck(hwnd, s, static_cast<USHORT>((s.check + 1) % 3));
    if (kind == BS_AUTORADIOBUTTON) {
        // Only the other auto radio buttons of the group are unchecked; plain radio buttons are
        // left as they are.
        for (HWND other : radioGroup(hwnd)) {
            if (other == hwnd) continue;
            if (kindOf(kvui::styleOf(other)) == BS_AUTORADIOBUTTON)
                WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        }
        setCheck(hwnd, s, 1);
    }
    // Every non-push kind notifies BN_CLICKED, including kinds whose state the press does not
    // change.
    kvui::notify(hwnd, BN_CLICKED, reinterpret_cast<MPARAM>(hwnd));
}

bool inside(HWND hwnd, MPARAM mp1) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    // Pointer coordinates are signed 16-bit values relative to the window, so a position left of
    // or below it is negative and falls outside.
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    return WinPtInRect(0, &rc, &p);
}

} // namespace

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ButtonState* s = kvui::stateOf<ButtonState>(hwnd);
    // Messages before the state exists, or after it is detached, go to the default procedure.
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const ULONG kind = kindOf(kvui::styleOf(hwnd));
    switch (msg) {
    case WM_CREATE:
        kvui::attachState<ButtonState>(hwnd);
        return nullptr;
    case WM_DESTROY:
        kvui::detachState<ButtonState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paintButton(hwnd, *s);
        return nullptr;
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE: {
        // Text, presentation-parameter and enable changes are applied first, then repainted.
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFOCUS:
        s->focus = SHORT1FROMMP(mp2) != 0;
        // Losing focus cancels a press in progress without clicking.
        if (!s->focus && (s->spaceDown || s->mouseDown)) {
            s->spaceDown = s->mouseDown = false;
            setHilite(hwnd, *s, false);
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_BUTTON1DOWN:
        if (!(kvui::styleOf(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
        s->mouseDown = true;
        // The capture makes the release arrive even when it happens outside the button.
        WinSetCapture(HWND_DESKTOP, hwnd);
        setHilite(hwnd, *s, true);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_MOUSEMOVE:
        // While held, the highlight follows whether the pointer is over the button.
        if (s->mouseDown) setHilite(hwnd, *s, inside(hwnd, mp1));
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1UP:
        // A release without a matching press is swallowed.
        if (!s->mouseDown) return reinterpret_cast<MRESULT>(TRUE);
        s->mouseDown = false;
        WinSetCapture(HWND_DESKTOP, 0);
        setHilite(hwnd, *s, false);
        if (inside(hwnd, mp1)) clicked(hwnd, *s);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_CHAR: {
        const USHORT fl = SHORT1FROMMP(mp1);
        // The space bar may arrive as a virtual key or as a character.
        const bool space = (fl & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) == VK_SPACE
                                                : (fl & KC_CHAR) && SHORT1FROMMP(mp2) == ' ';
        // Other keys, or space with Alt or Ctrl, go to the default procedure.
        if (!space || (fl & (KC_ALT | KC_CTRL))) break;
        if (!(fl & KC_KEYUP)) {
            s->spaceDown = true;
            setHilite(hwnd, *s, true);
        } else if (s->spaceDown) {
            s->spaceDown = false;
            setHilite(hwnd, *s, false);
            clicked(hwnd, *s);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case BM_CLICK:
        // A disabled button ignores BM_CLICK and answers 0.
        if (!WinIsWindowEnabled(hwnd)) return nullptr;
        clicked(hwnd, *s);
        return reinterpret_cast<MRESULT>(TRUE);
    case BM_QUERYCHECK:
        return MRFROMSHORT(static_cast<SHORT>(s->check));
    case BM_SETCHECK: {
        const USHORT old = s->check;
        USHORT v = SHORT1FROMMP(mp1);
        // Out-of-range values, and 2 for a kind without a third state, become 1; for example, 2
        // sent to an auto check box checks it. The previous value is returned.
        if (v > 2 || (v == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE)) v = 1;
        setCheck(hwnd, *s, v);
        return MRFROMSHORT(static_cast<SHORT>(old));
    }
    case BM_QUERYCHECKINDEX: {
        std::vector<HWND> group = radioGroup(hwnd);
        // Answers the index, in group order, of the first checked button, or -1 when none is
        // checked.
        for (size_t i = 0; i < group.size(); ++i)
            if (WinSendMsg(group[i], BM_QUERYCHECK, nullptr, nullptr))
                return MRFROMSHORT(static_cast<SHORT>(i));
        return MRFROMSHORT(-1);
    }
    case BM_QUERYHILITE:
        return reinterpret_cast<MRESULT>(s->hilite ? TRUE : FALSE);
    case BM_SETHILITE: {
        const bool old = s->hilite;
        setHilite(hwnd, *s, SHORT1FROMMP(mp1) != 0);
        return reinterpret_cast<MRESULT>(old ? TRUE : FALSE);
    }
    case BM_SETDEFAULT:
        // Only push and user buttons change their BS_DEFAULT bit, but every kind answers TRUE.
        if (isPush(kind)) {
            WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? BS_DEFAULT : 0, BS_DEFAULT);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_MATCHMNEMONIC:
        return reinterpret_cast<MRESULT>(
            kvui::matchesMnemonic(kvui::textOf(hwnd), SHORT1FROMMP(mp1)) ? TRUE : FALSE);
    case WM_QUERYDLGCODE: {
        ULONG code = DLGC_BUTTON;
        // Push kinds add the default code when BS_DEFAULT is set.
        if (isPush(kind))
            code |= DLGC_PUSHBUTTON | ((kvui::styleOf(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0);
        if (isRadio(kind)) code |= DLGC_RADIOBUTTON;
        if (isCheck(kind)) code |= DLGC_CHECKBOX;
        return MRFROMLONG(static_cast<LONG>(code));
    }
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace kvctl
