/*
 * Drives each kind of modal window over a frame through the real X server and checks the result
 * from the server's side. For each kind, the loop builds and activates a frame, then queues a call
 * on it that runs while the dialog or message box below runs its modal loop. That call clicks the
 * frame's client and its File item with XTest, checks stacking, activation and the screen's pixel,
 * and presses Esc. A watchdog thread closes the modal window after a minute, so a lost Esc fails
 * the test instead of hanging it. Afterwards the loop checks the cancel result and that the frame
 * is enabled and active again.
 */
#include "platform/tests/x11_modal.h"

#include <atomic>
#include <thread>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace wmtest {
namespace {

// The kinds checkEveryKind goes through in turn; SCOPED_TRACE prints the number of the one that
// failed.
enum Kind { OwnedDialog, DesktopDialog, OwnedBox, DesktopBox };

// The child of the root that holds xw (a manager's frame around it, or xw itself).
::Window rootChildOf(Display* display, ::Window xw) {
    // Walks up at most 16 parents; returns 0 when xw is 0, when a query fails or when no child of
    // the root is reached within them.
    for (int guard = 0; xw && guard < 16; ++guard) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, xw, &root, &parent, &children, &count)) return 0;
        // Only parent and root are needed, so the child list Xlib allocated is freed at once.
        if (children) XFree(children);
        // A window whose parent is the root is the top-level one whose place in the root's
        // stacking order counts.
        if (parent == root) return xw;
        xw = parent;
    }
    return 0;
}

} // namespace

