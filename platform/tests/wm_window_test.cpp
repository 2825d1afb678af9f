// Windows, classes, words, relations, text and geometry.

#include <cstring>

#include "platform/driver.h"
#include "platform/tests/wm_recorder.h"

namespace {

MRESULT plainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

using WmWindowTest = WmTest;

// Classes live as long as the process: each run of a test registers names of its own.
std::string freshClassName(const std::string& base) {
    // The counter is shared by every test in the process, so each call gets a new suffix: the
    // first call with "Refusing" yields "Refusing1", and a later call with "Words4_" after two
    // earlier calls yields "Words4_3".
    static int n = 0;
    return base + std::to_string(++n);
}

TEST_F(WmWindowTest, SecondRegistrationFailsAndFirstStays) {
    std::string name = freshClassName("TwiceRegistered");
    ASSERT_TRUE(WinRegisterClass(0, name.c_str(), plainProc, CS_SIZEREDRAW, 4));
    EXPECT_EQ(WinGetLastError(0), 0u);
    // The second registration gives another procedure and 8 window bytes, so the class info read
    // back at the end shows whether the first registration's plainProc and 4 bytes were kept.
    EXPECT_FALSE(WinRegisterClass(0, name.c_str(), WinDefWindowProc, 0, 8));
    ERRORID e = WinGetLastError(0);
    EXPECT_EQ(ERRORIDERROR(e), PMERR_CLASS_ALREADY_REGISTERED);
    EXPECT_EQ(ERRORIDSEV(e), SEVERITY_ERROR);
    // Two reads in a row: the first returns the stored error and the second finds it cleared.
    EXPECT_EQ(WinGetLastError(0), 0u) << "reading clears the error";
    CLASSINFO ci{};
    ASSERT_TRUE(WinQueryClassInfo(0, name.c_str(), &ci));
    EXPECT_EQ(ci.pfnWindowProc, plainProc);
    EXPECT_EQ(ci.cbWindowData, 4u);
}

TEST_F(WmWindowTest, UnknownClassOrParentFailsWithError) {
    EXPECT_EQ(makeWindow(HWND_DESKTOP, 0, 0, 0, 10, 10, 0, 0, "NoSuchClass"), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_CLASS);
    // The parent is a handle value no window was given, so creation fails on the parent and not on
    // the class.
    EXPECT_EQ(makeWindow(0x7FFFFFFF, 0, 0, 0, 10, 10), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
}

TEST_F(WmWindowTest, StaleHandlesFailCleanlyAndAreNotReused) {
    HWND a = makeWindow(HWND_DESKTOP, 0, 0, 0, 10, 10);
    ASSERT_TRUE(WinIsWindow(0, a));
    ASSERT_TRUE(WinDestroyWindow(a));
    EXPECT_FALSE(WinIsWindow(0, a));
    // A query on a destroyed handle yields nullptr and leaves PMERR_INVALID_HWND for the next line
    // to read.
    EXPECT_EQ(WinQueryWindowPtr(a, QWL_USER), nullptr);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
    EXPECT_EQ(WinSendMsg(a, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_FALSE(WinPostMsg(a, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinDestroyWindow(a));
    // Fifty create and destroy cycles in a row must never hand out the freed value of a again.
    for (int i = 0; i < 50; ++i) {
        HWND b = makeWindow(HWND_DESKTOP, 0, 0, 0, 10, 10);
        EXPECT_NE(b, a);
        WinDestroyWindow(b);
    }
}

// The desktop refuses to be destroyed but reports success for hide and text. Neither call changes
// it: it stays visible, its text length stays 0 and no error is left. Its default size is 1024 by
// 768.
TEST_F(WmWindowTest, DesktopAcceptsDestroyShowAndTextAsNoOps) {
    EXPECT_TRUE(WinIsWindow(0, HWND_DESKTOP));
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    EXPECT_TRUE(WinShowWindow(HWND_DESKTOP, FALSE));
    EXPECT_TRUE(WinSetWindowText(HWND_DESKTOP, "ignored"));
    EXPECT_TRUE(WinIsWindow(0, HWND_DESKTOP));
    EXPECT_TRUE(WinIsWindowVisible(HWND_DESKTOP));
    EXPECT_EQ(WinQueryWindowTextLength(HWND_DESKTOP), 0);
    EXPECT_EQ(WinGetLastError(0), 0u);
    RECTL r{};
    ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &r));
    EXPECT_EQ(r.xRight, 1024);
    EXPECT_EQ(r.yTop, 768);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN), 1024);
    EXPECT_FALSE(WinEnableWindow(0, FALSE)) << "a zero handle is harmless";
}

TEST_F(WmWindowTest, DesktopSizeIsConfigurable) {
    // The rectangle and SV_CYSCREEN both follow the size set on the headless driver.
    headless().setDesktopSize(SIZEL{800, 600});
    RECTL r{};
    WinQueryWindowRect(HWND_DESKTOP, &r);
    EXPECT_EQ(r.xRight, 800);
    EXPECT_EQ(r.yTop, 600);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 600);
}

