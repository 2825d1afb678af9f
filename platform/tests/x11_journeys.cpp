/*
 * Journeys shared by the X11 tests, each checked against what the server actually shows. The modal
 * journey makes an owner frame for each of four kinds of modal window. It posts a call that runs
 * inside the modal loop to click the blocked owner, check that the modal window stays in front and
 * active, and type Esc. ModalWatchdog closes whatever opened if that never ends the loop. The
 * scroll-bar journey clicks the lower end of a bar behind another frame. The multi-line field
 * journey finds the caret and the thumb from ScreenShot pixels and passes text through the X
 * clipboard with a second driver connection.
 */
#include "platform/tests/x11_journeys.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "platform/tests/data/testres.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/tests/x11keys.h"

namespace wmtest {
namespace {

// The modal windows tried, in order: a dialog owned by the client, a dialog owned by no window, a
// message box owned by the client, one owned by the desktop.
enum Kind { OwnedDialog, DesktopDialog, OwnedBox, DesktopBox };

// Ends a modal window that Esc did not end, once the time runs out, so that the test fails
// instead of hanging: it closes every window opened since the watch began.
class ModalWatchdog {
public:
    // thread_ is declared last, so every member watch() uses exists before the thread starts.
    explicit ModalWatchdog(std::vector<HWND> before)
        : before_(std::move(before)), thread_([this] { watch(); }) {}
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;
    // Joining here keeps the thread from outliving the members it reads.
    ~ModalWatchdog() { finish(); }
    // The modal window ended by itself: the watch stops.
    void finish() {
        {
            std::lock_guard<std::mutex> g(m_);
            finished_ = true;
        }
        cv_.notify_all();
        // The joinable check makes the second call, from the destructor after an explicit finish,
        // do nothing.
        if (thread_.joinable()) thread_.join();
    }
    bool gaveUp() const { return gaveUp_; }
    // Asks every window opened since the watch began to close.
    void closeOpened() const {
        // Only windows absent from the snapshot taken when the watch began are asked to close.
        for (HWND h : topLevelWindows())
            if (std::find(before_.begin(), before_.end(), h) == before_.end())
                WinPostMsg(h, WM_CLOSE, nullptr, nullptr);
    }

private:
    void watch() {
        std::unique_lock<std::mutex> g(m_);
        // The predicate returns true when finish() set finished_, and false after 60 seconds; a
        // spurious wakeup just waits again.
        if (cv_.wait_for(g, std::chrono::seconds(60), [this] { return finished_; })) return;
        gaveUp_ = true;
        closeOpened();
    }

