// Frame decorations: the frame object's layout with a status line and a clock, status help on menu
// highlight, the clock's timer and the boxed fields of the multi-field status line.

#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/resource.h"
#include "pmframe/framewindow.h"
#include "pmframe/pmclock.h"
#include "pmframe/pmwindow.h"
#include "pmframe/statusbar.h"
#include "pmframe/tests/data/decor_testres.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

kvwin::HeadlessDriver& headless() {
    return *kvwin::headlessDriver();
}

SWP posOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

// A window with a menu whose status line shows each menu item's help string (the string resource
// of the item's id), as the program's windows do.
class MenuWindow : public PmWindow {
public:
    std::vector<int> initMenus;
    MenuWindow() : PmWindow("KvDecorClient", "Decorated") { setItemId(DECOR_MENU); }
    bool showStatusHelp(int helpId, const char* text) override {
        if (!text && helpId) {
            char buffer[81] = {};
            if (WinLoadString(hab_, 0, static_cast<ULONG>(helpId), sizeof buffer, buffer) > 0)
                return PmWindow::showStatusHelp(0, buffer);
        }
        return PmWindow::showStatusHelp(0, text);
    }
    void onInitMenu(USHORT menuId, HWND menu) override {
        initMenus.push_back(menuId);
        PmWindow::onInitMenu(menuId, menu);
    }
};

constexpr ULONG kMenuFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;

class DecorationsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        headless().setDesktopSize(SIZEL{1024, 768});
    }
};

TEST_F(DecorationsTest, StatusLineAndClockTakeTheirPlaceInTheFrame) {
    MenuWindow w;
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    const HWND frame = w.frame();
    WinSetWindowPos(frame, 0, 10, 10, 600, 400, SWP_MOVE | SWP_SIZE);
    const LONG ownCount = LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    const SWP clientBefore = posOf(w.window());
    const SWP titleBefore = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    const SWP menu = posOf(WinWindowFromID(frame, FID_MENU));

    PmWinBase* bar = w.statusBar();
    PmWinBase* clock = w.clock();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(w.statusBar(), bar); // made once
    EXPECT_EQ(w.clock(), clock);
    EXPECT_EQ(w.frameWindow()->addedControlCount(), 2);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), ownCount + 2);
    EXPECT_EQ(WinWindowFromID(frame, FID_STATUSBAR), bar->window());
    EXPECT_EQ(WinWindowFromID(frame, FID_CLOCK), clock->window());
    EXPECT_EQ(WinQueryWindowPtr(frame, QWP_USER), static_cast<PmMinWindow*>(w.frameWindow()));

    // The status line: the menu bar's height and width at the old bottom of the client, which
    // moved up by that height.
    const SWP line = posOf(bar->window());
    EXPECT_EQ(line.cy, menu.cy);
    EXPECT_EQ(line.cx, menu.cx);
    EXPECT_EQ(line.x, clientBefore.x);
    EXPECT_EQ(line.y, clientBefore.y);
    const SWP clientAfter = posOf(w.window());
    EXPECT_EQ(clientAfter.y, clientBefore.y + line.cy);
    EXPECT_EQ(clientAfter.cy, clientBefore.cy - line.cy);

    // The clock: 3.5 title heights at the right end of the title bar, which gives them up.
    const SWP clockPos = posOf(clock->window());
    const SWP titleAfter = posOf(WinWindowFromID(frame, FID_TITLEBAR));
    EXPECT_EQ(clockPos.cy, titleBefore.cy);
    EXPECT_EQ(clockPos.cx, static_cast<LONG>(titleBefore.cy * 3.5));
    EXPECT_EQ(clockPos.x + clockPos.cx, titleBefore.x + titleBefore.cx);
    EXPECT_EQ(clockPos.y, titleBefore.y);
    EXPECT_EQ(titleAfter.cx, titleBefore.cx - clockPos.cx);

    // Every later layout places them again.
    WinSetWindowPos(frame, 0, 0, 0, 700, 500, SWP_SIZE);
    EXPECT_EQ(posOf(bar->window()).cx, posOf(WinWindowFromID(frame, FID_MENU)).cx);
    EXPECT_EQ(posOf(clock->window()).x + posOf(clock->window()).cx,
              posOf(WinWindowFromID(frame, FID_TITLEBAR)).x +
                  posOf(WinWindowFromID(frame, FID_TITLEBAR)).cx + posOf(clock->window()).cx);
    EXPECT_EQ(w.frameWindow()->findSwp(FID_CLIENT), nullptr); // only during WM_FORMATFRAME
}

