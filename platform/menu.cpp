// Menus: action bars, pull-downs and pop-up menus. Each menu is a window of class WC_MENU whose
// items live in a side table; a submenu is a hidden top-level menu window shown as a pull-down.
// While a menu is open ("menu mode") the mouse is captured by the root menu and the keys go to it,
// and the owner hears WM_INITMENU, WM_MENUSELECT, WM_MENUEND and WM_COMMAND.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/framepriv.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/resource.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {

// One entry of a menu's side table. Layout fills in rect and measureItems fills in drawn, both as
// caches, and choose and paintMenu work on copies of it, so they can send messages without holding
// the mutex.
struct Item {
    std::string text;
    USHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    HWND sub = 0;
    uintptr_t handle = 0;    // MIS_BITMAP: the bitmap; MIS_OWNERDRAW: the owner's
    RECTL rect{};            // in the menu window, set by layout
    SIZEL drawn{0, 0};       // the size of a bitmap or owner-drawn item (0: not measured yet)
    bool ownsBitmap = false; // loaded from the template: deleted with the item
};

// The state of one WC_MENU window, keyed by its handle in menus(). hilite is an index into items,
// or -1 when nothing is highlighted.
struct MenuData {
    ULONG style = 0;
    std::vector<Item> items;
    int hilite = -1;
};

// The open menus: chain[0] is the root (an action bar or a shown pop-up menu), chain[i + 1] the
// submenu of chain[i]'s highlighted item.
struct Session {
    // True only from beginSession until endSession, which resets the whole Session to its
    // defaults.
    bool active = false;
    // The window told of WM_INITMENU, WM_MENUSELECT, WM_MENUEND and the posted command; 0 sends
    // nothing.
    HWND owner = 0;
    std::vector<HWND> chain;
    // The PU_* flags of WinPopupMenu, or 0 for a session started from a bar, a mnemonic or
    // MM_STARTMENUMODE; menuMouse reads PU_MOUSEBUTTON2 from it.
    ULONG popupFlags = 0;
    bool chose = false;
    bool altWentDown = false; // Alt went down alone during the session: its release leaves it
};

// Every read or write of menus() and session() is taken under this mutex. The callers let go of it
// before messages to the owner and before window calls that might come back here. Being recursive,
// it can be taken again by a thread that already holds it.
std::recursive_mutex& menuMutex() {
    static std::recursive_mutex m;
    return m;
}
// Function-local statics are built on first use, so menu windows can be created without any set-up
// call.
std::map<HWND, MenuData>& menus() {
    static std::map<HWND, MenuData> m;
    return m;
}
Session& session() {
    static Session s;
    return s;
}

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr LONG kBarPad = 8;      // left and right of an action-bar text
constexpr LONG kItemHeight = 20; // a pull-down text item
constexpr LONG kSeparator = 7;   // a separator
constexpr LONG kCheckArea = 20;  // the check-mark column
constexpr LONG kArrowArea = 20;  // the submenu-arrow column

// Bars lay items out left to right and drop pull-downs below them; every other menu is a vertical
// list.
bool isBar(const MenuData& m) {
    return (m.style & MS_ACTIONBAR) != 0;
}
bool isSeparator(const Item& it) {
    return (it.style & MIS_SEPARATOR) != 0;
}
bool selectable(const Item& it) {
    return !isSeparator(it) && !(it.style & MIS_STATIC);
}
// Items whose size is not that of a text: bitmaps and owner-drawn items.
bool isDrawn(const Item& it) {
    // A separator counts as plain even when it carries a bitmap or owner-draw flag, so it keeps
    // the fixed kSeparator height.
    return !isSeparator(it) && (it.style & (MIS_BITMAP | MIS_OWNERDRAW));
}

// Lays the items out for a window of width cx (the bar) or for the pull-down's own size; answers
// the size the menu wants.
SIZEL layout(MenuData& m, LONG cx) {
    // A title-button menu (the system menu's button) makes each item the whole cx by cx square.
    if (m.style & MS_TITLEBUTTON) {
        for (Item& it : m.items) it.rect = RECTL{0, 0, cx, cx};
        return SIZEL{cx, cx};
    }
    if (isBar(m)) {
        // The bar's height is SV_CYMENU, raised to the tallest measured bitmap or owner-drawn
        // item.
        LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        for (const Item& it : m.items)
            if (isDrawn(it)) h = std::max(h, it.drawn.cy);
        LONG x = 0;
        for (Item& it : m.items) {
            // Each title is its text width, or its measured width, plus kBarPad on both sides. For
            // example, a text 40 wide gets a 56-pixel cell from x to x + 56.
            LONG w = (isDrawn(it) ? it.drawn.cx : kvui::textWidth(it.text)) + 2 * kBarPad;
            it.rect = RECTL{x, 0, x + w, h};
            x += w;
        }
        // The bar answers at least the window width, so a short bar still fills its frame.
        return SIZEL{std::max(cx, x), h};
    }
    // A drawn item that has not been measured (cy 0) still takes one pixel, so the layout never
    // gives it a negative height.
    auto itemHeight = [](const Item& it) {
        return isSeparator(it) ? kSeparator
               : isDrawn(it)   ? std::max<LONG>(it.drawn.cy, 1)
                               : kItemHeight;
    };
    LONG width = 0, height = 0;
    for (const Item& it : m.items) {
        height += itemHeight(it);
        if (isDrawn(it)) {
            width = std::max(width, it.drawn.cx);
            continue;
        }
        std::string t = it.text;
        size_t tab = t.find('\t');
        LONG w = kvui::textWidth(t.substr(0, tab));
        // Text after a tab is the right-aligned accelerator part; it adds a 24-pixel gap plus its
        // own width to the line.
        if (tab != std::string::npos) w += 24 + kvui::textWidth(t.substr(tab + 1));
        width = std::max(width, w);
    }
    // Room for the check column, the arrow column and a 2-pixel border on each side. Example: a
    // widest text of 100 gives a width of 144.
    width += kCheckArea + kArrowArea + 4;
    height += 4;
    // PM's y grows upward, so items are stacked down from the top border. Example: two 20-pixel
    // text items give a height of 44, with the first item at y 22 to 42 and the second at 2 to 22.
    LONG y = height - 2;
    for (Item& it : m.items) {
        LONG h = itemHeight(it);
        it.rect = RECTL{2, y - h, width - 2, y};
        y -= h;
    }
    return SIZEL{width, height};
}

MenuData* dataOf(HWND hwnd) {
    auto it = menus().find(hwnd);
    return it == menus().end() ? nullptr : &it->second;
}

// The menu window and index of item id, searching submenus with search.
bool findItem(HWND hwnd, USHORT id, bool search, HWND* where, int* index, int depth = 0) {
    MenuData* m = dataOf(hwnd);
    if (!m || depth > 16) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].id == id && !isSeparator(m->items[i])) {
            *where = hwnd;
            *index = static_cast<int>(i);
            return true;
        }
    }
    if (!search) return false;
    for (const Item& it : m->items)
        if (it.sub && findItem(it.sub, id, true, where, index, depth + 1)) return true;
    return false;
}

