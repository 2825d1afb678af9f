// WinMessageBox: a modal box of the layer's own, run on the thread of its owner (or of the active
// window), scriptable in tests.

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmframewin.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

using namespace kvwin;

namespace {

constexpr PCSZ kBoxClass = "#kvmsgbox";
constexpr LONG kButtonW = 80, kButtonH = 26, kGap = 10, kIcon = 32, kMargin = 14;

struct Button {
    ULONG answer;
    const char* text;
    RECTL rect;
};

struct Box {
    std::string title;
    std::vector<std::string> lines;
    ULONG style = 0;
    std::vector<Button> buttons;
    size_t focus = 0;
    ULONG answer = 0;
    bool done = false;
};

struct ScriptStep {
    bool isKey;
    ULONG answer;
    USHORT vk;
    UCHAR ch;
};

std::mutex& boxMutex() {
    static std::mutex m;
    return m;
}
std::map<HWND, Box*>& boxes() {
    static std::map<HWND, Box*> m;
    return m;
}
std::deque<ScriptStep>& script() {
    static std::deque<ScriptStep> s;
    return s;
}
std::vector<MessageBoxRecord>& shown() {
    static std::vector<MessageBoxRecord> v;
    return v;
}

Box* boxOf(HWND hwnd) {
    std::lock_guard<std::mutex> g(boxMutex());
    auto it = boxes().find(hwnd);
    return it == boxes().end() ? nullptr : it->second;
}

std::vector<Button> buttonsFor(ULONG style) {
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return {{MBID_OK, "~OK", {}}, {MBID_CANCEL, "Cancel", {}}};
    case MB_RETRYCANCEL:
        return {{MBID_RETRY, "~Retry", {}}, {MBID_CANCEL, "Cancel", {}}};
    case MB_ABORTRETRYIGNORE:
        return {
            {MBID_ABORT, "~Abort", {}}, {MBID_RETRY, "~Retry", {}}, {MBID_IGNORE, "~Ignore", {}}};
    case MB_YESNO:
        return {{MBID_YES, "~Yes", {}}, {MBID_NO, "~No", {}}};
    case MB_YESNOCANCEL:
        return {{MBID_YES, "~Yes", {}}, {MBID_NO, "~No", {}}, {MBID_CANCEL, "Cancel", {}}};
    case MB_CANCEL:
        return {{MBID_CANCEL, "Cancel", {}}};
    case MB_ENTER:
        return {{MBID_ENTER, "~Enter", {}}};
    case MB_ENTERCANCEL:
        return {{MBID_ENTER, "~Enter", {}}, {MBID_CANCEL, "Cancel", {}}};
    default:
        return {{MBID_OK, "~OK", {}}};
    }
}

// How many of the word's first characters fit in width (at least one).
size_t fittingPrefix(const std::string& word, LONG width) {
    size_t fits = 1, over = word.size() + 1;
    while (over - fits > 1) {
        const size_t mid = fits + (over - fits) / 2;
        if (kvui::textWidth(word.substr(0, mid), false) <= width)
            fits = mid;
        else
            over = mid;
    }
    return fits;
}

// The text broken into lines no wider than width (at spaces; at line ends always); a word wider
// than a line (a long path) is broken where the line ends.
std::vector<std::string> wrap(const std::string& text, LONG width) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word =
                para.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
            if (!line.empty() && kvui::textWidth(line + word, false) > width) {
                out.push_back(line);
                line.clear();
            }
            while (line.empty() && word.size() > 1 && kvui::textWidth(word, false) > width) {
                const size_t fits = fittingPrefix(word, width);
                out.push_back(word.substr(0, fits));
                word.erase(0, fits);
            }
            line += word;
            i = sp == std::string::npos ? para.size() : sp + 1;
        }
        out.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

void finish(HWND hwnd, Box* box, ULONG answer) {
    box->answer = answer;
    box->done = true;
    WinPostMsg(hwnd, WM_NULL, nullptr, nullptr); // wakes the box's loop
}

bool hasButton(const Box* box, ULONG answer) {
    return std::any_of(box->buttons.begin(), box->buttons.end(),
                       [&](const Button& b) { return b.answer == answer; });
}

