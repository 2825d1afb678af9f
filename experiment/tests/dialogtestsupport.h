#pragma once

// The experiment dialogs under test: the headless backend with a queue on the test thread, the
// core's classes and default model, and experiments made of small datasets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"

namespace dialogtest {

inline std::string windowText(HWND hwnd) {
    char buffer[512] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

using usersupport::itemText;

inline bool itemEnabled(HWND dialog, ULONG id) {
    return WinIsWindowEnabled(WinWindowFromID(dialog, id));
}

// Posts the command to the dialog (a button pressed).
using usersupport::press;

// A click on the dialog's button, handled before the call ends (BM_CLICK).
inline void click(HWND dialog, ULONG id) {
    WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr);
}

// Sends the command to a modeless dialog of the test's own thread (handled before the call ends).
inline void send(HWND dialog, USHORT id) {
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(id), nullptr);
}

// An experiment named path with datasets of the given names (two points each).
inline std::unique_ptr<Experiment> experimentOf(const std::string& path,
                                                std::initializer_list<const char*> names) {
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    for (const char* n : names) e->insert(makeDataset(n, {1, 2}, {3, 4}));
    return e;
}

class DialogTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ensureCoreStartup();
        kvwin::headlessDriver()->setDesktopSize(SIZEL{1280, 1024});
        kvwin::clearMessageBoxes();
        kvwin::headlessDriver()->clearBeeps();
        clearBeepLog();
    }
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : kvwin::messageBoxesShown()) texts.push_back(box.text);
        kvwin::clearMessageBoxes();
        return texts;
    }
};

} // namespace dialogtest
