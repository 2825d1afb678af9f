// Owned top-level windows stay above their owner whatever is raised, lowered or clicked.

#include <gtest/gtest.h>

#include <vector>

#include "platform/pmframewin.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

// The desktop's visible children from the top down (hidden pull-downs left out).
std::vector<HWND> zOrder() {
    std::vector<HWND> order;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e))
        if (WinIsWindowVisible(h)) order.push_back(h);
    WinEndEnumWindows(e);
    return order;
}

// Whether a stands above b.
bool above(HWND a, HWND b) {
    for (HWND h : zOrder()) {
        if (h == a) return true;
        if (h == b) return false;
    }
    return false;
}

HWND makeFrame(LONG x, LONG y, HWND owner = 0) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "W", 0, 0, 0, &client);
    if (owner) WinSetOwner(frame, owner);
    WinSetWindowPos(frame, HWND_TOP, x, y, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return frame;
}

class OwnedWindowTest : public WmTest {};

TEST_F(OwnedWindowTest, ClickOnOwnerKeepsOwnedAbove) {
    HWND ownerClient = 0;
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND owner =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Graph", 0, 0, 0, &ownerClient);
    WinSetWindowPos(owner, HWND_TOP, 100, 100, 500, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Owned by the client, as a tool is owned by its graph's client.
    HWND tool = makeFrame(200, 200, ownerClient);
    HWND other = makeFrame(700, 100);
    pumpMessages();
    ASSERT_TRUE(above(tool, owner));

    headless().click(1, 120, 120); // on the owner, outside the tool
    pumpMessages();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner);
    EXPECT_TRUE(above(tool, owner));
    EXPECT_TRUE(above(owner, other)); // the owner did come up

    // Raising the other window takes the pair below it, still in order.
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_TRUE(above(other, tool));
    EXPECT_TRUE(above(tool, owner));

    // Activating the owned window brings its owner along, just below it.
    WinSetActiveWindow(HWND_DESKTOP, tool);
    std::vector<HWND> order = zOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], tool);
    EXPECT_EQ(order[1], owner);

    // Putting the owner at the bottom takes what it owns along.
    WinSetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_TRUE(above(other, tool));
    EXPECT_TRUE(above(tool, owner));
}

TEST_F(OwnedWindowTest, ChainsAndCyclesOfOwners) {
    HWND a = makeFrame(0, 0);
    HWND b = makeFrame(50, 50, a);
    HWND c = makeFrame(100, 100, b);
    WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    std::vector<HWND> order = zOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], c);
    EXPECT_EQ(order[1], b);
    EXPECT_EQ(order[2], a);

    // Owners that own each other: the window raised comes to the top, and no window is lost.
    WinSetOwner(a, c);
    const size_t count = zOrder().size();
    WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    order = zOrder();
    EXPECT_EQ(order.front(), b);
    EXPECT_EQ(order.size(), count);
}

} // namespace