void ModalOnDisplay::checkEveryKind() {
    // True when a's top-level window lies above b's among the root's children. XQueryTree lists
    // children from bottom to top, so a higher index is higher in the stack; ia > ib >= 0 also
    // means both were found.
    auto stackedAbove = [&](HWND a, HWND b) {
        x11->sync();
        const ::Window ra = rootChildOf(display, x11->xWindowOf(a));
        const ::Window rb = rootChildOf(display, x11->xWindowOf(b));
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!ra || !rb ||
            !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        int ia = -1, ib = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == ra) ia = static_cast<int>(i);
            if (children[i] == rb) ib = static_cast<int>(i);
        }
        XFree(children);
        return ia > ib && ib >= 0;
    };
    // The server shows the window's own pixel at the centre of its title bar (or of the window):
    // nothing covers it there.
    auto showsOnTop = [&](HWND hwnd) {
        HWND part = WinWindowFromID(hwnd, FID_TITLEBAR);
        if (!part) part = hwnd;
        SWP s{};
        WinQueryWindowPos(part, &s);
        POINTL p{s.cx / 2, s.cy / 2};
        WinMapWindowPoints(part, HWND_DESKTOP, &p, 1);
        SWP top{};
        WinQueryWindowPos(hwnd, &top);
        // The centre of the part is mapped to the desktop, then made relative to hwnd's own
        // lower-left corner to read hwnd's own image: a title-bar centre at 450,590 on a frame at
        // 100,100 gives the one pixel at 350,490.
        RECTL one{p.x - top.x, p.y - top.y, p.x - top.x + 1, p.y - top.y + 1};
        std::vector<ULONG> own;
        if (!kvwin::windowImagePart(hwnd, one, own) || own.size() != 1) return false;
        x11->sync();
        // X counts rows from the top, PM from the bottom: with screenCy 768, desktop row 0 is X
        // row 767.
        XImage* img = XGetImage(display, DefaultRootWindow(display), static_cast<int>(p.x),
                                static_cast<int>(screenCy - 1 - p.y), 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        // Only the low 24 bits, the colour, are compared on both sides.
        const unsigned long shown = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return shown == (own[0] & 0xFFFFFF);
    };
    auto click = [&](POINTL p) {
        // The pointer moves to the point with the same flip of the row, then button 1 goes down
        // and up; XSync makes the server take the events before the test goes on.
        XTestFakeMotionEvent(display, -1, static_cast<int>(p.x),
                             static_cast<int>(screenCy - 1 - p.y), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    };
    auto key = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    };

    for (Kind kind : {OwnedDialog, DesktopDialog, OwnedBox, DesktopBox}) {
        SCOPED_TRACE(kind);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;
        HWND client = 0;
        HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Owner", 0, 0, MENU_MAIN, &client);
        ASSERT_NE(frame, 0u);
        // The frame covers 100 to 800 by 100 to 600 on the desktop; the dialog below is centred on
        // its middle.
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 700, 500,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        // Up to twenty seconds for a manager to map and activate the frame before the clicks
        // begin.
        ASSERT_TRUE(pumpUntil(
            [&] { return WinQueryActiveWindow(HWND_DESKTOP) == frame && showsOnTop(frame); },
            std::chrono::seconds(20)))
            << "the owner never showed";
        HWND bar = WinWindowFromID(frame, FID_MENU);
        MENUITEM file{};
        ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_FILE, FALSE), &file));
        RECTL fileRect{};
        WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), &fileRect);
        // The centre of the File item on the action bar, where a click would open its pull-down if
        // the frame were not blocked.
        POINTL onFile{(fileRect.xLeft + fileRect.xRight) / 2,
                      (fileRect.yBottom + fileRect.yTop) / 2};
        WinMapWindowPoints(bar, HWND_DESKTOP, &onFile, 1);
        // A point near the client's lower-left corner, away from the dialog centred on the frame.
        POINTL onClient{20, 20};
        WinMapWindowPoints(client, HWND_DESKTOP, &onClient, 1);

        // A lost Esc ends the modal loop from a watchdog, so that the test fails instead of
        // hanging.
        std::atomic<bool> finished{false}, gaveUp{false};
        std::atomic<HWND> modal{0};
        // Polls every 100 ms for up to 600 rounds, a minute; if the modal loop has not ended by
        // then, WM_CLOSE goes to the modal window the queued call recorded, or to whatever is
        // active if that call never ran.
        std::thread watchdog([&] {
            for (int i = 0; i < 600 && !finished; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (finished) return;
            gaveUp = true;
            WinPostMsg(modal ? modal.load() : WinQueryActiveWindow(HWND_DESKTOP), WM_CLOSE, nullptr,
                       nullptr);
        });
        // Queued on the frame; the test expects it to run from the modal loop below, when the
        // modal window is already the active one.
        kvwin::postCall(frame, [&] {
            modal = WinQueryActiveWindow(HWND_DESKTOP);
            ASSERT_NE(modal.load(), frame);
            ASSERT_TRUE(pumpUntil([&] { return showsOnTop(modal); }, std::chrono::seconds(20)))
                << "the modal window never showed on top";
            EXPECT_FALSE(WinIsWindowEnabled(frame));
            // Both points lie on the blocked frame: one on its client, one on its File item.
            for (POINTL at : {onClient, onFile}) {
                clearReceived();
                click(at);
                // The owner does not come up (the manager may raise it with its modal window,
                // which stays in front), and the modal window keeps the keyboard.
                EXPECT_TRUE(pumpUntil(
                    [&] {
                        return WinQueryActiveWindow(HWND_DESKTOP) == modal &&
                               stackedAbove(modal, frame) && showsOnTop(modal);
                    },
                    std::chrono::seconds(10)))
                    << "after a click at " << at.x << "," << at.y << ": active "
                    << WinQueryActiveWindow(HWND_DESKTOP) << " (modal " << modal << "), above "
                    << stackedAbove(modal, frame) << ", on top " << showsOnTop(modal);
                // Gives the layer 200 ms to handle anything the click caused before checking that
                // the pull-down stayed closed and the client heard no button.
                pumpUntil([] { return false; }, std::chrono::milliseconds(200));
                EXPECT_FALSE(WinIsWindowVisible(file.hwndSubMenu)) << "the owner's menu opened";
                EXPECT_FALSE(heard(client, WM_BUTTON1DOWN));
            }
            // Esc should end the modal window with its cancel result, checked once the call below
            // returns.
            key(XK_Escape);
        });
        ULONG result = 0;
        // Dialogs are owned by the client or by no window; message boxes by the client or by the
        // desktop.
        if (kind == OwnedDialog || kind == DesktopDialog) {
            HWND dlg = WinLoadDlg(HWND_DESKTOP, kind == OwnedDialog ? client : 0, WinDefDlgProc, 0,
                                  DLG_PROMPT, nullptr);
            ASSERT_NE(dlg, 0u);
            // In front of the owner's middle, clear of the corner and the menu clicked.
            SWP d{};
            WinQueryWindowPos(dlg, &d);
            // 450 and 350 are the frame's centre (100 + 700 / 2, 100 + 500 / 2), so the dialog
            // covers neither the corner point nor the File item.
            WinSetWindowPos(dlg, 0, 450 - d.cx / 2, 350 - d.cy / 2, 0, 0, SWP_MOVE);
            result = WinProcessDlg(dlg);
            WinDestroyWindow(dlg);
        } else {
            result = WinMessageBox(HWND_DESKTOP, kind == OwnedBox ? client : HWND_DESKTOP, "Text",
                                   "Box", 0, MB_OKCANCEL);
        }
        // Tells the watchdog to stop before joining it; it notices within 100 ms.
        finished = true;
        watchdog.join();
        EXPECT_FALSE(gaveUp) << "Esc did not end the modal window";
        EXPECT_EQ(result, kind == OwnedDialog || kind == DesktopDialog ? ULONG{DID_CANCEL}
                                                                       : ULONG{MBID_CANCEL});
        // Once the modal window is gone, the frame must be enabled again and get the activation
        // back.
        EXPECT_TRUE(WinIsWindowEnabled(frame));
        EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == frame; },
                              std::chrono::seconds(20)));
        WinDestroyWindow(frame);
        x11->sync();
    }
}

} // namespace wmtest
