// Static controls drawn among their siblings.

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmwin.h"
#include "wm_recorder.h"

namespace {

using StaticTest = WmTest;

// A dialog lists a group box before the items it frames, so the box lies above them: it draws
// its frame and its label only, and the items inside stay seen.
TEST_F(StaticTest, AGroupBoxLeavesTheItemsInsideItSeen) {
    const HWND owner = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE | SS_BKGNDRECT, 100,
                                       100, 200, 150, 0, HWND_TOP, 0, nullptr, nullptr);
    const HWND group = WinCreateWindow(owner, WC_STATIC, "Options", WS_VISIBLE | SS_GROUPBOX, 10,
                                       10, 180, 130, owner, HWND_TOP, 1, nullptr, nullptr);
    const HWND inside = WinCreateWindow(owner, WC_STATIC, "", WS_VISIBLE | SS_FGNDRECT, 40, 40, 50,
                                        30, owner, HWND_BOTTOM, 2, nullptr, nullptr);
    const ULONG red = 0xFF0000;
    WinSetPresParam(inside, PP_FOREGROUNDCOLOR, sizeof red, const_cast<ULONG*>(&red));
    WinInvalidateRect(owner, nullptr, TRUE);
    WinUpdateWindow(owner);
    pumpMessages();
    EXPECT_EQ(headless().pixel(inside, 25, 15), red);
    // The frame is drawn: its left line differs from the middle of the box.
    EXPECT_NE(headless().pixel(group, 0, 20), headless().pixel(group, 90, 100));
    WinDestroyWindow(owner);
}

} // namespace
