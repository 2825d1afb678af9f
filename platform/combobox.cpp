// The combo box class (WC_COMBOBOX): an entry part at the top and a list of choices, dropped down
// in a pop-up window (CBS_DROPDOWN, CBS_DROPDOWNLIST) or always shown below (CBS_SIMPLE). The
// window text is the entry text. LM_ messages go to the list; what the user picks there becomes
// the entry text.
//
// The entry part is a small window of its own that draws the combo box's text and reports the
// pointer to the combo box; typing is handled by the combo box (CBS_DROPDOWN and CBS_SIMPLE).

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/driver.h"
#include "platform/listpriv.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// Implements the combo box window class, keeping one Combo record per window that is attached at
// WM_CREATE and deleted at WM_DESTROY. The combo box window holds the entry child and the list,
// and routes LM_ messages, keys and button presses through that record. In drop-down styles the
// list is a desktop-level window owned by the combo box and subclassed with dropListProc, which
// holds the pointer capture while the list is open. A pick flows from LN_SELECT to listSelected,
// then through WinSetWindowText to WM_SETWINDOWPARAMS, which repaints the entry and notifies
// CBN_EFCHANGE.
constexpr const char* kEntryClass = "#kv.ComboEntry";

// The list box procedure the drop-down lists are subclassed from (it outlives every combo box).
std::atomic<PFNWP> listBoxProc{nullptr};

struct Combo {
    HWND hwnd = 0;
    HWND entry = 0;
    // A visible child below the entry in CBS_SIMPLE; otherwise a hidden desktop-level window shown
    // by show().
    HWND list = 0;
    // The list height taken from the creation height; 0 means show() sizes the list by its item
    // count.
    LONG listHeight = 0;
    // Stays false for CBS_SIMPLE, because show() returns at once there.
    bool dropped = false;
    bool pressOnItem = false; // button 1 went down on an item of the dropped list
    bool focused = false;
    // A byte offset into the window text, clamped to the text length before each use because the
    // text can change under it.
    size_t caret = 0;

    // The low three style bits hold the combo kind.
    ULONG kind() const { return WinQueryWindowULong(hwnd, QWL_STYLE) & 0x7; }
    bool editable() const { return !(kind() & CBS_DROPDOWNLIST); }
    // A script's COMBOBOX statement carries CBS_SIMPLE by default: a drop-down style given with
    // it wins.
    bool simple() const { return !(kind() & (CBS_DROPDOWN | CBS_DROPDOWNLIST)); }

    // One text row plus 6 pixels for the frame and padding.
    static LONG entryHeight() { return kvui::rowHeight() + 6; }

    std::string text() const {
        // Reads the length first and allocates one extra byte for the terminator, then trims it.
        LONG n = WinQueryWindowTextLength(hwnd);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        WinQueryWindowText(hwnd, n + 1, s.data());
        s.resize(static_cast<size_t>(n));
        return s;
    }

    RECTL rect() const {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        return r;
    }
    // The drop button occupies the right end of the entry row; y grows upward, so the row runs
    // from yTop - entryHeight to yTop.
    RECTL buttonRect() const {
        RECTL r = rect();
        return RECTL{r.xRight - kvui::kScrollWidth - 2, r.yTop - entryHeight(), r.xRight, r.yTop};
    }

