// The value set class (WC_VALUESET): a grid of rows x columns of items, each a text, an RGB
// colour, a colour index or a bitmap, one of them selected. Selection by mouse and arrows gives
// VN_SELECT, Enter and double click VN_ENTER, the drag button on a draggable item VN_INITDRAG.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpilayer.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// One grid position; which of text or value is used depends on the kind bits in attr, and
// VM_SETITEMATTR clears both when the kind changes.
struct Cell {
    USHORT attr = 0; // VIA_ kind and flags
    std::string text;
    uintptr_t value = 0; // RGB, colour index or bitmap handle
};

// The per-window state, created on WM_CREATE and freed on WM_DESTROY; positions are 1-based (row,
// column) pairs, with row 1 at the top.
struct ValueSet {
    HWND hwnd = 0;
    int rows = 1;
    int columns = 1;
    // Row-major and always rows * columns long: cell (r, c) sits at (r - 1) * columns + (c - 1),
    // so (2, 3) of a 4-column grid is index 6.
    std::vector<Cell> cells;
    int selRow = 0; // 0: nothing selected
    int selColumn = 0;
    bool focused = false;

    // The cell named by a position packed as row in the low short and column in the high short, or
    // null when it lies outside the grid.
    Cell* at(MPARAM pos) {
        // Read as signed, so a short above 0x7FFF becomes negative and fails the range check.
        int r = static_cast<SHORT>(SHORT1FROMMP(pos));
        int c = static_cast<SHORT>(SHORT2FROMMP(pos));
        if (r < 1 || r > rows || c < 1 || c > columns) return nullptr;
        return &cells[static_cast<size_t>((r - 1) * columns + (c - 1))];
    }
    // The kind new cells get at creation: the first VS_ style bit present in the order RGB, colour
    // index, bitmap, icon, else text.
    USHORT defaultKind() const {
        ULONG s = WinQueryWindowULong(hwnd, QWL_STYLE);
        if (s & VS_RGB) return VIA_RGB;
        if (s & VS_COLORINDEX) return VIA_COLORINDEX;
        if (s & VS_BITMAP) return VIA_BITMAP;
        if (s & VS_ICON) return VIA_ICON;
        return VIA_TEXT;
    }
    // Mask of all kind bits, used to read a cell's kind and to swap it without touching the other
    // VIA_ flags.
    static constexpr USHORT kKinds = VIA_BITMAP | VIA_ICON | VIA_TEXT | VIA_RGB | VIA_COLORINDEX;

    // A cell's rectangle, recomputed from the current window size on each call; the window less a
    // one-pixel margin is cut into equal cells, so with width 103 and 4 columns each cell is 25
    // wide from x = 1 to 101, and x = 101 belongs to no cell.
    RECTL cellRect(int r, int c) const {
        RECTL w{};
        WinQueryWindowRect(hwnd, &w);
        LONG cw = (w.xRight - 2) / columns;
        LONG ch = (w.yTop - 2) / rows;
        LONG x = 1 + (c - 1) * cw;
        // Rows count down from the top: row 1's top is one pixel below the window's top edge.
        LONG yTop = w.yTop - 1 - (r - 1) * ch;
        return RECTL{x, yTop - ch, x + cw, yTop};
    }
    // Linear search over all cells; on success r and c hold the hit, otherwise their values must
    // not be used.
    bool cellAt(POINTL pt, int& r, int& c) const {
        for (r = 1; r <= rows; ++r)
            for (c = 1; c <= columns; ++c) {
                RECTL rc = cellRect(r, c);
                if (WinPtInRect(0, &rc, &pt)) return true;
            }
        return false;
    }

    void invalidate() { WinInvalidateRect(hwnd, nullptr, FALSE); }
    // The selection as a message parameter, (0, 0) when nothing is selected.
    MPARAM selectedPos() const {
        return MPFROM2SHORT(static_cast<SHORT>(selRow), static_cast<SHORT>(selColumn));
    }

