#pragma once

// Control tests: a modeless dialog made from one of the control tests' templates, with its
// controls added before it is made, and the user's input through the headless backend.

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "pmframe/pmdialog.h"
#include "pmframe/tests/data/controls_testres.h"
#include "pmframe/tests/windowsupport.h"

namespace controlsupport {

// A modeless dialog that records the commands and status help it gets; its controls are added
// by the test (and owned by the dialog).
class TestDialog : public PmDialog {
public:
    explicit TestDialog(int templateId, bool pointerHelp = false)
        : PmDialog(templateId, HWND_DESKTOP, "Test") {
        if (pointerHelp) setFlag(WF_POINTERHELP, true);
    }
    std::vector<std::pair<USHORT, USHORT>> commands;
    std::vector<int> helpIds;
    std::vector<std::pair<USHORT, USHORT>> controls;

    MRESULT onCommand(USHORT id, USHORT source) override {
        commands.emplace_back(id, source);
        if (id == UM_EDIT_CHANGED) return nullptr;
        return PmDialog::onCommand(id, source);
    }
    MRESULT onControl(USHORT id, USHORT code, MPARAM mp2) override {
        controls.emplace_back(id, code);
        return PmDialog::onControl(id, code, mp2);
    }
    bool showStatusHelp(int helpId, const char*) override {
        helpIds.push_back(helpId);
        return true;
    }
    // Makes the window and lets it place itself.
    bool open() {
        if (!create(0, 0, 0)) return false;
        windowsupport::pumpWaiting();
        return true;
    }
    HWND item(int id) const { return WinWindowFromID(window(), static_cast<ULONG>(id)); }
    int editCommands() const {
        int n = 0;
        for (const auto& c : commands) n += c.first == UM_EDIT_CHANGED ? 1 : 0;
        return n;
    }
};

inline kvwin::HeadlessDriver& input() {
    return *kvwin::headlessDriver();
}

// The centre of a window in screen coordinates.
inline POINTL screenCentre(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

inline void clickOn(HWND hwnd) {
    const POINTL p = screenCentre(hwnd);
    input().click(1, p.x, p.y);
    windowsupport::pumpWaiting();
}

inline void moveOver(HWND hwnd) {
    const POINTL p = screenCentre(hwnd);
    input().mouseMove(p.x, p.y);
    windowsupport::pumpWaiting();
}

// The focus into the window, then the text typed.
inline void typeInto(HWND hwnd, const std::string& text) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    input().typeText(text);
    windowsupport::pumpWaiting();
}

inline std::string windowText(HWND hwnd) {
    char buffer[512] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

} // namespace controlsupport
