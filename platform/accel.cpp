// Accelerator tables: keys that become commands. Tables are kept by handle; a frame or a thread's
// queue may have one, and a frame translates the keys that reach it.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pmframewin.h"
#include "platform/resource.h"
#include "platform/winmgr.h"

namespace {

struct Tables {
    std::mutex lock;
    ULONG next = 1; // handles count up and are not reused
    std::map<HACCEL, std::vector<ACCEL>> tables;
    std::map<HWND, HACCEL> frames;
    std::map<std::thread::id, HACCEL> queues;
};

Tables& tables() {
    static Tables t;
    return t;
}

HACCEL addTable(std::vector<ACCEL> entries) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    HACCEL h = t.next++;
    t.tables.emplace(h, std::move(entries));
    return h;
}

// The entries of a table, empty for an unknown handle.
std::vector<ACCEL> entriesOf(HACCEL h) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.tables.find(h);
    return it == t.tables.end() ? std::vector<ACCEL>{} : it->second;
}

int lower(int c) {
    return c < 128 ? std::tolower(c) : c;
}

// Whether the key of WM_CHAR(mp1, mp2) is the entry's key in the entry's shift states.
bool matches(const ACCEL& a, MPARAM mp1, MPARAM mp2) {
    const USHORT kc = SHORT1FROMMP(mp1);
    const bool keyUp = (kc & KC_KEYUP) != 0;
    if (keyUp != ((a.fs & AF_LONEKEY) != 0)) return false;
    if (keyUp && !(kc & KC_LONEKEY)) return false;
    if (((a.fs & AF_CONTROL) != 0) != ((kc & KC_CTRL) != 0)) return false;
    if (((a.fs & AF_ALT) != 0) != ((kc & KC_ALT) != 0)) return false;
    const bool shift = (kc & KC_SHIFT) != 0;
    if (a.fs & AF_VIRTUALKEY)
        return (kc & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == a.key &&
               shift == ((a.fs & AF_SHIFT) != 0);
    if (a.fs & AF_SCANCODE) {
        const UCHAR scan = static_cast<UCHAR>(LONGFROMMP(mp1) >> 24);
        return (kc & KC_SCANCODE) && scan == a.key && shift == ((a.fs & AF_SHIFT) != 0);
    }
    // A character: shifted characters are themselves; with Ctrl or Alt the case does not count.
    if (!(kc & KC_CHAR)) return false;
    if ((a.fs & AF_SHIFT) && !shift) return false;
    const int ch = SHORT1FROMMP(mp2);
    if (a.fs & (AF_CONTROL | AF_ALT)) return lower(ch) == lower(a.key);
    return ch == a.key;
}

// The frame a window belongs to: itself or its nearest parent of the frame class.
HWND frameOf(HWND hwnd) {
    for (int guard = 0; hwnd && hwnd != HWND_DESKTOP && guard < 64; ++guard) {
        char name[64] = {};
        if (WinQueryClassName(hwnd, sizeof name, name) && std::strcmp(name, WC_FRAME) == 0)
            return hwnd;
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
    }
    return 0;
}

// The first entry of the tables (in order; 0 for none) that the key of WM_CHAR(mp1, mp2) is,
// into found. Read in place under the tables' lock: every key typed comes here, and allocates
// nothing, so that it cannot run out of memory.
bool firstMatch(const HACCEL (&order)[2], MPARAM mp1, MPARAM mp2, ACCEL& found) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    for (HACCEL h : order) {
        const auto it = h ? t.tables.find(h) : t.tables.end();
        if (it == t.tables.end()) continue;
        for (const ACCEL& a : it->second)
            if (matches(a, mp1, mp2)) {
                found = a;
                return true;
            }
    }
    return false;
}

// Whether the command is a disabled item of the frame's action bar or system menu.
bool disabledInMenus(HWND frame, USHORT cmd) {
    for (ULONG id : {FID_MENU, FID_SYSMENU}) {
        HWND menu = frame ? WinWindowFromID(frame, id) : 0;
        if (menu && WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(static_cast<SHORT>(cmd), TRUE),
                               MPFROMSHORT(static_cast<SHORT>(MIA_DISABLED))))
            return true;
    }
    return false;
}

} // namespace

HACCEL WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
    if (!pAccelTable) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<ACCEL> entries(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel);
    return addTable(std::move(entries));
}

HACCEL WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable) {
    const ResAccelTable* t = resFindAccelTable(hmod, idAccelTable);
    if (!t) {
        kvwin::setError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    std::vector<ACCEL> entries;
    for (const ResAccel& a : t->entries) entries.push_back(ACCEL{a.flags, a.key, a.command});
    return addTable(std::move(entries));
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    if (!t.tables.erase(haccel)) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    std::erase_if(t.frames, [haccel](const auto& f) { return f.second == haccel; });
    std::erase_if(t.queues, [haccel](const auto& q) { return q.second == haccel; });
    return TRUE;
}

ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
    const std::vector<ACCEL> entries = entriesOf(haccel);
    const ULONG whole =
        static_cast<ULONG>(offsetof(ACCELTABLE, aaccel) + entries.size() * sizeof(ACCEL));
    if (!pAccelTable) return whole;
    if (cbCopyMax < offsetof(ACCELTABLE, aaccel)) return 0;
    const size_t room = (cbCopyMax - offsetof(ACCELTABLE, aaccel)) / sizeof(ACCEL);
    const size_t n = std::min(room, entries.size());
    pAccelTable->cAccel = static_cast<USHORT>(n);
    pAccelTable->codepage = 437;
    for (size_t i = 0; i < n; ++i) pAccelTable->aaccel[i] = entries[i];
    return static_cast<ULONG>(offsetof(ACCELTABLE, aaccel) + n * sizeof(ACCEL));
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
    if (hwndFrame && !WinIsWindow(0, hwndFrame)) {
        kvwin::setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    if (haccel && !t.tables.count(haccel)) {
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwndFrame) {
        if (haccel)
            t.frames[hwndFrame] = haccel;
        else
            t.frames.erase(hwndFrame);
    } else {
        if (haccel)
            t.queues[std::this_thread::get_id()] = haccel;
        else
            t.queues.erase(std::this_thread::get_id());
    }
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    if (hwndFrame) {
        auto it = t.frames.find(hwndFrame);
        return it == t.frames.end() ? 0 : it->second;
    }
    auto it = t.queues.find(std::this_thread::get_id());
    return it == t.queues.end() ? 0 : it->second;
}

BOOL WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
    if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
    const HWND frame = frameOf(hwnd);
    // The tables looked at in turn: the one given, else the frame's and then the queue's.
    HACCEL order[2] = {haccel, 0};
    if (!haccel) {
        order[0] = frame ? WinQueryAccelTable(hab, frame) : 0;
        order[1] = WinQueryAccelTable(hab, 0);
    }
    ACCEL a{};
    if (!firstMatch(order, pqmsg->mp1, pqmsg->mp2, a)) return FALSE;
    if (disabledInMenus(frame, a.cmd)) return FALSE;
    pqmsg->hwnd = hwnd;
    pqmsg->msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    pqmsg->mp1 = MPFROMSHORT(static_cast<SHORT>(a.cmd));
    pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return TRUE;
}