TEST_F(DecorationsTest, MenuHighlightShowsTheItemsHelpAndMenuEndClearsIt) {
    MenuWindow w;
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    auto* bar = static_cast<StatusBar*>(w.statusBar());
    const HWND frame = w.frame();

    // As the menu bar tells its owner, the frame.
    WinSendMsg(frame, WM_MENUSELECT, MPFROM2SHORT(DECOR_OPEN, FALSE), nullptr);
    EXPECT_EQ(std::string(bar->text().text()), "Open a file.");
    WinSendMsg(frame, WM_MENUEND, MPFROMSHORT(DECOR_FILE), nullptr);
    EXPECT_EQ(std::string(bar->text().text()), "");

    // Through the real menu: highlighting an item of the action bar.
    const HWND menu = WinWindowFromID(frame, FID_MENU);
    WinSendMsg(menu, MM_STARTMENUMODE, MPFROMSHORT(FALSE), nullptr);
    WinSendMsg(menu, MM_SELECTITEM, MPFROM2SHORT(DECOR_FILE, FALSE), nullptr);
    pumpWaiting();
    EXPECT_EQ(std::string(bar->text().text()), "Files of the window.");
    WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), nullptr);
    pumpWaiting();

    // Menu initialisation reaches the owner window once.
    w.initMenus.clear();
    WinSendMsg(frame, WM_INITMENU, MPFROMSHORT(DECOR_FILE), nullptr);
    EXPECT_EQ(w.initMenus, std::vector<int>{DECOR_FILE});

    // A chosen item is agreed to, so the menu posts its command.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_MENUSELECT, MPFROM2SHORT(DECOR_SAVE, TRUE), nullptr)),
              1);

    // UM_STATUS_TEXT: a text shown as it is.
    WinSendMsg(w.window(), UM_STATUS_TEXT, MPFROMLONG(0), const_cast<char*>("Loading data..."));
    EXPECT_EQ(std::string(bar->text().text()), "Loading data...");
}

// A status line that knows its help texts.
class KnowingBar : public StatusBar {
public:
    using StatusBar::StatusBar;
    Str helpText(int id) override { return Str(id == DECOR_SAVE ? "Save it." : "?"); }
};

TEST_F(DecorationsTest, AStatusLineAsksItsOwnHelpTextForAnId) {
    PmWindow w("KvDecorClient", "Plain");
    w.setItemId(DECOR_MENU);
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    auto* bar = new KnowingBar(w.frameWindow());
    EXPECT_EQ(w.addFrameControl(bar), bar);
    EXPECT_EQ(w.statusBar(), bar);
    WinSendMsg(w.frame(), WM_MENUSELECT, MPFROM2SHORT(DECOR_SAVE, FALSE), nullptr);
    EXPECT_EQ(std::string(bar->text().text()), "Save it.");
    EXPECT_TRUE(bar->showStatusHelp(0, nullptr));
    EXPECT_EQ(std::string(bar->text().text()), "");
    EXPECT_EQ(w.makeFrameControl(4711), nullptr);
}

// A clock that counts its ticks.
class CountingClock : public PmClock {
public:
    int ticks = 0;
    using PmClock::PmClock;
    MRESULT onTimer(USHORT id) override {
        ++ticks;
        return PmClock::onTimer(id);
    }
};

