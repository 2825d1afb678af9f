// The drop-down list of a combo box on a real display (an Xvfb in CI): an override-redirect
// window that shows below the combo box; skipped without DISPLAY.

#include <cstdlib>

#include "platform/pmlist.h"
#include "platform/tests/x11_fixture.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using X11ComboTest = X11Test;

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
    // The display maps it once its first paint is done.
    EXPECT_TRUE(pumpUntil([&] { return viewable(list); })) << "the list never showed";
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, x11->xWindowOf(list), &a));
    EXPECT_TRUE(a.override_redirect);
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMLONG(FALSE), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !viewable(list); })) << "the list stayed";
}

} // namespace
