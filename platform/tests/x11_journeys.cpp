#include "platform/tests/x11_journeys.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

#include "platform/tests/x11keys.h"

namespace wmtest {
namespace {

enum Kind { OwnedDialog, DesktopDialog, OwnedBox, DesktopBox };

// Ends a modal window that Esc did not end, once the time runs out, so that the test fails
// instead of hanging: it closes every window opened since the watch began.
class ModalWatchdog {
public:
    explicit ModalWatchdog(std::vector<HWND> before)
        : before_(std::move(before)), thread_([this] { watch(); }) {}
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;
    ~ModalWatchdog() { finish(); }
    // The modal window ended by itself: the watch stops.
    void finish() {
        {
            std::lock_guard<std::mutex> g(m_);
            finished_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool gaveUp() const { return gaveUp_; }
    // Asks every window opened since the watch began to close.
    void closeOpened() const {
        for (HWND h : topLevelWindows())
            if (std::find(before_.begin(), before_.end(), h) == before_.end())
                WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
    }

private:
    void watch() {
        std::unique_lock<std::mutex> g(m_);
        if (cv_.wait_for(g, std::chrono::seconds(60), [this] { return finished_; })) return;
        gaveUp_ = true;
        closeOpened();
    }

    const std::vector<HWND> before_;
    std::mutex m_;
    std::condition_variable cv_;
    bool finished_ = false;
    std::atomic<bool> gaveUp_{false};
    std::thread thread_;
};

} // namespace

void X11JourneyTest::checkModalWindowsStayInFront() {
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
        RECTL one{p.x - top.x, p.y - top.y, p.x - top.x + 1, p.y - top.y + 1};
        std::vector<ULONG> own;
        if (!kvwin::windowImagePart(hwnd, one, own) || own.size() != 1) return false;
        x11->sync();
        XImage* img = XGetImage(display, DefaultRootWindow(display), static_cast<int>(p.x),
                                static_cast<int>(screenCy - 1 - p.y), 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long shown = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return shown == (own[0] & 0xFFFFFF);
    };

    for (Kind kind : {OwnedDialog, DesktopDialog, OwnedBox, DesktopBox}) {
        SCOPED_TRACE(kind);
        HWND client = 0;
        HWND frame = makeMenuFrame("Owner", 100, 100, 700, 500, &client);
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(pumpUntil([&] {
            return WinQueryActiveWindow(HWND_DESKTOP) == frame && showsOnTop(frame);
        })) << "the owner never showed";
        HWND bar = WinWindowFromID(frame, FID_MENU);
        MENUITEM file{};
        ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_FILE, FALSE), &file));
        RECTL fileRect{};
        WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_FILE, FALSE), &fileRect);
        POINTL onFile{(fileRect.xLeft + fileRect.xRight) / 2,
                      (fileRect.yBottom + fileRect.yTop) / 2};
        WinMapWindowPoints(bar, HWND_DESKTOP, &onFile, 1);
        POINTL onClient{20, 20};
        WinMapWindowPoints(client, HWND_DESKTOP, &onClient, 1);

        const std::vector<HWND> before = topLevelWindows();
        ModalWatchdog watchdog(before);
        kvwin::postCall(frame, [&] {
            // The modal loop runs: its window is there.
            const HWND modal = windowOpenedSince(before);
            if (!modal || !pumpUntil([&] { return showsOnTop(modal); })) {
                ADD_FAILURE() << (modal ? "the modal window never showed on top"
                                        : "no modal window opened, or more than one");
                watchdog.closeOpened();
                return;
            }
            EXPECT_FALSE(WinIsWindowEnabled(frame));
            for (POINTL at : {onClient, onFile}) {
                clearReceived();
                clickAt(at);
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
                // Whatever the click led to has happened by now.
                takeServerEvents();
                EXPECT_FALSE(WinIsWindowVisible(file.hwndSubMenu)) << "the owner's menu opened";
                EXPECT_FALSE(heard(client, WM_BUTTON1DOWN));
            }
            typeOnServer(display, XK_Escape);
        });
        ULONG result = 0;
        if (kind == OwnedDialog || kind == DesktopDialog) {
            HWND dlg = WinLoadDlg(HWND_DESKTOP, kind == OwnedDialog ? client : 0, WinDefDlgProc, 0,
                                  DLG_PROMPT, nullptr);
            ASSERT_NE(dlg, 0u);
            // In front of the owner's middle, clear of the corner and the menu clicked.
            SWP d{};
            WinQueryWindowPos(dlg, &d);
            WinSetWindowPos(dlg, 0, 450 - d.cx / 2, 350 - d.cy / 2, 0, 0, SWP_MOVE);
            result = WinProcessDlg(dlg);
            WinDestroyWindow(dlg);
        } else {
            result = WinMessageBox(HWND_DESKTOP, kind == OwnedBox ? client : HWND_DESKTOP, "Text",
                                   "Box", 0, MB_OKCANCEL);
        }
        watchdog.finish();
        EXPECT_FALSE(watchdog.gaveUp()) << "Esc did not end the modal window";
        EXPECT_EQ(result, kind == OwnedDialog || kind == DesktopDialog ? ULONG{DID_CANCEL}
                                                                       : ULONG{MBID_CANCEL});
        EXPECT_TRUE(WinIsWindowEnabled(frame));
        EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == frame; }));
        WinDestroyWindow(frame);
        x11->sync();
    }
}

void X11JourneyTest::checkScrollBarPressActivatesTheFrameBehind(HWND back, HWND front) {
    const HWND backClient = WinWindowFromID(back, FID_CLIENT);
    const HWND bar = WinWindowFromID(back, FID_VERTSCROLL);
    ASSERT_NE(bar, 0u) << "the frame behind has no vertical scroll bar";
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 10));
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(front) && stackedAbove(front, back); }))
        << "the front frame never had the keyboard in front";
    clearReceived();
    SWP s{};
    WinQueryWindowPos(bar, &s);
    POINTL lineDown{s.cx / 2, 2};
    WinMapWindowPoints(bar, HWND_DESKTOP, &lineDown, 1);
    clickAt(lineDown);
    EXPECT_TRUE(pumpUntil([&] {
        return WinQueryActiveWindow(HWND_DESKTOP) == back && hasXFocus(back) &&
               stackedAbove(back, front);
    })) << "active "
        << WinQueryActiveWindow(HWND_DESKTOP) << " (back " << back << ")";
    EXPECT_TRUE(pumpUntil([&] {
        for (const Received& r : received())
            if (r.hwnd == backClient && r.msg == WM_VSCROLL && SHORT2FROMMP(r.mp2) == SB_LINEDOWN)
                return true;
        return false;
    })) << "the bar did not scroll";
}

} // namespace wmtest
