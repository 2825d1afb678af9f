// The file dialog: a dialog of the layer that lists a directory filtered by a pattern (the old
// wildcard rules) and answers a fully qualified name. It asks no overwrite question, and names are
// not limited to the old 260 characters. Headless, a test scripts what the next one answers.

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/ctlclasses.h"
#include "platform/dirsearch.h"
#include "platform/headless.h"
#include "platform/uistyle.h"
#include "platform/wildcard.h"
#include "platform/winmgr.h"

namespace fs = std::filesystem;

namespace {

// Child window ids of the dialog. The list's notifications come back as WM_CONTROL with
// kListSelect or kListEnter as the notify code and the item index in mp2.
constexpr ULONG kIdDirectory = 101;
constexpr ULONG kIdName = 102;
constexpr ULONG kIdList = 103;
constexpr ULONG kIdNameLabel = 104;
constexpr ULONG kIdListLabel = 105;
constexpr USHORT kListSelect = 1;
constexpr USHORT kListEnter = 2;
constexpr const char* kFileListClass = "#kvfilelist";
// Replaces the list's items with a copy of the vector mp1 points to. refresh sends it
// synchronously, so the vector is alive while it is copied.
constexpr ULONG kListSetItems = WM_USER - 16; // mp1: const std::vector<std::string>*

// ---- The list of names ----

struct ListState {
    std::vector<std::string> items;
    // The selected index, with -1 meaning nothing is selected; top is the index of the first row
    // shown.
    long selected = -1;
    long top = 0;
};

// The row count is the height less a 4-pixel margin, divided by the font height (at least 1, so
// there is no division by zero). Example: a height of 146 with a 16-pixel font gives 142 / 16 = 8
// rows. The result is never below 1.
long visibleRows(HWND hwnd) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    return std::max<long>((rc.yTop - 4) / std::max<LONG>(kvui::fontOf(hwnd).height, 1), 1);
}

// Clamps index into the items, then scrolls top just enough to bring it into view. Example: with 8
// rows, top 0 and index 10, top becomes 3. An empty list ignores the call, so selected stays -1.
void select(HWND hwnd, ListState& s, long index, bool notify) {
    if (s.items.empty()) return;
    s.selected = std::clamp<long>(index, 0, static_cast<long>(s.items.size()) - 1);
    const long rows = visibleRows(hwnd);
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + rows) s.top = s.selected - rows + 1;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (notify) kvui::notify(hwnd, kListSelect, MPFROMLONG(s.selected));
}

void paintList(HWND hwnd, const ListState& s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const kvui::Font font = kvui::prepare(hps, hwnd);
    kvui::fill(hps, rc, kvui::background(hwnd, SYSCLR_WINDOW));
    LONG y = rc.yTop - 2;
    // Rows are drawn downward from 2 pixels below the top edge. The loop stops at the first row
    // that would cross the bottom, so a partly visible row is not drawn.
    for (long i = s.top; i < static_cast<long>(s.items.size()) && y - font.height >= 0; ++i) {
        const RECTL line{rc.xLeft + 2, y - font.height, rc.xRight - 2, y};
        LONG fore = kvui::foreground(hwnd, SYSCLR_WINDOWTEXT);
        if (i == s.selected) {
            kvui::fill(hps, line, WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0));
            fore = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEFOREGROUND, 0);
        }
        kvui::drawText(hps, font, {line.xLeft + 2, line.yBottom, line.xRight, line.yTop},
                       s.items[static_cast<size_t>(i)], DT_LEFT | DT_VCENTER, fore);
        y -= font.height;
    }
    kvui::edge(hps, rc, true);
    WinEndPaint(hps);
}

// Maps a press's y (the high word of mp1, counted from the bottom) to an item index, with rows
// starting 2 pixels below the top. A press below the last item gives an index past the end, which
// the caller ignores.
long rowAt(HWND hwnd, const ListState& s, MPARAM mp1) {
    RECTL rc{};
    WinQueryWindowRect(hwnd, &rc);
    const LONG h = std::max<LONG>(kvui::fontOf(hwnd).height, 1);
    return s.top + (rc.yTop - 2 - static_cast<SHORT>(SHORT2FROMMP(mp1))) / h;
}