void drawIcon(kvui::Painter& p, ULONG style, LONG x, LONG y) {
    ULONG icon = style & 0x00F0;
    if (!icon) return;
    ULONG color = icon == MB_ERROR ? 0xC02020 : icon == MB_WARNING ? 0xE0A000 : 0x2050A0;
    const char* glyph = icon == MB_ERROR     ? "X"
                        : icon == MB_WARNING ? "!"
                        : icon == MB_QUERY   ? "?"
                                             : "i";
    // A filled disc, drawn as spans.
    LONG r = kIcon / 2, cx = x + r, cy = y + r;
    for (LONG dy = -r; dy < r; ++dy) {
        LONG half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r * r) ++half;
        p.fill(RECTL{cx - half, cy + dy, cx + half, cy + dy + 1}, color);
    }
    p.textIn(RECTL{x, y, x + kIcon, y + kIcon}, glyph, 0xFFFFFF, true, false);
}

void paintBox(HWND hwnd, Box* box) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    if (!hps) return;
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    {
        kvui::Painter p(hps);
        p.fill(r, kvui::sysRgb(SYSCLR_DIALOGBACKGROUND));
        LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        RECTL title{1, r.yTop - 1 - th, r.xRight - 1, r.yTop - 1};
        p.fill(title, kvui::sysRgb(SYSCLR_ACTIVETITLE));
        p.textIn(title, box->title, kvui::sysRgb(SYSCLR_ACTIVETITLETEXT), true, false);
        p.edge(r, true);
        LONG lh = kvui::lineHeight();
        LONG textX = kMargin + ((box->style & 0x00F0) ? kIcon + kMargin : 0);
        LONG y = title.yBottom - kMargin - lh;
        drawIcon(p, box->style, kMargin, title.yBottom - kMargin - kIcon);
        for (const std::string& line : box->lines) {
            p.text(textX, y + kvui::descender(), line, kvui::sysRgb(SYSCLR_WINDOWTEXT), false);
            y -= lh;
        }
        for (size_t i = 0; i < box->buttons.size(); ++i) {
            const Button& b = box->buttons[i];
            p.fill(b.rect, kvui::sysRgb(SYSCLR_BUTTONMIDDLE));
            p.edge(b.rect, true);
            if (i == box->focus) {
                RECTL f{b.rect.xLeft - 1, b.rect.yBottom - 1, b.rect.xRight + 1, b.rect.yTop + 1};
                ULONG dark = kvui::sysRgb(SYSCLR_BUTTONDEFAULT);
                p.line(f.xLeft, f.yBottom, f.xRight - 1, f.yBottom, dark);
                p.line(f.xLeft, f.yTop - 1, f.xRight - 1, f.yTop - 1, dark);
                p.line(f.xLeft, f.yBottom, f.xLeft, f.yTop - 1, dark);
                p.line(f.xRight - 1, f.yBottom, f.xRight - 1, f.yTop - 1, dark);
            }
            p.textIn(b.rect, b.text, kvui::sysRgb(SYSCLR_WINDOWTEXT), true);
        }
    }
    WinEndPaint(hps);
}

MRESULT boxKey(HWND hwnd, Box* box, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    if (kc & KC_KEYUP) return reinterpret_cast<MRESULT>(TRUE);
    if (kc & KC_VIRTUALKEY) {
        switch (SHORT2FROMMP(mp2)) {
        case VK_ESC:
            if (hasButton(box, MBID_CANCEL))
                finish(hwnd, box, MBID_CANCEL);
            else if (box->buttons.size() == 1)
                finish(hwnd, box, box->buttons[0].answer);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_ENTER:
        case VK_NEWLINE:
        case VK_SPACE:
            finish(hwnd, box, box->buttons[box->focus].answer);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_LEFT:
        case VK_BACKTAB:
            box->focus = (box->focus + box->buttons.size() - 1) % box->buttons.size();
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return reinterpret_cast<MRESULT>(TRUE);
        case VK_RIGHT:
        case VK_TAB:
            box->focus = (box->focus + 1) % box->buttons.size();
            WinInvalidateRect(hwnd, nullptr, FALSE);
            return reinterpret_cast<MRESULT>(TRUE);
        default:
            break;
        }
    }
    if (kc & KC_CHAR) {
        const unsigned ch = SHORT1FROMMP(mp2);
        for (const Button& b : box->buttons)
            if (kvui::matchesMnemonic(b.text, ch)) {
                finish(hwnd, box, b.answer);
                break;
            }
    }
    return reinterpret_cast<MRESULT>(TRUE);
}