TEST_F(DecorationsTest, TheClockTicksEverySecondInTheTitleColours) {
    // The clock's second passes only as the test moves it, however long the steps take.
    const kvwin::HeldClock held;
    PmWindow w("KvDecorClient", "Clocked");
    ASSERT_TRUE(w.create(FCF_TITLEBAR | FCF_SIZEBORDER, WS_VISIBLE, 0));
    WinSetWindowPos(w.frame(), 0, 0, 0, 400, 300, SWP_SIZE);
    auto* clock = new CountingClock(w.frameWindow());
    w.addFrameControl(clock);
    EXPECT_EQ(w.clock(), clock);
    EXPECT_EQ(clock->timerId(), PmClock::TimerId);
    pumpWaiting();

    headless().advanceClock(500);
    pumpWaiting();
    EXPECT_EQ(clock->ticks, 0);
    headless().advanceClock(600);
    pumpWaiting();
    EXPECT_EQ(clock->ticks, 1);
    headless().advanceClock(1000);
    pumpWaiting();
    EXPECT_EQ(clock->ticks, 2);

    // Painted in the title bar's colours of its present state.
    const HWND title = WinWindowFromID(w.frame(), FID_TITLEBAR);
    const bool active = WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr) != nullptr;
    const LONG back = WinQuerySysColor(
        HWND_DESKTOP, active ? SYSCLR_ACTIVETITLETEXTBGND : SYSCLR_INACTIVETITLETEXTBGND, 0);
    EXPECT_EQ(headless().pixel(clock->window(), 1, 1), static_cast<ULONG>(back) & 0xFFFFFF);
}

TEST_F(DecorationsTest, BoxedFieldsAreLaidOutAcrossTheBar) {
    PmWindow w("KvDecorClient", "Boxed");
    ASSERT_TRUE(w.create(FCF_TITLEBAR | FCF_SIZEBORDER, WS_VISIBLE, 0));
    WinSetWindowPos(w.frame(), 0, 0, 0, 800, 400, SWP_SIZE);

    // One field stores the screen width and reaches across the whole bar.
    auto* one = new PolyStatusBar(w.frameWindow(), 0);
    EXPECT_EQ(one->fieldCount(), 1);
    EXPECT_EQ(one->fieldWidth(0), 1024);
    EXPECT_EQ(one->textField(), PolyStatusBar::NoField);
    w.addFrameControl(one);
    const SWP line = posOf(one->window());
    EXPECT_EQ(line.cy, static_cast<LONG>(20 * 1.35)); // needs no menu bar
    EXPECT_EQ(line.cx, posOf(w.window()).cx);
    GrRect r;
    ASSERT_TRUE(one->fieldRect(r, 0));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.corner2.x, line.cx);
    EXPECT_FALSE(one->fieldRect(r, 1));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.corner2.x, 0);

    // Two fields, the first 145 wide: the second from 148 to the right edge.
    auto* two = new PolyStatusBar(w.frameWindow(), 2);
    EXPECT_EQ(two->fieldWidth(1), 512);
    two->setFieldWidth(0, 145);
    two->setNumberField(0);
    two->setTextField(1);
    two->fitFields();
    EXPECT_EQ(two->fieldWidth(0), 145);
    EXPECT_EQ(two->fieldWidth(1), 512);
    w.frameWindow()->deleteChild(one);
    w.addFrameControl(two);
    ASSERT_TRUE(two->fieldRect(r, 1));
    EXPECT_EQ(r.x, 148);
    EXPECT_EQ(r.corner2.x, posOf(two->window()).cx);
}