    // Keeps the entry at the top, narrowed by the button width except in CBS_SIMPLE, where the
    // list fills what is left below and gets zero height when the window is shorter than the
    // entry.
    void layout() {
        RECTL r = rect();
        LONG eh = entryHeight();
        LONG buttonW = simple() ? 0 : kvui::kScrollWidth + 2;
        WinSetWindowPos(entry, 0, 0, r.yTop - eh, r.xRight - buttonW, eh, SWP_MOVE | SWP_SIZE);
        if (simple())
            WinSetWindowPos(list, 0, 0, 0, r.xRight, std::max<LONG>(0, r.yTop - eh),
                            SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }

    // Does nothing for CBS_SIMPLE or when the list is already in the asked state.
    void show(bool on) {
        if (simple() || on == dropped) return;
        if (on) {
            kvui::notify(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
            RECTL r = rect();
            // The bottom-left of the entry row, mapped to desktop coordinates, because the list is
            // a desktop-level window.
            POINTL below{0, r.yTop - entryHeight()};
            WinMapWindowPoints(hwnd, HWND_DESKTOP, &below, 1);
            // The item count is clamped to 1..8 rows; for example, 20 items at a row height of 16
            // give 8*16+2 = 130 pixels, and an empty list still gets one row.
            LONG lines = std::clamp<LONG>(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
                                              list, LM_QUERYITEMCOUNT, nullptr, nullptr))),
                                          1, 8);
            LONG h = listHeight > 0 ? listHeight : lines * kvui::rowHeight() + 2;
            WinSetWindowPos(list, HWND_TOP, below.x, below.y - h, r.xRight, h,
                            SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
            SHORT sel = static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
            // Scrolls the current selection into view.
            if (sel >= 0) WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(sel), nullptr);
            // Every click goes to the list while it is open (a pointer grab on a display): one
            // outside closes it.
            WinSetCapture(HWND_DESKTOP, list);
        } else {
            // Releases the capture only when the list still holds it.
            if (WinQueryCapture(HWND_DESKTOP) == list) WinSetCapture(HWND_DESKTOP, 0);
            WinShowWindow(list, FALSE);
        }
        // Clears any press begun on an item so that a later release cannot choose.
        pressOnItem = false;
        dropped = on;
        RECTL b = buttonRect();
        // Only the button shows the dropped state, so only the button is repainted.
        WinInvalidateRect(hwnd, &b, FALSE);
    }

    // The user settled on the list's selection.
    void choose() {
        // The entry text was already set on LN_SELECT, so settling only closes the list and
        // announces CBN_ENTER.
        show(false);
        kvui::notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
    }

    void setText(const std::string& s) {
        WinSetWindowText(hwnd, s.c_str()); // notifies CBN_EFCHANGE
    }

    void listSelected() {
        SHORT sel = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
        // CBN_LBSELECT is sent even when nothing is selected.
        kvui::notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
        if (sel < 0) return;
        // Item text longer than the buffer is cut to fit.
        char buf[512];
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, sizeof buf), buf);
        // Sets the text only when it differs, which avoids a redundant CBN_EFCHANGE.
        if (text() != buf) setText(buf);
        caret = text().size();
    }

    // Draws only the drop button; the entry and the list are windows that paint themselves.
    void paint() {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (!hps) return;
        kvui::useRgb(hps);
        kvui::Colors c = kvui::colorsOf(hwnd);
        if (!simple()) {
            RECTL b = buttonRect();
            kvui::fill(hps, b, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
            kvui::frame(hps, b, c.border);
            LONG cx = (b.xLeft + b.xRight) / 2;
            LONG cy = (b.yBottom + b.yTop) / 2 + 2;
            // A downward triangle of four rows, 7, 5, 3 and 1 pixels wide, each row one pixel
            // lower than the last.
            for (LONG i = 0; i < 4; ++i)
                kvui::fill(hps, RECTL{cx - 3 + i, cy - i, cx + 4 - i, cy - i + 1}, c.fore);
        }
        WinEndPaint(hps);
    }

    // Returns null for keys it does not handle, so comboProc passes them on to WinDefWindowProc.
    MRESULT key(MPARAM mp1, MPARAM mp2) {
        USHORT kc = SHORT1FROMMP(mp1);
        if (kc & KC_KEYUP) return nullptr;
        if (kc & KC_VIRTUALKEY) {
            USHORT vk = SHORT2FROMMP(mp2);
            if ((vk == VK_DOWN && (kc & KC_ALT)) || vk == VK_F4) {
                show(!dropped);
                return MRFROMLONG(TRUE);
            }
            if (dropped && vk == VK_ESC) {
                show(false);
                return MRFROMLONG(TRUE);
            }
            if (dropped && (vk == VK_ENTER || vk == VK_NEWLINE)) {
                choose();
                return MRFROMLONG(TRUE);
            }
            // Navigation keys go to the list first; Home and End go there only when the entry is
            // not editable, since an editable entry uses them for the caret. A key the list does
            // not take falls through.
            if (vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN ||
                (!editable() && (vk == VK_HOME || vk == VK_END))) {
                if (WinSendMsg(list, ctl::kLmKey, mp1, mp2)) return MRFROMLONG(TRUE);
            }
            if (editable()) {
                std::string s = text();
                caret = std::min(caret, s.size());
                switch (vk) {
                case VK_LEFT:
                    caret = caret ? caret - 1 : 0;
                    break;
                case VK_RIGHT:
                    caret = std::min(caret + 1, s.size());
                    break;
                case VK_HOME:
                    caret = 0;
                    break;
                case VK_END:
                    caret = s.size();
                    break;
                case VK_BACKSPACE:
                    if (caret) {
                        // Pre-decrements the caret so that the character before it is removed.
                        s.erase(--caret, 1);
                        setText(s);
                    }
                    break;
                case VK_DELETE:
                    if (caret < s.size()) {
                        s.erase(caret, 1);
                        setText(s);
                    }
                    break;
                default:
                    return nullptr;
                }
                // Caret moves do not change the text, so the entry is repainted here explicitly.
                WinInvalidateRect(entry, nullptr, FALSE);
                return MRFROMLONG(TRUE);
            }
            return nullptr;
        }
        if ((kc & KC_CHAR) && !(kc & (KC_CTRL | KC_ALT))) {
            char ch = static_cast<char>(SHORT1FROMMP(mp2));
            // Control characters are left to the default procedure.
            if (static_cast<unsigned char>(ch) < 0x20) return nullptr;
            if (!editable()) return WinSendMsg(list, ctl::kLmKey, mp1, mp2);
            std::string s = text();
            caret = std::min(caret, s.size());
            // Inserts one byte at the caret and moves the caret past it.
            s.insert(caret++, 1, ch);
            setText(s);
            return MRFROMLONG(TRUE);
        }
        return nullptr;
    }
};

