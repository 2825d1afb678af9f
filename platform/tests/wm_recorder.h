#pragma once

// Test helpers: a window class that records every message it gets, queues for test threads, and a
// fixture that runs headless and destroys what a test left behind.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmwin.h"

namespace wmtest {

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// The class "WmRecorder" (4 bytes of words): logs each message, then WinDefWindowProc.
// "WmMoveRecorder" is the same with CS_MOVENOTIFY.
extern const char* const kRecorder;
extern const char* const kMoveRecorder;
void registerRecorders();

// The messages logged since the last clear, across all recorder windows and threads.
std::vector<Received> received();
void clearReceived();
// The messages one window got, in order.
std::vector<ULONG> messagesOf(HWND hwnd);
// Whether the window got the message since the last clear.
bool heard(HWND hwnd, ULONG msg);
const char* messageName(ULONG msg);

// Makes sure the calling thread has an anchor block and a queue.
void ensureQueue();
// Dispatches everything waiting in the calling thread's queue (timers excluded); answers how many.
int pumpMessages();
// WinGetMsg for a message the test waits for, which gives up after the timeout: a wait that would
// never end fails the case within seconds, saying what it waited for, instead of holding the whole
// program. Answers whether a message other than WM_QUIT came.
bool getMsgWithin(QMSG& q, const char* waitingFor,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

HWND makeWindow(HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner = 0,
                ULONG id = 0, const char* cls = nullptr);

// Subclasses the window so that it paints itself all in one colour (of the default table, or an
// RGB value); every other message goes to its procedure as before.
void paintAllIn(HWND hwnd, LONG colour);

// A frame of the recorder class with a title bar, a system menu, a sizing border and the test
// script's action bar (MENU_MAIN), placed, shown in front and activated; its client in *client
// when asked for.
HWND makeMenuFrame(const char* title, LONG x, LONG y, LONG cx, LONG cy, HWND* client = nullptr);

// The desktop's children: the top-level windows.
std::vector<HWND> topLevelWindows();
// The one visible top-level window that is not among before (a dialog or message box opened
// since); 0 when there is none, or more than one.
HWND windowOpenedSince(const std::vector<HWND>& before);

// Where a window stands (WinQueryWindowPos).
inline SWP posOf(HWND hwnd) {
    SWP s{};
    WinQueryWindowPos(hwnd, &s);
    return s;
}

class WmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    kvwin::HeadlessDriver& headless();
};

} // namespace wmtest

using namespace wmtest;
