// The combo box: choosing from the drop-down list by mouse and keyboard, the entry text and its
// notifications, and the pointer reports of its inner windows.

#include <string>

#include "platform/tests/listctl_test.h"
#include "platform/uistyle.h"

namespace {

using ComboBoxTest = ListCtlTest;

// Reads into a zeroed 64-byte buffer, terminator included, which is enough for the short item
// texts these tests compare.
std::string textOf(HWND hwnd) {
    char buf[64] = {};
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

// The drop-down list: the window of the desktop the combo box owns.
HWND dropListOf(HWND combo) {
    // The last owned desktop window enumerated wins; the answer is 0 when the box owns none.
    HWND found = 0;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND h = WinGetNextWindow(e))
        if (WinQueryWindow(h, QW_OWNER) == combo) found = h;
    WinEndEnumWindows(e);
    return found;
}

// Fixture with a drop-down-list box that holds three items at indices 0 to 2, and an empty
// notification record when each test starts.
class DropDownTest : public ComboBoxTest {
protected:
    HWND combo = 0;
    HWND list = 0;
    void SetUp() override {
        ComboBoxTest::SetUp();
        // The box is asked for a height of 150 and gets id 9, the id passed to codes(); the first
        // test shows that the box keeps only its entry's height.
        combo = make(WC_COMBOBOX, CBS_DROPDOWNLIST, 120, 150, 9);
        ASSERT_NE(combo, 0u);
        // LM_INSERTITEM takes a non-const pointer, and LIT_END appends, so the items keep this
        // order.
        for (const char* d : {"A:", "B:", "C:"})
            WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(d));
        // The list is looked up only once the box exists; ASSERT in SetUp ends the test when no
        // list is found.
        list = dropListOf(combo);
        ASSERT_NE(list, 0u);
        // Drops the notifications that creation and insertion made, so each test sees only its
        // own.
        clearEvents();
    }
    void clickButton() {
        RECTL r{};
        WinQueryWindowRect(combo, &r);
        // Five pixels in from the top-right corner: the button end of the entry, which after the
        // shrink is the top of the box.
        POINTL p = screen(combo, r.xRight - 5, r.yTop - 5);
        headless().click(1, p.x, p.y);
        pumpMessages();
    }
};

TEST_F(DropDownTest, KeepsTheEntryHeightAndDropsTheListBelowIt) {
    SWP swp{};
    WinQueryWindowPos(combo, &swp);
    EXPECT_LT(swp.cy, 150);
    // Created at y 10 with height 150, the top is at 160; the shrink to the entry's height moves
    // the bottom edge up, not the top down.
    EXPECT_EQ(swp.y + swp.cy, 10 + 150) << "the top edge stays";
    EXPECT_FALSE(WinIsWindowVisible(list));
    clickButton();
    ASSERT_TRUE(WinIsWindowVisible(list));
    EXPECT_EQ(codes(9), std::vector<USHORT>{CBN_SHOWLIST});
    SWP ls{};
    WinQueryWindowPos(list, &ls);
    POINTL below = screen(combo, 0, 0);
    // The list's top edge meets the box's bottom edge in desktop coordinates, the list being a
    // desktop window.
    EXPECT_EQ(ls.y + ls.cy, below.y);
    EXPECT_EQ(ls.cy, 150 - swp.cy) << "the rest of the height given";
    EXPECT_TRUE(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr));
}

TEST_F(DropDownTest, ChoosingByMouse) {
    clickButton();
    clearEvents();
    SWP ls{};
    WinQueryWindowPos(list, &ls);
    // The second item of the list.
    POINTL p{ls.x + 20, ls.y + ls.cy - 1 - kvui::rowHeight() * 3 / 2};
    // ls.y + ls.cy - 1 is the list's top row of pixels; 1.5 row heights below it is the middle of
    // the second row, B:.
    headless().click(1, p.x, p.y);
    pumpMessages();
    EXPECT_EQ(textOf(combo), "B:");
    EXPECT_EQ(codes(9), (std::vector<USHORT>{CBN_LBSELECT, CBN_EFCHANGE, CBN_ENTER}));
    EXPECT_FALSE(WinIsWindowVisible(list));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), combo) << "the list takes no focus";
}

TEST_F(DropDownTest, AClickOutsideClosesTheListWithoutChoosing) {
    WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    clickButton();
    ASSERT_TRUE(WinIsWindowVisible(list));
    // While open, the list holds the pointer capture, so a click far outside still reaches it and
    // closes it.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), list);
    clearEvents();
    // The point 400, 300 in the owner's coordinates is clear of both the box and its list.
    POINTL far = screen(owner, 400, 300);
    headless().click(1, far.x, far.y);
    pumpMessages();
    EXPECT_FALSE(WinIsWindowVisible(list));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_EQ(textOf(combo), "A:");
    // An empty record: closing without a choice sends nothing.
    EXPECT_TRUE(codes(9).empty());
    // The button opens and closes it again.
    clickButton();
    EXPECT_TRUE(WinIsWindowVisible(list));
    clickButton();
    EXPECT_FALSE(WinIsWindowVisible(list));
}

