#include "resources/tests/layoutcheck.h"

#include <algorithm>

#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "platform/uistyle.h"

namespace layoutcheck {
namespace {

bool isFrameControl(HWND w) {
    const USHORT id = WinQueryWindowUShort(w, QWS_ID);
    return id >= FID_SYSMENU && id <= FID_CLIENT;
}

// The dialog's item windows in z-order, which is the template's order.
std::vector<HWND> itemWindows(HWND dlg) {
    std::vector<HWND> items;
    HENUM e = WinBeginEnumWindows(dlg);
    while (HWND w = WinGetNextWindow(e))
        if (!isFrameControl(w)) items.push_back(w);
    WinEndEnumWindows(e);
    return items;
}

RECTL rectIn(HWND w, HWND in) {
    RECTL r{};
    WinQueryWindowRect(w, &r);
    WinMapWindowPoints(w, in, reinterpret_cast<POINTL*>(&r), 2);
    return r;
}

bool inside(const RECTL& r, const RECTL& area) {
    return r.xLeft >= area.xLeft && r.yBottom >= area.yBottom && r.xRight <= area.xRight &&
           r.yTop <= area.yTop;
}

std::string describe(const RECTL& r) {
    return "(" + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + ")-(" +
           std::to_string(r.xRight) + "," + std::to_string(r.yTop) + ")";
}

// Whether any pixel of the rectangle (dialog coordinates) differs from the colour.
bool anyPixelOtherThan(const PixelAt& shown, const RECTL& r, ULONG colour) {
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x)
            if (shown(x, y) != colour) return true;
    return false;
}

// Whether a static control has anything to show: a text, a frame, a picture.
bool showsSomething(const ResDlgItem& item) {
    const ULONG kind = item.style & 0x000F;
    if (kind == SS_TEXT) return item.text[0] != 0;
    return kind != SS_BKGNDRECT && kind != SS_BKGNDFRAME;
}

// The controls that show a line of text the user types or picks: entry fields, combo boxes and
// list boxes, visible and enabled (a disabled one draws its text in the grey of its borders).
bool showsTextLine(HWND w) {
    char cls[16] = {};
    WinQueryClassName(w, sizeof cls, cls);
    const std::string name(cls);
    return (name == "#6" || name == "#2" || name == "#7") && WinIsWindowVisible(w) &&
           WinIsWindowEnabled(w);
}

bool isListBox(HWND w) {
    char cls[16] = {};
    WinQueryClassName(w, sizeof cls, cls);
    return std::string(cls) == "#7";
}

// Ink of the text on a light field, smoothed edges included (a thin underscore is grey).
bool dark(ULONG rgb) {
    return ((rgb >> 16) & 0xFF) < 0xC0 && ((rgb >> 8) & 0xFF) < 0xC0 && (rgb & 0xFF) < 0xC0;
}

} // namespace

void fillTextControls(HWND dlg) {
    for (HWND w : itemWindows(dlg)) {
        if (!showsTextLine(w)) continue;
        if (isListBox(w))
            WinSendMsg(w, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(LowText));
        else
            WinSetWindowText(w, LowText);
    }
}

std::vector<std::string> checkTextFits(HWND dlg, const ResDlgTemplate& t, const PixelAt& shown) {
    std::vector<std::string> faults;
    for (HWND w : itemWindows(dlg)) {
        if (!showsTextLine(w)) continue;
        RECTL r = rectIn(w, dlg);
        // Inside the borders; a list's text is in its top row, a combo box's in its entry part.
        const RECTL inner{r.xLeft + 3, r.yBottom + 2, r.xRight - 3, r.yTop - 2};
        bool found = false;
        for (LONG y = inner.yBottom; y < inner.yTop && !found; ++y)
            for (LONG x = inner.xLeft; x < inner.xRight && !found; ++x) found = dark(shown(x, y));
        if (!found)
            faults.push_back("dialog " + std::to_string(t.resourceId) + " \"" + t.title +
                             "\": item " + std::to_string(WinQueryWindowUShort(w, QWS_ID)) +
                             " at " + describe(r) +
                             " cuts off the lower part of its text (no underscore shows)");
    }
    return faults;
}