void invalidate(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

HWND sessionOwner() {
    Guard g(menuMutex());
    return session().owner;
}

// The window that draws a menu's owner-drawn items: the first owner up the chain of menus that is
// not a menu itself (a frame passes the messages on to its client).
HWND drawingOwner(HWND menu) {
    // Owner-drawn items are measured and drawn by a real window, not by a menu, so this climbs
    // past nested menus. The lock is held only for the lookup at each step, and 32 steps at most
    // are taken before it gives up with 0.
    HWND w = WinQueryWindow(menu, QW_OWNER);
    for (int guard = 0; w && w != HWND_DESKTOP && guard < 32; ++guard) {
        {
            Guard g(menuMutex());
            if (!dataOf(w)) return w;
        }
        w = WinQueryWindow(w, QW_OWNER);
    }
    return 0;
}

// Sizes the bitmap and owner-drawn items not measured yet: a bitmap by its own size, the others by
// WM_MEASUREITEM(menu id, OWNERITEM*) to the drawing owner, which answers the height (or sets
// rclItem's top) and sets rclItem's right edge to the width.
void measureItems(HWND menu) {
    // The items to measure are copied out, so that WM_MEASUREITEM goes out without the mutex held.
    struct Todo {
        USHORT id;
        USHORT style;
        uintptr_t handle;
    };
    std::vector<Todo> todo;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(menu);
        if (!m) return;
        for (const Item& it : m->items)
            if (isDrawn(it) && it.drawn.cx == 0 && it.drawn.cy == 0)
                todo.push_back({it.id, it.style, it.handle});
    }
    if (todo.empty()) return;
    const HWND owner = drawingOwner(menu);
    const USHORT menuId = WinQueryWindowUShort(menu, QWS_ID);
    for (const Todo& t : todo) {
        SIZEL size{0, 0};
        if (t.style & MIS_BITMAP) {
            BITMAPINFOHEADER2 bh{};
            bh.cbFix = sizeof bh;
            // A bitmap gets its own size plus 4 pixels each way; a handle the query rejects leaves
            // {0,0}, which is floored below.
            if (t.handle && GpiQueryBitmapInfoHeader(t.handle, &bh))
                size = SIZEL{static_cast<LONG>(bh.cx) + 4, static_cast<LONG>(bh.cy) + 4};
        } else if (owner) {
            OWNERITEM oi{};
            oi.hwnd = menu;
            oi.idItem = t.id;
            oi.hItem = t.handle;
            // The answer's low short is read as a signed height. The height used is the larger of
            // that and the rclItem height the owner may have set, and the width is the span of
            // rclItem.
            const LONG h = static_cast<SHORT>(SHORT1FROMMR(
                WinSendMsg(owner, WM_MEASUREITEM, MPFROMSHORT(static_cast<SHORT>(menuId)), &oi)));
            size = SIZEL{oi.rclItem.xRight - oi.rclItem.xLeft,
                         std::max(h, oi.rclItem.yTop - oi.rclItem.yBottom)};
        }
        // Floors of 1 pixel wide and kItemHeight high keep a failed or empty measurement nonzero,
        // so the item is not queued again on every paint.
        if (size.cx <= 0) size.cx = 1;
        if (size.cy <= 0) size.cy = kItemHeight;
        Guard g(menuMutex());
        MenuData* m = dataOf(menu);
        // The menu may have been destroyed while the owner answered, so it is looked up again
        // under the lock.
        if (!m) return;
        for (Item& it : m->items)
            if (it.id == t.id && isDrawn(it)) it.drawn = size;
    }
}

// ---- Menu mode ----

int levelOf(HWND menu) {
    // The caller holds the mutex. The answer is -1 when the menu is not open in the session.
    const auto& c = session().chain;
    auto it = std::find(c.begin(), c.end(), menu);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}

void setHilite(HWND menu, int index) {
    USHORT id = 0;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(menu);
        // Nothing happens when the highlight is unchanged, so the owner hears WM_MENUSELECT only
        // on a real change.
        if (!m || m->hilite == index) return;
        m->hilite = index;
        if (index >= 0) id = m->items[index].id;
    }
    invalidate(menu);
    // A FALSE second short means "highlighted", unlike choose, which sends TRUE to ask whether the
    // item may be chosen.
    if (index >= 0 && sessionOwner())
        WinSendMsg(sessionOwner(), WM_MENUSELECT, MPFROM2SHORT(static_cast<SHORT>(id), FALSE),
                   MPFROMHWND(menu));
}

// Closes the pull-downs above chain level keep; each closing one sends WM_MENUEND.
void closeAbove(int keep) {
    // Pops one menu at a time from the top and lets go of the lock before hiding it and telling
    // the owner, who may call back in. Example: with a chain of 3 and keep 0, chain[2] closes
    // first, then chain[1], and the root stays.
    for (;;) {
        HWND menu = 0, owner = 0;
        {
            Guard g(menuMutex());
            auto& c = session().chain;
            if (static_cast<int>(c.size()) <= keep + 1) return;
            menu = c.back();
            c.pop_back();
            owner = session().owner;
            if (MenuData* m = dataOf(menu)) m->hilite = -1;
        }
        WinShowWindow(menu, FALSE);
        if (owner)
            WinSendMsg(owner, WM_MENUEND,
                       MPFROMSHORT(static_cast<SHORT>(WinQueryWindowUShort(menu, QWS_ID))),
                       MPFROMHWND(menu));
    }
}

// Lays out at the pull-down's own size and places its top-left at (x, yTop). It is pushed up to
// stay above y 0 and left to stay on screen. Example: with cxScreen 1024, x 950 and a width of
// 120, x becomes 904.
void showPulldown(HWND sub, LONG x, LONG yTop) {
    measureItems(sub);
    SIZEL size{};
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(sub);
        if (!m) return;
        size = layout(*m, 0);
    }
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG y = yTop - size.cy;
    if (y < 0) y = 0;
    if (x + size.cx > cxScreen) x = std::max<LONG>(0, cxScreen - size.cx);
    WinSetWindowPos(sub, HWND_TOP, x, y, size.cx, size.cy,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
}

// Opens the submenu of the highlighted item of chain[level]; keyboard highlights its first item.
void openSubmenu(int level, bool keyboard) {
    // Gathers the item under the lock and closes any deeper pull-downs. It tells the owner through
    // WM_INITMENU, which may still change the items, then pushes the submenu, shows it and, for
    // the keyboard, highlights its first selectable item.
    HWND menu = 0, sub = 0, owner = 0;
    USHORT id = 0;
    RECTL r{};
    bool bar = false;
    {
        Guard g(menuMutex());
        auto& c = session().chain;
        if (level < 0 || level >= static_cast<int>(c.size())) return;
        menu = c[level];
        MenuData* m = dataOf(menu);
        if (!m || m->hilite < 0) return;
        const Item& it = m->items[m->hilite];
        if (!(it.style & MIS_SUBMENU) || !it.sub || (it.attr & MIA_DISABLED)) return;
        sub = it.sub;
        id = it.id;
        r = it.rect;
        bar = isBar(*m);
        owner = session().owner;
    }
    closeAbove(level);
    if (owner) WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(static_cast<SHORT>(id)), MPFROMHWND(sub));
    // The item's bottom-left and top-right corners in screen coordinates. A bar drops the
    // pull-down from the title's bottom-left; a pull-down opens its child to the right,
    // overlapping by 2 pixels, with the child's top 2 pixels above the item's top.
    POINTL pt[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(menu, HWND_DESKTOP, pt, 2);
    {
        Guard g(menuMutex());
        // The owner's WM_INITMENU handler may have ended menu mode, in which case nothing is
        // pushed or shown.
        if (!session().active) return;
        session().chain.push_back(sub);
        if (MenuData* m = dataOf(sub)) m->hilite = -1;
    }
    if (bar)
        showPulldown(sub, pt[0].x, pt[0].y);
    else
        showPulldown(sub, pt[1].x - 2, pt[1].y + 2);
    if (keyboard) {
        int first = -1;
        {
            Guard g(menuMutex());
            MenuData* m = dataOf(sub);
            for (size_t i = 0; m && i < m->items.size(); ++i)
                if (selectable(m->items[i])) {
                    first = static_cast<int>(i);
                    break;
                }
        }
        if (first >= 0) setHilite(sub, first);
    }
}

// Replaces any earlier session wholesale and sends the keyboard to the root menu through the key
// grab, which menuKey then handles. The caller sets the mouse capture separately.
void beginSession(HWND root, HWND owner, ULONG flags) {
    {
        Guard g(menuMutex());
        session() = Session{true, owner, {root}, flags, false, false};
    }
    Lock lk(wmMutex());
    setKeyGrabLocked(root);
}

