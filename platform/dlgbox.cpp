// Dialogs: loading a template into a dialog window with its items, the modal loop, dismissal, the
// default dialog procedure with its keyboard interface, and the dialog window's own look.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/ctlclasses.h"
#include "platform/driver.h"
#include "platform/pmframewin.h"
#include "platform/resource.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace {

struct DlgState {
    bool dismissed = false;
    ULONG result = DID_ERROR;
    bool inLoop = false;
    // The window the running modal loop disabled (0: none): a dismissal enables it again before
    // the dialog hides, so that the activation the dialog gives up can go back to it.
    HWND disabled = 0;
};

std::mutex dialogsMutex;
std::map<HWND, DlgState>& dialogs() {
    static std::map<HWND, DlgState> table;
    return table;
}

// The packed PRESPARAMS of a template's list.
std::vector<BYTE> packPresParams(std::span<const ResPresParam> list) {
    if (list.empty()) return {};
    std::vector<BYTE> out(4, 0);
    for (const ResPresParam& p : list) {
        const ULONG id = p.attribute, cb = static_cast<ULONG>(p.value.size());
        const BYTE* a = reinterpret_cast<const BYTE*>(&id);
        const BYTE* b = reinterpret_cast<const BYTE*>(&cb);
        out.insert(out.end(), a, a + 4);
        out.insert(out.end(), b, b + 4);
        out.insert(out.end(), p.value.begin(), p.value.end());
    }
    const ULONG total = static_cast<ULONG>(out.size() - 4);
    std::memcpy(out.data(), &total, 4);
    return out;
}

bool isItem(HWND dlg, HWND w) {
    return w && WinQueryWindow(w, QW_PARENT) == dlg;
}

// The dialog's direct child holding w (w itself, or the spin button around its entry field).
HWND itemOf(HWND dlg, HWND w) {
    for (int guard = 0; w && guard < 64; ++guard) {
        HWND parent = WinQueryWindow(w, QW_PARENT);
        if (parent == dlg) return w;
        if (!parent || parent == HWND_DESKTOP) return 0;
        w = parent;
    }
    return 0;
}

bool isFrameControl(HWND w) {
    const USHORT id = WinQueryWindowUShort(w, QWS_ID);
    return id >= FID_SYSMENU && id <= FID_CLIENT;
}

// The dialog's items in z-order (the template's order), without its frame controls.
std::vector<HWND> itemsOf(HWND dlg) {
    std::vector<HWND> items;
    HENUM e = WinBeginEnumWindows(dlg);
    while (HWND w = WinGetNextWindow(e))
        if (!isFrameControl(w)) items.push_back(w);
    WinEndEnumWindows(e);
    return items;
}

ULONG styleOf(HWND w) {
    return WinQueryWindowULong(w, QWL_STYLE);
}

bool canFocus(HWND w) {
    const ULONG st = styleOf(w);
    if (!(st & WS_VISIBLE) || (st & WS_DISABLED)) return false;
    return !(LONGFROMMR(WinSendMsg(w, WM_QUERYDLGCODE, nullptr, nullptr)) & DLGC_STATIC);
}

ULONG dlgCode(HWND w) {
    return static_cast<ULONG>(LONGFROMMR(WinSendMsg(w, WM_QUERYDLGCODE, nullptr, nullptr)));
}