// The drop-down list: a press outside closes it; a release after a press on an item settles the
// choice.
MRESULT dropListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The owner is the combo box, set when the list was created.
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    Combo* cb = owner ? kvui::stateOf<Combo>(owner) : nullptr;
    PFNWP base = listBoxProc.load();
    // Until the subclass has recorded the list box procedure, the default procedure is used.
    if (!base) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The list holds the capture while it is open, so presses anywhere arrive here in list
    // coordinates; a press outside the list only closes it.
    if (cb && cb->dropped && (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK)) {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        POINTL pt = kvui::mousePos(mp1);
        if (!WinPtInRect(0, &r, &pt)) {
            cb->show(false);
            return MRFROMLONG(TRUE);
        }
        // Asks the list box which item lies under the pointer; a non-negative index means the
        // press landed on an item.
        cb->pressOnItem =
            static_cast<SHORT>(SHORT1FROMMR(base(hwnd, ctl::kLmItemAt, mp1, nullptr))) >= 0;
    }
    // The list box handles the press first, so its selection, and the LN_SELECT that updates the
    // entry, already exist when a release settles the choice.
    MRESULT r = base(hwnd, msg, mp1, mp2);
    if (msg == WM_BUTTON1UP && cb && cb->dropped && cb->pressOnItem) cb->choose();
    return r;
}

