// The list box class (WC_LISTBOX): items with texts and handles, single, multiple and extended
// selection read from the style at each use (programs switch it after creation), owner drawing,
// keyboard and mouse selection and a scroll strip of its own.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/listpriv.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace kvwin {
namespace {

// One entry: its text, the owner's handle (read back by LM_QUERYITEMHANDLE and passed to owner
// drawing as hItem), and its own selection state.
struct Item {
    std::string text;
    MPARAM handle = nullptr;
    bool selected = false;
};

enum class Mode { single, multiple, extended };

// State of one list box: it is created at WM_CREATE, kept in the window word kStateWord, and
// deleted at WM_DESTROY.
struct ListBox {
    HWND hwnd = 0;
    std::vector<Item> items;
    // Index of the first item shown, kept within 0 to maxTop().
    int top = 0;
    // The item with the keyboard cursor. In multiple and extended modes it is framed while the box
    // has focus.
    int cursor = 0;
    // The fixed end of ranges made with Shift or by dragging in extended mode.
    int anchor = 0;
    LONG itemHeight = 0; // 0: the font's line height
    // Set by LM_SETITEMHEIGHT, after which the owner is never asked for a height.
    bool heightGiven = false;
    // The owner is asked only once, even when its answer is unusable.
    bool measured = false;
    bool tracking = false;
    bool focused = false;
    bool stripPending = false; // the scroll strip waits for a paint
    bool popup = false; // the drop-down list of a combo box: takes neither focus nor activation
    // The item the last press chose and where it was. A press on a partly shown item scrolls it
    // into view, so another item comes under the pointer; while the pointer stays within the
    // double-click distance of the press, it still means the pressed item (the second press of a
    // double-click, a hand's small move while the button is held).
    int pressItem = -1;
    POINTL pressAt{};