// Leaves menu mode: every pull-down closes (a shown pop-up menu too), each with WM_MENUEND.
void endSession() {
    // The root is read before closeAbove(0) empties the chain down to it.
    HWND root = 0;
    {
        Guard g(menuMutex());
        if (!session().active) return;
        root = session().chain.front();
    }
    closeAbove(0);
    bool popup = false;
    HWND owner = 0;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(root);
        // Only a non-bar root (a pop-up menu) is hidden below; an action bar stays shown and only
        // loses its highlight.
        popup = m && !isBar(*m);
        if (m) m->hilite = -1;
        owner = session().owner;
        session() = Session{};
    }
    {
        Lock lk(wmMutex());
        setKeyGrabLocked(0);
    }
    // The capture is let go only when the root holds it, so a capture another window has taken
    // since is left alone.
    if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, 0);
    invalidate(root);
    if (popup) {
        WinShowWindow(root, FALSE);
        if (owner)
            WinSendMsg(owner, WM_MENUEND,
                       MPFROMSHORT(static_cast<SHORT>(WinQueryWindowUShort(root, QWS_ID))),
                       MPFROMHWND(root));
    }
}

// The item chosen: WM_MENUSELECT(id, TRUE) asks the owner, menu mode ends, and WM_COMMAND (or
// WM_SYSCOMMAND for MIS_SYSCOMMAND items) is posted when the owner agreed.
void choose(HWND menu, int index, bool byMouse) {
    // The item is copied under the lock, so the checks and messages below do not rest on a table
    // the owner's handlers might change.
    Item it;
    HWND owner = 0;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(menu);
        if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
        it = m->items[index];
        owner = session().owner;
    }
    // Separators, static, disabled and submenu items cannot be chosen; a submenu item opens
    // instead.
    if (!selectable(it) || (it.attr & MIA_DISABLED) || (it.style & MIS_SUBMENU)) return;
    // A nonzero answer to WM_MENUSELECT(id, TRUE) is the owner's consent; with no owner there is
    // nothing to ask or tell.
    MRESULT agree =
        owner ? WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(static_cast<SHORT>(it.id), TRUE),
                           MPFROMHWND(menu))
              : nullptr;
    // Menu mode ends before the command, and the command is posted rather than sent, so its
    // handler runs after the menus have closed.
    endSession();
    if (!owner || !agree) return;
    ULONG msg = (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    WinPostMsg(owner, msg, MPFROMSHORT(static_cast<SHORT>(it.id)),
               MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

// The menu level and item under a screen point; false when none of the open menus is there.
bool hitTest(POINTL screen, int* level, int* index) {
    // The chain is copied so that window calls run without the lock. Levels are tried from the top
    // down because a deeper pull-down lies over the menus below it.
    std::vector<HWND> chain;
    {
        Guard g(menuMutex());
        chain = session().chain;
    }
    for (int l = static_cast<int>(chain.size()) - 1; l >= 0; --l) {
        POINTL p = screen;
        WinMapWindowPoints(HWND_DESKTOP, chain[l], &p, 1);
        RECTL wr{};
        WinQueryWindowRect(chain[l], &wr);
        if (!WinPtInRect(0, &wr, &p)) continue;
        *level = l;
        *index = -1;
        Guard g(menuMutex());
        MenuData* m = dataOf(chain[l]);
        // The index stays -1 over a separator, a static item or a gap. It is still a hit, so a
        // click there does not end menu mode.
        for (size_t i = 0; m && i < m->items.size(); ++i)
            if (WinPtInRect(0, &m->items[i].rect, &p) && selectable(m->items[i]))
                *index = static_cast<int>(i);
        return true;
    }
    return false;
}

HWND chainAt(int level) {
    Guard g(menuMutex());
    auto& c = session().chain;
    return level >= 0 && level < static_cast<int>(c.size()) ? c[level] : 0;
}
int chainSize() {
    Guard g(menuMutex());
    return static_cast<int>(session().chain.size());
}
bool rootIsBar() {
    Guard g(menuMutex());
    // False when no session is open; a pop-up root answers false.
    MenuData* m = session().chain.empty() ? nullptr : dataOf(session().chain.front());
    return m && isBar(*m);
}
int hiliteOf(HWND menu) {
    Guard g(menuMutex());
    MenuData* m = dataOf(menu);
    return m ? m->hilite : -1;
}
bool hasSubmenu(HWND menu, int index) {
    Guard g(menuMutex());
    MenuData* m = dataOf(menu);
    // The item must also carry a sub window, since a MIS_SUBMENU flag alone opens nothing.
    return m && index >= 0 && index < static_cast<int>(m->items.size()) &&
           (m->items[index].style & MIS_SUBMENU) && m->items[index].sub;
}

// The next selectable item from index in direction step, wrapping; -1 when there is none.
int nextSelectable(HWND menu, int index, int step) {
    Guard g(menuMutex());
    MenuData* m = dataOf(menu);
    if (!m || m->items.empty()) return -1;
    int n = static_cast<int>(m->items.size());
    int i = index;
    for (int k = 0; k < n; ++k) {
        // A start of -1 moving backward is treated as 0, so it wraps to the last item. Example
        // with n = 5: from -1 with step 1 it gives 0; from -1 with step -1, (0 - 1 + 5) % 5 = 4;
        // from 4 with step 1 it gives 0. After n tries with nothing selectable the answer is -1.
        i = ((i < 0 && step < 0 ? 0 : i) + step + n) % n;
        if (selectable(m->items[i])) return i;
    }
    return -1;
}

// The first selectable item whose text matches the character wins, so a repeated mnemonic always
// picks the earlier item.
int itemByMnemonic(HWND menu, char ch) {
    Guard g(menuMutex());
    MenuData* m = dataOf(menu);
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (selectable(m->items[i]) &&
            kvui::matchesMnemonic(m->items[i].text, static_cast<unsigned char>(ch)))
            return static_cast<int>(i);
    return -1;
}

// Highlights item index of the menu at level and opens its submenu (keyboard or mouse).
void selectAt(int level, int index, bool open, bool keyboard) {
    // Deeper pull-downs close only when the highlight moves, so moving inside the item already
    // highlighted keeps its pull-down open. A submenu opens only when this menu is the top of the
    // chain, so it is never opened twice.
    HWND menu = chainAt(level);
    if (!menu) return;
    if (hiliteOf(menu) != index) {
        closeAbove(level);
        setHilite(menu, index);
    }
    if (open && hasSubmenu(menu, index) && chainSize() == level + 1) openSubmenu(level, keyboard);
}

void moveInBar(int step) {
    HWND bar = chainAt(0);
    // When a pull-down was open, the neighbouring title opens its own pull-down with the first
    // item highlighted, as moving along an open bar should.
    bool wasOpen = chainSize() > 1;
    int next = nextSelectable(bar, hiliteOf(bar), step);
    if (next < 0) return;
    closeAbove(0);
    setHilite(bar, next);
    if (wasOpen) openSubmenu(0, true);
}

MRESULT menuKey(HWND, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    // Alt is recognised only as the virtual key VK_ALT.
    const bool alt = (kc & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ALT;
    if (kc & KC_KEYUP) {
        // Only an Alt pressed in menu mode leaves it: releasing the Alt of Alt+mnemonic, which
        // opened the menu, keeps the pull-down open.
        bool pressedHere = false;
        {
            Guard g(menuMutex());
            // altWentDown is set only by an Alt press with no other key since. So releasing Alt
            // after Alt+mnemonic, or an Alt held from before the session, does not close the menu.
            pressedHere = alt && session().altWentDown;
        }
        // Only a bar session is left on Alt; a pop-up menu stays open. Every key-up is consumed
        // either way.
        if (pressedHere && rootIsBar()) endSession();
        return reinterpret_cast<MRESULT>(TRUE);
    }
    {
        // Alt held for another key (Alt+mnemonic) was a shift: only Alt alone toggles the bar.
        Guard g(menuMutex());
        // A fresh Alt press (KC_PREVDOWN clear, so not an auto-repeat) arms the flag; any other
        // key disarms it.
        if (!alt)
            session().altWentDown = false;
        else if (!(kc & KC_PREVDOWN))
            session().altWentDown = true;
    }
    if (alt) return reinterpret_cast<MRESULT>(TRUE);
    // Keys act on the topmost open menu, the last one in the chain.
    int level = chainSize() - 1;
    HWND menu = chainAt(level);
    if (!menu) return nullptr;
    bool bar = rootIsBar();
    int hl = hiliteOf(menu);
    if (kc & KC_VIRTUALKEY) {
        switch (SHORT2FROMMP(mp2)) {
        case VK_ESC:
            // Esc closes the top pull-down and returns to the menu below it; at the root it ends
            // menu mode, closing a pop-up menu too.
            if (level > 0 && bar) {
                closeAbove(level - 1);
            } else if (level > 0) {
                closeAbove(level - 1);
            } else {
                endSession();
            }
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_F10:
            endSession();
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_LEFT:
        case VK_RIGHT: {
            int step = SHORT2FROMMP(mp2) == VK_RIGHT ? 1 : -1;
            // On the bar, Left and Right move between titles. In a pull-down, Right opens the
            // highlighted submenu, and Left closes a nested pull-down (level 2 or deeper).
            // Otherwise, in a bar's first pull-down, either key moves to the neighbouring title.
            if (level == 0 && bar) {
                moveInBar(step);
            } else if (step > 0 && hasSubmenu(menu, hl)) {
                openSubmenu(level, true);
            } else if (step < 0 && level >= 2) {
                closeAbove(level - 1);
            } else if (bar) {
                moveInBar(step);
            }
            return reinterpret_cast<MRESULT>(TRUE);
        }
        case VK_UP:
        case VK_DOWN: {
            int step = SHORT2FROMMP(mp2) == VK_DOWN ? 1 : -1;
            // On the bar, Down opens the highlighted title's pull-down and Up is ignored; in a
            // pull-down both move the highlight with wrap-round.
            if (level == 0 && bar) {
                if (step > 0) openSubmenu(0, true);
            } else {
                int next = nextSelectable(menu, hl, step);
                if (next >= 0) selectAt(level, next, false, true);
            }
            return reinterpret_cast<MRESULT>(TRUE);
        }
        case VK_ENTER:
        case VK_NEWLINE:
            // Enter with nothing highlighted does nothing but is still consumed.
            if (hl < 0) return reinterpret_cast<MRESULT>(TRUE);
            if (hasSubmenu(menu, hl))
                openSubmenu(level, true);
            else
                choose(menu, hl, false);
            return reinterpret_cast<MRESULT>(TRUE);
        default:
            break;
        }
    }
    if (kc & KC_CHAR) {
        // A typed character picks by mnemonic in the top menu. A miss sounds WA_WARNING and keeps
        // the menu open, and a hit on a submenu opens it instead of choosing it.
        int index = itemByMnemonic(menu, static_cast<char>(SHORT1FROMMP(mp2)));
        if (index < 0) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return reinterpret_cast<MRESULT>(TRUE);
        }
        if (hasSubmenu(menu, index)) {
            selectAt(level, index, true, true);
        } else {
            setHilite(menu, index);
            choose(menu, index, false);
        }
    }
    // Every key is consumed in menu mode, so none reaches the application while a menu is open.
    return reinterpret_cast<MRESULT>(TRUE);
}

// Mouse messages reach the root menu while it holds the capture, or an action bar not yet in
// menu mode.
MRESULT menuMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
    // mp1 carries the point as two signed shorts relative to hwnd. Mapping it to the screen lets
    // hitTest test every open level, whichever window holds the capture.
    POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
    bool active;
    ULONG flags;
    {
        Guard g(menuMutex());
        active = session().active;
        flags = session().popupFlags;
    }
    int level = -1, index = -1;
    bool hit = active && hitTest(pt, &level, &index);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (!active) return nullptr;
        if (hit && index >= 0) {
            // Hovering opens submenus only inside a pull-down, or once a bar already has one open;
            // over a bar with nothing open the title is only highlighted.
            bool open = level > 0 || chainSize() > 1;
            selectAt(level, index, open, false);
        }
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
        if (!active) {
            // An action bar clicked outside menu mode enters it.
            {
                Guard g(menuMutex());
                MenuData* m = dataOf(hwnd);
                if (!m || !isBar(*m)) return nullptr;
            }
            // Clicking a bar outside menu mode activates its owner, starts a session with no popup
            // flags and captures the mouse for the bar.
            HWND owner = WinQueryWindow(hwnd, QW_OWNER);
            WinSetActiveWindow(HWND_DESKTOP, owner);
            beginSession(hwnd, owner, 0);
            WinSetCapture(HWND_DESKTOP, hwnd);
            // A click on the bar that misses every item ends the session it has just started.
            if (hitTest(pt, &level, &index) && index >= 0)
                selectAt(0, index, true, false);
            else
                endSession();
            return nullptr;
        }
        // A press outside every open menu ends menu mode, closing a pop-up menu too.
        if (!hit) {
            endSession();
            return nullptr;
        }
        // A second click on the title whose pull-down is open closes all the menus.
        if (level == 0 && rootIsBar() && index >= 0 && index == hiliteOf(hwnd) && chainSize() > 1) {
            endSession(); // a second click on the open pull-down's title closes it
            return nullptr;
        }
        if (index >= 0) selectAt(level, index, true, false);
        return nullptr;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
        // The release chooses the item. Button 2 counts only for a pop-up shown with
        // PU_MOUSEBUTTON2, and submenu items are skipped since their press opened them already.
        if (!active || !hit || index < 0) return nullptr;
        if (msg == WM_BUTTON2UP && !(flags & PU_MOUSEBUTTON2)) return nullptr;
        if (!hasSubmenu(chainAt(level), index)) choose(chainAt(level), index, true);
        return nullptr;
    default:
        return nullptr;
    }
}