TEST_F(WmWindowTest, WordZeroIsPointerSizedAndFreeInEveryClass) {
    static int object = 0;
    // The three classes give no window bytes, fewer than a pointer, and more than a pointer, so
    // QWL_USER is tested at each of these sizes.
    for (ULONG cb : {0u, 4u, 12u}) {
        std::string name = freshClassName("Words" + std::to_string(cb) + "_");
        ASSERT_TRUE(WinRegisterClass(0, name.c_str(), plainProc, 0, cb));
        HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 1, 1, 0, 0, name.c_str());
        ASSERT_TRUE(w);
        EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), nullptr) << "starts at 0";
        ASSERT_TRUE(WinSetWindowPtr(w, QWL_USER, &object));
        EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &object);
        // Past the class's words (at least one pointer) fails.
        LONG end = static_cast<LONG>(std::max<ULONG>(cb, sizeof(void*)) + 7) / 8 * 8;
        // With 8-byte pointers the offset past the words works out like this: cb 0 gives
        // max(0,8)=8, then (8+7)/8*8=8; cb 4 also gives 8; cb 12 gives (12+7)/8*8=16. A ULONG
        // written at that offset must fail.
        EXPECT_FALSE(WinSetWindowULong(w, end, 1));
        EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_PARAMETER_OUT_OF_RANGE);
        WinDestroyWindow(w);
    }
    // The desktop has the word too.
    EXPECT_EQ(WinQueryWindowPtr(HWND_DESKTOP, QWL_USER), nullptr);
}

TEST_F(WmWindowTest, StyleIdAndRestoreWordsReadAndWrite) {
    // Creation sets the low style bits 0x11 next to WS_CLIPCHILDREN, and the last argument, 77,
    // becomes the window's id.
    HWND w = makeWindow(HWND_DESKTOP, WS_CLIPCHILDREN | 0x11, 0, 0, 5, 5, 0, 77);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & 0xFFFF, 0x11u);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 77);
    ULONG style = WinQueryWindowULong(w, QWL_STYLE);
    WinSetWindowULong(w, QWL_STYLE, style & ~0x11u);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & 0xFFFF, 0u);
    // A mask of 0x11 with value 0x11 sets exactly those bits. Bits outside the mask, such as
    // WS_CLIPCHILDREN, keep their values.
    WinSetWindowBits(w, QWL_STYLE, 0x11, 0x11);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & 0xFFFF, 0x11u);
    EXPECT_TRUE(WinQueryWindowULong(w, QWL_STYLE) & WS_CLIPCHILDREN) << "other bits stay";
    WinSetWindowUShort(w, QWS_CXRESTORE, 640);
    // The cx and cy restore words are separate: writing 640 to one leaves the other at 0.
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_CXRESTORE), 640);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_CYRESTORE), 0);
}