MRESULT boxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Box* box = boxOf(hwnd);
    if (!box) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT:
        paintBox(hwnd, box);
        return nullptr;
    case WM_CHAR:
        return boxKey(hwnd, box, mp1, mp2);
    case WM_BUTTON1CLICK: {
        POINTL pt{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
        for (const Button& b : box->buttons)
            if (WinPtInRect(0, &b.rect, &pt)) finish(hwnd, box, b.answer);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    case WM_CLOSE:
        if (hasButton(box, MBID_CANCEL)) finish(hwnd, box, MBID_CANCEL);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND topLevelOfWindow(HWND hwnd) {
    while (hwnd && hwnd != HWND_DESKTOP) {
        HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        if (parent == HWND_DESKTOP || !parent) return hwnd;
        hwnd = parent;
    }
    return 0;
}

// The active top-level window when the box opens, if it is another than the owner's frame and
// not the box: the window the box was opened from. The box is kept in front of it, and a click
// on it brings the box back (0: none).
HWND openerOf(HWND box, HWND ownerTop) {
    Lock lk(wmMutex());
    const HWND active = activeLocked();
    Window* a = active ? findLocked(active) : nullptr;
    Window* b = findLocked(box);
    if (!a || !b || a == b || a->hwnd == ownerTop || !isTopLevel(a) || !isShowingLocked(a))
        return 0;
    b->modalOver = a->hwnd;
    return a->hwnd;
}

// Where a box of cx by cy goes: centred on its owner's window when that shows, else on the
// screen; whole on the screen either way.
POINTL boxPlace(HWND owner, LONG cx, LONG cy) {
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    RECTL around{0, 0, cxs, cys};
    const HWND top = topLevelOfWindow(owner);
    SWP s{};
    if (top && WinIsWindowVisible(top) && WinQueryWindowPos(top, &s) && !(s.fl & SWP_MINIMIZE) &&
        s.cx > 0 && s.cy > 0)
        around = RECTL{s.x, s.y, s.x + s.cx, s.y + s.cy};
    const LONG x = (around.xLeft + around.xRight - cx) / 2;
    const LONG y = (around.yBottom + around.yTop - cy) / 2;
    return POINTL{std::clamp<LONG>(x, 0, std::max<LONG>(cxs - cx, 0)),
                  std::clamp<LONG>(y, 0, std::max<LONG>(cys - cy, 0))};
}

// Shows the box and runs its modal loop on the calling thread (which has a queue).
ULONG runBox(HWND owner, const std::string& text, const std::string& title, ULONG style) {
    ScriptStep step{false, 0, 0, 0};
    bool scripted = false;
    {
        std::lock_guard<std::mutex> g(boxMutex());
        if (!script().empty()) {
            step = script().front();
            script().pop_front();
            scripted = true;
        }
    }
    if (scripted && !step.isKey) {
        std::lock_guard<std::mutex> g(boxMutex());
        shown().push_back(MessageBoxRecord{owner, title, text, style, step.answer});
        return step.answer;
    }
    if (!currentThread().hmq) return MBID_ERROR;

    auto box = std::make_unique<Box>();
    box->title = title;
    box->style = style;
    box->buttons = buttonsFor(style);
    size_t def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    box->focus = std::min(def, box->buttons.size() - 1);
    box->lines = wrap(text, 420);
    // No box is taller than the screen, or its buttons would lie beyond the edge with nothing to
    // bring them back (a report of 304 lines made a box of 4,695 pixels on a screen of 1,200): a
    // text of more lines than fit beside the title, the margins and the buttons is cut to those
    // that fit, the last of them "..." for the rest.
    const LONG room = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) -
                      WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) - 3 * kMargin - kButtonH;
    const size_t fitting = static_cast<size_t>(std::max<LONG>(1, room / kvui::lineHeight()));
    if (box->lines.size() > fitting) {
        box->lines.resize(fitting);
        box->lines.back() = "...";
    }
    LONG textW = 0;
    for (const auto& l : box->lines) textW = std::max(textW, kvui::textWidth(l, false));
    LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG iconW = (style & 0x00F0) ? kIcon + kMargin : 0;
    LONG nb = static_cast<LONG>(box->buttons.size());
    LONG buttonsW = nb * kButtonW + (nb - 1) * kGap;
    LONG cx = std::max({textW + iconW + 2 * kMargin, buttonsW + 2 * kMargin,
                        kvui::textWidth(title, false) + 40, LONG{220}});
    LONG textH = std::max<LONG>(static_cast<LONG>(box->lines.size()) * kvui::lineHeight(),
                                iconW ? kIcon : 0);
    LONG cy = th + kMargin + textH + kMargin + kButtonH + kMargin;
    LONG bx = (cx - buttonsW) / 2;
    for (Button& b : box->buttons) {
        b.rect = RECTL{bx, kMargin, bx + kButtonW, kMargin + kButtonH};
        bx += kButtonW + kGap;
    }
    const POINTL at = boxPlace(owner, cx, cy);
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, kBoxClass, title.c_str(), WS_SAVEBITS, at.x, at.y, cx,
                                cy, owner, HWND_TOP, 0, nullptr, nullptr);
    if (!hwnd) return MBID_ERROR;
    {
        std::lock_guard<std::mutex> g(boxMutex());
        boxes()[hwnd] = box.get();
    }
    {
        Lock lk(wmMutex());
        if (Window* w = findLocked(hwnd)) w->modalBox = true;
    }
    HWND ownerTop = topLevelOfWindow(owner);
    bool ownerWasEnabled = ownerTop && WinIsWindowEnabled(ownerTop);
    if (ownerWasEnabled) WinEnableWindow(ownerTop, FALSE);
    // The window the box was opened from, when it is not the owner's frame (a modeless dialog
    // of the owner's asking about one of its fields): it takes no input while the box runs
    // either, or it could be closed under the code that waits for the answer.
    const HWND openerTop = openerOf(hwnd, ownerTop);
    const bool openerWasEnabled = openerTop && WinIsWindowEnabled(openerTop);
    if (openerWasEnabled) WinEnableWindow(openerTop, FALSE);
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, hwnd);
    if (scripted && step.isKey)
        if (HeadlessDriver* h = headlessDriver()) {
            if (step.vk)
                h->virtualKey(step.vk);
            else
                h->key(step.ch);
        }

    bool quit = false;
    QMSG q{};
    while (!box->done) {
        if (!WinGetMsg(0, &q, 0, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(0, &q);
    }
    ULONG answer = box->done
                       ? box->answer
                       : (hasButton(box.get(), MBID_CANCEL) ? MBID_CANCEL : box->buttons[0].answer);
    if (ownerWasEnabled) WinEnableWindow(ownerTop, TRUE);
    if (openerWasEnabled && WinIsWindow(0, openerTop)) WinEnableWindow(openerTop, TRUE);
    // A window opened while the box showed keeps the activation it took; one that opened behind
    // the box takes the activation it asked for now.
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    const bool giveBack =
        !active || active == hwnd || active == ownerTop || (openerTop && active == openerTop);
    HWND opened = 0;
    {
        Lock lk(wmMutex());
        if (Window* w = findLocked(hwnd)) opened = w->deferredActivation;
    }
    WinDestroyWindow(hwnd);
    {
        std::lock_guard<std::mutex> g(boxMutex());
        boxes().erase(hwnd);
        shown().push_back(MessageBoxRecord{owner, title, text, style, answer});
    }
    if (giveBack && opened && WinIsWindowShowing(opened) && WinIsWindowEnabled(opened))
        WinSetActiveWindow(HWND_DESKTOP, opened);
    else if (giveBack && openerWasEnabled && WinIsWindow(0, openerTop))
        WinSetActiveWindow(HWND_DESKTOP, openerTop);
    else if (giveBack && ownerTop && WinIsWindow(0, ownerTop))
        WinSetActiveWindow(HWND_DESKTOP, ownerTop);
    if (quit) WinPostMsg(0, WM_QUIT, nullptr, nullptr); // the loop outside ends too
    return answer;
}

} // namespace