    int count() const { return static_cast<int>(items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }

    // The style is read on every use, so a change made after creation takes effect at the next
    // call.
    ULONG style() const { return WinQueryWindowULong(hwnd, QWL_STYLE); }
    bool ownerDraw() const { return style() & LS_OWNERDRAW; }
    Mode mode() const {
        ULONG s = style();
        // When both selection bits are set, extended selection wins.
        if (s & LS_EXTENDEDSEL) return Mode::extended;
        if (s & LS_MULTIPLESEL) return Mode::multiple;
        return Mode::single;
    }

    // Owner-drawn boxes ask their owner for the height once, when it is first needed.
    LONG height() {
        if (ownerDraw() && !measured && !heightGiven) {
            measured = true;
            HWND owner = WinQueryWindow(hwnd, QW_OWNER);
            if (owner) {
                MRESULT mr =
                    WinSendMsg(owner, WM_MEASUREITEM,
                               MPFROMSHORT(static_cast<SHORT>(kvui::idOf(hwnd))), MPFROMSHORT(0));
                // The reply is read as a signed SHORT, so a negative answer stays negative and is
                // ignored. Any reply of 0 or less keeps the font's row height.
                LONG h = static_cast<SHORT>(SHORT1FROMMR(mr));
                if (h > 0) itemHeight = h;
            }
        }
        return itemHeight > 0 ? itemHeight : kvui::rowHeight();
    }

    RECTL rect() const {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        return r;
    }
    // The part the items show in: inside the border, left of the scroll strip when there is one.
    RECTL itemArea() {
        RECTL r = rect();
        // One pixel is taken off each side for the border.
        RECTL a{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
        if (needsStrip()) a.xRight -= kvui::kScrollWidth;
        return a;
    }
    RECTL stripRect() {
        RECTL r = rect();
        // The strip lies just inside the right border, whether or not it is shown; callers check
        // needsStrip first.
        return RECTL{r.xRight - 1 - kvui::kScrollWidth, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    }
    int visibleCount() {
        RECTL r = rect();
        // The inner height (the full height less the 2 border pixels) is divided by the item
        // height: a box 100 high with rows of 18 shows 98 / 18 = 5 items. It always counts at
        // least 1.
        return std::max<int>(1, static_cast<int>((r.yTop - r.yBottom - 2) / height()));
    }
    bool needsStrip() { return count() > visibleCount(); }
    // With 12 items and 5 shown, top can go up to 7. A list that fits entirely gives 0.
    int maxTop() { return std::max(0, count() - visibleCount()); }

    RECTL itemRect(int i) {
        RECTL a = itemArea();
        LONG h = height();
        // Rows count down from the top of the area, so items above top get rectangles above it:
        // with top 3, item 5 begins 2 rows below the top.
        LONG yTop = a.yTop - (i - top) * h;
        return RECTL{a.xLeft, yTop - h, a.xRight, yTop};
    }
    // The item under a point, or -1.
    int itemAt(POINTL pt) {
        RECTL a = itemArea();
        if (pt.y >= a.yTop || pt.y < a.yBottom) return -1;
        // Measuring from a.yTop - 1 makes the first pixel under the top edge row 0: with a.yTop 99
        // and rows of 18, y 98 to 81 is item top and y 80 is item top + 1.
        int i = top + static_cast<int>((a.yTop - 1 - pt.y) / height());
        return valid(i) ? i : -1;
    }

    // The item a press or a move at pt means: the pressed item near the press, else the item
    // under pt (or -1).
    int pointedItem(POINTL pt) {
        // The distances must be strictly less than the system's double-click distances.
        if (valid(pressItem) &&
            std::abs(pt.x - pressAt.x) < WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK) &&
            std::abs(pt.y - pressAt.y) < WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK))
            return pressItem;
        return itemAt(pt);
    }

    void invalidate() { WinInvalidateRect(hwnd, nullptr, FALSE); }

    void setTop(int t) {
        // LN_SCROLL and the repaint happen only when the clamped top actually changes.
        t = std::clamp(t, 0, maxTop());
        if (t == top) return;
        top = t;
        invalidate();
        kvui::notify(hwnd, LN_SCROLL, MPFROMHWND(hwnd));
    }
    void showItem(int i) {
        if (!valid(i)) return;
        // The box scrolls as little as it can: an item below the view becomes the last row shown,
        // so with 5 shown item 9 gives a top of 5.
        if (i < top)
            setTop(i);
        else if (i >= top + visibleCount())
            setTop(i - visibleCount() + 1);
    }

    // Draws one item the list box's own way.
    void drawPlain(HPS hps, int i, const RECTL& r, bool selected, const kvui::Colors& c) {
        kvui::fill(hps, r, selected ? c.hiliteBack : c.back);
        LONG fore = WinIsWindowEnabled(hwnd) ? (selected ? c.hiliteFore : c.fore) : c.disabledFore;
        // The baseline centres one text row inside the item, however tall the owner made the rows.
        LONG baseline =
            r.yBottom + (r.yTop - r.yBottom - kvui::rowHeight()) / 2 + kvui::rowBaseline();
        kvui::text(hps, r.xLeft + 3, baseline, items[i].text, fore);
        // The cursor frame is drawn only in multiple and extended modes, and only while the box
        // has focus.
        if (focused && i == cursor && mode() != Mode::single) kvui::frame(hps, r, c.border);
    }

    // Draws one item: the owner first when the box is owner-drawn (see OWNERITEM for the rule).
    void drawItem(HPS hps, int i, bool selected, bool wasSelected, bool erase,
                  const kvui::Colors& c) {
        RECTL r = itemRect(i);
        if (!ownerDraw()) {
            drawPlain(hps, i, r, selected, c);
            return;
        }
        if (erase) kvui::fill(hps, r, c.back);
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        OWNERITEM oi{};
        oi.hwnd = hwnd;
        oi.hps = hps;
        oi.fsState = selected;
        oi.fsStateOld = wasSelected;
        oi.rclItem = r;
        oi.idItem = i;
        oi.hItem = reinterpret_cast<uintptr_t>(items[i].handle);
        // The owner draws with the default logical colour table. useRgb afterwards puts the box's
        // own drawing back in RGB mode.
        GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
        MRESULT drawn = owner ? WinSendMsg(owner, WM_DRAWITEM,
                                           MPFROMSHORT(static_cast<SHORT>(kvui::idOf(hwnd))), &oi)
                              : nullptr;
        kvui::useRgb(hps);
        // When the owner does not draw, the box draws the item itself. When the owner draws but
        // leaves fsState different from fsStateOld, the box shows the selection by inverting the
        // item.
        if (!drawn) {
            drawPlain(hps, i, r, selected, c);
        } else if (oi.fsState != oi.fsStateOld) {
            kvui::invert(hps, r);
        }
    }

    void paint() {
        RECTL upd{};
        HPS hps = WinBeginPaint(hwnd, 0, &upd);
        if (!hps) return;
        // The full paint redraws the strip, so an invalidation of the strip still waiting is no
        // longer needed.
        stripPending = false;
        kvui::useRgb(hps);
        kvui::Colors c = kvui::colorsOf(hwnd);
        RECTL r = rect();
        kvui::fill(hps, r, c.back);
        kvui::frame(hps, r, c.border);
        int shown = visibleCount();
        // The bound top + shown is inclusive, so a partly shown row under the last full one is
        // drawn as well.
        for (int i = top; i < count() && i <= top + shown; ++i)
            drawItem(hps, i, items[i].selected, false, false, c);
        if (needsStrip()) kvui::drawScrollStrip(hps, stripRect(), count(), shown, top, c);
        WinEndPaint(hps);
    }

    // Shows a change of one item's selection: straight away (the owner sees the old and new
    // state) when the box shows, else at the next paint.
    void selectionShown(int i, bool was) {
        // An item out of view is left alone; the next paint draws it in its new state.
        if (i < top || i > top + visibleCount()) return;
        // Only an owner-drawn box that is showing, with updates enabled, is drawn on the spot,
        // which lets the owner see both the old and the new state. Every other case waits for a
        // paint.
        if (!ownerDraw() || !WinIsWindowShowing(hwnd) || !WinIsWindowUpdateEnabled(hwnd)) {
            RECTL r = itemRect(i);
            WinInvalidateRect(hwnd, &r, FALSE);
            return;
        }
        HPS hps = WinGetPS(hwnd);
        if (!hps) return;
        kvui::useRgb(hps);
        RECTL r = itemRect(i);
        // Clipping to the item keeps the owner's drawing from spilling onto its neighbours.
        GpiIntersectClipRectangle(hps, &r);
        drawItem(hps, i, items[i].selected, was, false, kvui::colorsOf(hwnd));
        WinReleasePS(hps);
    }

    // Sets one item's state; true when it changed.
    bool setSelected(int i, bool on) {
        if (!valid(i) || items[i].selected == on) return false;
        items[i].selected = on;
        selectionShown(i, !on);
        return true;
    }
    bool clearAllBut(int keep) {
        bool changed = false;
        for (int i = 0; i < count(); ++i)
            if (i != keep) changed |= setSelected(i, false);
        return changed;
    }
    bool selectRange(int a, int b) {
        bool changed = false;
        for (int i = std::min(a, b); i <= std::max(a, b); ++i) changed |= setSelected(i, true);
        return changed;
    }

    void moveCursor(int i) {
        if (!valid(i)) return;
        // The cursor frame exists only while the box is focused and not in single mode, so only
        // then do the old and new rows need repainting.
        if (cursor != i && focused && mode() != Mode::single) {
            int old = cursor;
            cursor = i;
            if (valid(old)) {
                RECTL r = itemRect(old);
                WinInvalidateRect(hwnd, &r, FALSE);
            }
            RECTL r = itemRect(i);
            WinInvalidateRect(hwnd, &r, FALSE);
        }
        cursor = i;
        showItem(i);
    }

    // A button-1 press (or a drag over) item i with the KC_ flags of the message.
    bool userSelect(int i, USHORT kc, bool dragging) {
        bool changed = false;
        switch (mode()) {
        case Mode::single:
            changed = clearAllBut(i);
            // setSelected is put before || so that it is always called, even after an earlier
            // change.
            changed = setSelected(i, true) || changed;
            anchor = i;
            break;
        case Mode::multiple:
            if (!dragging) changed = setSelected(i, !items[i].selected);
            anchor = i;
            break;
        case Mode::extended:
            if (kc & KC_SHIFT) {
                if (!(kc & KC_CTRL)) {
                    for (int j = 0; j < count(); ++j)
                        if (j < std::min(anchor, i) || j > std::max(anchor, i))
                            changed |= setSelected(j, false);
                }
                changed |= selectRange(anchor, i);
            } else if (kc & KC_CTRL) {
                if (!dragging) changed = setSelected(i, !items[i].selected);
                anchor = i;
            } else if (dragging) {
                for (int j = 0; j < count(); ++j)
                    if (j < std::min(anchor, i) || j > std::max(anchor, i))
                        changed |= setSelected(j, false);
                changed |= selectRange(anchor, i);
            } else {
                changed = clearAllBut(i);
                changed = setSelected(i, true) || changed;
                anchor = i;
            }
            break;
        }
        moveCursor(i);
        return changed;
    }

    void notifySelect() { kvui::notify(hwnd, LN_SELECT, MPFROMHWND(hwnd)); }

    MRESULT insert(SHORT where, const char* text) {
        // When the box is full, it answers LIT_MEMERROR and inserts nothing.
        if (count() >= LIT_MAXITEMS) return MRFROMSHORT(LIT_MEMERROR);
        Item item{text ? text : "", nullptr, false};
        int at;
        if (where == LIT_END) {
            at = count();
        } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
            bool up = where == LIT_SORTASCENDING;
            // upper_bound with a comparison that ignores case puts a new text after any equal
            // ones: "B" goes between "a" and "c". The descending order gives the right place only
            // when the list is already descending.
            auto it = std::upper_bound(items.begin(), items.end(), item.text,
                                       [up](const std::string& t, const Item& e) {
                                           int c = strcasecmp(t.c_str(), e.text.c_str());
                                           return up ? c < 0 : c > 0;
                                       });
            at = static_cast<int>(it - items.begin());
        } else if (where >= 0) {
            // An index past the end appends the item.
            at = std::min<int>(where, count());
        } else {
            return MRFROMSHORT(LIT_ERROR);
        }
        items.insert(items.begin() + at, std::move(item));
        // The cursor and anchor move down with their items. When the list was empty before, both
        // stay at 0.
        if (at <= cursor && count() > 1) ++cursor;
        if (at <= anchor && count() > 1) ++anchor;
        // A new row at or above the row just below the view needs a full repaint. A row further
        // down changes only the strip's thumb, which is invalidated once until a paint clears
        // stripPending.
        if (at < top + visibleCount() + 1) {
            invalidate();
        } else if (!stripPending && needsStrip()) {
            stripPending = true;
            RECTL strip = stripRect(); // the thumb shrinks
            WinInvalidateRect(hwnd, &strip, FALSE);
        }
        return MRFROMSHORT(static_cast<SHORT>(at));
    }

