// The drop-down list of a combo box on a real display (an Xvfb in CI): an override-redirect
// window that shows below the combo box; skipped without DISPLAY.

#include <cstdlib>

#include "platform/pmlist.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"
#include "platform/x11driver.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

class X11ComboTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        auto x = kvwin::X11Driver::open(d);
        if (!x) GTEST_SKIP() << "cannot open the display";
        x11 = x.get();
        kvwin::setDriver(std::move(x));
        kvwin::desktopResized(x11->desktopSize());
        reader = XOpenDisplay(d);
    }
    void TearDown() override {
        if (x11) {
            WmTest::TearDown();
            kvwin::setDriver(std::make_unique<kvwin::HeadlessDriver>());
            kvwin::desktopResized(SIZEL{1024, 768});
            if (reader) XCloseDisplay(reader);
        }
    }
    kvwin::X11Driver* x11 = nullptr;
    Display* reader = nullptr;
};

TEST_F(X11ComboTest, DropDownListIsAnOverrideRedirectPopUp) {
    HWND top = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 300, 200);
    HWND combo = WinCreateWindow(top, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 50, 120,
                                 120, top, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_NE(combo, 0u);
    for (const char* s : {"one", "two", "three"})
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr);
    pumpMessages();
    HWND list = 0;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e))
        if (WinQueryWindow(h, QW_OWNER) == combo) list = h;
    WinEndEnumWindows(e);
    ASSERT_NE(list, 0u);
    x11->sync();
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(reader, x11->xWindowOf(list), &a));
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(a.map_state, IsViewable);
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMLONG(FALSE), nullptr);
    pumpMessages();
    x11->sync();
    ASSERT_TRUE(XGetWindowAttributes(reader, x11->xWindowOf(list), &a));
    EXPECT_NE(a.map_state, IsViewable);
}

} // namespace