    // Moves the selection; positions outside the grid and disabled cells are ignored without
    // notice.
    void select(int r, int c, bool notifyOwner) {
        if (r < 1 || r > rows || c < 1 || c > columns) return;
        if (cells[static_cast<size_t>((r - 1) * columns + c - 1)].attr & VIA_DISABLED) return;
        // Only a real move repaints, but the owner still gets VN_SELECT when the same cell is
        // chosen again.
        bool changed = r != selRow || c != selColumn;
        selRow = r;
        selColumn = c;
        if (changed) invalidate();
        if (notifyOwner) kvui::notify(hwnd, VN_SELECT, selectedPos());
    }

    // Redraws the whole window each time, whatever the update region: background, optional border,
    // then each cell by its kind.
    void paint() {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        if (!hps) return;
        kvui::useRgb(hps);
        // Colours are read at paint time, which is why WM_PRESPARAMCHANGED needs only a repaint;
        // the background defaults to the dialog colour rather than the entry-field one.
        kvui::Colors col = kvui::colorsOf(hwnd, SYSCLR_DIALOGBACKGROUND);
        RECTL w{};
        WinQueryWindowRect(hwnd, &w);
        kvui::fill(hps, w, col.back);
        if (WinQueryWindowULong(hwnd, QWL_STYLE) & VS_BORDER) kvui::frame(hps, w, col.border);
        bool itemBorder = WinQueryWindowULong(hwnd, QWL_STYLE) & VS_ITEMBORDER;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const Cell& cell = cells[static_cast<size_t>((r - 1) * columns + c - 1)];
                RECTL rc = cellRect(r, c);
                bool selected = r == selRow && c == selColumn;
                // The selected cell gets a frame on its outer edge; the content sits 3 pixels
                // inside, leaving room for that frame and the focus frame.
                if (selected) kvui::frame(hps, rc, col.fore);
                RECTL in{rc.xLeft + 3, rc.yBottom + 3, rc.xRight - 3, rc.yTop - 3};
                switch (cell.attr & kKinds) {
                case VIA_RGB:
                    // Only the low 24 bits are taken, as 0xRRGGBB, since useRgb put the space in
                    // RGB mode.
                    kvui::fill(hps, in, static_cast<LONG>(cell.value & 0xFFFFFF));
                    break;
                case VIA_COLORINDEX:
                    kvui::fill(hps, in, kvui::rgbOfIndex(static_cast<LONG>(cell.value)));
                    break;
                case VIA_BITMAP:
                case VIA_ICON:
                    // A zero handle draws nothing; icons go through the same bitmap call.
                    if (cell.value)
                        gpiDrawBitmap(hps, static_cast<HBITMAP>(cell.value), nullptr, in, false);
                    break;
                default: {
                    // Text is centred horizontally by its width and vertically by placing a
                    // list-row-high band in the middle of the inset, with the baseline where a
                    // row's baseline would fall; '~' is drawn as itself because text is called
                    // without mnemonics.
                    LONG width = kvui::textWidth(hps, cell.text);
                    LONG base =
                        (in.yBottom + in.yTop - kvui::rowHeight()) / 2 + kvui::rowBaseline();
                    kvui::text(hps, (in.xLeft + in.xRight - width) / 2, base, cell.text,
                               (cell.attr & VIA_DISABLED) ? col.disabledFore : col.fore);
                }
                }
                if (itemBorder) kvui::frame(hps, in, col.border);
                // With focus, a second frame one pixel inside the selection frame marks the
                // focused cell.
                if (selected && focused)
                    kvui::frame(hps,
                                RECTL{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1},
                                col.fore);
            }
        WinEndPaint(hps);
    }

    // Keyboard handling; answers null for keys it leaves to the default procedure and TRUE for
    // those it consumes.
    MRESULT key(MPARAM mp1, MPARAM mp2) {
        USHORT kc = SHORT1FROMMP(mp1);
        // Key releases and character keys are left to the default procedure.
        if ((kc & KC_KEYUP) || !(kc & KC_VIRTUALKEY)) return nullptr;
        // With nothing selected, moves start from (1, 1): in a grid of two or more columns
        // VK_RIGHT then selects (1, 2), and VK_LEFT selects (1, 1) itself.
        int r = std::max(selRow, 1);
        int c = std::max(selColumn, 1);
        switch (SHORT2FROMMP(mp2)) {
        case VK_LEFT:
            c = std::max(1, c - 1);
            break;
        case VK_RIGHT:
            c = std::min(columns, c + 1);
            break;
        case VK_UP:
            r = std::max(1, r - 1);
            break;
        case VK_DOWN:
            r = std::min(rows, r + 1);
            break;
        case VK_HOME:
            r = c = 1;
            break;
        case VK_END:
            r = rows, c = columns;
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            // Enter is consumed even when nothing is selected, but only notifies when there is a
            // selection.
            if (selRow) kvui::notify(hwnd, VN_ENTER, selectedPos());
            return MRFROMLONG(TRUE);
        default:
            return nullptr;
        }
        // Moves clamp at the grid's edges without wrapping; a move onto a disabled cell is
        // swallowed and the selection stays.
        if (r != selRow || c != selColumn) select(r, c, true);
        return MRFROMLONG(TRUE);
    }
};