// Draws the bitmap and owner-drawn items of a menu being painted, after the menu's own drawing.
void paintDrawnItems(HWND hwnd, HPS hps, const MenuData& menu) {
    // Runs after paintMenu's own drawing on the same presentation space, with the copy of the menu
    // data taken there, so the owner's WM_DRAWITEM runs without the mutex held.
    const HWND owner = drawingOwner(hwnd);
    const USHORT menuId = WinQueryWindowUShort(hwnd, QWS_ID);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const Item& it = menu.items[i];
        if (!isDrawn(it)) continue;
        const bool hl = static_cast<int>(i) == menu.hilite;
        const LONG pad = isBar(menu) ? kBarPad : kCheckArea;
        if (it.style & MIS_BITMAP) {
            // A bitmap shows highlighted inverted.
            POINTL at{it.rect.xLeft + pad, it.rect.yBottom + 2};
            // A bitmap sits pad pixels in from the item's left (kBarPad on a bar, the check column
            // in a pull-down) and 2 pixels up.
            if (it.handle) WinDrawBitmap(hps, it.handle, nullptr, &at, 0, 0, DBM_NORMAL);
            if (hl) kvui::invert(hps, it.rect);
            continue;
        }
        // The owner draws the item as if from scratch: the highlight is new when it shows.
        OWNERITEM oi{};
        oi.hwnd = hwnd;
        oi.hps = hps;
        // fsState and MIA_HILITED in fsAttribute carry the current highlight. The old state is
        // always given as unhighlighted, so an owner drawing a highlight draws it from nothing.
        oi.fsState = hl ? TRUE : FALSE;
        oi.fsAttribute = it.attr | (hl ? MIA_HILITED : 0);
        oi.fsStateOld = FALSE;
        oi.fsAttributeOld = it.attr & ~MIA_HILITED;
        oi.rclItem = it.rect;
        oi.idItem = it.id;
        oi.hItem = it.handle;
        const bool drawn =
            owner && WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(static_cast<SHORT>(menuId)), &oi);
        // When the owner answers FALSE, or there is no drawing owner, only the highlight fill is
        // drawn. When the owner drew the item, a MIA_HILITED bit still differing between
        // fsAttribute and fsAttributeOld means the highlight was left to the menu, which inverts
        // the rectangle; an owner that drew it makes the two match.
        if (!drawn) {
            kvui::Painter p(hps);
            if (hl) p.fill(it.rect, kvui::sysRgb(SYSCLR_MENUHILITEBGND));
            continue;
        }
        // The owner drew it; a highlight it left to the menu is shown by inverting the item.
        if ((oi.fsAttribute ^ oi.fsAttributeOld) & MIA_HILITED) kvui::invert(hps, it.rect);
    }
}

