#pragma once

// Window tests of the framework: every test runs on the headless backend with a message queue on
// the test thread, and makes its windows through the creation record as the framework does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "platform/wininput.h"
#include "pmframe/os2app.h"
#include "pmframe/pmwinbase.h"

namespace windowsupport {

inline const bool headlessForced = [] {
    setenv("KALVOR_HEADLESS", "1", 1);
    return true;
}();

// A framework class whose windows the tests make.
inline constexpr const char* kTestClass = "KvTestWindow";

// Makes a window of the framework test class for obj (parked during the call), child of parent.
inline HWND createFor(PmWinBase& obj, HWND parent, ULONG id = 0, ULONG style = 0) {
    registerPmClass(WinQueryAnchorBlock(HWND_DESKTOP), kTestClass, 0);
    setCreatingObject(&obj);
    const HWND hwnd = WinCreateWindow(parent, kTestClass, "", style, 10, 10, 200, 100, 0, HWND_TOP,
                                      id, nullptr, nullptr);
    setCreatingObject(nullptr);
    return hwnd;
}

// Dispatches the calling thread's messages until done() or the timeout; answers done().
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) {
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    const auto end = std::chrono::steady_clock::now() + timeout;
    QMSG q{};
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        else
            DosSleep(1);
    }
    return true;
}

// Dispatches what is waiting now; answers how many messages there were.
inline int pumpWaiting() {
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    QMSG q{};
    int n = 0;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &q);
        ++n;
    }
    return n;
}

// A queue on the test thread for each test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        // No key held and no click to pair with from an earlier test.
        kvwin::resetInputState();
    }
    void TearDown() override {
        pumpWaiting();
        if (hmq_) WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }
    HAB hab_ = 0;
    HMQ hmq_ = 0;
};

// An application of the test's own holding one pop-up menu of the resources, as the program loads
// its pop-up menus at start for its windows to show; the menu goes with it.
class AppWithPopup {
public:
    explicit AppWithPopup(ULONG menuId)
        : app_(1, argv_), menu_(WinLoadMenu(HWND_DESKTOP, 0, menuId)) {
        if (menu_) app_.addResource(menu_, static_cast<int>(menuId));
    }
    AppWithPopup(const AppWithPopup&) = delete;
    AppWithPopup& operator=(const AppWithPopup&) = delete;
    ~AppWithPopup() {
        if (menu_) WinDestroyWindow(menu_);
    }
    // The menu (0: not in the resources).
    HWND menu() const { return menu_; }

private:
    char program_[16] = "kalvor_tests";
    char* argv_[2] = {program_, nullptr};
    OS2App app_;
    HWND menu_;
};

} // namespace windowsupport