MRESULT fileListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ListState* s = kvui::stateOf<ListState>(hwnd);
    // Until WM_CREATE has attached the state there is none, so every earlier message goes to the
    // default procedure.
    if (!s && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        kvui::attachState<ListState>(hwnd);
        return nullptr;
    case WM_DESTROY:
        kvui::detachState<ListState>(hwnd);
        return nullptr;
    case WM_PAINT:
        paintList(hwnd, *s);
        return nullptr;
    case kListSetItems:
        // A new list drops the selection and scrolls back to the first row.
        s->items = *static_cast<const std::vector<std::string>*>(mp1);
        s->selected = -1;
        s->top = 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_BUTTON1DOWN: {
        WinSetFocus(HWND_DESKTOP, hwnd);
        const long row = rowAt(hwnd, *s, mp1);
        // The list takes the focus on any press, but only a press on an item selects it; the press
        // is used up either way.
        if (row < static_cast<long>(s->items.size())) select(hwnd, *s, row, true);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_BUTTON1DBLCLK:
        if (s->selected >= 0) kvui::notify(hwnd, kListEnter, MPFROMLONG(s->selected));
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_CHAR: {
        const USHORT fl = SHORT1FROMMP(mp1);
        // Only virtual-key presses are handled here; key releases and character keys fall through
        // to the default procedure.
        if (!(fl & KC_VIRTUALKEY) || (fl & KC_KEYUP)) break;
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
            select(hwnd, *s, s->selected - 1, true);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_DOWN:
            select(hwnd, *s, s->selected + 1, true);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_ENTER:
        case VK_NEWLINE:
            // Enter with nothing selected is not used and goes to the default procedure.
            if (s->selected < 0) break;
            kvui::notify(hwnd, kListEnter, MPFROMLONG(s->selected));
            return reinterpret_cast<MRESULT>(TRUE);
        default:
            break;
        }
        break;
    }
    case WM_MOUSEMOVE:
        kvui::pointerMoved(hwnd);
        return reinterpret_cast<MRESULT>(TRUE);
    case WM_SETFOCUS:
        // When focus arrives (mp2's low word non-zero) and nothing is selected, the first item is
        // selected and announced, so a file name there reaches the name field.
        if (SHORT1FROMMP(mp2) && s->selected < 0 && !s->items.empty()) select(hwnd, *s, 0, true);
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- The dialog ----

struct FileDlgData {
    // The caller's structure. startFrom reads the initial name from szFullFile, and accept writes
    // the answer back into it.
    PFILEDLG fild = nullptr;
    fs::path directory;
    // "*" lists every normal file. startFrom and accept replace it with a wildcard leaf from the
    // initial or typed name.
    std::string pattern = "*";
    // The rows in list order, so an index from the list's WM_CONTROL indexes this directly.
    // Directory rows end in '/'.
    std::vector<std::string> entries;
};

// Guards both the record of shown dialogs and the script queue. scriptFileDialog fills the queue
// and WinFileDlg takes from it.
std::mutex recordMutex;
std::vector<kvwin::FileDlgShown> shownDialogs;
std::deque<std::function<void(HWND)>> scripts;

// The error_code overload makes a missing or unreadable path simply "not a directory" instead of
// throwing.
bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Every directory, then the files the pattern matches: those a search for normal files finds, so
// hidden ones (such as the temporaries of saves under way) and devices are left out.
void listDirectory(FileDlgData& d) {
    std::vector<std::string> dirs;
    std::error_code ec;
    // Iteration stops at the first error, so an unreadable directory shows only "../" and whatever
    // files searchDirectory finds.
    for (fs::directory_iterator it(d.directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_directory(sec)) dirs.push_back(it->path().filename().string() + "/");
    }
    std::sort(dirs.begin(), dirs.end());
    d.entries.clear();
    // "../" is offered everywhere except at the root.
    if (d.directory.has_parent_path() && d.directory != d.directory.root_path())
        d.entries.push_back("../");
    d.entries.insert(d.entries.end(), dirs.begin(), dirs.end());
    // Files come after the sorted directories, in searchDirectory's order, matched by the pattern
    // joined to the directory.
    for (const DirEntry& file : searchDirectory((d.directory / d.pattern).string(), 0))
        d.entries.push_back(file.name);
}

void refresh(HWND dlg, FileDlgData& d) {
    listDirectory(d);
    WinSetDlgItemText(dlg, kIdDirectory, d.directory.string().c_str());
    WinSendDlgItemMsg(dlg, kIdList, kListSetItems, &d.entries, nullptr);
}

void enterDirectory(HWND dlg, FileDlgData& d, const fs::path& dir) {
    // weakly_canonical folds "..": entering "../" from /home/a lists /home rather than /home/a/...
    d.directory = fs::weakly_canonical(dir);
    refresh(dlg, d);
}

// The dialog puts a name or pattern into the name field selected whole, as its proposal: what the
// user types then replaces it rather than being appended to it.
void proposeName(HWND dlg, const std::string& text) {
    const HWND field = WinWindowFromID(dlg, kIdName);
    WinSetWindowText(field, text.c_str());
    // Selects from 0 to the text's length, capped at 0x7FFF because both ends of the selection
    // travel as SHORTs.
    WinSendMsg(field, EM_SETSEL,
               MPFROM2SHORT(0, static_cast<SHORT>(std::min<size_t>(text.size(), 0x7FFF))), nullptr);
}

// The name field or a chosen entry: a directory opens, a pattern filters, a name answers.
void accept(HWND dlg, FileDlgData& d, const std::string& typed) {
    // Empty input does nothing, and the dialog stays open.
    if (typed.empty()) return;
    fs::path p(typed);
    // A relative name resolves against the listed directory, not the process's current one;
    // lexically_normal then folds "." and "..".
    if (p.is_relative()) p = d.directory / p;
    p = p.lexically_normal();
    if (isDirectory(p)) {
        enterDirectory(dlg, d, p);
        proposeName(dlg, d.pattern == "*" ? "" : d.pattern);
        return;
    }
    if (hasWildcards(p.filename().string())) {
        d.pattern = p.filename().string();
        enterDirectory(dlg, d, p.parent_path());
        proposeName(dlg, d.pattern);
        return;
    }
    const std::string full = p.string();
    // A name too long for szFullFile is refused without a message, and the dialog stays open.
    if (full.size() >= sizeof d.fild->szFullFile) return; // longer than any Linux path
    // Copies the terminating null as well.
    std::memcpy(d.fild->szFullFile, full.c_str(), full.size() + 1);
    WinDismissDlg(dlg, DID_OK);
}

MRESULT fileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // d is null once WinFileDlg has cleared the state word before destroying the dialog; every
    // message then goes to the default dialog procedure.
    FileDlgData* d = static_cast<FileDlgData*>(WinQueryWindowPtr(hwnd, kvui::kStateWord));
    if (d && msg == WM_COMMAND) {
        if (SHORT1FROMMP(mp1) == DID_OK) {
            accept(hwnd, *d, kvui::textOf(WinWindowFromID(hwnd, kIdName)));
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
        }
        return nullptr;
    }
    if (d && msg == WM_CONTROL && SHORT1FROMMP(mp1) == kIdList) {
        const long i = LONGFROMMP(mp2);
        if (i < 0 || i >= static_cast<long>(d->entries.size())) return nullptr;
        const std::string& name = d->entries[static_cast<size_t>(i)];
        const bool dir = !name.empty() && name.back() == '/';
        // Selecting a file copies its name into the name field. Selecting a directory leaves the
        // field as it is.
        if (SHORT2FROMMP(mp1) == kListSelect && !dir)
            WinSetDlgItemText(hwnd, kIdName, name.c_str());
        if (SHORT2FROMMP(mp1) == kListEnter) {
            if (dir)
                enterDirectory(hwnd, *d, d->directory / name.substr(0, name.size() - 1));
            else
                accept(hwnd, *d, name);
        }
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Splits the initial name into the directory to list, the pattern and the name to show.
void startFrom(FileDlgData& d, std::string& nameShown) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // strnlen keeps the read inside the array even when szFullFile holds no terminating null.
    const std::string initial(d.fild->szFullFile,
                              strnlen(d.fild->szFullFile, sizeof d.fild->szFullFile));
    fs::path p(initial);
    // A relative initial name resolves against the process's current directory.
    if (!initial.empty() && p.is_relative()) p = cwd / p;
    if (initial.empty()) {
        d.directory = cwd;
    } else if (isDirectory(p)) {
        d.directory = p;
    } else {
        d.directory = p.parent_path();
        const std::string leaf = p.filename().string();
        if (hasWildcards(leaf)) {
            d.pattern = leaf;
            nameShown = leaf;
        } else {
            nameShown = leaf;
        }
        // When the parent does not exist the current directory is listed instead, and the leaf is
        // still shown.
        if (!isDirectory(d.directory)) d.directory = cwd;
    }
    d.directory = fs::weakly_canonical(d.directory, ec);
    // If the directory cannot be resolved, the current directory is used.
    if (ec) d.directory = cwd;
}

HWND makeItem(HWND dlg, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
              ULONG id) {
    // Each item is visible, owned by the dialog and placed at the bottom of the z-order, so the
    // z-order follows the order of creation.
    return WinCreateWindow(dlg, cls, text, style | WS_VISIBLE, x, y, cx, cy, dlg, HWND_BOTTOM, id,
                           nullptr, nullptr);
}

} // namespace