    MRESULT remove(int i) {
        if (!valid(i)) return MRFROMSHORT(LIT_ERROR);
        bool wasSelected = items[i].selected;
        items.erase(items.begin() + i);
        // The cursor and anchor move up when they were below the deleted item, or when they now
        // point past the end: with 3 items, deleting item 2 under the cursor moves the cursor to
        // 1.
        if (cursor > i || cursor >= count()) cursor = std::max(0, cursor - 1);
        if (anchor > i || anchor >= count()) anchor = std::max(0, anchor - 1);
        // Removing items can shrink maxTop, so top is clamped again.
        top = std::clamp(top, 0, maxTop());
        invalidate();
        // LN_SELECT is sent only when the removed item was selected. The reply is the number of
        // items left.
        if (wasSelected) notifySelect();
        return MRFROMSHORT(static_cast<SHORT>(count()));
    }

    MRESULT search(USHORT flags, SHORT start, const char* text) {
        if (!text || count() == 0) return MRFROMSHORT(LIT_NONE);
        std::string want = text;
        auto matches = [&](const std::string& t) {
            auto eq = [&](char a, char b) {
                return (flags & LSS_CASESENSITIVE)
                           ? a == b
                           : std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
            };
            // LSS_SUBSTRING takes precedence over LSS_PREFIX, and with neither set the whole text
            // must match.
            if (flags & LSS_SUBSTRING)
                return std::search(t.begin(), t.end(), want.begin(), want.end(), eq) != t.end();
            if (flags & LSS_PREFIX)
                return t.size() >= want.size() &&
                       std::equal(want.begin(), want.end(), t.begin(), eq);
            return t.size() == want.size() && std::equal(want.begin(), want.end(), t.begin(), eq);
        };
        int first = start == LIT_FIRST ? 0 : start + 1;
        for (int k = 0; k < count(); ++k) {
            // The search starts after start and wraps around: with 5 items and start 3, it checks
            // 4, 0, 1, 2 and finally 3. LIT_FIRST starts at 0.
            int i = (first + k) % count();
            if (matches(items[i].text)) return MRFROMSHORT(static_cast<SHORT>(i));
        }
        return MRFROMSHORT(LIT_NONE);
    }