void paintMenu(HWND hwnd) {
    // Owner-drawn sizes are gathered before painting, because layout needs them and measuring
    // sends messages.
    measureItems(hwnd);
    RECTL upd{};
    HPS hps = WinBeginPaint(hwnd, 0, &upd);
    if (!hps) return;
    RECTL wr{};
    WinQueryWindowRect(hwnd, &wr);
    MenuData copy;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwnd);
        if (m) {
            // Layout runs on every paint with the window's real width, so the item rectangles
            // match the current size. Drawing then works from a copy, with the mutex let go.
            layout(*m, wr.xRight);
            copy = *m;
        }
    }
    {
        kvui::Painter p(hps);
        ULONG bg = kvui::sysRgb(SYSCLR_MENU), fg = kvui::sysRgb(SYSCLR_MENUTEXT);
        ULONG hbg = kvui::sysRgb(SYSCLR_MENUHILITEBGND), hfg = kvui::sysRgb(SYSCLR_MENUHILITE);
        ULONG grey = kvui::sysRgb(SYSCLR_DISABLEDTEXT);
        p.fill(wr, bg);
        bool bar = isBar(copy);
        if (copy.style & MS_TITLEBUTTON) {
            // The system menu's button: a raised square with a bar across.
            RECTL b{1, 1, wr.xRight - 1, wr.yTop - 1};
            // A highlighted title button is filled with the selection colour and drawn pressed,
            // the edge's second argument being false; otherwise it is raised.
            if (copy.hilite >= 0) p.fill(b, hbg);
            p.edge(b, copy.hilite < 0);
            LONG cy = wr.yTop / 2;
            p.fill(RECTL{wr.xRight / 4, cy - 1, wr.xRight * 3 / 4, cy + 2},
                   copy.hilite >= 0 ? hfg : fg);
        } else if (bar)
            p.line(0, 0, wr.xRight - 1, 0, kvui::sysRgb(SYSCLR_BUTTONDARK));
        else
            p.edge(wr, true);
        for (size_t i = 0; i < copy.items.size() && !(copy.style & MS_TITLEBUTTON); ++i) {
            const Item& it = copy.items[i];
            if (isDrawn(it)) continue;
            if (isSeparator(it)) {
                // The separator is a dark line with a light one just below it, across the item
                // less 2 pixels on the left and 3 on the right.
                LONG y = (it.rect.yBottom + it.rect.yTop) / 2;
                p.line(it.rect.xLeft + 2, y, it.rect.xRight - 3, y,
                       kvui::sysRgb(SYSCLR_BUTTONDARK));
                p.line(it.rect.xLeft + 2, y - 1, it.rect.xRight - 3, y - 1,
                       kvui::sysRgb(SYSCLR_BUTTONLIGHT));
                continue;
            }
            bool hl = static_cast<int>(i) == copy.hilite;
            bool disabled = (it.attr & MIA_DISABLED) != 0;
            // A disabled item keeps the menu's background and grey text when highlighted (grey
            // on the selection colour cannot be read); an outline of that colour shows where the
            // keyboard is.
            if (hl && !disabled) p.fill(it.rect, hbg);
            // Two nested 1-pixel frames, so the keyboard outline of a disabled item is 2 pixels
            // thick.
            if (hl && disabled) {
                kvui::frame(p.hps(), it.rect, hbg);
                kvui::frame(p.hps(),
                            RECTL{it.rect.xLeft + 1, it.rect.yBottom + 1, it.rect.xRight - 1,
                                  it.rect.yTop - 1},
                            hbg);
            }
            // Disabled beats highlighted: a disabled item's text stays grey even under the
            // keyboard.
            ULONG color = disabled ? grey : hl ? hfg : fg;
            RECTL tr = it.rect;
            if (bar) {
                tr.xLeft += kBarPad;
                p.textIn(tr, it.text, color);
                continue;
            }
            tr.xLeft += kCheckArea;
            std::string text = it.text;
            size_t tab = text.find('\t');
            // substr(0, npos) takes the whole text when there is no tab. Text after the tab is
            // right-aligned so that it ends kArrowArea short of the item's right edge.
            p.textIn(tr, text.substr(0, tab), color);
            if (tab != std::string::npos) {
                RECTL ar = tr;
                ar.xLeft = tr.xRight - kArrowArea - kvui::textWidth(text.substr(tab + 1));
                p.textIn(ar, text.substr(tab + 1), color);
            }
            if (it.attr & MIA_CHECKED) {
                RECTL cr{it.rect.xLeft, it.rect.yBottom, it.rect.xLeft + kCheckArea, it.rect.yTop};
                // The check mark is centred in the check-mark column at the item's left.
                p.textIn(cr, "\xFB", color, true, false);
            }
            if (it.style & MIS_SUBMENU) {
                // A small triangle pointing right.
                LONG cx = it.rect.xRight - kArrowArea / 2,
                     cy = (it.rect.yBottom + it.rect.yTop) / 2;
                // Four vertical lines, each two pixels shorter than the last: 7 pixels tall at cx
                // - 2 down to 1 pixel at cx + 1, making a triangle pointing right.
                for (LONG k = 0; k < 4; ++k)
                    p.line(cx - 2 + k, cy - 3 + k, cx - 2 + k, cy + 3 - k, color);
            }
        }
    }
    if (!(copy.style & MS_TITLEBUTTON)) paintDrawnItems(hwnd, hps, copy);
    WinEndPaint(hps);
}

// MM_SELECTITEM: highlights item id of the menu (or of a submenu with search; MIT_NONE takes the
// highlight away) as the keyboard would: in menu mode the pull-downs on the way open and the
// item's own pull-down too, with nothing highlighted in it (the owner hears of the item itself
// last); outside it only the highlight shows. With dismiss a plain item is then
// chosen, as Enter would choose it. False when there is no such item.
bool selectItem(HWND hwnd, USHORT id, bool search, bool dismiss) {
    // MIT_NONE clears only this menu's highlight and closes any pull-downs above it when it is
    // open in menu mode; it answers false only for a window that is not a menu.
    if (static_cast<SHORT>(id) == MIT_NONE) {
        int level = -1;
        {
            Guard g(menuMutex());
            if (!dataOf(hwnd)) return false;
            level = session().active ? levelOf(hwnd) : -1;
        }
        if (level >= 0) closeAbove(level);
        {
            Guard g(menuMutex());
            if (MenuData* m = dataOf(hwnd)) m->hilite = -1;
        }
        invalidate(hwnd);
        return true;
    }
    // The path of menus from hwnd down to the item.
    std::vector<std::pair<HWND, int>> path;
    {
        Guard g(menuMutex());
        HWND where = 0;
        int index = -1;
        if (!findItem(hwnd, id, search, &where, &index)) return false;
        path.emplace_back(where, index);
        // Climbs from the item's menu through owners, since insertItem sets each submenu's owner
        // to its parent menu. Each parent is put in front with the index of the item whose sub is
        // the child, so path runs from hwnd down to the item. The climb stops early at an owner
        // that is not a menu, or one with no item for the child.
        for (HWND menu = where; menu != hwnd;) {
            HWND parent = WinQueryWindow(menu, QW_OWNER);
            MenuData* p = dataOf(parent);
            if (!p) break;
            int at = -1;
            for (size_t i = 0; i < p->items.size(); ++i)
                if (p->items[i].sub == menu) at = static_cast<int>(i);
            if (at < 0) break;
            path.emplace(path.begin(), parent, at);
            menu = parent;
        }
    }
    const int base = [&] {
        Guard g(menuMutex());
        // base is the chain level of the path's first menu, or -1 outside menu mode or when that
        // menu is not open.
        return session().active ? levelOf(path.front().first) : -1;
    }();
    if (base < 0) {
        // Outside menu mode: the highlight alone.
        for (const auto& [menu, index] : path) {
            {
                Guard g(menuMutex());
                if (MenuData* m = dataOf(menu)) m->hilite = index;
            }
            invalidate(menu);
        }
    } else {
        for (size_t k = 0; k < path.size(); ++k) {
            const int level = base + static_cast<int>(k);
            // The walk stops where the open chain leaves the path, since selectAt works only on
            // open levels. Each step opens the next level's pull-down with nothing highlighted,
            // until the item itself is reached.
            if (chainAt(level) != path[k].first) break;
            selectAt(level, path[k].second, true, false);
        }
    }
    const auto& [menu, index] = path.back();
    if (dismiss && !hasSubmenu(menu, index)) {
        // Outside menu mode a session is started on the path's root, so that choose has an owner
        // to ask and endSession has something to close.
        if (base < 0) {
            HWND root = path.front().first;
            beginSession(root, WinQueryWindow(root, QW_OWNER), 0);
        }
        choose(menu, index, false);
    }
    return true;
}