HWND WinFileDlg(HWND, HWND hwndOwner, PFILEDLG pfild) {
    // The structure must reach at least as far as szFullFile. lSRC is 1 for a bad structure and 2
    // when the dialog cannot be created.
    if (!pfild || pfild->cbSize < offsetof(FILEDLG, szFullFile)) {
        if (pfild) pfild->lSRC = 1;
        kvwin::setError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    registerControlClasses();
    static std::once_flag once;
    // The list class is registered once per process.
    std::call_once(once, [] {
        kvwin::registerSystemClass(kFileListClass, fileListProc, 0, kvui::kControlWords);
    });
    const bool saveAs = pfild->fl & FDS_SAVEAS_DIALOG;
    // The answer is Cancel until the dialog ends with DID_OK.
    pfild->lReturn = DID_CANCEL;
    pfild->lSRC = 0;
    FileDlgData d;
    d.fild = pfild;
    std::string nameShown;
    startFrom(d, nameShown);
    const std::string title = pfild->pszTitle ? pfild->pszTitle : saveAs ? "Save As" : "Open";
    const std::string okText = pfild->pszOKButton ? pfild->pszOKButton : "~OK";

    const LONG cx = 440, cy = 330;
    const LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx) / 2;
    const LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy) / 2;
    HWND dlg =
        kvctl::dlgCreate(HWND_DESKTOP, hwndOwner, title.c_str(), WS_SAVEBITS,
                         FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, 0, x, y, cx, cy, nullptr);
    if (!dlg) {
        pfild->lSRC = 2;
        return 0;
    }
    // d lives in this stack frame. That holds because WinProcessDlg runs the dialog inside this
    // call, and the pointer is cleared before the call returns.
    WinSetWindowPtr(dlg, kvui::kStateWord, &d);
    const ULONG label = SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;
    makeItem(dlg, WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER, 12, cy - 56, cx - 24, 18,
             kIdDirectory);
    makeItem(dlg, WC_STATIC, "File ~name:", label | WS_GROUP, 12, cy - 80, cx - 24, 18,
             kIdNameLabel);
    HWND name = makeItem(dlg, WC_ENTRYFIELD, nameShown.c_str(),
                         ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP, 12, cy - 104, cx - 24,
                         22, kIdName);
    // Raises the entry field's limit to the largest SHORT so long paths fit.
    WinSendMsg(name, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<SHORT>(0x7FFF)), nullptr);
    proposeName(dlg, nameShown);
    makeItem(dlg, WC_STATIC, "~Files:", label | WS_GROUP, 12, cy - 128, cx - 24, 18, kIdListLabel);
    // The list fills the space between the labels and the buttons, from y 52 up to cy - 132.
    makeItem(dlg, kFileListClass, "", WS_TABSTOP | WS_GROUP, 12, 52, cx - 24, cy - 184, kIdList);
    makeItem(dlg, WC_BUTTON, okText.c_str(), BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP, 12,
             12, 90, 28, DID_OK);
    makeItem(dlg, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 12, 90, 28, DID_CANCEL);
    refresh(dlg, d);
    // The procedure is subclassed only now, so fileDlgProc sees none of the messages sent while
    // the items were created and filled.
    WinSubclassWindow(dlg, fileDlgProc);
    {
        kvwin::Lock lk(kvwin::wmMutex());
        // Records the name field as the dialog's last focus. The Window record is read and written
        // only with the window manager's lock held.
        if (kvwin::Window* w = kvwin::findLocked(dlg)) w->lastFocus = name;
    }

    std::function<void(HWND)> script;
    {
        std::lock_guard<std::mutex> g(recordMutex);
        // Each dialog is recorded with what it showed before it runs, for fileDialogsShown to
        // report later.
        shownDialogs.push_back(kvwin::FileDlgShown{title, okText, d.directory.string(), d.pattern,
                                                   d.entries, nameShown, saveAs});
        // Each dialog takes the oldest queued script, if there is one.
        if (!scripts.empty()) {
            script = std::move(scripts.front());
            scripts.pop_front();
        }
    }
    // Headless, nobody could answer an unscripted dialog: it is cancelled.
    if (!script && kvwin::headlessDriver())
        script = [](HWND dialog) {
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
        };
    // The script is queued before WinProcessDlg, which does not return until the dialog is
    // dismissed.
    if (script) kvwin::postCall(dlg, [script, dlg] { script(dlg); });

    const ULONG result = WinProcessDlg(dlg);
    // Clears the state pointer before destroying the dialog, so messages during destruction find
    // no state and go to the default procedure.
    WinSetWindowPtr(dlg, kvui::kStateWord, nullptr);
    WinDestroyWindow(dlg);
    // Any end other than DID_OK counts as cancel.
    pfild->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
    return dlg;
}

namespace kvwin {

std::vector<FileDlgShown> fileDialogsShown() {
    std::lock_guard<std::mutex> g(recordMutex);
    // Returns a copy, taken under the lock.
    return shownDialogs;
}

void clearFileDialogsShown() {
    std::lock_guard<std::mutex> g(recordMutex);
    shownDialogs.clear();
    // Also drops scripts that have not been used yet.
    scripts.clear();
}

void scriptFileDialog(bool ok, const std::string& name) {
    scriptFileDialog([ok, name](HWND dialog) {
        // A script for cancel posts only DID_CANCEL.
        if (!ok) {
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
            return;
        }
        // Sets the field as if typed, then posts OK so the name goes through accept's rules.
        WinSetDlgItemText(dialog, kIdName, name.c_str());
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        // A name the dialog does not take (a directory, a pattern) must not leave it waiting.
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    });
}

void scriptFileDialog(std::function<void(HWND dialog)> user) {
    std::lock_guard<std::mutex> g(recordMutex);
    // Scripts are used in the order they were queued, one for each dialog shown.
    scripts.push_back(std::move(user));
}

} // namespace kvwin