TEST_F(WmWindowTest, ClassClipStylesGoToEveryWindow) {
    std::string name = freshClassName("ClipClass");
    ASSERT_TRUE(WinRegisterClass(0, name.c_str(), plainProc, CS_CLIPCHILDREN | CS_MOVENOTIFY, 4));
    // The window is created with style 0, so any WS_CLIPCHILDREN it has can only come from the
    // class style CS_CLIPCHILDREN.
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5, 0, 0, name.c_str());
    EXPECT_TRUE(WinQueryWindowULong(w, QWL_STYLE) & WS_CLIPCHILDREN);
}

MRESULT upperProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT countingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// These hold the procedure each subclass passes messages on to. They must be assigned from
// WinSubclassWindow's return before any message reaches the subclass procedures.
PFNWP upperOld = nullptr;
PFNWP countingOld = nullptr;
int counted = 0;

MRESULT upperProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_USER+1 is answered here with mp1 times ten (4 gives 40) and never reaches upperOld. Every
    // other message goes on down the chain.
    if (msg == WM_USER + 1) return MRFROMLONG(LONGFROMMP(mp1) * 10);
    return upperOld(hwnd, msg, mp1, mp2);
}

MRESULT countingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The counter only counts. The message is always passed on, so the result still comes from
    // upperProc.
    if (msg == WM_USER + 1) ++counted;
    return countingOld(hwnd, msg, mp1, mp2);
}

TEST_F(WmWindowTest, SubclassChainsCallThePreviousProcedure) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5);
    // After both calls the chain runs countingProc, then upperProc, then the recorder's own
    // procedure.
    upperOld = WinSubclassWindow(w, upperProc);
    ASSERT_NE(upperOld, nullptr);
    countingOld = WinSubclassWindow(w, countingProc);
    EXPECT_EQ(countingOld, upperProc);
    clearReceived();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 1, MPFROMLONG(4), nullptr)), 40);
    // The reset comes after the first send, so a count of 1 covers the second send alone.
    counted = 0;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 1, MPFROMLONG(5), nullptr)), 50);
    EXPECT_EQ(counted, 1);
    WinSendMsg(w, WM_USER + 2, nullptr, nullptr);
    EXPECT_EQ(messagesOf(w), std::vector<ULONG>{WM_USER + 2}) << "the base sees what is passed on";
    // Putting the old procedure back ends the subclass.
    EXPECT_EQ(WinSubclassWindow(w, upperOld), countingProc);
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_PFNWP), reinterpret_cast<PVOID>(upperOld));
    // The desktop cannot be subclassed: the call returns nullptr.
    EXPECT_EQ(WinSubclassWindow(HWND_DESKTOP, upperProc), nullptr);
}

TEST_F(WmWindowTest, RelationsIdsAndEnumeration) {
    HWND owner = makeWindow(HWND_DESKTOP, 0, 0, 0, 100, 100);
    HWND parent = makeWindow(HWND_DESKTOP, 0, 0, 0, 100, 100, owner);
    // The eighth argument is the window id, so the children get ids 1 and 2.
    HWND a = makeWindow(parent, 0, 0, 0, 10, 10, 0, 1);
    HWND b = makeWindow(parent, 0, 0, 0, 10, 10, 0, 2);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(parent, QW_OWNER), owner);
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
    EXPECT_EQ(WinWindowFromID(parent, 2), b);
    EXPECT_EQ(WinWindowFromID(parent, 3), 0u);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), b) << "new windows go on top";
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
    EXPECT_TRUE(WinIsChild(a, parent));
    ASSERT_TRUE(WinSetOwner(a, b));
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), b);

    // The enumeration starts at b, the top child. Its next entry would be a, but a is destroyed
    // before it is reached, so the enumeration ends.
    HENUM e = WinBeginEnumWindows(parent);
    EXPECT_EQ(WinGetNextWindow(e), b);
    WinDestroyWindow(a);
    EXPECT_EQ(WinGetNextWindow(e), 0u) << "destroyed windows are skipped";
    WinEndEnumWindows(e);

    // The owner's end leaves owned windows alive, without an owner.
    WinDestroyWindow(owner);
    // parent was owned by owner and not a child of it, so destroying owner leaves parent alive.
    EXPECT_TRUE(WinIsWindow(0, parent));
    EXPECT_EQ(WinQueryWindow(parent, QW_OWNER), 0u);
}

