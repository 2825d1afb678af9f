// Table windows: scroll bars in step with the text and the window, scrolling by commands and keys,
// and a file window looked at as a picture.

#include <filesystem>
#include <string>

#include "foundation/tabletext.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "pmframe/scroller.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// Returns a newly allocated table that the caller hands on to a scroller. Each line is "line <i>",
// a tab, then `width` 'x' characters, so a width of 200 gives lines far wider than a 300-pixel
// window.
TableText* numberedLines(int count, int width = 10) {
    auto* table = new TableText();
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + "\t" + std::string(width, 'x');
        table->add(line.c_str());
    }
    return table;
}

// Asks the bar for its slider position. The low short of the reply is that position, cast to SHORT
// so it compares directly with the scroller's int offsets.
SHORT barPos(HWND bar) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)));
}

// Builds a WM_CHAR the way the window system sends one. Bit 16 puts a repeat count of 1 above the
// flags in the first parameter. The second parameter carries the character in its low short and
// the virtual key in its high short.
void sendKey(HWND hwnd, USHORT flags, USHORT vk, USHORT ch = 0) {
    WinSendMsg(hwnd, WM_CHAR, MPFROMLONG(static_cast<LONG>(flags | (1u << 16))),
               MPFROM2SHORT(static_cast<SHORT>(ch), static_cast<SHORT>(vk)));
}

// Every scroller test runs on a 1024 x 768 desktop, so window sizes, ranges and pixels come out
// the same on each run.
class ScrollerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
    }
    // A shown scroller whose client holds exactly `lines` line extents (plus a few pixels).
    std::unique_ptr<Scroller> makeScroller(TableText* table, int lines, LONG width = 400) {
        auto s = std::make_unique<Scroller>("KvScrollerClient", "Table", table);
        EXPECT_TRUE(s->create(FCF_TITLEBAR | FCF_SIZEBORDER, WS_VISIBLE, 0));
        WinSetWindowPos(s->frame(), 0, 0, 0, width, 300, SWP_SIZE);
        SWP client{};
        WinQueryWindowPos(s->window(), &client);
        const LONG wanted = lines * s->lineExtent() + 3;
        WinSetWindowPos(s->frame(), 0, 0, 0, width, 300 + wanted - client.cy, SWP_SIZE);
        // Lets the size messages be handled, so ranges and bars are up to date before the test
        // reads them.
        pumpWaiting();
        return s;
    }
};

TEST_F(ScrollerTest, MeasuresItsFontAndKeepsItsColoursAndBars) {
    auto s = makeScroller(numberedLines(3), 5);
    EXPECT_GT(s->charWidth(), 0);
    EXPECT_GT(s->lineExtent(), 0);
    EXPECT_GE(s->horizontalStep(), s->charWidth());
    EXPECT_NE(s->verticalBar(), 0u);
    EXPECT_NE(s->horizontalBar(), 0u);
    // Yellow text on dark blue.
    EXPECT_EQ(kvwin::headlessDriver()->pixel(s->window(), 2, 2), 0x000080u);
}

// Three lines in a window ten lines high: both ranges are zero, so neither bar can be used.
TEST_F(ScrollerTest, ATableThatFitsDisablesBothBars) {
    auto s = makeScroller(numberedLines(3), 10);
    EXPECT_FALSE(s->scrollBarsOutdated());
    EXPECT_EQ(s->verticalRange(), 0);
    EXPECT_EQ(s->horizontalRange(), 0);
    EXPECT_FALSE(WinIsWindowEnabled(s->verticalBar()));
    EXPECT_FALSE(WinIsWindowEnabled(s->horizontalBar()));
}

TEST_F(ScrollerTest, AWindowWithoutTablePaintsOnlyItsBackground) {
    auto s = makeScroller(nullptr, 10);
    EXPECT_FALSE(s->scrollBarsOutdated());
    EXPECT_FALSE(WinIsWindowEnabled(s->verticalBar()));
    EXPECT_FALSE(WinIsWindowEnabled(s->horizontalBar()));
    // Samples every seventh row down the middle column; each sample must be the dark blue
    // background.
    SWP client{};
    WinQueryWindowPos(s->window(), &client);
    for (LONG y = 0; y < client.cy; y += 7)
        ASSERT_EQ(kvwin::headlessDriver()->pixel(s->window(), client.cx / 2, y), 0x000080u) << y;
}