// Text is kept only for text items (explicit MIS_TEXT, or no other kind flag). A position past the
// end, negative, or MIT_END appends: with 3 items, iPosition 7 inserts at 3. The answer is the
// position used, or MIT_ERROR for a null MENUITEM or a window that is not a menu.
MRESULT insertItem(HWND hwnd, const MENUITEM* mi, PCSZ text) {
    if (!mi) return MRFROMSHORT(MIT_ERROR);
    Item it;
    it.id = mi->id;
    it.style = mi->afStyle;
    it.attr = mi->afAttribute;
    it.sub = mi->hwndSubMenu;
    it.handle = mi->hItem;
    if ((it.style & MIS_TEXT || !(it.style & (MIS_SEPARATOR | MIS_BITMAP | MIS_OWNERDRAW))) && text)
        it.text = text;
    SHORT pos;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwnd);
        if (!m) return MRFROMSHORT(MIT_ERROR);
        int n = static_cast<int>(m->items.size());
        int at =
            mi->iPosition == MIT_END || mi->iPosition > n || mi->iPosition < 0 ? n : mi->iPosition;
        m->items.insert(m->items.begin() + at, it);
        pos = static_cast<SHORT>(at);
    }
    // A submenu is owned by the menu that holds it; selectItem's climb and drawingOwner both rely
    // on that chain of owners.
    if (it.sub) WinSetOwner(it.sub, hwnd);
    invalidate(hwnd);
    return MRFROMSHORT(pos);
}

MRESULT removeItem(HWND hwnd, MPARAM mp1, bool destroy) {
    HWND where = 0, sub = 0;
    HBITMAP bitmap = 0;
    int index = -1;
    LONG left = 0;
    {
        Guard g(menuMutex());
        // mp1's low short is the item id and its high short, when nonzero, searches submenus. An
        // unknown id answers 0.
        if (!findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &where, &index))
            return MRFROMSHORT(0);
        MenuData* m = dataOf(where);
        sub = m->items[index].sub;
        if (m->items[index].ownsBitmap) bitmap = m->items[index].handle;
        m->items.erase(m->items.begin() + index);
        // The highlight is dropped when it was on or after the removed item, since the indices
        // after it have shifted.
        if (m->hilite >= index) m->hilite = -1;
        left = static_cast<LONG>(m->items.size());
    }
    // Only MM_DELETEITEM destroys the submenu; MM_REMOVEITEM leaves the caller a window that can
    // be inserted again. A bitmap the template loaded is freed in both cases, outside the lock.
    if (destroy && sub) WinDestroyWindow(sub);
    if (bitmap) GpiDeleteBitmap(bitmap);
    invalidate(where);
    return MRFROMLONG(left);
}