TEST_F(DecorationsTest, FitFieldsNarrowsTheFirstFieldThatOverflows) {
    struct Case {
        std::vector<int32_t> widths;
        std::vector<int32_t> fitted;
    };
    const Case cases[] = {
        {{145, 512}, {145, 512}},         // fits
        {{600, 600}, {600, 412}},         // s reaches 1212 at the second: narrowed by 188
        {{1100, 50, 50}, {1018, 50, 50}}, // the first overflows; the walk stops
        {{1018, 300}, {1018, 300}},       // s = 1024 exactly: no narrowing, and the walk ends
    };
    for (const Case& c : cases) {
        PolyStatusBar bar(nullptr, static_cast<int>(c.widths.size()));
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            bar.setFieldWidth(static_cast<int>(i), c.widths[i]);
        bar.fitFields();
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(bar.fieldWidth(static_cast<int>(i)), c.fitted[i]) << "case " << c.widths[0];
    }
}

TEST_F(DecorationsTest, PairsAreDrawnOnlyInANumberField) {
    PmWindow w("KvDecorClient", "Pairs");
    ASSERT_TRUE(w.create(FCF_TITLEBAR | FCF_SIZEBORDER, WS_VISIBLE, 0));
    WinSetWindowPos(w.frame(), 0, 0, 0, 800, 400, SWP_SIZE);
    auto* bar = new PolyStatusBar(w.frameWindow(), 2);
    bar->setFieldWidth(0, 145);
    bar->setTextField(1);
    w.addFrameControl(bar);
    pumpWaiting();
    const HWND hwnd = bar->window();
    const ULONG paleGray = headless().pixel(hwnd, 20, 5);
    // The field's inside is pale grey, its box dark grey on the left.
    EXPECT_NE(headless().pixel(hwnd, 4, 10), paleGray);

    // Without number field nothing is drawn: blacken a spot and see that it stays.
    HPS hps = WinGetPS(hwnd);
    RECTL spot{10, 8, 30, 16};
    WinFillRect(hps, &spot, CLR_BLACK);
    WinReleasePS(hps);
    bar->showPair("1.5", "2.5", 5);
    EXPECT_EQ(headless().pixel(hwnd, 20, 12), 0x000000u);

    // With one, the field is cleared and the pair drawn.
    bar->setNumberField(0);
    bar->showNumbers(1500.0, 0.5, 5);
    EXPECT_EQ(headless().pixel(hwnd, 7, 7), paleGray);

    // The text field shows the help text at once.
    bar->showStatusHelp(0, "Ready");
    EXPECT_EQ(std::string(bar->text().text()), "Ready");
}

TEST_F(DecorationsTest, NumbersSwitchToTheScientificFormOutsideATenthToAThousand) {
    EXPECT_EQ(std::string(PolyStatusBar::numberText(1500.0).text()), "1.50E3");
    EXPECT_EQ(std::string(PolyStatusBar::numberText(0.5).text()), "0.50");
    EXPECT_EQ(std::string(PolyStatusBar::numberText(1000.0).text()), "1000.00");
    EXPECT_EQ(std::string(PolyStatusBar::numberText(0.0).text()), "0.0");
    EXPECT_LE(PolyStatusBar::numberText(-1.2345e-300).length(), 15);
}

TEST_F(DecorationsTest, DeletingTheWindowLeavesNoBoundFrame) {
    auto* w = new MenuWindow;
    ASSERT_TRUE(w->create(kMenuFrame, WS_VISIBLE, 0));
    w->statusBar();
    w->clock();
    const HWND frame = w->frame();
    delete w;
    EXPECT_FALSE(WinIsWindow(hab_, frame));
    pumpWaiting();

    // A frame object deleted while its frame lives unbinds it.
    PmWindow other("KvDecorClient", "Other");
    ASSERT_TRUE(other.create(FCF_TITLEBAR, 0, 0));
    other.clock();
    other.setFrameWindow(nullptr);
    EXPECT_EQ(WinQueryWindowPtr(other.frame(), QWP_USER), nullptr);
    WinSendMsg(other.frame(), WM_QUERYFRAMECTLCOUNT, nullptr, nullptr);
    EXPECT_EQ(other.statusBarIfAny(), nullptr);
}