TEST_F(ScrollerTest, PagesAreAsHighAsTheWindowAndStopAtTheLastPage) {
    auto s = makeScroller(numberedLines(100), 20);
    // The range is the line count less the whole line pitches in the client height. For example,
    // with extent and pitch both 16, (20 * 16 + 3) / 16 = 20 lines fit, giving a range of 80.
    const int shown = 20 * s->lineExtent() / s->linePitch(); // whole lines at the line pitch
    EXPECT_EQ(s->verticalRange(), 100 - (20 * s->lineExtent() + 3) / s->linePitch());
    EXPECT_TRUE(WinIsWindowEnabled(s->verticalBar()));
    const HWND frame = s->frame();

    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGEDOWN));
    EXPECT_EQ(s->topLine(), 20);
    EXPECT_EQ(barPos(s->verticalBar()), 20);
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_LINEUP));
    EXPECT_EQ(s->topLine(), 19);
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGEUP));
    EXPECT_EQ(s->topLine(), 0);
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_LINEUP));
    EXPECT_EQ(s->topLine(), 0);
    // Vertically the slider is followed while it is dragged, not only when it is released.
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(55, SB_SLIDERTRACK));
    EXPECT_EQ(s->topLine(), 55);
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, Scroller::ScrollToLastPage));
    EXPECT_EQ(s->topLine(), s->verticalRange());
    EXPECT_GE(s->topLine(), 100 - shown - 1);

    // On the last page nothing moves, but the bar is told its position again.
    WinSendMsg(s->verticalBar(), SBM_SETPOS, MPFROMSHORT(3), nullptr);
    WinSendMsg(frame, WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGEDOWN));
    EXPECT_EQ(s->topLine(), s->verticalRange());
    EXPECT_EQ(barPos(s->verticalBar()), s->verticalRange());
}

TEST_F(ScrollerTest, KeysScrollOnlyWhenAVirtualKeyGoesDown) {
    auto s = makeScroller(numberedLines(100), 20);
    const HWND client = s->window();
    // Keys go to the client window rather than the frame. End jumps to the last page and Home to
    // the top.
    sendKey(client, KC_VIRTUALKEY, VK_END);
    EXPECT_EQ(s->topLine(), s->verticalRange());
    sendKey(client, KC_VIRTUALKEY, VK_HOME);
    EXPECT_EQ(s->topLine(), 0);
    sendKey(client, KC_VIRTUALKEY, VK_DOWN); // through the scroll bar
    EXPECT_EQ(s->topLine(), 1);
    sendKey(client, KC_VIRTUALKEY, VK_PAGEDOWN);
    EXPECT_EQ(s->topLine(), 21);
    sendKey(client, KC_VIRTUALKEY, VK_UP);
    EXPECT_EQ(s->topLine(), 20);

    // Each of these keys must leave the top line at 20, where the moves above left it.
    struct Ignored {
        USHORT flags;
        USHORT vk;
        USHORT ch;
    };
    const Ignored ignored[] = {
        {KC_VIRTUALKEY | KC_KEYUP, VK_END, 0},        // a key going up
        {KC_CHAR, 0, 'j'},                            // a character key
        {KC_VIRTUALKEY | KC_INVALIDCHAR, VK_HOME, 0}, // an invalid key
        {KC_VIRTUALKEY, VK_TAB, 0},                   // outside Page Up .. Down
    };
    for (const Ignored& key : ignored) {
        sendKey(client, key.flags, key.vk, key.ch);
        EXPECT_EQ(s->topLine(), 20) << key.flags << " " << key.vk;
    }
}

