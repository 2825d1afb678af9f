#pragma once

// A user at the keyboard and mouse for modal dialogs: a thread of its own that waits until the
// dialog is up and has the focus, then types into it through the headless backend while the test
// thread runs the dialog's modal loop.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"

namespace usersupport {

// The dialog of that template id once it is active, visible and holds the focus, and its thread
// has taken what was posted before, as a user's reaction leaves it time to (a dialog comes up
// first and places itself afterwards: input aimed before then would miss); 0 after the timeout.
inline HWND waitForDialog(ULONG dialogId,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        const HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (active && WinQueryWindowUShort(active, QWS_ID) == dialogId &&
            WinIsWindowVisible(active) && (focus == active || WinIsChild(focus, active)) &&
            (!kvwin::headlessDriver() || kvwin::headlessDriver()->waitForWindowThread(active)))
            return active;
        DosSleep(2);
    }
    return 0;
}

// Waits until done() holds (the program has handled what was typed), asking every interval;
// false after the timeout. A check that costs the program time (a round trip to its X server, a
// picture of the screen) asks less often.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000),
                      std::chrono::milliseconds interval = std::chrono::milliseconds(2)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        DosSleep(static_cast<ULONG>(interval.count()));
    }
    return true;
}

inline kvwin::HeadlessDriver& input() {
    return *kvwin::headlessDriver();
}

inline void keys(std::initializer_list<USHORT> virtualKeys) {
    for (USHORT vk : virtualKeys) input().virtualKey(vk);
}

inline void type(std::string_view text) {
    input().typeText(text);
}

// The text of a dialog's control.
inline std::string itemText(HWND dialog, ULONG id) {
    char buffer[4096] = {};
    WinQueryWindowText(WinWindowFromID(dialog, id), sizeof buffer, buffer);
    return buffer;
}

// A push of the dialog's button (or menu item) of that id, as its WM_COMMAND.
inline void press(HWND dialog, USHORT id) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(id), nullptr);
}

// Runs the actions with the dialog once it is up; joined when the user goes.
class User {
public:
    User(ULONG dialogId, std::function<void(HWND)> actions)
        : thread_([dialogId, actions = std::move(actions)] {
              const HWND dialog = waitForDialog(dialogId);
              if (dialog)
                  actions(dialog);
              else
                  ADD_FAILURE() << "dialog " << dialogId << " did not come up";
          }) {}
    User(const User&) = delete;
    User& operator=(const User&) = delete;
    ~User() { thread_.join(); }

private:
    std::thread thread_;
};

} // namespace usersupport