TEST_F(WmWindowTest, SetParentMovesBetweenTopLevelAndChild) {
    HWND p = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
    HWND c = makeWindow(HWND_DESKTOP, WS_VISIBLE, 200, 200, 10, 10);
    // c moves from top level to a child of p. Making p a child of c would then create a cycle, so
    // that call is refused.
    ASSERT_TRUE(WinSetParent(c, p, TRUE));
    EXPECT_EQ(WinQueryWindow(c, QW_PARENT), p);
    EXPECT_FALSE(WinSetParent(p, c, FALSE)) << "no cycles";
    ASSERT_TRUE(WinSetParent(c, HWND_DESKTOP, TRUE));
    EXPECT_EQ(WinQueryWindow(c, QW_PARENT), HWND_DESKTOP);
}

TEST_F(WmWindowTest, TextGoesThroughWindowParams) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5);
    clearReceived();
    // The text is seven ASCII characters and one byte above 0x7F. It counts 8 bytes, and setting
    // it delivers exactly one WM_SETWINDOWPARAMS.
    ASSERT_TRUE(WinSetWindowText(w, "Kalvor \xEE"));
    EXPECT_EQ(messagesOf(w), std::vector<ULONG>{WM_SETWINDOWPARAMS});
    char buf[64];
    EXPECT_EQ(WinQueryWindowText(w, sizeof buf, buf), 8);
    EXPECT_STREQ(buf, "Kalvor \xEE");
    EXPECT_EQ(WinQueryWindowTextLength(w), 8);
    char small[4];
    // A 4-byte buffer takes 3 characters plus the terminator, and the return value counts only the
    // characters copied.
    EXPECT_EQ(WinQueryWindowText(w, sizeof small, small), 3);
    EXPECT_STREQ(small, "Kal");
    EXPECT_EQ(headless().title(w), "Kalvor \xEE") << "top-level titles reach the backend";
    // A text given at creation names the window too (a message box is given none later).
    HWND named = WinCreateWindow(HWND_DESKTOP, kRecorder, "Kalvor Message", 0, 0, 0, 5, 5, 0,
                                 HWND_TOP, 0, nullptr, nullptr);
    // The third argument to WinCreateWindow is the window text, and it reaches the backend as the
    // title without a WinSetWindowText call.
    EXPECT_EQ(headless().title(named), "Kalvor Message");
    WinDestroyWindow(named);
}

TEST_F(WmWindowTest, PresentationParametersInheritFromOwner) {
    HWND owner = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5);
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5, owner);
    clearReceived();
    LONG blue = 1;
    // The parameter is set on the owner only. w finds it by inheritance (4 bytes, with id set to
    // the attribute found) but not with QPF_NOINHERIT.
    ASSERT_TRUE(WinSetPresParam(owner, PP_BACKGROUNDCOLORINDEX, sizeof blue, &blue));
    LONG got = -1;
    ULONG id = 0;
    EXPECT_EQ(WinQueryPresParam(w, PP_BACKGROUNDCOLORINDEX, 0, &id, sizeof got, &got, 0), 4u);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(id, PP_BACKGROUNDCOLORINDEX);
    EXPECT_EQ(
        WinQueryPresParam(w, PP_BACKGROUNDCOLORINDEX, 0, &id, sizeof got, &got, QPF_NOINHERIT), 0u);
    // Only the owner's message list is checked: it received exactly one WM_PRESPARAMCHANGED.
    EXPECT_EQ(messagesOf(owner), std::vector<ULONG>{WM_PRESPARAMCHANGED});
    LONG rgb = 0;
    // PP_BACKGROUNDCOLOR was never set, so the second id, PP_BACKGROUNDCOLORINDEX, is found
    // instead, and QPF_ID2COLORINDEX converts index 1 into an RGB value.
    EXPECT_EQ(WinQueryPresParam(w, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &id, sizeof rgb,
                                &rgb, QPF_ID2COLORINDEX),
              4u);
    EXPECT_EQ(rgb, 0x0000FF) << "index 1 is blue";
}

