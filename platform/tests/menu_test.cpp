/*
 * Tests the menu windows of a standard frame through MenuTest, which builds a frame at (100, 100),
 * 400 x 300, with the MENU_MAIN action bar, gives its client the focus and logs the frame's
 * messages. A test drives the menu with headless keys and clicks, pumping messages after each,
 * then reads the frame's log through heard() as menu and command messages in order, queries the
 * bar and its pull-downs with MM_ messages, and samples pixels. Some tests build their own
 * windows: an owner that measures and fills owner-drawn items, a focus window that swallows
 * character keys, and a second frame with an accelerator table. One test compares a screenshot
 * with a stored reference image, using a tolerant pixel difference.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmlist.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/framelog.h"
#include "platform/tests/wm_recorder.h"

namespace {

// What the owner heard of the menu, as (message, item id, flag) in order.
struct Heard {
    // For menu messages id and flag are the low and high words of mp1; for WM_COMMAND, flag is the
    // low word of mp2, the command's source.
    ULONG msg;
    USHORT id;
    USHORT flag;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of Heard.
    bool operator==(const Heard&) const = default;
};

// Found by gtest in this namespace, so a failing comparison prints message names; the three menu
// messages are named here and any other goes through messageName.
void PrintTo(const Heard& h, std::ostream* os) {
    const char* name = h.msg == WM_INITMENU     ? "WM_INITMENU"
                       : h.msg == WM_MENUSELECT ? "WM_MENUSELECT"
                       : h.msg == WM_MENUEND    ? "WM_MENUEND"
                                                : messageName(h.msg);
    *os << name << "(" << h.id << "," << h.flag << ")";
}

// A client that paints itself white, for the picture.
MRESULT paintedClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Filling the update rectangle white gives the client the same look on every run, which the
    // reference picture needs.
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// An owner that measures its owner-drawn menu items 60 x 25 and fills them blue, leaving the
// highlight to the menu; it keeps what it was asked to draw.
std::vector<OWNERITEM> ownerDrawn;
// For WM_MEASUREITEM the width goes back through the item rectangle and the height as the result,
// so the test later finds items 25 high and at least 60 wide.
MRESULT ownerDrawProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_MEASUREITEM) {
        auto* oi = static_cast<OWNERITEM*>(mp2);
        oi->rclItem.xRight = oi->rclItem.xLeft + 60;
        return MRFROMSHORT(25);
    }
    if (msg == WM_DRAWITEM) {
        auto* oi = static_cast<OWNERITEM*>(mp2);
        // The record is copied before drawing so a test can check the item's id, handle and
        // highlight attributes.
        ownerDrawn.push_back(*oi);
        WinFillRect(oi->hps, &oi->rclItem, CLR_BLUE);
        // Returning TRUE reports the item drawn; the pixel checks then see the menu invert the
        // owner's blue for the highlight.
        return reinterpret_cast<MRESULT>(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class MenuTest : public WmTest {
protected:
    HWND frame = 0, client = 0, bar = 0;

    void SetUp() override {
        WmTest::SetUp();
        // Clearing before the frame is built keeps an earlier test's log out of this one.
        clearLog();
        WinRegisterClass(0, "PaintedClient", paintedClientProc, 0, 8);
        // The last error is read here so that an error from registering the class cannot be the
        // one a later WinGetLastError check in a test finds.
        WinGetLastError(0);
        ULONG fcf = kStdFlags;
        // Only a test whose name contains "Reference" gets the white-painting client; every other
        // test gets kRecorder.
        const char* cls =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                        .find("Reference") != std::string::npos
                ? "PaintedClient"
                : kRecorder;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, cls, "Kalvor", 0, 0, MENU_MAIN, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 300,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, client);
        // The bar is looked up by FID_MENU; the ASSERT stops the test if the frame made no menu.
        bar = WinWindowFromID(frame, FID_MENU);
        ASSERT_NE(bar, 0u);
        logWindow(frame);
        // Pumping and then clearing keeps the messages of creation, showing and activation out of
        // what the tests examine.
        pumpMessages();
        clearLog();
        clearReceived();
    }

    // The menu messages the frame got and the commands the client got, in order.
    std::vector<Heard> heard() {
        std::vector<Heard> out;
        for (const auto& m : loggedMessages(frame)) {
            if (m.msg == WM_INITMENU || m.msg == WM_MENUSELECT || m.msg == WM_MENUEND)
                out.push_back({m.msg, SHORT1FROMMP(m.mp1), SHORT2FROMMP(m.mp1)});
            // WM_COMMAND is logged with its source from mp2, so the expected lists can tell menu
            // commands from accelerator commands.
            if (m.msg == WM_COMMAND)
                out.push_back({m.msg, SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2)});
        }
        return out;
    }

    // The centre of an item on the screen.
    POINTL itemCentre(HWND menu, USHORT id) {
        RECTL r{};
        EXPECT_TRUE(
            WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(static_cast<SHORT>(id), FALSE), &r));
        // Integer halves of the item rectangle; a rectangle from x 10 to 51 gives a centre x of
        // 30, before it is mapped to the screen.
        POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
        return p;
    }

    HWND submenu(USHORT id) {
        MENUITEM mi{};
        // TRUE searches the submenus too; if no item has the id, mi stays zeroed and 0 is
        // returned.
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(static_cast<SHORT>(id), TRUE), &mi);
        return mi.hwndSubMenu;
    }

    void key(USHORT vk) {
        headless().virtualKey(vk);
        pumpMessages();
    }
    // Alt with a letter, as the keyboard sends it: Alt down, the letter with Alt, Alt up.
    void altMnemonic(char ch) {
        headless().pressKey(VK_ALT, 56, true);
        headless().key(static_cast<UCHAR>(ch), KC_ALT);
        headless().pressKey(VK_ALT, 56, false);
        pumpMessages();
    }
    void click(POINTL p) {
        // The pointer moves first so the menu sees it over the item before the button goes down.
        headless().mouseMove(p.x, p.y);
        headless().click(1, p.x, p.y);
        pumpMessages();
    }
};

TEST_F(MenuTest, KeyboardF10DownEnterChoosesTheFirstItem) {
    key(VK_F10);
    key(VK_DOWN);
    EXPECT_TRUE(WinIsWindowVisible(submenu(IDM_FILE)));
    key(VK_ENTER);
    // Expected order: File selected on the bar, its pull-down initialised, Open highlighted (flag
    // 0), Open chosen (flag 1), the pull-down ended, then the command with CMDSRC_MENU.
    std::vector<Heard> want{{WM_MENUSELECT, IDM_FILE, 0}, {WM_INITMENU, IDM_FILE, 0},
                            {WM_MENUSELECT, IDM_OPEN, 0}, {WM_MENUSELECT, IDM_OPEN, 1},
                            {WM_MENUEND, IDM_FILE, 0},    {WM_COMMAND, IDM_OPEN, CMDSRC_MENU}};
    EXPECT_EQ(heard(), want);
    EXPECT_FALSE(WinIsWindowVisible(submenu(IDM_FILE)));
    // The command reached the client through the frame.
    auto msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_COMMAND), msgs.end());
    // The keys go to the client again.
    clearReceived();
    // With menu mode over, a plain key must reach the client again rather than the menu.
    headless().key('x');
    pumpMessages();
    msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CHAR), msgs.end());
}

TEST_F(MenuTest, InitMenuCarriesThePulldownWindow) {
    key(VK_F10);
    // Right from File lights IDM_WINDOW, the bar's second item (position 1, as the editing test
    // checks).
    key(VK_RIGHT);
    key(VK_DOWN);
    HWND pull = submenu(IDM_WINDOW);
    bool found = false;
    for (const auto& m : loggedMessages(frame))
        if (m.msg == WM_INITMENU) {
            EXPECT_EQ(SHORT1FROMMP(m.mp1), IDM_WINDOW);
            // WM_INITMENU carries the pull-down's window handle in mp2.
            EXPECT_EQ(HWNDFROMMP(m.mp2), pull);
            found = true;
        }
    EXPECT_TRUE(found);
    // The first Escape closes the pull-down and the second leaves the bar with nothing selected.
    key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(pull));
    key(VK_ESC);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
              static_cast<USHORT>(MIT_NONE));
}

TEST_F(MenuTest, MouseOpensThePulldownAndChoosesAnItem) {
    click(itemCentre(bar, IDM_FILE));
    HWND pull = submenu(IDM_FILE);
    ASSERT_TRUE(WinIsWindowVisible(pull));
    POINTL open = itemCentre(pull, IDM_OPEN);
    // Hovering first lets the pull-down highlight Open, so the sequence matches the keyboard
    // test's.
    headless().mouseMove(open.x, open.y);
    pumpMessages();
    click(open);
    std::vector<Heard> want{{WM_MENUSELECT, IDM_FILE, 0}, {WM_INITMENU, IDM_FILE, 0},
                            {WM_MENUSELECT, IDM_OPEN, 0}, {WM_MENUSELECT, IDM_OPEN, 1},
                            {WM_MENUEND, IDM_FILE, 0},    {WM_COMMAND, IDM_OPEN, CMDSRC_MENU}};
    EXPECT_EQ(heard(), want);
    EXPECT_FALSE(WinIsWindowVisible(pull));
}

TEST_F(MenuTest, DisabledItemsAndARefusingOwnerPostNoCommand) {
    click(itemCentre(bar, IDM_FILE));
    HWND pull = submenu(IDM_FILE);
    // A click on the disabled item must leave the pull-down open and choose nothing.
    click(itemCentre(pull, IDM_QUIT)); // disabled in the script
    EXPECT_TRUE(WinIsWindowVisible(pull));
    WinEnableMenuItem(bar, IDM_QUIT, TRUE);
    // After enabling Quit, the owner refuses the choice, so the pull-down closes but no WM_COMMAND
    // follows.
    setMenuSelectAnswer(false);
    click(itemCentre(pull, IDM_QUIT));
    EXPECT_FALSE(WinIsWindowVisible(pull));
    for (const Heard& h : heard()) EXPECT_NE(h.msg, WM_COMMAND);
    // A click outside every menu ends menu mode without a choice.
    clearLog();
    click(itemCentre(bar, IDM_FILE));
    // The screen point (5, 5) lies outside the frame at (100, 100) and outside every menu.
    click(POINTL{5, 5});
    EXPECT_FALSE(WinIsWindowVisible(pull));
    auto h = heard();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back().msg, WM_MENUEND);
}

TEST_F(MenuTest, AltAloneEntersAndLeavesMenuMode) {
    // Alt alone selects the bar's first item; a second Alt clears it, and the last message is the
    // Window selection with flag 0, so nothing was chosen.
    key(VK_ALT);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_FILE);
    key(VK_RIGHT);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_WINDOW);
    key(VK_ALT);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
              static_cast<USHORT>(MIT_NONE));
    auto h = heard();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), (Heard{WM_MENUSELECT, IDM_WINDOW, 0}));
}

TEST_F(MenuTest, MnemonicsOpenAndChoose) {
    // Alt+W as a single character key opens the Window pull-down; later, inside File's pull-down,
    // a plain 'o' chooses Open.
    headless().key('w', KC_ALT | KC_CHAR);
    pumpMessages();
    EXPECT_TRUE(WinIsWindowVisible(submenu(IDM_WINDOW)));
    key(VK_ESC);
    key(VK_ESC);
    clearLog();
    headless().key('f', KC_ALT | KC_CHAR);
    pumpMessages();
    headless().key('o');
    pumpMessages();
    auto h = heard();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), (Heard{WM_COMMAND, IDM_OPEN, CMDSRC_MENU}));
}

TEST_F(MenuTest, ReleasingTheAltOfAMnemonicKeepsThePullDownOpen) {
    // As the keyboard sends it: Alt goes down, F with Alt, F up, and Alt up once the pull-down
    // holds the keyboard.
    headless().pressKey(VK_ALT, 56, true);
    headless().key('f', KC_ALT | KC_CHAR);
    pumpMessages();
    headless().pressKey(VK_ALT, 56, false);
    pumpMessages();
    EXPECT_TRUE(WinIsWindowVisible(submenu(IDM_FILE)));
    // Alt pressed and released in menu mode leaves it.
    key(VK_ALT);
    EXPECT_FALSE(WinIsWindowVisible(submenu(IDM_FILE)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
              static_cast<USHORT>(MIT_NONE));
}

TEST_F(MenuTest, AltAndAMnemonicOpenTheirPullDownWhileTheBarIsSelected) {
    // Each way of leaving the action bar selected with no pull-down open.
    struct Case {
        const char* name;
        std::function<void()> select;
    };
    // Each case must leave an item of the bar selected with no pull-down showing, and the loop
    // body returns the bar to MIT_NONE so the next case starts unselected.
    const Case cases[] = {
        {"Escape from a pull-down",
         [this] {
             altMnemonic('f');
             key(VK_ESC);
         }},
        {"Alt alone", [this] { key(VK_ALT); }},
        {"F10", [this] { key(VK_F10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        // ASSERT ends the loop at the first case that does not reach the selected-bar state,
        // rather than letting later cases start from a wrong one.
        ASSERT_NE(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
                  static_cast<USHORT>(MIT_NONE));
        ASSERT_FALSE(WinIsWindowVisible(submenu(IDM_FILE)));
        altMnemonic('w');
        EXPECT_TRUE(WinIsWindowVisible(submenu(IDM_WINDOW))) << "open after Alt's release";
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_WINDOW);
        key(VK_ESC);
        key(VK_ESC);
        ASSERT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
                  static_cast<USHORT>(MIT_NONE));
    }
}

TEST_F(MenuTest, AltAloneDeselectsTheBarAndTheNextAltMnemonicOpensItsPullDown) {
    altMnemonic('f');
    key(VK_ESC);
    key(VK_ALT);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)),
              static_cast<USHORT>(MIT_NONE));
    // The keys go to the client again, and Alt with a letter opens that letter's pull-down.
    clearReceived();
    headless().key('x');
    pumpMessages();
    auto msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CHAR), msgs.end());
    altMnemonic('w');
    EXPECT_TRUE(WinIsWindowVisible(submenu(IDM_WINDOW)));
}

TEST_F(MenuTest, MenuMessagesEditItemsAndSearchSubmenus) {
    MENUITEM mi{};
    // With TRUE the search reaches into pull-downs; with FALSE only the bar's own items count, so
    // the FALSE query fails because IDM_RECALL sits in a pull-down.
    ASSERT_TRUE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_RECALL, TRUE), &mi));
    HWND recall = mi.hwndSubMenu;
    ASSERT_NE(recall, 0u);
    EXPECT_TRUE(mi.afStyle & MIS_SUBMENU);
    EXPECT_FALSE(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(IDM_RECALL, FALSE), &mi));

    // For 4360 and 4361 the text is "~1 data.exp" and "~2 data.exp" (id - 4359), and the position
    // returned is 0 and 1 (id - 4360).
    for (USHORT id : {4360, 4361}) {
        MENUITEM add{MIT_END, MIS_TEXT, 0, id, 0, 0};
        std::string text = "~" + std::to_string(id - 4359) + " data.exp";
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(recall, MM_INSERTITEM, &add, text.data())), id - 4360);
    }
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(recall, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
    char buf[40] = {};
    // Text queries and changes sent to the bar find 4361 inside the recall submenu.
    WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(4361, sizeof buf), buf);
    EXPECT_STREQ(buf, "~2 data.exp");
    WinSendMsg(bar, MM_SETITEMTEXT, MPFROMSHORT(4361), const_cast<char*>("~2 other.exp"));
    WinSendMsg(recall, MM_QUERYITEMTEXT, MPFROM2SHORT(4361, sizeof buf), buf);
    EXPECT_STREQ(buf, "~2 other.exp");

    // Deleting without a search does not reach into submenus.
    WinSendMsg(bar, MM_DELETEITEM, MPFROM2SHORT(4360, FALSE), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(recall, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
    WinSendMsg(recall, MM_DELETEITEM, MPFROM2SHORT(4360, FALSE), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(recall, MM_QUERYITEMCOUNT, nullptr, nullptr)), 1);

    // Attributes, searched through the submenus; the pull-down's own item too.
    EXPECT_TRUE(WinIsMenuItemChecked(bar, IDM_CASCADE));
    EXPECT_FALSE(WinIsMenuItemEnabled(bar, IDM_CASCADE));
    WinEnableMenuItem(bar, IDM_CASCADE, TRUE);
    WinCheckMenuItem(bar, IDM_CASCADE, FALSE);
    EXPECT_TRUE(WinIsMenuItemEnabled(bar, IDM_CASCADE));
    EXPECT_FALSE(WinIsMenuItemChecked(bar, IDM_CASCADE));
    WinEnableMenuItem(bar, IDM_WINDOW, FALSE);
    EXPECT_FALSE(WinIsMenuItemEnabled(bar, IDM_WINDOW));
    EXPECT_EQ(SHORT1FROMMR(
                  WinSendMsg(bar, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(IDM_WINDOW, FALSE), nullptr)),
              1);
}

TEST_F(MenuTest, SelectItemHighlightsOpensAndChooses) {
    // Outside menu mode the item shows highlighted, and no pull-down opens.
    EXPECT_FALSE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(999, TRUE), nullptr));
    // Outside menu mode, selecting through the bar only highlights: the item is drawn in the
    // highlight colour and its pull-down stays hidden.
    ASSERT_TRUE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(IDM_WINDOW, FALSE), nullptr));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_WINDOW);
    WinUpdateWindow(frame);
    RECTL r{};
    WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_WINDOW, FALSE), &r);
    const ULONG hilite =
        static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0));
    // A pixel 2 in from the item's left edge, at mid-height, holds the system highlight
    // background.
    EXPECT_EQ(headless().pixel(bar, r.xLeft + 2, (r.yBottom + r.yTop) / 2), hilite);
    EXPECT_FALSE(WinIsWindowVisible(submenu(IDM_WINDOW)));
    WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(MIT_NONE, FALSE), nullptr);
    WinUpdateWindow(frame);
    EXPECT_NE(headless().pixel(bar, r.xLeft + 2, (r.yBottom + r.yTop) / 2), hilite);

    // In menu mode an item of a pull-down opens its way there, as the keyboard would.
    key(VK_F10);
    clearLog();
    // In menu mode, selecting IDM_OPEN through the bar opens File's pull-down and lights Open
    // there, with a WM_MENUSELECT flag of 0.
    ASSERT_TRUE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(IDM_OPEN, TRUE), nullptr));
    HWND pull = submenu(IDM_FILE);
    EXPECT_TRUE(WinIsWindowVisible(pull));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pull, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_OPEN);
    auto h = heard();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back(), (Heard{WM_MENUSELECT, IDM_OPEN, 0}));
    key(VK_ESC);
    key(VK_ESC);

    // Dismissing chooses the item: the owner is asked and the command follows.
    clearLog();
    // The second parameter asks for the item to be chosen as well; the command is posted, so
    // messages are pumped before the log is read.
    ASSERT_TRUE(
        WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROM2SHORT(0, TRUE)));
    pumpMessages();
    h = heard();
    ASSERT_GE(h.size(), 2u);
    // The owner is asked (flag 1) just before the command arrives.
    EXPECT_EQ(h[h.size() - 2], (Heard{WM_MENUSELECT, IDM_OPEN, 1}));
    EXPECT_EQ(h.back(), (Heard{WM_COMMAND, IDM_OPEN, CMDSRC_MENU}));
    EXPECT_FALSE(WinIsWindowVisible(pull));
}

TEST_F(MenuTest, AcceleratorTableOfTheFrameSendsCommands) {
    ULONG fcf = kStdFlags | FCF_ACCELTABLE;
    HWND client2 = 0;
    // A second frame, separate from the fixture's, whose FCF_ACCELTABLE gives it an accelerator
    // table.
    HWND frame2 =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Keys", 0, 0, MENU_MAIN, &client2);
    ASSERT_NE(frame2, 0u);
    WinSetWindowPos(frame2, HWND_TOP, 50, 50, 300, 200,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, client2);
    HACCEL table = WinQueryAccelTable(0, frame2);
    ASSERT_NE(table, 0u);
    // With no buffer the copy returns the table's size, here the header plus four ACCEL entries.
    EXPECT_EQ(WinCopyAccelTable(table, nullptr, 0),
              offsetof(ACCELTABLE, aaccel) + 4 * sizeof(ACCEL));
    logWindow(frame2);
    auto commands = [&] {
        std::vector<Heard> out;
        for (const auto& m : loggedMessages(frame2))
            if (m.msg == WM_COMMAND || m.msg == WM_SYSCOMMAND)
                out.push_back({m.msg, SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2)});
        return out;
    };
    clearLog();
    // Ctrl+O: the case of the letter does not count with Ctrl.
    headless().key('O', KC_CTRL); // the case does not count with Ctrl
    headless().key('t', KC_ALT);
    headless().key('t');          // no Alt: an ordinary key
    // The first F3 gives no command because the item is disabled; the F3 after enabling IDM_QUIT
    // gives one.
    headless().virtualKey(VK_F3); // its item is disabled
    pumpMessages();
    WinEnableMenuItem(WinWindowFromID(frame2, FID_MENU), IDM_QUIT, TRUE);
    headless().virtualKey(VK_F3);
    pumpMessages();
    std::vector<Heard> want{{WM_COMMAND, IDM_OPEN, CMDSRC_ACCELERATOR},
                            {WM_COMMAND, IDM_TILE, CMDSRC_ACCELERATOR},
                            {WM_COMMAND, IDM_QUIT, CMDSRC_ACCELERATOR}};
    // Three commands, all with CMDSRC_ACCELERATOR; the plain 't' and the first F3 produce none.
    EXPECT_EQ(commands(), want);
    auto msgs = messagesOf(client2);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_COMMAND), msgs.end());

    // Shift+F9 is a system command: the frame minimises.
    headless().virtualKey(VK_F9, KC_SHIFT);
    pumpMessages();
    EXPECT_TRUE(WinQueryWindowULong(frame2, QWL_STYLE) & WS_MINIMIZED);
    WinDestroyWindow(frame2);
    // Destroying the table fails because it was destroyed with its frame.
    EXPECT_FALSE(WinDestroyAccelTable(table)); // it went with its frame
}

TEST_F(MenuTest, AcceleratorTablesMadeByTheProgramTranslateMessages) {
    EXPECT_EQ(WinLoadAccelTable(0, 0, 999), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_RESOURCE_NOT_FOUND);
    // A one-entry table: Ctrl+F1 as a virtual key with AF_HELP, which should turn into WM_HELP
    // carrying command 77.
    ACCELTABLE t{1, 437, {{AF_VIRTUALKEY | AF_CONTROL | AF_HELP, VK_F1, 77}}};
    HACCEL h = WinCreateAccelTable(0, &t);
    ASSERT_NE(h, 0u);
    QMSG q{client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL), MPFROM2SHORT(0, VK_F1), 0, {}, 0};
    // With no window or queue table yet, translation leaves the message as it is and fails.
    EXPECT_FALSE(WinTranslateAccel(0, client, 0, &q)); // nobody has the table yet
    // A null window handle makes this the queue's table, which the next translation finds without
    // being given it.
    ASSERT_TRUE(WinSetAccelTable(0, h, 0));            // the queue's table
    EXPECT_TRUE(WinTranslateAccel(0, client, 0, &q));
    EXPECT_EQ(q.msg, WM_HELP);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 77);
    QMSG up{
        client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL | KC_KEYUP), MPFROM2SHORT(0, VK_F1), 0,
        {},     0};
    // A key release is not translated even when the table is passed directly.
    EXPECT_FALSE(WinTranslateAccel(0, client, h, &up));
    EXPECT_TRUE(WinDestroyAccelTable(h));
    // Once destroyed, the queue no longer has a table.
    EXPECT_EQ(WinQueryAccelTable(0, 0), 0u);
}

TEST_F(MenuTest, OwnerDrawnAndBitmapItemsAreMeasuredAndDrawn) {
    WinRegisterClass(0, "OwnerDrawOwner", ownerDrawProc, 0, 8);
    HWND owner = WinCreateWindow(HWND_DESKTOP, "OwnerDrawOwner", "", WS_VISIBLE, 600, 400, 100, 100,
                                 0, HWND_TOP, 1, nullptr, nullptr);
    // A menu owned by the drawing window, holding an owner-drawn item 601 with handle 42, a bitmap
    // item 602 and a text item 603.
    HWND menu = WinCreateMenu(HWND_DESKTOP, 0, owner, 500);
    ASSERT_NE(menu, 0u);
    MENUITEM drawn{MIT_END, MIS_OWNERDRAW, 0, 601, 0, 42};
    WinSendMsg(menu, MM_INSERTITEM, &drawn, nullptr);
    // A red bitmap of 20 x 10 pixels (rows of blue, green, red bytes, padded to 4 bytes).
    BITMAPINFOHEADER2 header{sizeof(BITMAPINFOHEADER2), 20, 10, 1, 24};
    // Each row is 20 pixels of 3 bytes, 60 bytes, already a multiple of 4; setting every third
    // byte from index 2 sets each pixel's red byte.
    std::vector<BYTE> pixels(60 * 10, 0);
    for (size_t i = 2; i < pixels.size(); i += 3) pixels[i] = 0xFF;
    HBITMAP red = GpiCreateBitmap(0, &header, CBM_INIT, pixels.data(), nullptr);
    ASSERT_NE(red, 0u);
    MENUITEM bitmap{MIT_END, MIS_BITMAP, 0, 602, 0, red};
    WinSendMsg(menu, MM_INSERTITEM, &bitmap, nullptr);
    MENUITEM text{MIT_END, MIS_TEXT, 0, 603, 0, 0};
    WinSendMsg(menu, MM_INSERTITEM, &text, const_cast<char*>("~Text"));

    ownerDrawn.clear();
    ASSERT_TRUE(WinPopupMenu(owner, owner, menu, 10, 90, 0, PU_KEYBOARD)); // the first item lit
    pumpMessages();
    WinUpdateWindow(menu);
    RECTL r1{}, r2{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(601, FALSE), &r1);
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(602, FALSE), &r2);
    EXPECT_EQ(r1.yTop - r1.yBottom, 25);
    // The bitmap is 10 high, so the item is 14 high with two pixels on each side.
    EXPECT_EQ(r2.yTop - r2.yBottom, 14); // the bitmap and two pixels around it
    EXPECT_GE(r1.xRight - r1.xLeft, 60);
    ASSERT_FALSE(ownerDrawn.empty());
    const OWNERITEM& lit = ownerDrawn.back();
    EXPECT_EQ(lit.idItem, 601);
    EXPECT_EQ(lit.hItem, 42u);
    EXPECT_EQ(lit.hwnd, menu);
    EXPECT_TRUE(lit.fsAttribute & MIA_HILITED);
    EXPECT_FALSE(lit.fsAttributeOld & MIA_HILITED);
    // The owner's blue, inverted by the menu for the highlight; the bitmap in red.
    const LONG mid1 = (r1.yBottom + r1.yTop) / 2, mid2 = (r2.yBottom + r2.yTop) / 2;
    // The owner's blue 0x0000FF, inverted for the highlight, reads 0xFFFF00; the unlit bitmap
    // stays red.
    EXPECT_EQ(headless().pixel(menu, r1.xLeft + 5, mid1), 0xFFFF00u);
    EXPECT_EQ(headless().pixel(menu, r2.xLeft + 25, mid2), 0xFF0000u);

    key(VK_DOWN); // the bitmap lit: shown inverted
    WinUpdateWindow(menu);
    // With the highlight on the bitmap, the owner item is back to blue and the red bitmap inverts
    // to 0x00FFFF.
    EXPECT_EQ(headless().pixel(menu, r1.xLeft + 5, mid1), 0x0000FFu);
    EXPECT_EQ(headless().pixel(menu, r2.xLeft + 25, mid2), 0x00FFFFu);
    key(VK_ESC);
    WinDestroyWindow(menu);
    WinDestroyWindow(owner);
    GpiDeleteBitmap(red);

    // A frame's menus ask the client, through the frame.
    ULONG fcf = kStdFlags;
    HWND drawClient = 0;
    // The client is the drawing class, so measuring and drawing for the frame's pull-downs reach
    // it through the frame.
    HWND drawFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "OwnerDrawOwner", "Drawn", 0, 0,
                                        MENU_MAIN, &drawClient);
    ASSERT_NE(drawFrame, 0u);
    WinSetWindowPos(drawFrame, HWND_TOP, 100, 100, 300, 200,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, drawClient);
    HWND fileMenu = 0;
    {
        MENUITEM file{};
        WinSendMsg(WinWindowFromID(drawFrame, FID_MENU), MM_QUERYITEM,
                   MPFROM2SHORT(IDM_FILE, FALSE), &file);
        fileMenu = file.hwndSubMenu;
    }
    // An owner-drawn item appended to File's pull-down; F10 and Down then open that pull-down so
    // the item is drawn.
    MENUITEM extra{MIT_END, MIS_OWNERDRAW, 0, 4400, 0, 0};
    WinSendMsg(fileMenu, MM_INSERTITEM, &extra, nullptr);
    ownerDrawn.clear();
    key(VK_F10);
    key(VK_DOWN);
    WinUpdateWindow(fileMenu);
    ASSERT_FALSE(ownerDrawn.empty());
    EXPECT_EQ(ownerDrawn.back().hwnd, fileMenu);
    EXPECT_EQ(ownerDrawn.back().idItem, 4400);
    key(VK_ESC);
    key(VK_ESC);
    WinDestroyWindow(drawFrame);

    // A template's bitmap item names its bitmap resource.
    HWND loaded = WinLoadMenu(HWND_DESKTOP, 0, MENU_POPUP);
    MENUITEM mi{};
    // Item 32806 of the MENU_POPUP template is a bitmap item whose handle is a bitmap 4 pixels
    // wide.
    ASSERT_TRUE(WinSendMsg(loaded, MM_QUERYITEM, MPFROM2SHORT(32806, FALSE), &mi));
    EXPECT_TRUE(mi.afStyle & MIS_BITMAP);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(mi.hItem, &info));
    EXPECT_EQ(info.cx, 4u);
    RECTL r{};
    WinSendMsg(loaded, MM_QUERYITEMRECT, MPFROM2SHORT(32806, FALSE), &r);
    // As with the drawn bitmap, the item is the bitmap's height plus 4.
    EXPECT_EQ(r.yTop - r.yBottom, static_cast<LONG>(info.cy) + 4);
    WinDestroyWindow(loaded);
}

TEST_F(MenuTest, SystemMenuCloseClosesTheFrame) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_NE(sys, 0u);
    click(itemCentre(sys, SC_SYSMENU));
    MENUITEM mi{};
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(static_cast<SHORT>(SC_SYSMENU), FALSE), &mi);
    ASSERT_TRUE(WinIsWindowVisible(mi.hwndSubMenu));
    // Choosing Close must send WM_SYSCOMMAND SC_CLOSE and WM_CLOSE to the frame, and WM_CLOSE must
    // also reach the client.
    click(itemCentre(mi.hwndSubMenu, SC_CLOSE));
    bool sysCommand = false, close = false;
    for (const auto& m : loggedMessages(frame)) {
        sysCommand |= m.msg == WM_SYSCOMMAND && SHORT1FROMMP(m.mp1) == SC_CLOSE;
        close |= m.msg == WM_CLOSE;
    }
    EXPECT_TRUE(sysCommand);
    EXPECT_TRUE(close);
    auto msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CLOSE), msgs.end());
}

TEST_F(MenuTest, HighlightedDisabledItemKeepsALegibleBackground) {
    HWND pull = submenu(IDM_FILE);
    ASSERT_NE(pull, 0u);
    WinEnableMenuItem(pull, IDM_OPEN, FALSE);
    key(VK_F10);
    key(VK_DOWN); // the pull-down opens with its first item, the disabled one, highlighted
    ASSERT_EQ(SHORT1FROMMR(WinSendMsg(pull, MM_QUERYSELITEMID, nullptr, nullptr)), IDM_OPEN);
    WinUpdateWindow(pull);
    RECTL r{};
    WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(IDM_OPEN, FALSE), &r);
    const ULONG hilite =
        static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0));
    const ULONG menuBg = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENU, 0));
    const LONG mid = (r.yBottom + r.yTop) / 2;
    // Three pixels in, the disabled item keeps the plain menu colour, while its left edge carries
    // the highlight colour as an outline.
    EXPECT_EQ(headless().pixel(pull, r.xLeft + 3, mid), menuBg); // no selection fill
    EXPECT_EQ(headless().pixel(pull, r.xLeft, mid), hilite);     // but its outline
    // An enabled item still shows the selection colour.
    key(VK_DOWN);
    const USHORT next = SHORT1FROMMR(WinSendMsg(pull, MM_QUERYSELITEMID, nullptr, nullptr));
    ASSERT_NE(next, IDM_OPEN);
    WinUpdateWindow(pull);
    WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(next, FALSE), &r);
    EXPECT_EQ(headless().pixel(pull, r.xLeft + 3, (r.yBottom + r.yTop) / 2), hilite);
    key(VK_ESC);
    key(VK_ESC);
}

TEST_F(MenuTest, SystemMenuOffersWhatTheFramesStateAllows) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_NE(sys, 0u);
    MENUITEM mi{};
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(static_cast<SHORT>(SC_SYSMENU), FALSE), &mi);
    // Opens the system menu with a click, reads the enabled state of Restore, Move, Size, Minimize
    // and Maximize in that order, then leaves with two Escapes.
    const auto enabledOnOpening = [&] {
        click(itemCentre(sys, SC_SYSMENU));
        std::array<bool, 5> on{};
        int i = 0;
        for (USHORT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
            on[i++] = WinIsMenuItemEnabled(mi.hwndSubMenu, id);
        key(VK_ESC);
        key(VK_ESC);
        return on;
    };
    EXPECT_EQ(enabledOnOpening(), (std::array<bool, 5>{false, true, true, true, true}));
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    pumpMessages();
    // Once maximised, Restore and Minimize are enabled while Move, Size and Maximize are not.
    EXPECT_EQ(enabledOnOpening(), (std::array<bool, 5>{true, false, false, true, false}));
}

TEST_F(MenuTest, SystemMenuMoveAndSizeTrackTheKeyboard) {
    auto place = [&] {
        SWP p{};
        WinQueryWindowPos(frame, &p);
        return std::array<LONG, 4>{p.x, p.y, p.cx, p.cy};
    };
    // Move, chosen in the system menu: arrows move the frame, Enter keeps the place.
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    click(itemCentre(sys, SC_SYSMENU));
    MENUITEM mi{};
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(static_cast<SHORT>(SC_SYSMENU), FALSE), &mi);
    click(itemCentre(mi.hwndSubMenu, SC_MOVE));
    // Each plain arrow moves 8 pixels and Ctrl+Left moves 1: x is 100 + 16 - 1 = 115, and y is 100
    // + 8 = 108.
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_UP);
    headless().virtualKey(VK_LEFT, KC_CTRL); // one pixel
    pumpMessages();
    key(VK_ENTER);
    EXPECT_EQ(place(), (std::array<LONG, 4>{115, 108, 400, 300}));
    // The keys reach the client again.
    clearReceived();
    headless().key('x');
    pumpMessages();
    auto msgs = messagesOf(client);
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_CHAR), msgs.end());

    // Size (Alt+F8): the first arrow takes the edge it points at, the next ones move it.
    headless().virtualKey(VK_F8, KC_ALT);
    pumpMessages();
    key(VK_RIGHT);
    key(VK_DOWN);
    key(VK_UP); // the bottom edge back up
    key(VK_DOWN);
    // The right edge ends 8 out (cx 408) and the bottom 8 lower (y 100, cy 308), while the top
    // stays at 108 + 300 = 100 + 308 = 408.
    EXPECT_EQ(place(), (std::array<LONG, 4>{115, 100, 408, 308}));
    key(VK_ESC); // back to where it was
    EXPECT_EQ(place(), (std::array<LONG, 4>{115, 108, 400, 300}));

    // A maximised frame is not moved.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_MAXIMIZE)), nullptr);
    const auto maximised = place();
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_MOVE)), nullptr);
    key(VK_RIGHT);
    EXPECT_EQ(place(), maximised);
}

TEST_F(MenuTest, LoadMenuFailsForAMissingTemplate) {
    EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, 0, 999), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_RESOURCE_NOT_FOUND);
}

TEST_F(MenuTest, PopupMenuCommandsGoToItsOwner) {
    HWND popup = WinLoadMenu(HWND_DESKTOP, 0, MENU_POPUP);
    ASSERT_NE(popup, 0u);
    // A loaded pop-up starts hidden until WinPopupMenu shows it.
    EXPECT_FALSE(WinIsWindowVisible(popup));
    logWindow(client);
    ASSERT_TRUE(WinPopupMenu(client, client, popup, 50, 200, 0,
                             PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 |
                                 PU_KEYBOARD));
    EXPECT_TRUE(WinIsWindowVisible(popup));
    // The owner heard WM_INITMENU with the pop-up's id and window before it showed.
    int inits = 0;
    for (const auto& m : loggedMessages(client))
        if (m.msg == WM_INITMENU) {
            ++inits;
            EXPECT_EQ(SHORT1FROMMP(m.mp1), MENU_POPUP);
            EXPECT_EQ(HWNDFROMMP(m.mp2), popup);
        }
    // WM_INITMENU arrives exactly once, with the pop-up's id and window, before the pop-up shows.
    EXPECT_EQ(inits, 1);
    click(itemCentre(popup, 32805));
    EXPECT_FALSE(WinIsWindowVisible(popup));
    bool command = false;
    for (const auto& m : loggedMessages(client))
        command |= m.msg == WM_COMMAND && SHORT1FROMMP(m.mp1) == 32805;
    EXPECT_TRUE(command);

    // Escape closes it with WM_MENUEND and no command.
    clearLog();
    // Shown again with the keyboard flag only, so Escape closes it.
    WinPopupMenu(client, client, popup, 50, 200, 0, PU_KEYBOARD);
    key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(popup));
    bool ended = false;
    for (const auto& m : loggedMessages(client)) {
        ended |= m.msg == WM_MENUEND;
        EXPECT_NE(m.msg, WM_COMMAND);
    }
    EXPECT_TRUE(ended);

    // Near the screen's corner the constraints keep it whole on the screen; without them it
    // hangs over the edge.
    auto placed = [&](LONG x, LONG y, ULONG fs) {
        WinPopupMenu(HWND_DESKTOP, client, popup, x, y, 0, fs | PU_KEYBOARD);
        SWP p{};
        WinQueryWindowPos(popup, &p);
        key(VK_ESC);
        return p;
    };
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    // At five pixels from the right edge of the screen the constraints pull the pop-up in so its
    // right edge meets the screen's edge and its bottom is 0; without them it runs past both.
    SWP p = placed(cxs - 5, 5, PU_HCONSTRAIN | PU_VCONSTRAIN);
    EXPECT_EQ(p.x + p.cx, cxs);
    EXPECT_EQ(p.y, 0);
    p = placed(cxs - 5, 5, 0);
    EXPECT_GT(p.x + p.cx, cxs);
    EXPECT_LT(p.y, 0);
    // PU_POSITIONONITEM puts the item at the point, PU_SELECTITEM lights it.
    WinPopupMenu(HWND_DESKTOP, client, popup, 300, 300, 32805,
                 PU_POSITIONONITEM | PU_SELECTITEM | PU_KEYBOARD);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(popup, MM_QUERYSELITEMID, nullptr, nullptr)), 32805);
    POINTL centre = itemCentre(popup, 32805);
    EXPECT_NEAR(centre.y, 300, 1);
    key(VK_ESC);
}

// Fraction of pixels whose channels differ by more than tolerance.
double imageDifference(const std::string& a, const std::string& b, int tolerance) {
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    // 1.0 stays the result when either file fails to load or the sizes differ, so such a case
    // fails the test's limit.
    double result = 1.0;
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
        cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb)) {
        cairo_surface_flush(sa);
        cairo_surface_flush(sb);
        int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
        long differing = 0;
        for (int y = 0; y < h; ++y) {
            // Rows are reached through the stride, which may be longer than the width in pixels.
            auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sa) +
                                                         y * cairo_image_surface_get_stride(sa));
            auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sb) +
                                                         y * cairo_image_surface_get_stride(sb));
            for (int x = 0; x < w; ++x)
                for (int s = 0; s < 24; s += 8)
                    if (std::abs(static_cast<int>((ra[x] >> s) & 0xFF) -
                                 static_cast<int>((rb[x] >> s) & 0xFF)) > tolerance) {
                        ++differing;
                        // A pixel counts once however many of its channels differ.
                        break;
                    }
        }
        result = static_cast<double>(differing) / (static_cast<double>(w) * h);
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return result;
}

TEST_F(MenuTest, FrameWithOpenMenuLooksLikeTheReference) {
    // Open is checked so the picture includes a check mark; F10 and Down open File and the second
    // Down lights its next item.
    WinCheckMenuItem(bar, IDM_OPEN, TRUE);
    key(VK_F10);
    key(VK_DOWN);
    key(VK_DOWN);
    pumpMessages();
    std::string out = ::testing::TempDir() + "frame_menu.png";
    ASSERT_TRUE(headless().savePng(HWND_DESKTOP, out));
    // If the environment variable is set, the screenshot is also saved to the path it names.
    if (const char* keep = std::getenv("KALVOR_KEEP_PNG")) headless().savePng(HWND_DESKTOP, keep);
    std::string reference = std::string(KALVOR_TEST_DATA_DIR) + "/frame_menu.png";
    // Font rendering may differ a little between machines.
    EXPECT_LT(imageDifference(out, reference, 48), 0.02);
    key(VK_ESC);
    key(VK_ESC);
}

} // namespace

namespace {

// A focus window that takes every character key, as an entry field does; it leaves the others.
std::vector<MPARAM> keysTaken;
MRESULT greedyKeysProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const USHORT kc = SHORT1FROMMP(mp1);
    // Keys with a virtual key code, and keys without a character, go to the default procedure.
    if (msg == WM_CHAR && (kc & KC_CHAR) && !(kc & KC_VIRTUALKEY)) {
        // Only key presses are recorded, but releases are taken too, so none of a character key's
        // messages gets past the field.
        if (!(kc & KC_KEYUP)) keysTaken.push_back(mp2);
        return reinterpret_cast<MRESULT>(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(MenuTest, AcceleratorKeysBecomeCommandsBeforeTheFocusWindowSeesThem) {
    WinRegisterClass(0, "GreedyKeys", greedyKeysProc, 0, 8);
    ULONG fcf = kStdFlags | FCF_ACCELTABLE;
    HWND client2 = 0;
    HWND frame2 =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Keys", 0, 0, MENU_MAIN, &client2);
    ASSERT_NE(frame2, 0u);
    WinSetWindowPos(frame2, HWND_TOP, 50, 50, 300, 200,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    HWND field = WinCreateWindow(client2, "GreedyKeys", "", WS_VISIBLE, 10, 10, 100, 20, client2,
                                 HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(field, 0u);
    WinSetFocus(HWND_DESKTOP, field);
    pumpMessages();
    logWindow(frame2);
    clearLog();
    keysTaken.clear();

    // Ctrl+O is in the frame's table, so it must become a command before the field sees it; 'x'
    // matches no accelerator and goes to the field.
    headless().key('O', KC_CTRL); // the frame's table has Ctrl+O
    headless().key('x');          // no accelerator: the field's
    // Alt held around an accelerator: its release is no lone Alt and starts no menu mode.
    headless().pressKey(VK_ALT, 56, true);
    headless().key('t', KC_ALT);
    headless().pressKey(VK_ALT, 56, false);
    pumpMessages();

    std::vector<Heard> commands;
    for (const auto& m : loggedMessages(frame2))
        if (m.msg == WM_COMMAND)
            commands.push_back({m.msg, SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2)});
    std::vector<Heard> want{{WM_COMMAND, IDM_OPEN, CMDSRC_ACCELERATOR},
                            {WM_COMMAND, IDM_TILE, CMDSRC_ACCELERATOR}};
    EXPECT_EQ(commands, want);
    // Only 'x' gets through: Ctrl+O and Alt+T were turned into commands first.
    ASSERT_EQ(keysTaken.size(), 1u) << "only the ordinary key reaches the focus window";
    EXPECT_EQ(SHORT1FROMMP(keysTaken[0]), 'x');
    HWND bar2 = WinWindowFromID(frame2, FID_MENU);
    // The Alt released around the accelerator did not select anything on the bar.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar2, MM_QUERYSELITEMID, nullptr, nullptr)),
              static_cast<USHORT>(MIT_NONE));

    // In menu mode the keys belong to the menu: Ctrl+O there is no accelerator.
    WinSendMsg(bar2, MM_STARTMENUMODE, MPFROMSHORT(FALSE), nullptr);
    pumpMessages();
    clearLog();
    headless().key('O', KC_CTRL);
    pumpMessages();
    for (const auto& m : loggedMessages(frame2))
        EXPECT_NE(m.msg, WM_COMMAND) << "no command in menu mode";
    // Two Escapes leave menu mode before the frame is destroyed.
    headless().virtualKey(VK_ESC);
    headless().virtualKey(VK_ESC);
    pumpMessages();
    WinDestroyWindow(frame2);
}

} // namespace