void focusItem(HWND dlg, HWND item, bool fromArrow) {
    if (!item) return;
    WinSetFocus(HWND_DESKTOP, item);
    // Arrows in a group of automatic radio buttons choose as they move.
    if (fromArrow && (dlgCode(item) & DLGC_RADIOBUTTON) &&
        (styleOf(item) & 0x000F) == BS_AUTORADIOBUTTON)
        WinSendMsg(item, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
    (void)dlg;
}

HWND defaultButton(HWND dlg) {
    for (HWND w : itemsOf(dlg))
        if ((dlgCode(w) & DLGC_DEFAULT) && !(styleOf(w) & WS_DISABLED)) return w;
    return 0;
}

// The window's focus when the dialog has none of its own yet.
HWND currentItem(HWND dlg) {
    return itemOf(dlg, WinQueryFocus(HWND_DESKTOP));
}

// Mnemonics: the first item after the current one that claims the character.
bool matchMnemonic(HWND dlg, USHORT ch) {
    std::vector<HWND> items = itemsOf(dlg);
    if (items.empty()) return false;
    const HWND cur = currentItem(dlg);
    size_t start = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == cur) start = i + 1;
    for (size_t k = 0; k < items.size(); ++k) {
        const size_t i = (start + k) % items.size();
        HWND w = items[i];
        const ULONG st = styleOf(w);
        if (!(st & WS_VISIBLE) || (st & WS_DISABLED)) continue;
        if (!WinSendMsg(w, WM_MATCHMNEMONIC, MPFROMSHORT(static_cast<SHORT>(ch)), nullptr))
            continue;
        const ULONG code = dlgCode(w);
        if (code & DLGC_STATIC) {
            // A label gives the focus to the next item that can take it.
            for (size_t j = 1; j < items.size(); ++j) {
                HWND next = items[(i + j) % items.size()];
                if (canFocus(next)) {
                    focusItem(dlg, next, false);
                    break;
                }
            }
        } else if (code & DLGC_BUTTON) {
            if (!(st & BS_NOPOINTERFOCUS) || (code & DLGC_PUSHBUTTON) == 0)
                WinSetFocus(HWND_DESKTOP, w);
            WinSendMsg(w, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
        } else {
            focusItem(dlg, w, false);
        }
        return true;
    }
    return false;
}

bool dialogKey(HWND dlg, MPARAM mp1, MPARAM mp2) {
    const USHORT fl = SHORT1FROMMP(mp1);
    if (fl & KC_KEYUP) return false;
    if (fl & KC_VIRTUALKEY) {
        const USHORT vk = SHORT2FROMMP(mp2);
        const HWND cur = currentItem(dlg);
        switch (vk) {
        case VK_TAB:
        case VK_BACKTAB: {
            const bool back = vk == VK_BACKTAB || (fl & KC_SHIFT);
            focusItem(dlg, WinEnumDlgItem(dlg, cur, back ? EDI_PREVTABITEM : EDI_NEXTTABITEM),
                      false);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (!cur) return false;
            const bool back = vk == VK_LEFT || vk == VK_UP;
            focusItem(dlg, WinEnumDlgItem(dlg, cur, back ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM),
                      true);
            return true;
        }
        case VK_ENTER:
        case VK_NEWLINE: {
            HWND target = cur && (dlgCode(cur) & DLGC_PUSHBUTTON) ? cur : defaultButton(dlg);
            if (target) WinSendMsg(target, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
            return true;
        }
        case VK_ESC:
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
            return true;
        default:
            break;
        }
    }
    if (fl & KC_CHAR) {
        const USHORT ch = SHORT1FROMMP(mp2);
        if (ch > ' ' && !(fl & KC_CTRL)) return matchMnemonic(dlg, ch);
    }
    return false;
}

// The item in the dialog a WinEnumDlgItem code leads to.
HWND enumItem(HWND dlg, HWND from, ULONG code) {
    const std::vector<HWND> items = itemsOf(dlg);
    if (items.empty()) return 0;
    const auto indexOf = [&](HWND w) -> long {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == w) return static_cast<long>(i);
        return -1;
    };
    const long n = static_cast<long>(items.size());
    const auto tabStop = [&](HWND w) { return (styleOf(w) & WS_TABSTOP) && canFocus(w); };
    switch (code) {
    case EDI_FIRSTTABITEM:
        for (HWND w : items)
            if (tabStop(w)) return w;
        return 0;
    case EDI_LASTTABITEM:
        for (long i = n - 1; i >= 0; --i)
            if (tabStop(items[i])) return items[i];
        return 0;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM: {
        long at = indexOf(from);
        const long step = code == EDI_NEXTTABITEM ? 1 : -1;
        if (at < 0) at = step > 0 ? -1 : n;
        for (long k = 1; k <= n; ++k) {
            HWND w = items[((at + step * k) % n + n) % n];
            if (tabStop(w)) return w;
        }
        return from;
    }
    default:
        break;
    }
    // Groups run from an item with WS_GROUP up to the next one.
    long at = indexOf(from);
    if (at < 0) return 0;
    long first = at;
    while (first > 0 && !(styleOf(items[first]) & WS_GROUP)) --first;
    long last = at + 1;
    while (last < n && !(styleOf(items[last]) & WS_GROUP)) ++last;
    --last;
    if (code == EDI_FIRSTGROUPITEM) return items[first];
    if (code == EDI_LASTGROUPITEM) return items[last];
    const long size = last - first + 1;
    const long step = code == EDI_NEXTGROUPITEM ? 1 : -1;
    for (long k = 1; k <= size; ++k) {
        HWND w = items[first + ((at - first + step * k) % size + size) % size];
        if (code != EDI_NEXTGROUPITEM && code != EDI_PREVGROUPITEM) break;
        if (canFocus(w) || w == from) return w;
    }
    return from;
}

// The procedure of the frame class, where a dialog's messages end.
PFNWP frameClassProc() {
    static const PFNWP proc = [] {
        kvwin::registerFrameClasses();
        CLASSINFO ci{};
        WinQueryClassInfo(0, WC_FRAME, &ci);
        return ci.pfnWindowProc;
    }();
    return proc;
}

// Marks the dialog dismissed; returns the window its modal loop disabled (0: none).
HWND markDismissed(HWND dlg, ULONG result) {
    std::lock_guard<std::mutex> g(dialogsMutex);
    DlgState& s = dialogs()[dlg];
    s.dismissed = true;
    s.result = result;
    return s.inLoop ? s.disabled : 0;
}

// The top-level window a modal dialog blocks: its owner's, or for a dialog owned by no window
// the active one, which the dialog is then kept in front of (0: none).
HWND blockedWindow(HWND dlg) {
    kvwin::Lock lk(kvwin::wmMutex());
    kvwin::Window* d = kvwin::findLocked(dlg);
    if (!d) return 0;
    kvwin::Window* o = d->owner ? kvwin::findLocked(d->owner) : nullptr;
    if (o && o != kvwin::desktopLocked() && o != kvwin::objectLocked()) {
        kvwin::Window* top = kvwin::topLevelOf(o);
        return top && kvwin::isTopLevel(top) && top != d ? top->hwnd : 0;
    }
    const HWND active = kvwin::activeLocked();
    kvwin::Window* a = active ? kvwin::findLocked(active) : nullptr;
    if (!a || a == d || !kvwin::isShowingLocked(a)) return 0;
    // Not a window that stays in front of the dialog itself.
    kvwin::Window* x = a;
    for (int guard = 0; x && guard < 64; ++guard) {
        const HWND so = kvwin::stackOwnerLocked(x);
        x = so ? kvwin::topLevelOf(kvwin::findLocked(so)) : nullptr;
        if (x == d) return 0;
    }
    d->modalOver = a->hwnd;
    if (kvwin::keepOwnedAboveLocked(kvwin::desktopLocked(), d)) kvwin::driver().zOrderChanged();
    return a->hwnd;
}

// The top-level windows there are now: a window activated later that is not among them was
// opened meanwhile.
std::set<HWND> topLevelWindows() {
    std::set<HWND> all;
    kvwin::Lock lk(kvwin::wmMutex());
    for (const kvwin::Window* w : kvwin::desktopLocked()->children) all.insert(w->hwnd);
    return all;
}

void endModalOver(HWND dlg) {
    kvwin::Lock lk(kvwin::wmMutex());
    if (kvwin::Window* d = kvwin::findLocked(dlg)) d->modalOver = 0;
}

bool isDialog(HWND w) {
    std::lock_guard<std::mutex> g(dialogsMutex);
    return dialogs().count(w) != 0;
}

} // namespace