TEST_F(ScrollerTest, WideTablesScrollByPixelsAndFollowTheSliderWhenReleased) {
    // Five lines of 200 characters in a 300-pixel window give a positive horizontal range.
    auto s = makeScroller(numberedLines(5, 200), 10, 300);
    ASSERT_GT(s->horizontalRange(), 0);
    EXPECT_TRUE(WinIsWindowEnabled(s->horizontalBar()));
    // The horizontal range is the table's width less the client's width, so the right edge of the
    // widest line can reach the window's right edge.
    EXPECT_EQ(
        s->horizontalRange(), s->table()->width() - [&] {
            SWP c{};
            WinQueryWindowPos(s->window(), &c);
            return static_cast<int>(c.cx);
        }());
    const HWND frame = s->frame();
    const int step = s->horizontalStep();
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(0, SB_LINERIGHT));
    EXPECT_EQ(s->horizontalOffset(), step);
    EXPECT_EQ(barPos(s->horizontalBar()), step);
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGERIGHT));
    // One step plus one page lands on nine steps, capped at the range when the table is narrower
    // than that.
    EXPECT_EQ(s->horizontalOffset(), std::min(9 * step, s->horizontalRange()));
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGELEFT));
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(0, SB_LINELEFT));
    EXPECT_EQ(s->horizontalOffset(), 0);
    // Horizontally a drag moves nothing; only the release at 528 takes the slider's position.
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(40, SB_SLIDERTRACK));
    EXPECT_EQ(s->horizontalOffset(), 0);
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(40, SB_SLIDERPOSITION));
    EXPECT_EQ(s->horizontalOffset(), 40);
    // A position past the end is held to the range.
    WinSendMsg(frame, WM_HSCROLL, nullptr, MPFROM2SHORT(32000, SB_SLIDERPOSITION));
    EXPECT_EQ(s->horizontalOffset(), s->horizontalRange());
    sendKey(s->window(), KC_VIRTUALKEY, VK_LEFT); // through the scroll bar
    EXPECT_EQ(s->horizontalOffset(), s->horizontalRange() - step);
}

TEST_F(ScrollerTest, ANewTableStartsAtTheTopLeft) {
    auto s = makeScroller(numberedLines(100, 200), 20, 300);
    WinSendMsg(s->frame(), WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_PAGEDOWN));
    WinSendMsg(s->frame(), WM_HSCROLL, nullptr, MPFROM2SHORT(0, SB_LINERIGHT));
    // Setting a table resets both offsets. With four lines the vertical range drops to zero.
    s->setTable(numberedLines(4));
    EXPECT_EQ(s->topLine(), 0);
    EXPECT_EQ(s->horizontalOffset(), 0);
    EXPECT_EQ(s->verticalRange(), 0); // four lines fit
    EXPECT_FALSE(WinIsWindowEnabled(s->verticalBar()));
    // A null table is accepted; pumping afterwards lets any messages still queued for the old
    // table be handled.
    s->setTable(nullptr);
    EXPECT_EQ(s->table(), nullptr);
    pumpWaiting();
}

// A results window given a wider table while it stays the same size: the bars follow at once, the
// horizontal one with a thumb, and a click on its right arrow scrolls.
TEST_F(ScrollerTest, AWiderTableSetLaterBringsTheBarsUpToDate) {
    // Starts narrow, so the horizontal bar is disabled, then swaps in a table 200 characters wide
    // while the window keeps its size.
    auto s = makeScroller(numberedLines(3), 10, 300);
    ASSERT_FALSE(WinIsWindowEnabled(s->horizontalBar()));
    s->setTable(numberedLines(30, 200));
    pumpWaiting();
    SWP client{};
    WinQueryWindowPos(s->window(), &client);
    ASSERT_GT(s->horizontalRange(), 0);
    EXPECT_GE(s->horizontalRange(), s->table()->widthInPixels(s->charWidth()) - client.cx);
    EXPECT_GT(s->verticalRange(), 0);
    EXPECT_TRUE(WinIsWindowEnabled(s->horizontalBar()));
    EXPECT_TRUE(WinIsWindowEnabled(s->verticalBar()));
    // The high short of the reply is the bar's upper bound, which must equal the scroller's range.
    const MRESULT range = WinSendMsg(s->horizontalBar(), SBM_QUERYRANGE, nullptr, nullptr);
    EXPECT_EQ(static_cast<SHORT>(SHORT2FROMMR(range)), s->horizontalRange());

    // The thumb (button face) stands at the left end of the shaft, beside the arrow.
    SWP bar{};
    WinQueryWindowPos(s->horizontalBar(), &bar);
    // The arrow is taken to be as wide as the bar is tall, but at most a third of its width. The
    // thumb is sampled just right of the left arrow and the shaft just left of the right arrow;
    // different colours there mean the thumb sits at the left end.
    const LONG arrow = std::min<LONG>(bar.cy, bar.cx / 3);
    const ULONG face = kvwin::headlessDriver()->pixel(s->horizontalBar(), arrow + 3, bar.cy / 2);
    const ULONG shaft =
        kvwin::headlessDriver()->pixel(s->horizontalBar(), bar.cx - arrow - 3, bar.cy / 2);
    EXPECT_NE(face, shaft);

    // The click goes to the middle of the right arrow. Its point is mapped to desktop coordinates
    // because the driver clicks in screen terms.
    POINTL rightArrow{bar.cx - arrow / 2, bar.cy / 2};
    WinMapWindowPoints(s->horizontalBar(), HWND_DESKTOP, &rightArrow, 1);
    kvwin::headlessDriver()->click(1, rightArrow.x, rightArrow.y);
    pumpWaiting();
    EXPECT_EQ(s->horizontalOffset(), s->horizontalStep());
    EXPECT_EQ(barPos(s->horizontalBar()), s->horizontalStep());
}