std::vector<std::string> checkDialog(HWND dlg, const ResDlgTemplate& t, const PixelAt& shown) {
    std::vector<std::string> faults;
    const std::string dialogName =
        "dialog " + std::to_string(t.resourceId) + " \"" + std::string(t.title) + "\"";
    const auto fault = [&](const std::string& what) { faults.push_back(dialogName + ": " + what); };

    // The area the items live in, below the title bar and inside the border.
    RECTL area{};
    WinQueryWindowRect(dlg, &area);
    WinCalcFrameRect(dlg, &area, TRUE);
    const HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
    const RECTL titleRect = title ? rectIn(title, dlg) : RECTL{0, area.yTop, 0, area.yTop};
    if (title && titleRect.yBottom < area.yTop) fault("the title bar overlaps the item area");
    const ULONG back = static_cast<ULONG>(kvui::background(dlg)) & 0xFFFFFF;

    std::vector<const ResDlgItem*> made;
    for (const ResDlgItem& item : t.items) {
        CLASSINFO ci{};
        if (WinQueryClassInfo(0, item.className, &ci))
            made.push_back(&item);
        else
            fault("item " + std::to_string(item.id) + " of the unregistered class " +
                  item.className + " is missing");
    }
    const std::vector<HWND> windows = itemWindows(dlg);
    if (windows.size() != made.size()) {
        fault(std::to_string(windows.size()) + " item windows for " + std::to_string(made.size()) +
              " items");
        return faults;
    }

    for (size_t i = 0; i < made.size(); ++i) {
        const ResDlgItem& item = *made[i];
        const HWND w = windows[i];
        if (!(item.style & WS_VISIBLE)) continue;
        const std::string name = "item " + std::to_string(item.id) + " (" + item.className +
                                 (item.text[0] ? std::string(" \"") + item.text + "\"" : "") + ")";
        if (WinQueryWindowUShort(w, QWS_ID) != item.id) {
            fault(name + " is not at its place in the z-order");
            continue;
        }
        if (!WinIsWindowVisible(w)) fault(name + " is hidden");
        const RECTL r = rectIn(w, dlg);
        if (!inside(r, area))
            fault(name + " at " + describe(r) + " is outside the item area " + describe(area));
        RECTL overlap{};
        if (title && WinIntersectRect(0, &overlap, &r, &titleRect))
            fault(name + " lies under the title bar");

        const bool transparent =
            LONGFROMMR(WinSendMsg(w, WM_HITTEST, MPFROM2SHORT(1, 1), nullptr)) == HT_TRANSPARENT;
        if (transparent) {
            // It shows on its own: its text, its frame.
            if (showsSomething(item) && !anyPixelOtherThan(shown, r, back))
                fault(name + " shows nothing");
            if ((item.style & 0x000F) == SS_GROUPBOX && std::string(item.className) == "#5") {
                const LONG midY = (r.yBottom + r.yTop) / 2;
                if (shown(r.xLeft, midY) == back && shown(r.xLeft + 1, midY) == back)
                    fault(name + ": the group box's frame does not show");
            }
        } else {
            // The pointer at its centre reaches it.
            POINTL centre{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
            WinMapWindowPoints(dlg, HWND_DESKTOP, &centre, 1);
            const HWND hit = WinWindowFromPoint(HWND_DESKTOP, &centre, TRUE);
            if (hit != w && !WinIsChild(hit, w)) {
                const USHORT hitId = hit ? WinQueryWindowUShort(hit, QWS_ID) : 0;
                fault(name + ": its centre reaches window " + std::to_string(hitId) + " instead");
            }
        }

        // A drop-down combo box shows closed: its entry field at the top of its rectangle.
        if (std::string(item.className) == "#2" &&
            (item.style & (CBS_DROPDOWN | CBS_DROPDOWNLIST))) {
            if (WinSendMsg(w, CBM_ISLISTSHOWING, nullptr, nullptr))
                fault(name + ": the drop-down list shows open");
            HENUM e = WinBeginEnumWindows(w);
            bool entryShows = false;
            while (HWND c = WinGetNextWindow(e)) entryShows = entryShows || WinIsWindowShowing(c);
            WinEndEnumWindows(e);
            if (!entryShows) fault(name + ": no entry field shows");
        }
    }
    return faults;
}

} // namespace layoutcheck