namespace kvwin {

HWND dialogFocusAfterDisable(HWND disabled) {
    HWND dlg = 0;
    for (HWND w = WinQueryWindow(disabled, QW_PARENT); w && w != HWND_DESKTOP;
         w = WinQueryWindow(w, QW_PARENT))
        if (isDialog(w)) {
            dlg = w;
            break;
        }
    if (!dlg) return 0;
    const auto takes = [disabled](HWND w) {
        return w && canFocus(w) && !WinIsChild(w, disabled) && w != disabled;
    };
    if (const HWND def = defaultButton(dlg); takes(def)) return def;
    const HWND item = itemOf(dlg, disabled);
    if (const HWND next = enumItem(dlg, item, EDI_NEXTTABITEM); takes(next)) return next;
    return dlg;
}

} // namespace kvwin

namespace kvctl {

void dlgAdopt(HWND dlg) {
    std::lock_guard<std::mutex> g(dialogsMutex);
    dialogs()[dlg] = DlgState{};
}

HWND dlgCreate(HWND parent, HWND owner, PCSZ title, ULONG style, ULONG fcf, HMODULE hmod, ULONG id,
               LONG x, LONG y, LONG cx, LONG cy, PVOID presParams) {
    kvwin::registerFrameClasses();
    style &= ~WS_VISIBLE;
    style |= WS_CLIPCHILDREN;
    if (fcf & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (fcf & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
    FRAMECDATA fc{sizeof(FRAMECDATA), fcf, hmod, static_cast<USHORT>(id)};
    HWND dlg = WinCreateWindow(parent ? parent : HWND_DESKTOP, WC_FRAME, title ? title : "", style,
                               x, y, cx, cy, owner, HWND_TOP, id, &fc, presParams);
    if (!dlg) return 0;
    WinSetWindowText(dlg, title ? title : ""); // the title bar shows it
    WinSubclassWindow(dlg, WinDefDlgProc);
    dlgAdopt(dlg);
    return dlg;
}

} // namespace kvctl

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return nullptr;
    case WM_COMMAND:
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        if (dialogKey(hwnd, mp1, mp2)) return reinterpret_cast<MRESULT>(TRUE);
        break;
    case WM_CONTROLPOINTER:
        return mp2;
    case WM_CONTROL:
        return nullptr;
    case WM_DESTROY: {
        std::lock_guard<std::mutex> g(dialogsMutex);
        auto it = dialogs().find(hwnd);
        if (it != dialogs().end() && !it->second.inLoop) dialogs().erase(it);
        break;
    }
    default:
        break;
    }
    // The rest is the frame's: its controls, its look, moving, sizing, the system menu.
    if (PFNWP frame = frameClassProc()) return frame(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
    if (!prgwptl) return FALSE;
    const kvui::Font f = kvui::fontOf(hwndDlg);
    for (ULONG i = 0; i < cwpt; ++i) {
        POINTL& p = prgwptl[i];
        if (fCalcWindowCoords) {
            p.x = p.x * f.aveWidth / 4;
            p.y = p.y * f.height / 8;
        } else {
            p.x = p.x * 4 / f.aveWidth;
            p.y = p.y * 8 / f.height;
        }
    }
    return TRUE;
}

HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
    if (!WinIsWindow(0, hwndDlg) || hwndDlg == HWND_DESKTOP) return 0;
    if (hwnd && !isItem(hwndDlg, hwnd)) hwnd = itemOf(hwndDlg, hwnd);
    return enumItem(hwndDlg, hwnd, code);
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    registerControlClasses();
    const ResDlgTemplate* t = resFindDialog(hmod, idDlg);
    if (!t) {
        kvwin::setError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    if (!hwndParent) hwndParent = HWND_DESKTOP;
    const std::vector<BYTE> dlgParams = packPresParams(t->presParams);
    // A dialog is a frame with the template's frame controls. Dialog units come from its font,
    // which its own presentation parameters may set.
    HWND dlg =
        kvctl::dlgCreate(hwndParent, hwndOwner, t->title, t->style | WS_CLIPSIBLINGS | WS_SAVEBITS,
                         t->frameFlags, hmod, t->windowId, 0, 0, 0, 0,
                         dlgParams.empty() ? nullptr : const_cast<BYTE*>(dlgParams.data()));
    if (!dlg) return 0;
    POINTL box[2] = {{t->x, t->y}, {t->cx, t->cy}};
    WinMapDlgPoints(dlg, box, 2, TRUE);
    // The template's size is the area its items live in: inside the border, below the title bar
    // and the menu. The frame is made that much larger and the items are placed from the area's
    // lower-left corner, so a template shows whole whatever room its frame controls take.
    RECTL frame{0, 0, box[1].x, box[1].y};
    WinCalcFrameRect(dlg, &frame, FALSE);
    const POINTL inset{-frame.xLeft, -frame.yBottom};
    const LONG cx = frame.xRight - frame.xLeft, cy = frame.yTop - frame.yBottom;
    // The position is relative to the owner (the parent for the desktop's children).
    POINTL origin{0, 0};
    if (hwndParent == HWND_DESKTOP && hwndOwner && hwndOwner != HWND_DESKTOP)
        WinMapWindowPoints(hwndOwner, HWND_DESKTOP, &origin, 1);
    LONG x = origin.x + box[0].x, y = origin.y + box[0].y;
    if (hwndParent == HWND_DESKTOP) {
        const LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        const LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        x = std::clamp<LONG>(x, 0, std::max<LONG>(sx - cx, 0));
        y = std::clamp<LONG>(y, 0, std::max<LONG>(sy - cy, 0));
    }
    WinSetWindowPos(dlg, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);

    bool missingClass = false;
    for (const ResDlgItem& item : t->items) {
        POINTL r[2] = {{item.x, item.y}, {item.cx, item.cy}};
        WinMapDlgPoints(dlg, r, 2, TRUE);
        r[0].x += inset.x;
        r[0].y += inset.y;
        const std::vector<BYTE> params = packPresParams(item.presParams);
        CLASSINFO ci{};
        if (!WinQueryClassInfo(0, item.className, &ci)) {
            missingClass = true;
            continue;
        }
        HWND w = WinCreateWindow(
            dlg, item.className, item.text, item.style, r[0].x, r[0].y, r[1].x, r[1].y, dlg,
            HWND_BOTTOM, item.id,
            item.controlData.empty() ? nullptr : const_cast<BYTE*>(item.controlData.data()),
            params.empty() ? nullptr : const_cast<BYTE*>(params.data()));
        if (!w) missingClass = true;
    }
    if (pfnDlgProc) WinSubclassWindow(dlg, pfnDlgProc);
    const MRESULT focusSet = WinSendMsg(dlg, WM_INITDLG, nullptr, pCreateParams);
    if (!WinIsWindow(0, dlg)) return 0;
    if (t->style & WS_VISIBLE) WinShowWindow(dlg, TRUE);
    if (!focusSet) {
        // The first tab stop takes the focus, and with it the dialog the activation. A dialog
        // still hidden takes them when it first shows (placed first, or run by WinProcessDlg):
        // shown, it is the active window, as one loaded visible is at once.
        const HWND first = enumItem(dlg, 0, EDI_FIRSTTABITEM);
        if (WinIsWindowVisible(dlg)) {
            WinSetFocus(HWND_DESKTOP, first ? first : dlg);
        } else {
            kvwin::Lock lk(kvwin::wmMutex());
            if (kvwin::Window* w = kvwin::findLocked(dlg)) {
                if (first) w->lastFocus = first;
                w->activateOnShow = true;
            }
        }
    }
    if (missingClass) kvwin::setError(PMERR_INVALID_CLASS);
    return dlg;
}

ULONG WinProcessDlg(HWND hwndDlg) {
    {
        std::lock_guard<std::mutex> g(dialogsMutex);
        auto it = dialogs().find(hwndDlg);
        if (it == dialogs().end() || !WinIsWindow(0, hwndDlg)) {
            kvwin::setError(PMERR_INVALID_HWND);
            return DID_ERROR;
        }
        it->second.inLoop = true;
        it->second.dismissed = false;
    }
    // The owner's top-level window is disabled while the dialog runs. A dialog owned by no
    // window blocks the frame it was opened from (the active one) in the same way, and stays
    // in front of it.
    const HWND ownerTop = blockedWindow(hwndDlg);
    const bool disableOwner = ownerTop && WinIsWindowEnabled(ownerTop);
    if (disableOwner) {
        WinEnableWindow(ownerTop, FALSE);
        std::lock_guard<std::mutex> g(dialogsMutex);
        dialogs()[hwndDlg].disabled = ownerTop;
    }
    WinShowWindow(hwndDlg, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
    const std::set<HWND> before = topLevelWindows();

    HAB hab = WinQueryAnchorBlock(hwndDlg);
    QMSG qmsg{};
    ULONG result = DID_CANCEL;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(dialogsMutex);
            auto it = dialogs().find(hwndDlg);
            if (it == dialogs().end()) break;
            if (it->second.dismissed) {
                result = it->second.result;
                break;
            }
        }
        if (!WinIsWindow(0, hwndDlg)) break;
        if (!WinGetMsg(hab, &qmsg, 0, 0, 0)) {
            // The program is ending: the loop gives way and the quit stays for the main loop.
            WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);
            result = DID_CANCEL;
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    {
        std::lock_guard<std::mutex> g(dialogsMutex);
        auto it = dialogs().find(hwndDlg);
        if (it != dialogs().end()) {
            it->second.inLoop = false;
            if (!WinIsWindow(0, hwndDlg)) dialogs().erase(it);
        }
    }
    endModalOver(hwndDlg);
    if (disableOwner && WinIsWindow(0, ownerTop)) WinEnableWindow(ownerTop, TRUE);
    // The window the dialog blocked takes the activation back, unless a window that the dialog
    // opened (a new experiment, a plot) has taken it: that one stays in front. A window that was
    // there before and was only brought forward meanwhile (the experiment a question of the
    // dialog's work asked about) gives it back.
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    const bool giveBack =
        !active || active == hwndDlg || active == ownerTop || before.count(active);
    if (WinIsWindow(0, hwndDlg)) WinShowWindow(hwndDlg, FALSE);
    if (disableOwner && giveBack && WinIsWindow(0, ownerTop))
        WinSetActiveWindow(HWND_DESKTOP, ownerTop);
    return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
    HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    const ULONG r = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return r;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    if (!WinIsWindow(0, hwndDlg) || hwndDlg == HWND_DESKTOP) {
        kvwin::setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (const HWND blocked = markDismissed(hwndDlg, usResult); blocked && WinIsWindow(0, blocked))
        WinEnableWindow(blocked, TRUE);
    WinShowWindow(hwndDlg, FALSE);
    // Wakes the modal loop, which may be waiting for a message.
    WinPostMsg(hwndDlg, WM_NULL, nullptr, nullptr);
    return TRUE;
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND w = WinWindowFromID(hwndDlg, idItem);
    return w ? WinSendMsg(w, msg, mp1, mp2) : nullptr;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND w = WinWindowFromID(hwndDlg, idItem);
    return w ? WinSetWindowText(w, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    HWND w = WinWindowFromID(hwndDlg, idItem);
    if (!w) {
        if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(w, cchBufferMax, pchBuffer));
}

void registerControlClasses() {
    kvwin::installResourceImages();
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace kvctl;
        constexpr ULONG words = kvui::kControlWords;
        kvwin::registerSystemClass(WC_STATIC, staticProc, 0, words);
        kvwin::registerSystemClass(WC_BUTTON, buttonProc, 0, words);
        kvwin::registerSystemClass(WC_ENTRYFIELD, entryProc, 0, words);
        kvwin::registerSystemClass(WC_SPINBUTTON, spinProc, 0, words);
        kvwin::registerSystemClass(WC_SLIDER, sliderProc, 0, words);
        kvwin::registerSystemClass(WC_SCROLLBAR, scrollProc, 0, words);
    });
}