    MRESULT key(MPARAM mp1, MPARAM mp2) {
        USHORT kc = SHORT1FROMMP(mp1);
        // Releases are not handled. A null reply sends the message on to the caller's fallback,
        // which is the default procedure for WM_CHAR.
        if (kc & KC_KEYUP) return nullptr;
        if (kc & KC_VIRTUALKEY) {
            USHORT vk = SHORT2FROMMP(mp2);
            int target = -1;
            switch (vk) {
            case VK_UP:
                target = cursor - 1;
                break;
            case VK_DOWN:
                target = cursor + 1;
                break;
            case VK_PAGEUP:
                // Paging moves by one row less than a page, so one row stays in view.
                target = cursor - visibleCount() + 1;
                break;
            case VK_PAGEDOWN:
                target = cursor + visibleCount() - 1;
                break;
            case VK_HOME:
                target = 0;
                break;
            case VK_END:
                target = count() - 1;
                break;
            case VK_NEWLINE:
            case VK_ENTER:
                kvui::notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
                return MRFROMLONG(TRUE);
            case VK_SPACE:
                if (mode() != Mode::single && valid(cursor)) {
                    if (setSelected(cursor, !items[cursor].selected)) notifySelect();
                    anchor = cursor;
                    return MRFROMLONG(TRUE);
                }
                return nullptr;
            default:
                return nullptr;
            }
            // In an empty list, the navigation keys are taken but do nothing.
            if (count() == 0) return MRFROMLONG(TRUE);
            // With nothing selected yet, the first move selects the item at the cursor.
            bool none = std::none_of(items.begin(), items.end(),
                                     [](const Item& it) { return it.selected; });
            // In single mode with nothing selected, the first Up or Down selects the item at the
            // cursor instead of moving away from it.
            if (none && mode() == Mode::single && (vk == VK_UP || vk == VK_DOWN)) target = cursor;
            target = std::clamp(target, 0, count() - 1);
            // Multiple mode, and extended mode with Ctrl alone, move only the cursor. Every other
            // case moves the selection with it. Only Shift is passed on, so Ctrl+Shift extends a
            // range and clears outside it.
            if (mode() == Mode::multiple ||
                (mode() == Mode::extended && (kc & KC_CTRL) && !(kc & KC_SHIFT))) {
                moveCursor(target);
            } else if (userSelect(target, kc & (KC_SHIFT), false)) {
                notifySelect();
            }
            return MRFROMLONG(TRUE);
        }
        if ((kc & KC_CHAR) && !(kc & (KC_CTRL | KC_ALT)) && count() > 0) {
            // A letter moves to the next item starting with it.
            char ch = static_cast<char>(SHORT1FROMMP(mp2));
            char s[2] = {ch, 0};
            SHORT found =
                static_cast<SHORT>(SHORT1FROMMR(search(LSS_PREFIX, static_cast<SHORT>(cursor), s)));
            if (found >= 0) {
                if (mode() == Mode::multiple)
                    moveCursor(found);
                else if (userSelect(found, 0, false))
                    notifySelect();
            }
            return MRFROMLONG(TRUE);
        }
        return nullptr;
    }