TEST_F(WmWindowTest, CreationPresParamsAreRead) {
    // The buffer holds a ULONG byte count (12) of what follows, then one entry: id, size 4, and 4
    // value bytes, 16 bytes in all.
    unsigned char buf[4 + 8 + 4];
    ULONG cb = 12, id = PP_FOREGROUNDCOLORINDEX, size = 4;
    LONG value = -2;
    std::memcpy(buf, &cb, 4);
    std::memcpy(buf + 4, &id, 4);
    std::memcpy(buf + 8, &size, 4);
    std::memcpy(buf + 12, &value, 4);
    HWND w =
        WinCreateWindow(HWND_DESKTOP, kRecorder, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, buf);
    LONG got = 0;
    EXPECT_EQ(WinQueryPresParam(w, PP_FOREGROUNDCOLORINDEX, 0, nullptr, 4, &got, 0), 4u);
    EXPECT_EQ(got, -2);
}

TEST_F(WmWindowTest, GeometryIsRelativeToTheParentWithLowerLeftOrigin) {
    // top covers desktop x 100 to 399 and y 50 to 249. The child's origin (10,20) maps to
    // (110,70), so the child covers x 110 to 139 and y 70 to 109.
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 50, 300, 200);
    HWND child = makeWindow(top, WS_VISIBLE, 10, 20, 30, 40);
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 30);
    EXPECT_EQ(swp.cy, 40);
    RECTL r{};
    WinQueryWindowRect(child, &r);
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.xRight, 30);
    POINTL pt{0, 0};
    WinMapWindowPoints(child, HWND_DESKTOP, &pt, 1);
    EXPECT_EQ(pt.x, 110);
    EXPECT_EQ(pt.y, 70);

    // (115,75) lies inside the child. With TRUE the search goes down to the child; with FALSE it
    // stops at top.
    POINTL in{115, 75};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, TRUE), child);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, FALSE), top);
    // x 300 lies inside top but right of the child's x 110 to 139.
    POINTL beside{300, 75};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &beside, TRUE), top);
    POINTL outside{5000, 5};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &outside, TRUE), 0u);
    WinShowWindow(child, FALSE);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, TRUE), top) << "hidden windows are skipped";
}

TEST_F(WmWindowTest, ZOrderFollowsSetWindowPos) {
    // a and b overlap at (5,5), and b, created later, starts above a.
    HWND p = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
    HWND a = makeWindow(p, WS_VISIBLE, 0, 0, 50, 50);
    HWND b = makeWindow(p, WS_VISIBLE, 0, 0, 50, 50);
    POINTL pt{5, 5};
    EXPECT_EQ(WinWindowFromPoint(p, &pt, TRUE), b);
    // HWND_BOTTOM puts b under a, so the hit test then finds a. The next call places b directly
    // behind a.
    WinSetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinWindowFromPoint(p, &pt, TRUE), a);
    WinSetWindowPos(b, a, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
    WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_MOVE); // behind is ignored without SWP_ZORDER
    EXPECT_EQ(WinQueryWindow(p, QW_TOP), a);
}