// A frame object of the window's own, as the main window makes one.
class OwnFrame : public FrameWindow {
public:
    int drawItems = 0;
    using FrameWindow::FrameWindow;
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_DRAWITEM) ++drawItems;
        return FrameWindow::windowProc(msg, mp1, mp2);
    }
};

TEST_F(DecorationsTest, AWindowMayPutItsOwnFrameObjectInPlace) {
    MenuWindow w;
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    WinSetWindowPos(w.frame(), 0, 0, 0, 400, 300, SWP_SIZE);
    w.clock();
    auto own = std::make_unique<OwnFrame>(w.frame(), &w);
    OwnFrame* frameObject = own.get();
    w.setFrameWindow(std::move(own));
    EXPECT_EQ(w.frameWindow(), frameObject);
    EXPECT_EQ(w.clockIfAny(), nullptr); // went with the old frame object
    EXPECT_EQ(WinWindowFromID(w.frame(), FID_CLOCK), 0u);
    EXPECT_EQ(WinQueryWindowPtr(w.frame(), QWP_USER), static_cast<PmMinWindow*>(frameObject));

    PmWinBase* bar = w.statusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->owner(), frameObject);
    WinSendMsg(w.frame(), WM_DRAWITEM, MPFROMSHORT(FID_CLIENT), nullptr);
    EXPECT_EQ(frameObject->drawItems, 1);
    WinSendMsg(w.frame(), WM_MENUSELECT, MPFROM2SHORT(DECOR_SAVE, FALSE), nullptr);
    EXPECT_EQ(std::string(static_cast<StatusBar*>(bar)->text().text()), "Save the file.");
}

// A status line whose window cannot be made.
class WindowlessBar : public StatusBar {
public:
    using StatusBar::StatusBar;
    bool createWindow() override { return false; }
};

TEST_F(DecorationsTest, AControlWithoutWindowStillCountsAndTakesItsRoom) {
    MenuWindow w;
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    const HWND frame = w.frame();
    WinSetWindowPos(frame, 0, 0, 0, 400, 300, SWP_SIZE);
    const LONG ownCount = LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    const SWP clientBefore = posOf(w.window());
    auto* bar = new WindowlessBar(w.frameWindow());
    w.addFrameControl(bar);
    EXPECT_EQ(bar->window(), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), ownCount + 1);
    EXPECT_EQ(posOf(w.window()).cy, clientBefore.cy - posOf(WinWindowFromID(frame, FID_MENU)).cy);
    EXPECT_TRUE(w.showStatusHelp(0, "nowhere to show"));
}

// A picture of both kinds of status line and the clock, to be looked at.
TEST_F(DecorationsTest, PictureOfTheDecorations) {
    MenuWindow w;
    ASSERT_TRUE(w.create(kMenuFrame, WS_VISIBLE, 0));
    WinSetWindowPos(w.frame(), HWND_TOP, 20, 400, 500, 200,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE | SWP_SHOW);
    w.statusBar();
    w.clock();
    w.showStatusHelp(DECOR_OPEN, nullptr);

    PmWindow graph("KvDecorClient", "Graph");
    ASSERT_TRUE(graph.create(FCF_TITLEBAR | FCF_SIZEBORDER, WS_VISIBLE, 0));
    WinSetWindowPos(graph.frame(), HWND_TOP, 20, 100, 500, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    auto* bar = new PolyStatusBar(graph.frameWindow(), 2);
    bar->setFieldWidth(0, 145);
    bar->setNumberField(0);
    bar->setTextField(1);
    bar->fitFields();
    graph.addFrameControl(bar);
    pumpWaiting();
    bar->showStatusHelp(0, "Drag to zoom.");
    bar->showNumbers(1500.0, 0.5, 5);

    const std::filesystem::path dir = KALVOR_TEST_OUTPUT_DIR;
    EXPECT_TRUE(headless().savePng(w.frame(), (dir / "decorations_status.png").string()));
    EXPECT_TRUE(headless().savePng(graph.frame(), (dir / "decorations_fields.png").string()));
}

} // namespace
