// The text cursor, system colours, pointers and rectangle helpers.

#include "platform/tests/wm_recorder.h"

namespace {

using WmCursorTest = WmTest;

// Fills the whole update rectangle with -2 (CLR_WHITE), so every pixel the cursor does not cover
// reads 0xFFFFFF.
MRESULT whiteProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, -2);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WmCursorTest, CursorInvertsItsPixelsAndStepsAsideWhilePainting) {
    // A function-local static registers the class only on the first run, so running this test
    // again in the same process does not register it twice.
    static bool reg = WinRegisterClass(0, "WmWhite", whiteProc, 0, 4);
    (void)reg;
    HWND w = WinCreateWindow(HWND_DESKTOP, "WmWhite", "", WS_VISIBLE, 0, 0, 40, 20, 0, HWND_TOP, 0,
                             nullptr, nullptr);
    pumpMessages();
    auto& h = headless();
    // The cursor sits at (10,5) and is 2 wide and 10 high, so it covers x 10..11 and y 5..14. That
    // is why (11,14) turns black below while (12,5) stays white.
    ASSERT_TRUE(WinCreateCursor(w, 10, 5, 2, 10, CURSOR_SOLID, nullptr));
    EXPECT_EQ(h.pixel(w, 10, 5), 0xFFFFFFu) << "created hidden";
    WinShowCursor(w, TRUE);
    // Showing the cursor inverts the white pixels under it to black.
    EXPECT_EQ(h.pixel(w, 10, 5), 0x000000u);
    EXPECT_EQ(h.pixel(w, 11, 14), 0x000000u);
    EXPECT_EQ(h.pixel(w, 12, 5), 0xFFFFFFu);
    // A repaint under the cursor leaves it drawn once, not erased or doubled.
    WinInvalidateRect(w, nullptr, FALSE);
    pumpMessages();
    EXPECT_EQ(h.pixel(w, 10, 5), 0x000000u);
    // CURSOR_SETPOS with zero size only moves the existing cursor. The pixels at its old place are
    // inverted back.
    WinCreateCursor(w, 20, 5, 0, 0, CURSOR_SETPOS, nullptr);
    EXPECT_EQ(h.pixel(w, 10, 5), 0xFFFFFFu) << "moving restores the old place";
    EXPECT_EQ(h.pixel(w, 20, 5), 0x000000u);
    CURSORINFO ci{};
    ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
    EXPECT_EQ(ci.hwnd, w);
    EXPECT_EQ(ci.x, 20);
    WinShowCursor(w, FALSE);
    EXPECT_EQ(h.pixel(w, 20, 5), 0xFFFFFFu);
    WinShowCursor(w, TRUE);
    // Destroying a shown cursor erases it first. After that no cursor exists, so the query fails.
    ASSERT_TRUE(WinDestroyCursor(w));
    EXPECT_EQ(h.pixel(w, 20, 5), 0xFFFFFFu);
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
}

TEST_F(WmCursorTest, FlashingCursorBlinksThroughTimerMessages) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20);
    pumpMessages();
    ASSERT_TRUE(WinCreateCursor(w, 0, 0, 2, 2, CURSOR_FLASH, nullptr));
    WinShowCursor(w, TRUE);
    // The pixel before the first blink, to compare with after the timer tick.
    ULONG before = headless().pixel(w, 0, 0);
    QMSG q{};
    // getMsgWithin fails the test after a timeout instead of hanging if no timer message arrives.
    ASSERT_TRUE(getMsgWithin(q, "the flashing cursor's WM_TIMER"));
    EXPECT_EQ(q.msg, WM_TIMER);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), TID_CURSOR);
    WinDispatchMsg(0, &q);
    // Dispatching the cursor's timer message toggles the inversion, so the pixel must differ from
    // before.
    EXPECT_NE(headless().pixel(w, 0, 0), before);
    WinDestroyWindow(w);
    CURSORINFO ci{};
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &ci)) << "the cursor goes with its window";
}

TEST_F(WmCursorTest, SystemColoursPointersAndRectangles) {
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLETEXT, 0), 0xFFFFFF);
    // An unknown colour index returns -1 and sets PMERR_PARAMETER_OUT_OF_RANGE as the last error.
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, 12345, 0), -1);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_PARAMETER_OUT_OF_RANGE);
    HPOINTER text = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
    ASSERT_TRUE(text);
    WinSetPointer(HWND_DESKTOP, text);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), text);

    // a and b overlap in the square 5..10. c touches neither.
    RECTL a{0, 0, 10, 10}, b{5, 5, 20, 20}, c{30, 30, 40, 40}, r{};
    EXPECT_TRUE(WinIntersectRect(0, &r, &a, &b));
    EXPECT_EQ(r.xLeft, 5);
    EXPECT_EQ(r.xRight, 10);
    // Disjoint rectangles give FALSE and leave r empty.
    EXPECT_FALSE(WinIntersectRect(0, &r, &a, &c));
    EXPECT_TRUE(WinIsRectEmpty(0, &r));
    // The union spans from a's lower-left to c's upper-right, so 0..40 on both axes.
    EXPECT_TRUE(WinUnionRect(0, &r, &a, &c));
    EXPECT_EQ(r.yTop, 40);
    POINTL inside{9, 9}, edge{10, 5};
    EXPECT_TRUE(WinPtInRect(0, &a, &inside));
    // Rectangles exclude their right edge, so x=10 is outside a, which spans 0..10.
    EXPECT_FALSE(WinPtInRect(0, &a, &edge)) << "right edge is outside";
}

} // namespace