TEST_F(DropDownTest, ChoosingByKeyboard) {
    WinSetFocus(HWND_DESKTOP, combo);
    WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    EXPECT_EQ(textOf(combo), "A:") << "a programmatic selection shows in the entry";
    clearEvents();
    // With the list closed, Down moves the selection straight from A: to B: and sends no
    // CBN_ENTER.
    headless().virtualKey(VK_DOWN);
    pumpMessages();
    EXPECT_EQ(textOf(combo), "B:");
    EXPECT_EQ(codes(9), (std::vector<USHORT>{CBN_LBSELECT, CBN_EFCHANGE}));

    clearEvents();
    // Alt+Down drops the list; the next Down moves from B: to C:, and Enter takes it and closes
    // the list.
    headless().virtualKey(VK_DOWN, KC_ALT);
    pumpMessages();
    EXPECT_TRUE(WinIsWindowVisible(list));
    headless().virtualKey(VK_DOWN);
    headless().virtualKey(VK_ENTER);
    pumpMessages();
    EXPECT_FALSE(WinIsWindowVisible(list));
    EXPECT_EQ(textOf(combo), "C:");
    EXPECT_EQ(codes(9), (std::vector<USHORT>{CBN_SHOWLIST, CBN_LBSELECT, CBN_EFCHANGE, CBN_ENTER}));

    // Escape closes without choosing.
    headless().virtualKey(VK_F4);
    headless().virtualKey(VK_ESC);
    pumpMessages();
    EXPECT_FALSE(WinIsWindowVisible(list));
    EXPECT_EQ(textOf(combo), "C:");
}

TEST_F(DropDownTest, TextSetByTheProgramNotifiesAndDeleteAllEmptiesIt) {
    WinSetWindowText(combo, "Z:");
    // Read without pumping, so CBN_EFCHANGE arrives within the WinSetWindowText call itself.
    EXPECT_EQ(codes(9), std::vector<USHORT>{CBN_EFCHANGE});
    WinSendMsg(combo, LM_DELETEALL, nullptr, nullptr);
    EXPECT_EQ(textOf(combo), "");
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0);
}

// The inner windows report the pointer to the combo box, which a subclass re-sends with its own
// id; the combo box itself reports to its owner.
std::vector<USHORT> comboPointerIds;
// The procedure WinSubclassWindow handed back; it must be set before comboSubclass sees its first
// message.
PFNWP comboBase = nullptr;
MRESULT comboSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Records the id from the low word of mp1, then passes every message on unchanged.
    if (msg == WM_CONTROLPOINTER) comboPointerIds.push_back(SHORT1FROMMP(mp1));
    return comboBase(hwnd, msg, mp1, mp2);
}

TEST_F(DropDownTest, InnerWindowsReportThePointerToTheComboBox) {
    // The vector is global and outlives each test, so it is emptied here.
    comboPointerIds.clear();
    comboBase = WinSubclassWindow(combo, comboSubclass);
    // Low in the shrunk box, over its entry part.
    POINTL p = screen(combo, 10, 5);
    headless().mouseMove(p.x, p.y);
    pumpMessages();
    EXPECT_EQ(comboPointerIds.size(), 1u) << "from the entry part";
    clickButton();
    SWP ls{};
    WinQueryWindowPos(list, &ls);
    // ls is already in desktop coordinates, the list being a desktop window, so no mapping is
    // needed.
    headless().mouseMove(ls.x + 10, ls.y + 5);
    pumpMessages();
    EXPECT_EQ(comboPointerIds.size(), 2u) << "from the list";
}

TEST_F(ComboBoxTest, DropDownStyleTakesTypedText) {
    HWND combo = make(WC_COMBOBOX, CBS_DROPDOWN, 120, 100, 9);
    WinSetFocus(HWND_DESKTOP, combo);
    clearEvents();
    headless().typeText("ab");
    headless().virtualKey(VK_BACKSPACE);
    headless().typeText("c");
    pumpMessages();
    EXPECT_EQ(textOf(combo), "ac");
    // Four changes: "a", "ab", back to "a", then "ac".
    EXPECT_EQ(codes(9).size(), 4u) << "CBN_EFCHANGE for each change";
}

TEST_F(ComboBoxTest, SimpleStyleShowsItsListBelowTheEntry) {
    HWND combo = make(WC_COMBOBOX, CBS_SIMPLE, 120, 150, 9);
    for (const char* s : {"one", "two"})
        WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s));
    // The simple style's list is a child of the box with id 2, not the owned desktop window of the
    // drop-down styles.
    HWND list = WinWindowFromID(combo, 2);
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(WinIsWindowShowing(list));
    SWP swp{};
    WinQueryWindowPos(combo, &swp);
    EXPECT_EQ(swp.cy, 150) << "keeps its height";
    RECTL r{};
    WinQueryWindowRect(list, &r);
    // The same 1.5-row step down from the top row, in the list's own coordinates, picks "two".
    POINTL p = screen(list, 20, r.yTop - 1 - kvui::rowHeight() * 3 / 2);
    clearEvents();
    headless().click(1, p.x, p.y);
    pumpMessages();
    EXPECT_EQ(textOf(combo), "two");
}

// A script's COMBOBOX statement adds CBS_SIMPLE to the style it names: a drop-down style still
// makes a drop-down box, its list hidden until dropped.
TEST_F(ComboBoxTest, ADropDownStyleWinsOverTheSimpleDefault) {
    // Each drop-down style is tried combined with CBS_SIMPLE, as the script statement makes it.
    for (ULONG style : {CBS_DROPDOWN | CBS_SIMPLE, CBS_DROPDOWNLIST | CBS_SIMPLE}) {
        HWND combo = make(WC_COMBOBOX, style, 120, 150, 9);
        ASSERT_NE(combo, 0u) << style;
        const HWND list = dropListOf(combo);
        ASSERT_NE(list, 0u) << style;
        EXPECT_FALSE(WinIsWindowVisible(list)) << style;
        SWP swp{};
        WinQueryWindowPos(combo, &swp);
        EXPECT_LT(swp.cy, 150) << style;
        WinDestroyWindow(combo);
    }
}

} // namespace