MRESULT entryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The entry keeps no state of its own and reads everything from its parent combo box.
    HWND combo = WinQueryWindow(hwnd, QW_PARENT);
    Combo* cb = kvui::stateOf<Combo>(combo);
    switch (msg) {
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        // Ends the paint even when there is no state to draw from.
        if (!hps || !cb) {
            if (hps) WinEndPaint(hps);
            return nullptr;
        }
        kvui::useRgb(hps);
        kvui::Colors c = kvui::colorsOf(combo);
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        // A focused drop-down list shows its text in highlight colours; an editable entry shows a
        // caret instead.
        bool hilite = cb->focused && !cb->editable();
        kvui::fill(hps, r, hilite ? c.hiliteBack : c.back);
        kvui::frame(hps, r, c.border);
        std::string s = cb->text();
        LONG base = r.yBottom + (r.yTop - r.yBottom - kvui::rowHeight()) / 2 + kvui::rowBaseline();
        kvui::text(hps, 4, base, s, hilite ? c.hiliteFore : c.fore);
        if (cb->focused && cb->editable()) {
            // The caret's x position is the width of the text before the caret, plus the same
            // 4-pixel margin as the text.
            LONG x = 4 + kvui::textWidth(hps, std::string_view(s).substr(0, cb->caret));
            kvui::fill(hps, RECTL{x, r.yBottom + 3, x + 1, r.yTop - 3}, c.fore);
        }
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        // A double click is handled as a plain press.
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        // Focus goes to the combo box, because it handles the typing.
        WinSetFocus(HWND_DESKTOP, combo);
        if (cb && !cb->editable()) cb->show(!cb->dropped);
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Combo* cb = kvui::stateOf<Combo>(hwnd);
    // The state is attached before the children are created, because the entry reads it when
    // painting.
    if (msg == WM_CREATE) {
        cb = new Combo;
        cb->hwnd = hwnd;
        WinSetWindowPtr(hwnd, kvui::kStateWord, cb);
        auto* cs = static_cast<CREATESTRUCT*>(mp2);
        cb->entry = WinCreateWindow(hwnd, kEntryClass, "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                    1, nullptr, nullptr);
        if (cb->simple()) {
            cb->list = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                       2, nullptr, nullptr);
        } else {
            // The drop-down list starts hidden, with the desktop as its parent and the combo box
            // as its owner, so its notifications reach comboProc.
            cb->list = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_SAVEBITS, 0, 0, 0, 0, hwnd,
                                       HWND_TOP, 2, nullptr, nullptr);
            WinSendMsg(cb->list, ctl::kLmPopup, nullptr, nullptr);
            // Records the list box procedure that the subclass replaced, for dropListProc to call.
            if (PFNWP base = WinSubclassWindow(cb->list, dropListProc)) listBoxProc = base;
            {
                Lock lk(wmMutex());
                driver().topLevelIsPopup(cb->list, true);
            }
            // The height given covers the dropped list too; the window keeps the entry part.
            LONG eh = Combo::entryHeight();
            // Shrinks the window to the entry row while keeping its top edge; for example, y=10
            // and cy=150 with eh=22 give listHeight 128 and a window at y=138 that is 22 pixels
            // tall.
            if (cs && cs->cy > eh) {
                cb->listHeight = cs->cy - eh;
                WinSetWindowPos(hwnd, 0, cs->x, cs->y + cs->cy - eh, cs->cx, eh,
                                SWP_MOVE | SWP_SIZE);
            }
        }
        cb->layout();
        return nullptr;
    }
    // Messages that arrive before WM_CREATE, or after WM_DESTROY, get default handling.
    if (!cb) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg >= LM_INSERTITEM && msg <= LM_QUERYTOPINDEX) {
        MRESULT r = WinSendMsg(cb->list, msg, mp1, mp2);
        // After LM_DELETEALL, a drop-down list clears its text because no item remains to match
        // it; an editable entry keeps what was typed.
        if (msg == LM_DELETEALL && !cb->editable()) cb->setText("");
        return r;
    }
    switch (msg) {
    case WM_DESTROY:
        // Detaches the state before destroying the drop-down list, so the list's procedure sees no
        // state during teardown; a CBS_SIMPLE list is a child and is destroyed along with the
        // window.
        WinSetWindowPtr(hwnd, kvui::kStateWord, nullptr);
        if (!cb->simple()) WinDestroyWindow(cb->list);
        delete cb;
        return nullptr;
    case WM_SIZE:
        cb->layout();
        return nullptr;
    case WM_PAINT:
        cb->paint();
        return nullptr;
    case WM_SETWINDOWPARAMS: {
        // The default procedure stores the new text first; then the caret is clamped to it, the
        // entry repainted and CBN_EFCHANGE sent. Every text change passes through here.
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        const auto* p = static_cast<const WNDPARAMS*>(mp1);
        if (p && (p->fsStatus & WPM_TEXT)) {
            cb->caret = std::min(cb->caret, cb->text().size());
            WinInvalidateRect(cb->entry, nullptr, FALSE);
            kvui::notify(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
        }
        return r;
    }
    case WM_CONTROL:
        if (HWNDFROMMP(mp2) == cb->list) {
            switch (SHORT2FROMMP(mp1)) {
            case LN_SELECT:
                cb->listSelected();
                break;
            case LN_ENTER:
                cb->choose();
                break;
            default:
                break;
            }
        }
        return nullptr;
    case WM_SETFOCUS: {
        cb->focused = SHORT1FROMMP(mp2) != 0;
        // Losing focus closes the drop-down list.
        if (!cb->focused) cb->show(false);
        WinInvalidateRect(cb->entry, nullptr, FALSE);
        return nullptr;
    }
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
        {
            RECTL b = cb->buttonRect();
            POINTL pt = kvui::mousePos(mp1);
            // Only a press on the drop button toggles the list; a press elsewhere only takes
            // focus.
            if (WinPtInRect(0, &b, &pt)) cb->show(!cb->dropped);
        }
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (MRESULT r = cb->key(mp1, mp2)) return r;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case CBM_SHOWLIST:
        cb->show(SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
        // A CBS_SIMPLE list always counts as showing.
        return MRFROMLONG(cb->dropped || cb->simple());
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerComboBoxClass() {
    // Both classes get the control window words that hold the state pointer.
    registerSystemClass(kEntryClass, entryProc, CS_SIZEREDRAW, kvui::kControlWords);
    registerSystemClass(WC_COMBOBOX, comboProc, CS_SIZEREDRAW, kvui::kControlWords);
}

} // namespace kvwin