    MRESULT button1Down(MPARAM mp1, MPARAM mp2, bool dbl) {
        POINTL pt = kvui::mousePos(mp1);
        if (!popup && WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
        // The second press of a double-click means what the first chose.
        const int i = dbl ? pointedItem(pt) : itemAt(pt);
        // A fresh press forgets the previous one, so pointedItem only recalls the press that began
        // a double-click.
        if (!dbl) pressItem = -1;
        if (needsStrip()) {
            RECTL s = stripRect();
            if (pt.x >= s.xLeft) {
                bool page = false;
                // A press on the strip scrolls by one row or by a page in the direction
                // scrollStripHit gives, and never selects.
                int dir = kvui::scrollStripHit(s, pt, &page);
                setTop(top + dir * (page ? visibleCount() : 1));
                return MRFROMLONG(TRUE);
            }
        }
        if (i < 0) return MRFROMLONG(TRUE);
        if (!dbl) {
            pressItem = i;
            pressAt = pt;
        }
        // The press is followed from before the owner hears of the selection, so that what the
        // owner does about it can end it: a modal box disables the dialog, which takes the
        // pointer from the list box.
        if (!dbl && mode() != Mode::multiple) {
            tracking = true;
            WinSetCapture(HWND_DESKTOP, hwnd);
        }
        if (userSelect(i, kvui::mouseKc(mp2), false)) notifySelect();
        // A double-click sends LN_ENTER after the selection made by its second press.
        if (dbl) kvui::notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
        return MRFROMLONG(TRUE);
    }

    // Whether a press is still followed: only while the list box holds the pointer (a window
    // that is disabled loses it).
    bool following() {
        // Once the capture has gone elsewhere, tracking is dropped for good, and endPress then
        // releases nothing.
        if (tracking && WinQueryCapture(HWND_DESKTOP) != hwnd) tracking = false;
        return tracking;
    }

    void endPress() {
        if (following()) WinSetCapture(HWND_DESKTOP, 0);
        tracking = false;
    }

    void track(MPARAM mp1, MPARAM mp2) {
        POINTL pt = kvui::mousePos(mp1);
        RECTL a = itemArea();
        // The view scrolls one row per move while the pointer stays above or below the items. The
        // point is then clamped to the area, so the edge row is chosen.
        if (pt.y >= a.yTop && top > 0) setTop(top - 1);
        if (pt.y < a.yBottom && top < maxTop()) setTop(top + 1);
        pt.y = std::clamp(pt.y, a.yBottom, a.yTop - 1);
        int i = pointedItem(pt);
        // A move within the same item does nothing. A drag otherwise extends the selection as
        // userSelect does for its dragging case.
        if (i < 0 || i == cursor) return;
        if (userSelect(i, kvui::mouseKc(mp2), true)) notifySelect();
    }
};

MRESULT listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Until WM_CREATE stores the state, every message goes to the default procedure.
    ListBox* lb = kvui::stateOf<ListBox>(hwnd);
    if (msg == WM_CREATE) {
        lb = new ListBox;
        lb->hwnd = hwnd;
        WinSetWindowPtr(hwnd, kvui::kStateWord, lb);
        return nullptr;
    }
    if (!lb) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // The word is cleared before the delete, so a message arriving later finds no state. The
        // capture is released so the pointer does not stay with a window that is going away.
        WinSetWindowPtr(hwnd, kvui::kStateWord, nullptr);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        delete lb;
        return nullptr;
    case WM_PAINT:
        lb->paint();
        return nullptr;
    case WM_SIZE:
        // A new size changes visibleCount, and with it maxTop.
        lb->top = std::clamp(lb->top, 0, lb->maxTop());
        lb->invalidate();
        return nullptr;
    case WM_PRESPARAMCHANGED:
    case WM_ENABLE:
        lb->invalidate();
        return nullptr;
    case WM_SETFOCUS: {
        bool on = SHORT1FROMMP(mp2) != 0;
        lb->focused = on;
        lb->invalidate();
        kvui::notify(hwnd, on ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
        return nullptr;
    }
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        if (lb->following()) lb->track(mp1, mp2);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        // A drop-down list skips the default handling of the press and keeps its own.
        if (!lb->popup) WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        return lb->button1Down(mp1, mp2, msg == WM_BUTTON1DBLCLK);
    case WM_BUTTON1UP:
        lb->endPress();
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        if (MRESULT r = lb->key(mp1, mp2)) return r;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    case LM_INSERTITEM:
        return lb->insert(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<const char*>(mp2));
    case LM_QUERYITEMCOUNT:
        return MRFROMSHORT(static_cast<SHORT>(lb->count()));
    case LM_DELETEITEM:
        return lb->remove(static_cast<SHORT>(SHORT1FROMMP(mp1)));
    case LM_DELETEALL: {
        // LN_SELECT is sent only when the cleared list had a selection.
        bool anySelected = std::any_of(lb->items.begin(), lb->items.end(),
                                       [](const Item& i) { return i.selected; });
        lb->items.clear();
        lb->top = lb->cursor = lb->anchor = 0;
        lb->invalidate();
        if (anySelected) lb->notifySelect();
        return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        bool on = SHORT1FROMMP(mp2) != 0;
        bool changed = false;
        // LIT_NONE can only deselect everything; asking to select it fails.
        if (i == LIT_NONE) {
            if (on) return MRFROMLONG(FALSE);
            changed = lb->clearAllBut(-1);
        } else {
            if (!lb->valid(i)) return MRFROMLONG(FALSE);
            // In single mode, selecting an item first clears every other item.
            if (on && lb->mode() == Mode::single) changed = lb->clearAllBut(i);
            changed |= lb->setSelected(i, on);
            // The anchor and cursor follow an item that is turned on, but the box does not scroll
            // to it.
            if (on) lb->anchor = lb->cursor = i;
        }
        if (changed) lb->notifySelect();
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        SHORT after = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // The item with the cursor, selected or not (the last one clicked or moved to).
        if (after == LIT_CURSOR)
            return MRFROMSHORT(static_cast<SHORT>(lb->valid(lb->cursor) ? lb->cursor : LIT_NONE));
        // A negative after starts from 0. Otherwise the search begins just after it, so passing
        // back each reply walks through every selected item in turn.
        for (int i = after < 0 ? 0 : after + 1; i < lb->count(); ++i)
            if (lb->items[i].selected) return MRFROMSHORT(static_cast<SHORT>(i));
        return MRFROMSHORT(LIT_NONE);
    }
    case LM_SETITEMTEXT: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!lb->valid(i)) return MRFROMLONG(FALSE);
        lb->items[i].text = mp2 ? static_cast<const char*>(mp2) : "";
        RECTL r = lb->itemRect(i);
        WinInvalidateRect(hwnd, &r, FALSE);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!lb->valid(i)) return MRFROMSHORT(LIT_ERROR);
        return MRFROMSHORT(static_cast<SHORT>(lb->items[i].text.size()));
    }
    case LM_QUERYITEMTEXT: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // The buffer size in the high word of mp1 includes the terminator: a size of 4 turns
        // "hello" into "hel" and answers 3.
        size_t size = SHORT2FROMMP(mp1);
        char* buf = static_cast<char*>(mp2);
        if (!lb->valid(i) || !buf || size == 0) return MRFROMSHORT(0);
        size_t n = std::min(size - 1, lb->items[i].text.size());
        std::memcpy(buf, lb->items[i].text.data(), n);
        buf[n] = 0;
        return MRFROMSHORT(static_cast<SHORT>(n));
    }
    case LM_SETITEMHANDLE: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!lb->valid(i)) return MRFROMLONG(FALSE);
        lb->items[i].handle = mp2;
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        return lb->valid(i) ? lb->items[i].handle : nullptr;
    }
    case LM_SEARCHSTRING:
        return lb->search(SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                          static_cast<const char*>(mp2));
    case LM_SETITEMHEIGHT: {
        // The height is read as a signed SHORT, so a value above 32767 arrives negative and is
        // refused.
        LONG h = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (h <= 0) return MRFROMLONG(FALSE);
        lb->itemHeight = h;
        lb->heightGiven = true;
        // A new height changes visibleCount and maxTop, so top is clamped again.
        lb->top = std::clamp(lb->top, 0, lb->maxTop());
        lb->invalidate();
        return MRFROMLONG(TRUE);
    }
    case LM_SETTOPINDEX: {
        SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!lb->valid(i)) return MRFROMLONG(FALSE);
        lb->setTop(i);
        return MRFROMLONG(TRUE);
    }
    case ctl::kLmPopup:
        lb->popup = true;
        return MRFROMLONG(TRUE);
    case ctl::kLmItemAt: {
        POINTL pt = kvui::mousePos(mp1);
        // A point over the strip, or to the side of the box, hits no item. itemAt checks the
        // vertical bounds.
        if (lb->needsStrip() && pt.x >= lb->stripRect().xLeft) return MRFROMSHORT(LIT_NONE);
        RECTL r = lb->rect();
        if (pt.x < r.xLeft || pt.x >= r.xRight) return MRFROMSHORT(LIT_NONE);
        return MRFROMSHORT(static_cast<SHORT>(lb->itemAt(pt)));
    }
    case ctl::kLmKey:
        // The same keyboard handling as WM_CHAR, except that an unhandled key answers null instead
        // of going to the default procedure.
        return lb->key(mp1, mp2);
    case LM_QUERYTOPINDEX:
        // An empty list has no top index and answers LIT_NONE.
        return MRFROMSHORT(static_cast<SHORT>(lb->count() ? lb->top : LIT_NONE));
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace
} // namespace kvwin

namespace kvwin {
void registerListBoxClass() {
    // CS_SIZEREDRAW is passed with the class, and the box reserves kControlWords window words,
    // including kStateWord.
    registerSystemClass(WC_LISTBOX, listBoxProc, CS_SIZEREDRAW, kvui::kControlWords);
}
} // namespace kvwin