// The widest line lies below the lines first shown: the bar knows it before it is ever drawn.
TEST_F(ScrollerTest, AWideLineOutOfSightStillGivesTheBarItsRange) {
    // One hundred narrow lines, then a wide 101st line, far below the 20 lines that show.
    auto* table = numberedLines(100);
    table->add((std::string("wide\t") + std::string(200, 'w')).c_str());
    auto s = makeScroller(table, 20, 300);
    EXPECT_GT(s->horizontalRange(), 0);
    EXPECT_TRUE(WinIsWindowEnabled(s->horizontalBar()));
}

TEST_F(ScrollerTest, AFileWindowShowsTheFileAsPlainLines) {
    testsupport::TempDir dir("filewindow");
    const std::string name = dir.file("results.txt");
    // A header, a rule and 60 data lines make 62 lines, all tab-separated.
    std::string content = "Name\t# Points\tXMin\tXMax\n------------\t----------\n";
    for (int i = 1; i <= 60; ++i)
        content += "run" + std::to_string(i) + ".dat\t" + std::to_string(10 * i) + "\t0.000\t" +
                   std::to_string(i) + ".500\n";
    testsupport::writeFile(name, content);

    std::unique_ptr<FileWindow> w(openFileWindow(name.c_str()));
    ASSERT_NE(w->frame(), 0u);
    EXPECT_TRUE(WinIsWindowVisible(w->frame()));
    EXPECT_EQ(std::string(w->title().text()), name);
    EXPECT_EQ(std::string(w->fileName().text()), name);
    ASSERT_NE(w->table(), nullptr);
    EXPECT_GE(w->table()->count(), 62);
    // The expected first line shows each tab as two spaces.
    EXPECT_EQ(std::string(w->table()->strAt(0)->text()), "Name  # Points  XMin  XMax");
    ASSERT_NE(w->clockIfAny(), nullptr);
    EXPECT_EQ(WinWindowFromID(w->frame(), 32779), w->clockIfAny()->window());

    // Gives the window a fixed place and size before the screenshot, so the picture is the same on
    // each run.
    WinSetWindowPos(w->frame(), HWND_TOP, 40, 40, 520, 360,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE | SWP_SHOW);
    pumpWaiting();
    WinSendMsg(w->frame(), WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_LINEDOWN));
    WinSendMsg(w->frame(), WM_VSCROLL, nullptr, MPFROM2SHORT(0, SB_LINEDOWN));
    pumpWaiting();
    EXPECT_EQ(w->topLine(), 2);
    const std::string shot = std::string(KALVOR_TEST_OUTPUT_DIR) + "/filewindow.png";
    EXPECT_TRUE(kvwin::headlessDriver()->savePng(w->frame(), shot));

    // A file that cannot be read shows an empty window.
    std::unique_ptr<FileWindow> missing(openFileWindow(dir.file("missing.txt").c_str()));
    ASSERT_NE(missing->table(), nullptr);
    EXPECT_EQ(missing->table()->count(), 0);
}

} // namespace