    const std::vector<HWND> before_;
    std::mutex m_;
    std::condition_variable cv_;
    bool finished_ = false;
    // Written by the watch thread and read by gaveUp() from the test thread.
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
        // A one-pixel rectangle in the window's own coordinates: a window at 100,100 with the
        // title centre at 450,580 gives {350, 480, 351, 481}.
        RECTL one{p.x - top.x, p.y - top.y, p.x - top.x + 1, p.y - top.y + 1};
        std::vector<ULONG> own;
        // The layer's own rendering of that pixel, compared with what the server shows there.
        if (!kvwin::windowImagePart(hwnd, one, own) || own.size() != 1) return false;
        x11->sync();
        XImage* img = XGetImage(display, DefaultRootWindow(display), static_cast<int>(p.x),
                                static_cast<int>(screenCy - 1 - p.y), 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        const unsigned long shown = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        // Only the low 24 bits are compared, dropping any bits above the colour.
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
        // The File item's centre in the bar's coordinates, then mapped to the desktop.
        POINTL onFile{(fileRect.xLeft + fileRect.xRight) / 2,
                      (fileRect.yBottom + fileRect.yTop) / 2};
        WinMapWindowPoints(bar, HWND_DESKTOP, &onFile, 1);
        // Near the client's lower-left corner, away from the dialog placed at the owner's middle.
        POINTL onClient{20, 20};
        WinMapWindowPoints(client, HWND_DESKTOP, &onClient, 1);

        // Taken before the modal window exists, so windowOpenedSince and closeOpened find only
        // what the modal call opens.
        const std::vector<HWND> before = topLevelWindows();
        ModalWatchdog watchdog(before);
        // The posted call runs once the modal loop below dispatches messages, so the modal window
        // exists by then and the body pumps inside that loop.
        kvwin::postCall(frame, [&] {
            // The modal loop runs: its window is there.
            const HWND modal = windowOpenedSince(before);
            if (!modal || !pumpUntil([&] { return showsOnTop(modal); })) {
                ADD_FAILURE() << (modal ? "the modal window never showed on top"
                                        : "no modal window opened, or more than one");
                // Closing what opened ends the modal loop, so the failure is reported instead of
                // hanging.
                watchdog.closeOpened();
                return;
            }
            EXPECT_FALSE(WinIsWindowEnabled(frame));
            for (POINTL at : {onClient, onFile}) {
                // Cleared so heard() sees only messages from this click.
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
            // Esc faked through the server should end the modal window with cancel; otherwise the
            // watchdog closes it after 60 seconds.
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
            // Centres the dialog at 450,350, the owner's middle (100 + 700/2, 100 + 500/2).
            WinSetWindowPos(dlg, 0, 450 - d.cx / 2, 350 - d.cy / 2, 0, 0, SWP_MOVE);
            result = WinProcessDlg(dlg);
            WinDestroyWindow(dlg);
        } else {
            result = WinMessageBox(HWND_DESKTOP, kind == OwnedBox ? client : HWND_DESKTOP, "Text",
                                   "Box", 0, MB_OKCANCEL);
        }
        // Stops the watch before the checks; gaveUp() is true only when it posted WM_CLOSE.
        watchdog.finish();
        EXPECT_FALSE(watchdog.gaveUp()) << "Esc did not end the modal window";
        EXPECT_EQ(result, kind == OwnedDialog || kind == DesktopDialog ? ULONG{DID_CANCEL}
                                                                       : ULONG{MBID_CANCEL});
        EXPECT_TRUE(WinIsWindowEnabled(frame));
        EXPECT_TRUE(pumpUntil([&] { return WinQueryActiveWindow(HWND_DESKTOP) == frame; }));
        WinDestroyWindow(frame);
        // The destroyed frame's requests reach the server before the next kind starts.
        x11->sync();
    }
}

void X11JourneyTest::checkScrollBarPressActivatesTheFrameBehind(HWND back, HWND front) {
    const HWND backClient = WinWindowFromID(back, FID_CLIENT);
    const HWND bar = WinWindowFromID(back, FID_VERTSCROLL);
    ASSERT_NE(bar, 0u) << "the frame behind has no vertical scroll bar";
    // Position 0 in a range of 0 to 10, so a line down is possible.
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 10));
    ASSERT_TRUE(pumpUntil([&] { return hasXFocus(front) && stackedAbove(front, back); }))
        << "the front frame never had the keyboard in front";
    clearReceived();
    SWP s{};
    WinQueryWindowPos(bar, &s);
    // Two pixels above the bar's bottom edge (y up): the lower end of the vertical bar, which
    // should give SB_LINEDOWN.
    POINTL lineDown{s.cx / 2, 2};
    WinMapWindowPoints(bar, HWND_DESKTOP, &lineDown, 1);
    clickAt(lineDown);
    EXPECT_TRUE(pumpUntil([&] {
        return WinQueryActiveWindow(HWND_DESKTOP) == back && hasXFocus(back) &&
               stackedAbove(back, front);
    })) << "active "
        << WinQueryActiveWindow(HWND_DESKTOP) << " (back " << back << ")";
    EXPECT_TRUE(pumpUntil([&] {
        // Looks for WM_VSCROLL at the back frame's client with SB_LINEDOWN in mp2's high short.
        for (const Received& r : received())
            if (r.hwnd == backClient && r.msg == WM_VSCROLL && SHORT2FROMMP(r.mp2) == SB_LINEDOWN)
                return true;
        return false;
    })) << "the bar did not scroll";
}

namespace {

// A window's pixels as the server shows them on the screen (0xRRGGBB), at the window's points
// (lower-left origin): what a user sees, whichever window manager frames it.
class ScreenShot {
public:
    // The image is taken once, here; X's top row is screenCy - origin.y - cy, so with 768, 100 and
    // 150 it is 518.
    ScreenShot(Display* display, LONG screenCy, HWND hwnd) {
        SWP s{};
        WinQueryWindowPos(hwnd, &s);
        POINTL origin{0, 0};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &origin, 1);
        cx_ = s.cx;
        cy_ = s.cy;
        // XGetImage can return null; at() then reads 0 everywhere.
        image_ =
            XGetImage(display, DefaultRootWindow(display), static_cast<int>(origin.x),
                      static_cast<int>(screenCy - origin.y - s.cy), static_cast<unsigned>(s.cx),
                      static_cast<unsigned>(s.cy), AllPlanes, ZPixmap);
    }
    ~ScreenShot() {
        if (image_) XDestroyImage(image_);
    }
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;
    ULONG at(LONG x, LONG y) const {
        // Points outside the image read as 0.
        if (!image_ || x < 0 || y < 0 || x >= cx_ || y >= cy_) return 0;
        return static_cast<ULONG>(
            XGetPixel(image_, static_cast<int>(x), static_cast<int>(cy_ - 1 - y)) & 0xFFFFFF);
    }

private:
    XImage* image_ = nullptr;
    LONG cx_ = 0, cy_ = 0;
};

std::string fieldText(HWND field) {
    // Text longer than 1023 characters is cut to the buffer.
    char back[1024] = {};
    WinQueryWindowText(field, sizeof back, back);
    return back;
}

} // namespace

void X11JourneyTest::checkMultiLineFieldOnTheServer(HWND frame) {
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    constexpr LONG kCx = 300, kCy = 150;
    const HWND field =
        WinCreateWindow(client, WC_MLE, "", WS_VISIBLE | MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER,
                        10, 10, kCx, kCy, client, HWND_TOP, 77, nullptr, nullptr);
    ASSERT_NE(field, 0u);
    const auto fore = static_cast<ULONG>(kvui::colorsOf(field).fore);
    const auto dark = static_cast<ULONG>(kvui::sysRgb(SYSCLR_BUTTONDARK));
    const LONG h = kvui::rowHeight();
    // The text area inside the border, left of the scroll bar.
    const RECTL area{3, 2, kCx - 2 - kvui::kScrollWidth, kCy - 2}; // the text area
    // The caret's display row and x in the area as the screen shows it; {-1, -1}: nowhere.
    auto caret = [&] {
        const ScreenShot shot(display, screenCy, field);
        // Rows are counted down from the area's top, h pixels each; the caret is the first column
        // whose h pixels in a row all have the text colour. With h 16 and yTop 148, row 0 spans y
        // 132 to 147.
        for (LONG row = 0; area.yTop - (row + 1) * h >= area.yBottom; ++row)
            for (LONG x = area.xLeft; x < area.xRight; ++x) {
                LONG n = 0;
                for (LONG y = area.yTop - (row + 1) * h; y < area.yTop - row * h; ++y)
                    n += shot.at(x, y) == fore;
                if (n == h) return std::make_pair(row, x - area.xLeft);
            }
        return std::make_pair(LONG{-1}, LONG{-1});
    };
    // The x in the middle of the scroll bar's strip, inside the right border.
    const LONG stripX = kCx - 1 - kvui::kScrollWidth / 2;
    // The vertical thumb's bottom and top (exclusive) on the screen; {0, 0}: none.
    auto thumb = [&] {
        const ScreenShot shot(display, screenCy, field);
        LONG lo = 0, hi = 0;
        // The arrows at both ends are skipped; lo is the lowest dark pixel and hi one past the
        // highest.
        for (LONG y = 1 + kvui::kScrollWidth; y < kCy - 1 - kvui::kScrollWidth; ++y)
            if (shot.at(stripX, y) == dark) {
                if (!hi) lo = y;
                hi = y + 1;
            }
        return std::make_pair(lo, hi);
    };
    auto onDesktop = [&](LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(field, HWND_DESKTOP, &p, 1);
        return p;
    };

    // A click in the field's middle gives it the keyboard.
    clickAt(onDesktop(kCx / 2, kCy / 2));
    ASSERT_TRUE(pumpUntil([&] { return WinQueryFocus(HWND_DESKTOP) == field; }))
        << "the click did not give the field the keyboard";
    for (KeySym k : {XK_l, XK_i, XK_n, XK_e, XK_1, XK_Return}) typeOnServer(display, k);
    EXPECT_TRUE(pumpUntil([&] { return fieldText(field) == "line1\n"; })) << fieldText(field);
    // After Enter at the end, the caret should show at the start of the second row, x 0 in the
    // area.
    EXPECT_TRUE(pumpUntil([&] { return caret() == std::make_pair(LONG{1}, LONG{0}); }))
        << "after Enter at the end the caret shows at row " << caret().first << ", x "
        << caret().second;

    // The thumb held and dragged 30 pixels down.
    std::string lines;
    // Forty lines overflow the field, so the thumb is shorter than its track.
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    WinSetWindowText(field, lines.c_str());
    WinSendMsg(field, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    std::pair<LONG, LONG> before{0, 0};
    ASSERT_TRUE(pumpUntil([&] {
        before = thumb();
        // A thumb whose top meets the track's top means the text shows from its start.
        return before.second > before.first && before.second == kCy - 1 - kvui::kScrollWidth;
    })) << "no thumb at the top";
    // The thumb is grabbed at its middle and dragged down in two steps of 15; y up, so down lowers
    // y.
    const LONG grab = (before.first + before.second) / 2;
    pointerTo(onDesktop(stripX, grab));
    button1(true);
    pointerTo(onDesktop(stripX, grab - 15));
    pointerTo(onDesktop(stripX, grab - 30));
    button1(false);
    EXPECT_TRUE(pumpUntil([&] {
        const auto now = thumb();
        // Three pixels of slack for the thumb snapping to whole lines.
        return std::abs(now.second - (before.second - 30)) <= 3;
    })) << "the thumb's top is at "
        << thumb().second << ", not near " << before.second - 30;
    // A first shown character past 0 means the text scrolled.
    EXPECT_GT(LONGFROMMR(WinSendMsg(field, MLM_QUERYFIRSTCHAR, nullptr, nullptr)), 0)
        << "the text did not scroll";

    // The first line copied onto the X clipboard, read by another client; then pasted from it.
    auto other = kvwin::X11Driver::open(std::getenv("DISPLAY"));
    ASSERT_TRUE(other);
    WinSendMsg(field, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(7));
    typeOnServer(display, XK_c, XK_Control_L);
    EXPECT_TRUE(pumpUntil([&] { return x11->clipboardText() == "line 0\n"; }))
        << "Ctrl+C copied nothing";
    // The round trip lets the layer's connection take the Ctrl+C events before the other client
    // asks for the text.
    x11->sync();
    EXPECT_EQ(other->clipboardText(), "line 0\n");
    // The other client now owns the clipboard; its sync sends this to the server before Ctrl+V.
    other->setClipboardText("from another program\n");
    other->sync();
    WinSendMsg(field, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    typeOnServer(display, XK_v, XK_Control_L);
    // starts_with: the paste goes in at the start with the old text after it.
    EXPECT_TRUE(pumpUntil([&] { return fieldText(field).starts_with("from another program\n"); }))
        << "Ctrl+V pasted nothing";
    WinDestroyWindow(field);
}

} // namespace wmtest