TEST_F(WmWindowTest, CloseDefaultPostsQuitToTheWindowsThread) {
    HWND w = makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5);
    // The default handling of WM_CLOSE posts WM_QUIT to the queue of the window's thread, which
    // here is the test's own thread. WinGetMsg then returns FALSE with that message.
    WinSendMsg(w, WM_CLOSE, nullptr, nullptr);
    QMSG q{};
    EXPECT_FALSE(WinGetMsg(0, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
}

MRESULT refusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A nonzero result from WM_CREATE makes creation fail with PMERR_CREATE_REFUSED, as the test
    // below checks.
    if (msg == WM_CREATE) return MRFROMLONG(1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WmWindowTest, CreateRefusedByTheProcedureFails) {
    std::string name = freshClassName("Refusing");
    ASSERT_TRUE(WinRegisterClass(0, name.c_str(), refusingProc, 0, 4));
    EXPECT_EQ(makeWindow(HWND_DESKTOP, 0, 0, 0, 5, 5, 0, 0, name.c_str()), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_CREATE_REFUSED);
}

} // namespace

namespace {

TEST_F(WmWindowTest, SwitchEntriesGiveTheTitleAndGoWithTheirWindow) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetWindowText(w, "Plot: A.EXP");
    // A window has no switch handle until an entry is added for it.
    EXPECT_EQ(WinQuerySwitchHandle(w, 0), 0u);
    SWCNTRL sw{};
    sw.hwnd = w;
    std::strcpy(sw.szSwtitle, "Kalvor");
    HSWITCH hsw = WinAddSwitchEntry(&sw);
    ASSERT_TRUE(hsw);
    EXPECT_EQ(WinAddSwitchEntry(&sw), 0u) << "one entry per window";
    EXPECT_EQ(WinQuerySwitchHandle(w, 0), hsw);
    // A return of 0 means success here. The query refills sw from the entry before its title is
    // changed.
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &sw), 0u);
    // The prefix "  Plot: " is 8 characters and sizeof - 9 x's follow, so the title fills every
    // byte but the terminator. The entry keeps only MAXNAMEL characters of it.
    std::string longTitle = "  Plot: " + std::string(sizeof sw.szSwtitle - 9, 'x');
    std::strcpy(sw.szSwtitle, longTitle.c_str()); // fills the buffer, longer than an entry keeps
    ASSERT_EQ(WinChangeSwitchEntry(hsw, &sw), 0u);
    WinQuerySwitchEntry(hsw, &sw);
    EXPECT_EQ(std::strlen(sw.szSwtitle), MAXNAMEL);
    EXPECT_EQ(headless().title(w), longTitle.substr(0, MAXNAMEL));
    WinSetWindowText(w, "Plot: B.EXP");
    EXPECT_EQ(headless().title(w), longTitle.substr(0, MAXNAMEL)) << "the entry's title stays";
    WinDestroyWindow(w);
    // Destroying the window removes its entry, so querying the old handle now fails.
    EXPECT_NE(WinQuerySwitchEntry(hsw, &sw), 0u);
}

TEST_F(WmWindowTest, PhysicalKeyStateFollowsScanCodes) {
    HWND w = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, w);
    // Pressing sets bit 0x8000 in both the state read by scan code and the state read by virtual
    // key. Releasing clears the state read by scan code.
    headless().pressKey(VK_CTRL, 0x1D, true);
    EXPECT_EQ(WinGetPhysKeyState(HWND_DESKTOP, 0x1D), 0x8000);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CTRL), 0x8000);
    headless().pressKey(VK_CTRL, 0x1D, false);
    EXPECT_EQ(WinGetPhysKeyState(HWND_DESKTOP, 0x1D), 0);
}

TEST_F(WmWindowTest, HeadlessClipboardKeepsText) {
    // The literal is split because a hex escape takes every hex digit that follows it: written as
    // one literal, "C" would become part of the escape.
    kvwin::driver().setClipboardText("25 \xC2\xB0"
                                     "C");
    // The text reads back byte for byte, including the bytes above 0x7F.
    EXPECT_EQ(kvwin::driver().clipboardText(), "25 \xC2\xB0"
                                               "C");
}

} // namespace
