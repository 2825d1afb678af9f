// The value set: items of each kind, selection by program, mouse and keys, and the notifications
// (VN_SELECT, VN_ENTER, VN_INITDRAG).

#include "platform/tests/listctl_test.h"

namespace {

// Fixture for a 4 x 4 RGB value set with item borders, 160 x 160 and id 80; each test starts with
// every cell filled and no notifications recorded.
class ValueSetTest : public ListCtlTest {
protected:
    HWND vs = 0;
    void SetUp() override {
        ListCtlTest::SetUp();
        // Four rows and four columns; rows and columns are numbered from 1 in every message below.
        VSCDATA cd{sizeof(VSCDATA), 4, 4};
        vs = make(WC_VALUESET, VS_RGB | VS_ITEMBORDER, 160, 160, 80, &cd);
        ASSERT_NE(vs, 0u);
        // Cell (r, c) holds 0x100000 * r + 0x10 * c, so (2, 3) is 0x200030 and (3, 4) is 0x300040,
        // the values the first test reads back.
        for (SHORT r = 1; r <= 4; ++r)
            for (SHORT c = 1; c <= 4; ++c)
                WinSendMsg(vs, VM_SETITEM, MPFROM2SHORT(r, c), MPFROMLONG(0x100000 * r + 0x10 * c));
        // Filling the cells must not leave events behind, or the counts in the tests would be off.
        clearEvents();
    }
    // Centre of a cell on the screen (cells are 39 x 39 in a 160 x 160 set).
    POINTL cell(int r, int c) { return screen(vs, 1 + 39 * (c - 1) + 20, 159 - 39 * (r - 1) - 20); }
    // Focus notifications are dropped because a click also moves the focus; what is left is the
    // VN_SELECT, VN_ENTER and VN_INITDRAG traffic the tests count.
    std::vector<OwnerEvent> controls() const {
        std::vector<OwnerEvent> out;
        for (const OwnerEvent& e : ownerEvents())
            if (e.msg == WM_CONTROL && e.code != VN_SETFOCUS && e.code != VN_KILLFOCUS)
                out.push_back(e);
        return out;
    }
};

TEST_F(ValueSetTest, ItemsAndProgrammaticSelection) {
    EXPECT_EQ(LONGFROMMR(WinSendMsg(vs, VM_QUERYITEM, MPFROM2SHORT(2, 3), nullptr)), 0x200030);
    // Row 5 lies outside the four rows and answers null, as does row 0 in the next line.
    EXPECT_EQ(WinSendMsg(vs, VM_QUERYITEM, MPFROM2SHORT(5, 1), nullptr), nullptr);
    EXPECT_FALSE(WinSendMsg(vs, VM_SETITEM, MPFROM2SHORT(0, 1), MPFROMLONG(1)));
    EXPECT_EQ(WinSendMsg(vs, VM_QUERYSELECTEDITEM, nullptr, nullptr), nullptr) << "none yet";

    // A selection by program still notifies the owner, with the row in the low and the column in
    // the high short of mp2.
    EXPECT_TRUE(WinSendMsg(vs, VM_SELECTITEM, MPFROM2SHORT(2, 2), nullptr));
    MRESULT sel = WinSendMsg(vs, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), 2);
    EXPECT_EQ(SHORT2FROMMR(sel), 2);
    auto c = controls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].id, 80);
    EXPECT_EQ(c[0].code, VN_SELECT);
    EXPECT_EQ(SHORT1FROMMP(c[0].mp2), 2);
    EXPECT_EQ(SHORT2FROMMP(c[0].mp2), 2);

    // The cell shows its colour.
    WinUpdateWindow(vs);
    // Cell (3, 4) centres at x = 1 + 39 * 3 + 20 = 138 and y = 159 - 39 * 2 - 20 = 61 in the set;
    // it is mapped to the screen and back to read the pixel.
    POINTL p = cell(3, 4);
    POINTL local{p.x, p.y};
    WinMapWindowPoints(HWND_DESKTOP, vs, &local, 1);
    EXPECT_EQ(headless().pixel(vs, local.x, local.y), 0x300040u);
}