// Messages arriving while no state is attached, before WM_CREATE or after WM_DESTROY, go to the
// default procedure.
MRESULT valueSetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ValueSet* vs = kvui::stateOf<ValueSet>(hwnd);
    if (msg == WM_CREATE) {
        vs = new ValueSet;
        vs->hwnd = hwnd;
        if (const auto* cd = static_cast<const VSCDATA*>(mp1)) {
            // Counts are clamped to 1..0x7FFF so every position fits the signed shorts of a
            // message parameter.
            vs->rows = std::clamp<int>(cd->usRowCount, 1, 0x7FFF);
            vs->columns = std::clamp<int>(cd->usColumnCount, 1, 0x7FFF);
            // Grids over 65536 cells fall back to 1 x 1: 300 rows by 300 columns is 90000 cells
            // and gives a single cell; without control data the grid is also 1 x 1.
            if (static_cast<long>(vs->rows) * vs->columns > 65536) vs->rows = vs->columns = 1;
        }
        vs->cells.resize(static_cast<size_t>(vs->rows * vs->columns));
        // Every cell starts with the style's default kind and no flags.
        for (Cell& c : vs->cells) c.attr = vs->defaultKind();
        WinSetWindowPtr(hwnd, kvui::kStateWord, vs);
        return nullptr;
    }
    if (!vs) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // The slot is cleared before the delete, so no later message reaches freed state.
        WinSetWindowPtr(hwnd, kvui::kStateWord, nullptr);
        delete vs;
        return nullptr;
    case WM_PAINT:
        vs->paint();
        return nullptr;
    case WM_SIZE:
    // Cell geometry and colours are both derived during paint, so these only need a repaint.
    case WM_PRESPARAMCHANGED:
        vs->invalidate();
        return nullptr;
    case WM_SETFOCUS:
        // The low short of mp2 is nonzero when focus is gained; the owner is told with the current
        // selection, (0, 0) if none.
        vs->focused = SHORT1FROMMP(mp2) != 0;
        vs->invalidate();
        kvui::notify(hwnd, vs->focused ? VN_SETFOCUS : VN_KILLFOCUS, vs->selectedPos());
        return nullptr;
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // A double click is passed on as a plain button-down before focus is taken.
        WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        WinSetFocus(HWND_DESKTOP, hwnd);
        int r = 0, c = 0;
        if (vs->cellAt(kvui::mousePos(mp1), r, c)) {
            vs->select(r, c, true);
            // VN_ENTER follows only when the selection really landed on the clicked cell, so a
            // double click on a disabled cell gives none; clicks outside every cell just take
            // focus.
            if (msg == WM_BUTTON1DBLCLK && r == vs->selRow && c == vs->selColumn)
                kvui::notify(hwnd, VN_ENTER, vs->selectedPos());
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BEGINDRAG: {
        POINTL pt = kvui::mousePos(mp1);
        int r = 0, c = 0;
        // Points outside cells and cells without VIA_DRAGGABLE answer null and start no drag.
        if (!vs->cellAt(pt, r, c)) return nullptr;
        const Cell& cell = vs->cells[static_cast<size_t>((r - 1) * vs->columns + c - 1)];
        if (!(cell.attr & VIA_DRAGGABLE)) return nullptr;
        RECTL rc = vs->cellRect(r, c);
        // Offsets are from the cell's lower-left corner; di lives on this stack frame only for the
        // duration of the notification.
        VSDRAGINIT di{hwnd,
                      pt.x,
                      pt.y,
                      pt.x - rc.xLeft,
                      pt.y - rc.yBottom,
                      static_cast<USHORT>(r),
                      static_cast<USHORT>(c)};
        kvui::notify(hwnd, VN_INITDRAG, &di);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
        // Keys that key() does not consume fall through to the default procedure.
        if (MRESULT res = vs->key(mp1, mp2)) return res;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    case VM_SETITEM: {
        Cell* cell = vs->at(mp1);
        if (!cell) return MRFROMLONG(FALSE);
        // The cell's own kind decides what mp2 means: a text kind copies the string (null as
        // empty), any other stores mp2 itself as the value.
        if ((cell->attr & ValueSet::kKinds) == VIA_TEXT)
            cell->text = mp2 ? static_cast<const char*>(mp2) : "";
        else
            cell->value = reinterpret_cast<uintptr_t>(mp2);
        vs->invalidate();
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEM: {
        Cell* cell = vs->at(mp1);
        if (!cell) return nullptr;
        // Non-text cells answer their raw value.
        if ((cell->attr & ValueSet::kKinds) != VIA_TEXT)
            return reinterpret_cast<MRESULT>(cell->value);
        auto* out = static_cast<VSTEXT*>(mp2);
        if (out && out->pszItemText && out->ulBufLen > 0) {
            // Copies at most ulBufLen - 1 characters and terminates; the answer is the full length
            // so truncation shows: "Red" with ulBufLen 3 copies "Re" and answers 3.
            size_t n = std::min<size_t>(cell->text.size(), out->ulBufLen - 1);
            std::memcpy(out->pszItemText, cell->text.data(), n);
            out->pszItemText[n] = 0;
        }
        return MRFROMLONG(static_cast<LONG>(cell->text.size()));
    }
    case VM_QUERYSELECTEDITEM:
        // Answers 0 when nothing is selected.
        return vs->selRow ? vs->selectedPos() : nullptr;
    case VM_SELECTITEM: {
        if (!vs->at(mp1)) return MRFROMLONG(FALSE);
        // Answers TRUE even when select refuses a disabled cell.
        vs->select(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                   true);
        return MRFROMLONG(TRUE);
    }
    case VM_SETITEMATTR: {
        Cell* cell = vs->at(mp1);
        if (!cell) return MRFROMLONG(FALSE);
        USHORT attr = SHORT1FROMMP(mp2);
        bool on = SHORT2FROMMP(mp2) != 0;
        // Kind bits and flags are handled apart: VIA_RGB | VIA_DISABLED with on makes the cell an
        // RGB cell with value 0 and sets VIA_DISABLED.
        if (attr & ValueSet::kKinds) {
            // A kind replaces the previous one; its value starts empty.
            if (on) {
                cell->attr = static_cast<USHORT>((cell->attr & ~ValueSet::kKinds) |
                                                 (attr & ValueSet::kKinds));
                cell->value = 0;
                cell->text.clear();
            }
            // Kind bits are dropped before the flag update, so switching a kind off changes
            // nothing.
            attr &= static_cast<USHORT>(~ValueSet::kKinds);
        }
        cell->attr =
            on ? static_cast<USHORT>(cell->attr | attr) : static_cast<USHORT>(cell->attr & ~attr);
        vs->invalidate();
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEMATTR: {
        Cell* cell = vs->at(mp1);
        // Null for a position outside the grid.
        return cell ? MRFROMSHORT(static_cast<SHORT>(cell->attr)) : nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// Registered with kControlWords bytes of window words so the state slot at kStateWord exists, and
// with CS_SIZEREDRAW.
void registerValueSetClass() {
    registerSystemClass(WC_VALUESET, valueSetProc, CS_SIZEREDRAW, kvui::kControlWords);
}

} // namespace kvwin