MRESULT menuMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    USHORT id = SHORT1FROMMP(mp1);
    // Most item messages put the id in mp1's low short and the search-submenus flag in its high
    // short.
    bool search = SHORT2FROMMP(mp1) != 0;
    switch (msg) {
    case MM_INSERTITEM:
        return insertItem(hwnd, static_cast<const MENUITEM*>(mp1), static_cast<PCSZ>(mp2));
    case MM_DELETEITEM:
        return removeItem(hwnd, mp1, true);
    case MM_REMOVEITEM:
        return removeItem(hwnd, mp1, false);
    case MM_QUERYITEMCOUNT: {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwnd);
        return MRFROMSHORT(m ? static_cast<SHORT>(m->items.size()) : 0);
    }
    case MM_ITEMIDFROMPOSITION: {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwnd);
        SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (!m || pos < 0 || pos >= static_cast<SHORT>(m->items.size()))
            return MRFROMSHORT(MIT_ERROR);
        return MRFROMSHORT(static_cast<SHORT>(m->items[pos].id));
    }
    case MM_QUERYSELITEMID: {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwnd);
        if (!m || m->hilite < 0) return MRFROMSHORT(MIT_NONE);
        return MRFROMSHORT(static_cast<SHORT>(m->items[m->hilite].id));
    }
    case MM_STARTMENUMODE: {
        {
            Guard g(menuMutex());
            // A second MM_STARTMENUMODE while a session runs changes nothing and still answers
            // TRUE.
            if (session().active) return reinterpret_cast<MRESULT>(TRUE);
        }
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        beginSession(hwnd, owner, 0);
        WinSetCapture(HWND_DESKTOP, hwnd);
        int first = nextSelectable(hwnd, -1, 1);
        // The first selectable item is highlighted as if by keyboard; a nonzero mp1 also opens its
        // pull-down.
        if (first >= 0) selectAt(0, first, SHORT1FROMMP(mp1) != 0, true);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case MM_ENDMENUMODE:
        endSession();
        return reinterpret_cast<MRESULT>(TRUE);
    case MM_SELECTITEM:
        // mp2's high short, when nonzero, chooses a plain item after selecting it.
        return reinterpret_cast<MRESULT>(
            selectItem(hwnd, id, search, SHORT2FROMMP(mp2) != 0) ? TRUE : FALSE);
    // Answers null, leaving the key to the caller, when no item matches the character or a session
    // is already running. Otherwise it enters menu mode and opens the item's pull-down, or chooses
    // the item at once.
    case KVM_MENUMNEMONIC: {
        int index = itemByMnemonic(hwnd, static_cast<char>(SHORT1FROMMP(mp1)));
        if (index < 0) return nullptr;
        {
            Guard g(menuMutex());
            if (session().active) return nullptr;
        }
        beginSession(hwnd, WinQueryWindow(hwnd, QW_OWNER), 0);
        WinSetCapture(HWND_DESKTOP, hwnd);
        if (hasSubmenu(hwnd, index)) {
            selectAt(0, index, true, true);
        } else {
            setHilite(hwnd, index);
            choose(hwnd, index, false);
        }
        return reinterpret_cast<MRESULT>(TRUE);
    }
    default:
        break;
    }

    // The messages that name an item by id.
    HWND where = 0;
    int index = -1;
    // MM_QUERYITEMRECT measures the item's menu first, without the lock, since measuring sends
    // WM_MEASUREITEM; layout needs those sizes for a right answer.
    if (msg == MM_QUERYITEMRECT) {
        {
            Guard g(menuMutex());
            if (!findItem(hwnd, id, search, &where, &index)) where = 0;
        }
        if (where) measureItems(where);
    }
    Guard g(menuMutex());
    // MM_SETITEM finds the item by the id inside the MENUITEM and keeps its text. A new handle or
    // style means a new size, so drawn is reset to be measured again.
    if (msg == MM_SETITEM) {
        const MENUITEM* mi = static_cast<const MENUITEM*>(mp2);
        if (!mi || !findItem(hwnd, mi->id, search, &where, &index)) return nullptr;
        Item& it = dataOf(where)->items[index];
        it.style = mi->afStyle;
        it.attr = mi->afAttribute;
        it.sub = mi->hwndSubMenu;
        it.handle = mi->hItem;
        it.drawn = SIZEL{0, 0};
        WinInvalidateRect(where, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    // MM_SETITEMTEXT searches submenus whatever the flag says.
    bool found = findItem(hwnd, id, msg == MM_SETITEMTEXT || search, &where, &index);
    switch (msg) {
    case MM_ISITEMVALID:
        return reinterpret_cast<MRESULT>(found ? TRUE : FALSE);
    case MM_ITEMPOSITIONFROMID:
        return MRFROMSHORT(found ? static_cast<SHORT>(index) : MIT_ERROR);
    default:
        break;
    }
    if (!found) return nullptr;
    Item& it = dataOf(where)->items[index];
    switch (msg) {
    case MM_QUERYITEM: {
        // iPosition is the item's index within the menu that holds it, which may be a submenu of
        // hwnd.
        MENUITEM* mi = static_cast<MENUITEM*>(mp2);
        if (!mi) return nullptr;
        *mi = MENUITEM{static_cast<SHORT>(index), it.style, it.attr, it.id, it.sub, it.handle};
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case MM_QUERYITEMTEXT: {
        SHORT cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
        char* buf = static_cast<char*>(mp2);
        if (!buf || cch <= 0) return MRFROMSHORT(0);
        // At most cch - 1 bytes are copied and the buffer is always terminated. Example: with cch
        // 5 and text "Open file", the buffer gets "Open" and the answer is 4.
        size_t n = std::min<size_t>(it.text.size(), static_cast<size_t>(cch - 1));
        std::memcpy(buf, it.text.data(), n);
        buf[n] = 0;
        return MRFROMSHORT(static_cast<SHORT>(n));
    }
    case MM_QUERYITEMTEXTLENGTH:
        return MRFROMSHORT(static_cast<SHORT>(it.text.size()));
    case MM_SETITEMTEXT:
        it.text = mp2 ? static_cast<PCSZ>(mp2) : "";
        WinInvalidateRect(where, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case MM_SETITEMHANDLE:
        it.handle = reinterpret_cast<uintptr_t>(mp2);
        it.drawn = SIZEL{0, 0};
        WinInvalidateRect(where, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    case MM_QUERYITEMATTR:
        // Only the attribute bits named in mp2's low short are answered.
        return MRFROMSHORT(static_cast<SHORT>(it.attr & SHORT1FROMMP(mp2)));
    case MM_SETITEMATTR: {
        USHORT mask = SHORT1FROMMP(mp2), values = SHORT2FROMMP(mp2);
        // Only the masked bits change. Example: mask MIA_CHECKED with values 0 clears the check
        // and leaves MIA_DISABLED as it was.
        it.attr = static_cast<USHORT>((it.attr & ~mask) | (values & mask));
        WinInvalidateRect(where, nullptr, FALSE);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case MM_QUERYITEMRECT: {
        RECTL* r = static_cast<RECTL*>(mp2);
        if (!r) return nullptr;
        RECTL wr{};
        WinQueryWindowRect(where, &wr);
        // Layout is rerun with the window's width so that the rectangle is current, not left from
        // the last paint.
        layout(*dataOf(where), wr.xRight);
        *r = it.rect;
        return reinterpret_cast<MRESULT>(TRUE);
    }
    default:
        return nullptr;
    }
}

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The whole MM_ range goes to menuMessage, which answers null for any member it does not
    // handle.
    if (msg >= MM_INSERTITEM && msg <= MM_QUERYITEMRECT) return menuMessage(hwnd, msg, mp1, mp2);
    switch (msg) {
    case KVM_MENUMNEMONIC:
        return menuMessage(hwnd, msg, mp1, mp2);
    case WM_CREATE: {
        const CREATESTRUCT* cs = static_cast<const CREATESTRUCT*>(mp2);
        // A menu created straight on the desktop is a top-level pop-up or pull-down, and the
        // driver is told so under the window-manager lock.
        bool popupWindow = cs && cs->hwndParent == HWND_DESKTOP;
        {
            Guard g(menuMutex());
            // Only the low 16 bits of the window style, where the MS_* flags are, are kept.
            menus()[hwnd].style = cs ? (cs->flStyle & 0xFFFF) : 0;
        }
        if (popupWindow) {
            Lock lk(wmMutex());
            driver().topLevelIsPopup(hwnd, true);
        }
        return nullptr;
    }
    case WM_DESTROY: {
        bool inSession = false;
        {
            Guard g(menuMutex());
            inSession = session().active && levelOf(hwnd) >= 0;
        }
        // A menu destroyed while open in the session ends menu mode first, so the chain never
        // holds a dead window.
        if (inSession) endSession();
        std::vector<HWND> subs;
        std::vector<HBITMAP> bitmaps;
        {
            Guard g(menuMutex());
            // Without memory for the lists the submenus stay until their thread's queue ends and
            // the bitmaps are not freed; the menu itself still goes, where the exception ended
            // the destruction (and, from a window object's destructor, the program).
            MenuData* m = dataOf(hwnd);
            try {
                if (m) {
                    subs.reserve(m->items.size());
                    bitmaps.reserve(m->items.size());
                }
            } catch (const std::bad_alloc&) {
                m = nullptr;
            }
            if (m)
                for (const Item& it : m->items) {
                    if (it.sub) subs.push_back(it.sub);
                    if (it.ownsBitmap) bitmaps.push_back(it.handle);
                }
            // The entry is erased before the submenus are destroyed, so nothing reached from here
            // finds this menu's data half gone.
            menus().erase(hwnd);
        }
        for (HBITMAP b : bitmaps) GpiDeleteBitmap(b);
        // Submenus are top-level windows of their own: they go with their menu.
        for (HWND s : subs) WinDestroyWindow(s);
        return nullptr;
    }
    case WM_PAINT:
        paintMenu(hwnd);
        return nullptr;
    case WM_CHAR: {
        bool active;
        {
            Guard g(menuMutex());
            active = session().active;
        }
        if (active) return menuKey(hwnd, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
        menuMouse(hwnd, msg, mp1);
        // Mouse messages are always reported as handled, whatever menuMouse did.
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
        // A double-click counts as a second press, so a quick second click on an open title still
        // closes it.
        return menuMouse(hwnd, msg == WM_BUTTON1DBLCLK ? WM_BUTTON1DOWN : WM_BUTTON2DOWN, mp1);
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_CONTEXTMENU:
    case WM_BEGINSELECT:
    case WM_ENDSELECT:
    case WM_BEGINDRAG:
    case WM_ENDDRAG:
        // Clicks, context menus, selection and drag gestures on a menu are swallowed.
        return reinterpret_cast<MRESULT>(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// A template's bitmap item names its bitmap resource as "#id".
HBITMAP templateBitmap(HMODULE hmod, const char* text) {
    // Only "#" followed by a decimal number up to 0xFFFF is accepted, with nothing after it: "#12"
    // loads bitmap 12, while "#", "#12a" and "#70000" give 0.
    if (!text || text[0] != '#') return 0;
    char* end = nullptr;
    const unsigned long id = std::strtoul(text + 1, &end, 10);
    if (end == text + 1 || *end || id > 0xFFFF) return 0;
    return GpiLoadBitmap(0, hmod, id, 0, 0);
}

// Builds submenus first, depth-first, as hidden desktop windows owned by the new menu and carrying
// their item's id, and then inserts each item through MM_INSERTITEM. On failure to create the
// window the answer is 0 and nothing is built.
HWND buildLevel(HWND parent, HWND owner, HMODULE hmod, std::span<const ResMenuItem> items,
                ULONG style, ULONG id) {
    HWND menu = WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, owner, HWND_TOP, id,
                                nullptr, nullptr);
    if (!menu) return 0;
    for (const ResMenuItem& ri : items) {
        HWND sub = 0;
        // A submenu that fails to build leaves sub 0, so the item shows but opens nothing.
        if (ri.style & MIS_SUBMENU)
            sub = buildLevel(HWND_DESKTOP, menu, hmod, ri.submenu(), 0, ri.id);
        const HBITMAP bitmap = (ri.style & MIS_BITMAP) ? templateBitmap(hmod, ri.text) : 0;
        MENUITEM mi{MIT_END, ri.style, ri.attribute, ri.id, sub, bitmap};
        const SHORT at =
            SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, &mi, const_cast<char*>(ri.text)));
        // Only bitmaps loaded here are marked as owned. WM_DESTROY and removeItem then delete
        // them, while a handle given through MM_SETITEM stays with the caller.
        if (bitmap) {
            Guard g(menuMutex());
            MenuData* m = dataOf(menu);
            if (m && at >= 0 && at < static_cast<SHORT>(m->items.size()))
                m->items[at].ownsBitmap = true;
        }
    }
    return menu;
}

} // namespace

namespace kvwin {

HWND buildMenuFromTemplate(HWND hwndParent, HWND hwndOwner, HMODULE hmod, ULONG idMenu, ULONG style,
                           ULONG id) {
    // Registering the frame classes first ensures WC_MENU exists before the menu window is
    // created.
    registerFrameClasses();
    const ResMenuTemplate* t = resFindMenu(hmod, idMenu);
    if (!t) {
        setError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    return buildLevel(hwndParent, hwndOwner, hmod, t->items, style, id);
}

bool menuModeActive() {
    Guard g(menuMutex());
    return session().active;
}

void registerMenuClass() {
    registerSystemClass(WC_MENU, menuProc, CS_SAVEBITS, 8);
}

} // namespace kvwin

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
    // With a real frame the menu becomes that frame's action bar, owned by the frame, with the id
    // FID_MENU. Otherwise it is an ownerless desktop menu whose id is the resource id.
    HWND parent = hwndFrame && hwndFrame != HWND_DESKTOP ? hwndFrame : HWND_DESKTOP;
    ULONG style = parent == HWND_DESKTOP ? 0 : MS_ACTIONBAR;
    ULONG id = parent == HWND_DESKTOP ? idMenu : FID_MENU;
    return buildMenuFromTemplate(parent, parent == HWND_DESKTOP ? 0 : hwndFrame, hmod, idMenu,
                                 style, id);
}

HWND WinCreateMenu(HWND hwndParent, ULONG flStyle, HWND hwndOwner, ULONG id) {
    registerFrameClasses();
    return WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_MENU, "", flStyle, 0, 0, 0, 0,
                           hwndOwner, HWND_TOP, id, nullptr, nullptr);
}

// Shows hwndMenu as a pop-up menu in its own session. The owner gets WM_INITMENU before measuring,
// so items it changes are laid out correctly, and the menu is moved onto the desktop and captures
// the mouse.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs) {
    registerFrameClasses();
    {
        Guard g(menuMutex());
        if (!dataOf(hwndMenu)) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
    }
    // An earlier session, bar or pop-up, is closed first, since only one session exists.
    if (menuModeActive()) endSession();
    // The owner sets up the menu's items before it is measured and shown, as for a pull-down.
    if (hwndOwner)
        WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(hwndMenu, QWS_ID)),
                   MPFROMHWND(hwndMenu));
    measureItems(hwndMenu);
    SIZEL size{};
    int itemIndex = -1;
    LONG itemY = 0;
    {
        Guard g(menuMutex());
        MenuData* m = dataOf(hwndMenu);
        m->hilite = -1;
        size = layout(*m, 0);
        // When several items share idItem, the last one is used.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].id == static_cast<USHORT>(idItem)) {
                itemIndex = static_cast<int>(i);
                itemY = (m->items[i].rect.yBottom + m->items[i].rect.yTop) / 2;
            }
    }
    POINTL pt{x, y};
    WinMapWindowPoints(hwndParent ? hwndParent : HWND_DESKTOP, HWND_DESKTOP, &pt, 1);
    // By default the menu's top-left corner is at the point. With PU_POSITIONONITEM the item's
    // middle is at the point, 4 pixels left of it: for a point at y 500 and an item middle at y
    // 30, the bottom is at 470.
    LONG left = pt.x, bottom = pt.y - size.cy;
    if ((fs & PU_POSITIONONITEM) && itemIndex >= 0) {
        left = pt.x - 4;
        bottom = pt.y - itemY;
    }
    LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Constraining keeps the menu on screen. Example: cxs 1024, a width of 200 and left 900 give
    // 824; a menu wider than the screen goes to 0.
    if (fs & PU_HCONSTRAIN) left = std::clamp<LONG>(left, 0, std::max<LONG>(0, cxs - size.cx));
    if (fs & PU_VCONSTRAIN) bottom = std::clamp<LONG>(bottom, 0, std::max<LONG>(0, cys - size.cy));
    if (WinQueryWindow(hwndMenu, QW_PARENT) != HWND_DESKTOP)
        WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
    WinSetOwner(hwndMenu, hwndOwner);
    beginSession(hwndMenu, hwndOwner, fs);
    WinSetWindowPos(hwndMenu, HWND_TOP, left, bottom, size.cx, size.cy,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    WinSetCapture(HWND_DESKTOP, hwndMenu);
    // PU_SELECTITEM highlights idItem. Otherwise a keyboard-only pop-up, with neither mouse-button
    // flag, highlights its first selectable item; a -1 from nextSelectable leaves nothing
    // highlighted.
    if (itemIndex >= 0 && (fs & PU_SELECTITEM))
        setHilite(hwndMenu, itemIndex);
    else if (fs & PU_KEYBOARD && !(fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2)))
        setHilite(hwndMenu, nextSelectable(hwndMenu, -1, 1));
    return TRUE;
}