TEST_F(ValueSetTest, MouseKeysAndEnter) {
    POINTL p = cell(3, 1);
    headless().click(1, p.x, p.y);
    pumpMessages();
    MRESULT sel = WinSendMsg(vs, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), 3);
    EXPECT_EQ(SHORT2FROMMR(sel), 1);
    // From (3, 1), right goes to (3, 2) and up to (2, 2), since rows count down from the top; each
    // move sends its own VN_SELECT.
    headless().virtualKey(VK_RIGHT);
    headless().virtualKey(VK_UP);
    headless().virtualKey(VK_ENTER);
    pumpMessages();
    auto c = controls();
    // One VN_SELECT for the click, one per arrow key, then VN_ENTER for (2, 2).
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].code, VN_SELECT);
    EXPECT_EQ(c[2].code, VN_SELECT);
    EXPECT_EQ(c[3].code, VN_ENTER);
    EXPECT_EQ(SHORT1FROMMP(c[3].mp2), 2);
    EXPECT_EQ(SHORT2FROMMP(c[3].mp2), 2);

    clearEvents();
    p = cell(4, 4);
    // Two clicks on one cell whose fourth arguments differ by only 100 make a double click; only
    // the last of the three events is pinned as VN_ENTER.
    headless().click(1, p.x, p.y, 5000);
    headless().click(1, p.x, p.y, 5100);
    pumpMessages();
    c = controls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].code, VN_ENTER) << "double click";
}

TEST_F(ValueSetTest, DragButtonOnADraggableItemInitiatesADrag) {
    WinSendMsg(vs, VM_SETITEMATTR, MPFROM2SHORT(1, 2), MPFROM2SHORT(VIA_DRAGGABLE, TRUE));
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(vs, VM_QUERYITEMATTR, MPFROM2SHORT(1, 2), nullptr)) &
                VIA_DRAGGABLE);
    // Not draggable: nothing.
    POINTL p = cell(1, 1);
    // With button 2 on a cell not marked draggable, neither the press nor the move sends any
    // notification.
    headless().mouseDown(2, p.x, p.y);
    headless().mouseMove(p.x + 10, p.y);
    headless().mouseUp(2, p.x + 10, p.y);
    pumpMessages();
    EXPECT_TRUE(controls().empty());

    p = cell(1, 2);
    // On the draggable cell a 10 pixel move is enough to start the drag, reported with the set's
    // handle and the cell.
    headless().mouseDown(2, p.x, p.y);
    headless().mouseMove(p.x + 10, p.y - 10);
    pumpMessages();
    auto c = controls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, VN_INITDRAG);
    EXPECT_EQ(c[0].drag.hwnd, vs);
    EXPECT_EQ(c[0].drag.usRow, 1);
    EXPECT_EQ(c[0].drag.usColumn, 2);
    headless().mouseUp(2, p.x + 10, p.y - 10);
    pumpMessages();
}

TEST_F(ValueSetTest, TextItemsAnswerIntoABuffer) {
    VSCDATA cd{sizeof(VSCDATA), 1, 2};
    HWND text = make(WC_VALUESET, VS_TEXT, 100, 30, 81, &cd);
    WinSendMsg(text, VM_SETITEM, MPFROM2SHORT(1, 2), const_cast<char*>("Dashed"));
    char buf[4];
    VSTEXT t{buf, sizeof buf};
    // The answer is the full length 6, while the 4 byte buffer gets only the first three
    // characters and the terminator.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(text, VM_QUERYITEM, MPFROM2SHORT(1, 2), &t)), 6);
    EXPECT_STREQ(buf, "Das");
    // A cell can change its kind.
    WinSendMsg(text, VM_SETITEMATTR, MPFROM2SHORT(1, 1), MPFROM2SHORT(VIA_COLORINDEX, TRUE));
    WinSendMsg(text, VM_SETITEM, MPFROM2SHORT(1, 1), MPFROMLONG(2));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(text, VM_QUERYITEM, MPFROM2SHORT(1, 1), nullptr)), 2);
}

} // namespace