namespace kvwin {

void registerMessageBoxClass() {
    registerSystemClass(kBoxClass, boxProc, CS_SAVEBITS, 8);
}

void scriptMessageBoxAnswer(ULONG mbid) {
    std::lock_guard<std::mutex> g(boxMutex());
    script().push_back(ScriptStep{false, mbid, 0, 0});
}

void scriptMessageBoxKey(USHORT vk, UCHAR ch) {
    std::lock_guard<std::mutex> g(boxMutex());
    script().push_back(ScriptStep{true, 0, vk, ch});
}

std::vector<MessageBoxRecord> messageBoxesShown() {
    std::lock_guard<std::mutex> g(boxMutex());
    return shown();
}

void clearMessageBoxes() {
    std::lock_guard<std::mutex> g(boxMutex());
    shown().clear();
    script().clear();
}

} // namespace kvwin

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle) {
    registerFrameClasses();
    std::string text = pszText ? pszText : "";
    std::string title = pszCaption ? pszCaption : "";
    HWND owner = hwndOwner && hwndOwner != HWND_DESKTOP && WinIsWindow(0, hwndOwner)
                     ? hwndOwner
                     : WinQueryActiveWindow(HWND_DESKTOP);
    if (owner) {
        // The owner's thread shows the box; a caller on another thread waits for the answer.
        MRESULT r = callOnWindowThread(owner, [=] {
            return MRFROMLONG(static_cast<LONG>(runBox(owner, text, title, flStyle)));
        });
        return r ? static_cast<ULONG>(LONGFROMMR(r)) : MBID_ERROR;
    }
    return runBox(0, text, title, flStyle);
}