// Sends MM_SETITEMATTR with submenu search on, setting the masked bit when on and clearing it
// otherwise. The answer is FALSE for an id found nowhere in the menu tree.
static BOOL setAttr(HWND hwndMenu, USHORT id, USHORT mask, bool on) {
    return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(static_cast<SHORT>(id), TRUE),
                      MPFROM2SHORT(static_cast<SHORT>(mask), static_cast<SHORT>(on ? mask : 0)))
               ? TRUE
               : FALSE;
}

BOOL WinEnableMenuItem(HWND hwndMenu, USHORT id, BOOL fEnable) {
    return setAttr(hwndMenu, id, MIA_DISABLED, !fEnable);
}

BOOL WinCheckMenuItem(HWND hwndMenu, USHORT id, BOOL fCheck) {
    return setAttr(hwndMenu, id, MIA_CHECKED, fCheck != 0);
}

// TRUE when the item has MIA_CHECKED, since MM_QUERYITEMATTR answers only the masked bit; an
// unknown id answers FALSE.
BOOL WinIsMenuItemChecked(HWND hwndMenu, USHORT id) {
    return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(static_cast<SHORT>(id), TRUE),
                      MPFROMSHORT(static_cast<SHORT>(MIA_CHECKED)))
               ? TRUE
               : FALSE;
}

// Enabled means the MIA_DISABLED bit is clear. An id found nowhere also answers null from
// MM_QUERYITEMATTR, and so comes back TRUE.
BOOL WinIsMenuItemEnabled(HWND hwndMenu, USHORT id) {
    return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(static_cast<SHORT>(id), TRUE),
                      MPFROMSHORT(static_cast<SHORT>(MIA_DISABLED)))
               ? FALSE
               : TRUE;
}
