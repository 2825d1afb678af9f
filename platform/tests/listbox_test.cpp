// The list box: items, selection styles (changed after creation), notifications, owner drawing,
// keys, the pointer report and the pointer's release.

#include <algorithm>
#include <string>

#include "platform/pmframewin.h"
#include "platform/tests/listctl_test.h"
#include "platform/uistyle.h"
#include "platform/wininput.h"

namespace {

using ListBoxTest = ListCtlTest;

// Each query passes the index found last, so the walk goes up the list until LIT_NONE. With items
// 4 and 6 selected, it returns 4, then 6, then stops.
std::vector<int> selection(HWND lb) {
    std::vector<int> out;
    SHORT i = LIT_FIRST;
    while ((i = static_cast<SHORT>(SHORT1FROMMR(
                WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(i), nullptr)))) != LIT_NONE)
        out.push_back(i);
    return out;
}

// The temporary string lives until the end of the full expression, so its pointer stays valid for
// the whole synchronous send.
void fill(HWND lb, int n) {
    for (int i = 0; i < n; ++i)
        WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                   const_cast<char*>(("item " + std::to_string(i)).c_str()));
}

// Centre of item i (counted from the top index 0) in screen coordinates.
POINTL itemPoint(HWND lb, int i) {
    RECTL r{};
    WinQueryWindowRect(lb, &r);
    LONG h = kvui::rowHeight();
    // Window y grows upward, so row 0's centre is h/2 below the top edge and item i lies h * i
    // lower. With h = 16 and yTop = 300, item 2 is at y 259. The point is mapped to the desktop
    // because the driver clicks in screen coordinates.
    POINTL p{20, r.yTop - 1 - h * i - h / 2};
    WinMapWindowPoints(lb, HWND_DESKTOP, &p, 1);
    return p;
}

void clickItem(kvwin::HeadlessDriver& d, HWND lb, int i, USHORT kc = 0) {
    POINTL p = itemPoint(lb, i);
    d.click(1, p.x, p.y, 0, kc);
    // Delivers the queued input before the caller checks the result.
    pumpMessages();
}

TEST_F(ListBoxTest, ExtendedSelectionTakesShiftAndControlClicksWithTheStyleReadLive) {
    HWND lb = make(WC_LISTBOX, 0, 200, 300);
    fill(lb, 10);
    // The program switches the selection style after creation.
    WinSetWindowULong(lb, QWL_STYLE, WinQueryWindowULong(lb, QWL_STYLE) | LS_EXTENDEDSEL);
    clearEvents();

    struct Step {
        int item;
        USHORT kc;
        std::vector<int> expected;
    };
    const Step steps[] = {
        {1, 0, {1}},
        {4, KC_CTRL, {1, 4}},
        {6, KC_SHIFT, {4, 5, 6}},                 // the range from the anchor replaces the rest
        {8, KC_SHIFT | KC_CTRL, {4, 5, 6, 7, 8}}, // added to what is there
        {5, KC_CTRL, {4, 6, 7, 8}},               // toggled off
        {2, 0, {2}},
    };
    for (const Step& s : steps) {
        // Cleared for each step, so codes(7) holds only this click's notifications.
        clearEvents();
        clickItem(headless(), lb, s.item, s.kc);
        EXPECT_EQ(selection(lb), s.expected) << "click on " << s.item << " kc " << s.kc;
        auto c = codes(7);
        EXPECT_EQ(std::count(c.begin(), c.end(), LN_SELECT), 1) << "one LN_SELECT per click";
    }

    // Back to single selection: a click moves the one selected item; a control click does too.
    WinSetWindowBits(lb, QWL_STYLE, 0, LS_MULTIPLESEL | LS_EXTENDEDSEL);
    clickItem(headless(), lb, 3, KC_CTRL);
    EXPECT_EQ(selection(lb), std::vector<int>{3});
    // Multiple selection: clicks toggle.
    WinSetWindowBits(lb, QWL_STYLE, LS_MULTIPLESEL, LS_MULTIPLESEL);
    clickItem(headless(), lb, 5);
    clickItem(headless(), lb, 3);
    EXPECT_EQ(selection(lb), std::vector<int>{5});
}

TEST_F(ListBoxTest, ProgrammaticSelectionNotifiesSynchronously) {
    HWND lb = make(WC_LISTBOX, 0, 200, 300);
    fill(lb, 5);
    clearEvents();
    // The notification reaches the owner inside the send, and its second parameter carries the
    // list box handle.
    EXPECT_TRUE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE)));
    EXPECT_EQ(codes(7), std::vector<USHORT>{LN_SELECT}) << "before LM_SELECTITEM returns";
    ASSERT_EQ(ownerEvents().size(), 1u);
    EXPECT_EQ(HWNDFROMMP(ownerEvents()[0].mp2), lb);

    clearEvents();
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
    EXPECT_TRUE(codes(7).empty()) << "no change, no notification";

    // Single selection moves; multiple selection adds.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(TRUE));
    EXPECT_EQ(selection(lb), std::vector<int>{4});
    WinSetWindowBits(lb, QWL_STYLE, LS_MULTIPLESEL | LS_EXTENDEDSEL, 0x11);
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    EXPECT_EQ(selection(lb), (std::vector<int>{1, 4}));
    // The cursor is on the item selected last, not the first selected one.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), nullptr)), 1);
    // Deselecting and reselecting 4 makes it the last one selected, so the cursor moves to it.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(FALSE));
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(TRUE));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), nullptr)), 4);

    clearEvents();
    // LIT_NONE with FALSE clears every selection and sends one LN_SELECT. An index past the five
    // items is refused.
    EXPECT_TRUE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMLONG(FALSE)));
    EXPECT_TRUE(selection(lb).empty());
    EXPECT_EQ(codes(7), std::vector<USHORT>{LN_SELECT});
    EXPECT_FALSE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(9), MPFROMLONG(TRUE)));
}

TEST_F(ListBoxTest, ItemsTextsHandlesAndTopIndex) {
    HWND lb = make(WC_LISTBOX, 0, 200, 100);
    auto insert = [&](SHORT where, const char* text) {
        return static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(where), const_cast<char*>(text))));
    };
    // Trace of the inserts: [pear], then [Apple, pear], then [Apple, banana, pear], then zucchini
    // at 3. "fig" then goes in at 1, which pushes zucchini to 4.
    EXPECT_EQ(insert(LIT_END, "pear"), 0);
    EXPECT_EQ(insert(LIT_SORTASCENDING, "Apple"), 0);
    EXPECT_EQ(insert(LIT_SORTASCENDING, "banana"), 1);
    EXPECT_EQ(insert(LIT_END, "zucchini"), 3);
    EXPECT_EQ(insert(1, "fig"), 1);
    char buf[8];
    // An 8-byte buffer holds 7 characters and the terminator, and the count returned is the 7
    // copied. The length query gives the full 8, and index 5 does not exist.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(4, sizeof buf), buf)), 7);
    EXPECT_STREQ(buf, "zucchin") << "cut to the buffer";
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(4), nullptr)), 8);
    EXPECT_EQ(static_cast<SHORT>(
                  SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(5), nullptr))),
              LIT_ERROR);
    int tag = 0;
    WinSendMsg(lb, LM_SETITEMHANDLE, MPFROMSHORT(2), &tag);
    EXPECT_EQ(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(2), nullptr), &tag);
    WinSendMsg(lb, LM_SETITEMTEXT, MPFROMSHORT(0), const_cast<char*>("apricot"));
    // The prefix match ignores case, and "apricot" at 0 does not match, so the search finds banana
    // at 2.
    EXPECT_EQ(
        static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
            lb, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), const_cast<char*>("BAN")))),
        2);
    // Deleting returns the count left, 4. Banana moves to index 1 and keeps its handle.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_DELETEITEM, MPFROMSHORT(0), nullptr)), 4);
    EXPECT_EQ(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(1), nullptr), &tag);

    // The top index stops where the last page is full.
    WinSendMsg(lb, LM_DELETEALL, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0);
    fill(lb, 40);
    // The number of whole rows in 98 pixels. With rows of 16 pixels that is 6, so asking for top
    // index 39 stops at 34.
    LONG shown = 98 / kvui::rowHeight();
    EXPECT_TRUE(WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(10), nullptr));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, nullptr, nullptr)), 10);
    WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(39), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, nullptr, nullptr)), 40 - shown);
}

TEST_F(ListBoxTest, HoldsUpTo32000Items) {
    HWND lb = make(WC_LISTBOX, 0, 200, 100);
    // Each insert returns its own index up to the limit. One more returns LIT_MEMERROR, and
    // indices near the end still work for the top index and selection.
    for (int i = 0; i < LIT_MAXITEMS; ++i)
        ASSERT_EQ(SHORT1FROMMR(
                      WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>("x"))),
                  i);
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(
                  WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>("x")))),
              LIT_MEMERROR);
    WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(31990), nullptr);
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(31999), MPFROMLONG(TRUE));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)),
              31999);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndEnterOrDoubleClickNotifyEnter) {
    HWND lb = make(WC_LISTBOX, 0, 200, 300);
    fill(lb, 30);
    WinSetFocus(HWND_DESKTOP, lb);
    clearEvents();
    // With nothing selected, the first Down selects the cursor item 0 instead of moving past it.
    headless().virtualKey(VK_DOWN);
    pumpMessages();
    EXPECT_EQ(selection(lb), std::vector<int>{0}) << "from the cursor at the first item";
    headless().virtualKey(VK_DOWN);
    headless().virtualKey(VK_END);
    pumpMessages();
    EXPECT_EQ(selection(lb), std::vector<int>{29});
    EXPECT_GT(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, nullptr, nullptr)), 0)
        << "scrolled to show the cursor";
    // Every item starts with "item", so searching forward from 29 wraps around to 0.
    headless().key('i');
    pumpMessages();
    EXPECT_EQ(selection(lb), std::vector<int>{0}) << "a letter finds the next item with it";
    clearEvents();
    headless().virtualKey(VK_ENTER);
    pumpMessages();
    EXPECT_EQ(codes(7), std::vector<USHORT>{LN_ENTER});

    clearEvents();
    POINTL p = itemPoint(lb, 2);
    // Two clicks 100 apart at one place make a double click. The first selects and the second
    // enters, with no second LN_SELECT because item 2 is already selected.
    headless().click(1, p.x, p.y, 1000);
    headless().click(1, p.x, p.y, 1100);
    pumpMessages();
    EXPECT_EQ(codes(7), (std::vector<USHORT>{LN_SELECT, LN_ENTER}));
}

// The first press on the partly shown last row selects that item and scrolls it into view; the
// second press of the double-click, at the same place (or a pixel off, the hand moved while
// holding the first), still means that item, not the one that scrolled under the pointer.
TEST_F(ListBoxTest, ADoubleClickOnAPartlyShownRowEntersTheItemOfItsFirstPress) {
    const LONG h = kvui::rowHeight();
    struct Case {
        const char* what;
        LONG moveWhileHeld;
    };
    for (const Case& c : {Case{"still", 0}, Case{"a pixel's move while held", 1}}) {
        SCOPED_TRACE(c.what);
        kvwin::resetInputState();
        // Room for five whole rows and half of a sixth, plus 2 pixels.
        HWND lb = make(WC_LISTBOX, 0, 200, 2 + 5 * h + h / 2);
        fill(lb, 20);
        std::vector<int> selectedAtEnter;
        // Records the selection at the moment LN_ENTER arrives, not after the input has settled.
        controlAnswer = [&](USHORT, USHORT code) {
            if (code == LN_ENTER) selectedAtEnter = selection(lb);
        };
        // The visible half of row 5 (rows 0-4 are whole).
        RECTL r{};
        WinQueryWindowRect(lb, &r);
        // A quarter row into row 5, which lies inside its visible half.
        const POINTL p = screen(lb, 20, r.yTop - 1 - 5 * h - h / 4);
        headless().mouseDown(1, p.x, p.y, 1000);
        pumpMessages();
        EXPECT_EQ(selection(lb), std::vector<int>{5});
        // With top index 1, item 5 moves up one row and item 6 is now under the pointer. The
        // double click must still enter 5.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, nullptr, nullptr)), 1)
            << "the pressed item scrolled into view";
        if (c.moveWhileHeld) {
            headless().mouseMove(p.x, p.y - c.moveWhileHeld, 1020);
            pumpMessages();
        }
        headless().mouseUp(1, p.x, p.y - c.moveWhileHeld, 1050);
        pumpMessages();
        headless().click(1, p.x, p.y, 1150);
        pumpMessages();
        EXPECT_EQ(selectedAtEnter, std::vector<int>{5});
        EXPECT_EQ(selection(lb), std::vector<int>{5});
        // The callback captures lb by reference, so it is cleared before the window is destroyed.
        controlAnswer = nullptr;
        WinDestroyWindow(lb);
    }
}

// A dialog that refuses a selection shows a message box while the click is still being handled;
// once the box is answered the pointer is free again: the next click goes to the window under
// it, and moves over the items select none.
TEST_F(ListBoxTest, AMessageBoxOpenedOnAClickedSelectionLeavesThePointerFree) {
    HWND lb = make(WC_LISTBOX, 0, 200, 300);
    fill(lb, 10);
    HWND other = makeWindow(HWND_DESKTOP, WS_VISIBLE, 700, 100, 100, 100);
    int boxes = 0;
    // Runs inside the LN_SELECT notification. It queues Enter to answer the box, then opens the
    // modal box while the click is still being handled.
    controlAnswer = [&](USHORT, USHORT code) {
        if (code != LN_SELECT) return;
        ++boxes;
        kvwin::scriptMessageBoxKey(VK_NEWLINE, '\r');
        WinMessageBox(HWND_DESKTOP, owner, "Refused.", "Validation Error", 0, MB_OK | MB_ERROR);
    };
    clickItem(headless(), lb, 3);
    EXPECT_EQ(boxes, 1);
    // No window keeps the capture once the box is closed.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    clearReceived();
    // A click on the separate window must reach it.
    const POINTL q = screen(other, 50, 50);
    headless().click(1, q.x, q.y);
    pumpMessages();
    const std::vector<ULONG> got = messagesOf(other);
    EXPECT_TRUE(std::find(got.begin(), got.end(), WM_BUTTON1DOWN) != got.end())
        << "the click went to the list box";

    // A move with no button held over item 6 leaves item 3 as the only selection and opens no box.
    const POINTL p = itemPoint(lb, 6);
    headless().mouseMove(p.x, p.y);
    pumpMessages();
    EXPECT_EQ(boxes, 1) << "a move over another item selected it";
    EXPECT_EQ(selection(lb), std::vector<int>{3});
}

TEST_F(ListBoxTest, ColoursComeFromPresentationParameters) {
    HWND lb = make(WC_LISTBOX, 0, 200, 100);
    fill(lb, 3);
    LONG back = CLR_YELLOW;
    LONG hilite = 0x123456;
    // The background is given as a colour index and the highlight as an RGB value, and the list
    // box takes both.
    WinSetPresParam(lb, PP_BACKGROUNDCOLORINDEX, sizeof back, &back);
    WinSetPresParam(lb, PP_HILITEBACKGROUNDCOLOR, sizeof hilite, &hilite);
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    WinUpdateWindow(lb);
    LONG h = kvui::rowHeight();
    // Row 0's centre is at 98 - h/2, and row 1, which is selected, is one row lower. y = 5 lies
    // below all three items.
    EXPECT_EQ(headless().pixel(lb, 150, 98 - h / 2), 0xFFFF00u);
    EXPECT_EQ(headless().pixel(lb, 150, 98 - h - h / 2), 0x123456u);
    EXPECT_EQ(headless().pixel(lb, 150, 5), 0xFFFF00u) << "below the items";
}

TEST_F(ListBoxTest, PointerMovesAreReportedToTheOwner) {
    // Created with id 42, which the owner's WM_CONTROLPOINTER report must carry.
    HWND lb = make(WC_LISTBOX, 0, 200, 300, 42);
    POINTL p = screen(lb, 50, 50);
    headless().mouseMove(p.x, p.y);
    pumpMessages();
    ASSERT_FALSE(ownerEvents().empty());
    EXPECT_EQ(ownerEvents().back().msg, WM_CONTROLPOINTER);
    EXPECT_EQ(ownerEvents().back().id, 42);
}

// Owner drawing: the owner measures once, draws each item, and the list box inverts an item
// whose state the owner left changed.
class OwnerDrawTest : public ListCtlTest {
protected:
    // Keeps WM_DRAWITEM events in the order the owner received them.
    std::vector<OWNERITEM> draws() const {
        std::vector<OWNERITEM> out;
        for (const OwnerEvent& e : ownerEvents())
            if (e.msg == WM_DRAWITEM) out.push_back(e.item);
        return out;
    }
    ULONG pixelOf(HWND lb, int item) {
        RECTL r{};
        WinQueryWindowRect(lb, &r);
        // Samples the centre of the item at x 100, assuming the 20-pixel rows that the tests using
        // it measure.
        return headless().pixel(lb, 100, r.yTop - 1 - 20 * item - 10);
    }
};

TEST_F(OwnerDrawTest, MeasureThenDrawWithTheHighlightRule) {
    measureAnswer = 20;
    // The owner claims every item as drawn but leaves both states as they were, so the list box
    // inverts any item whose state differs.
    drawItemAnswer = [](OWNERITEM&) { return TRUE; };
    HWND lb = make(WC_LISTBOX, LS_OWNERDRAW, 200, 100);
    fill(lb, 3);
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
    WinInvalidateRect(lb, nullptr, FALSE);
    clearEvents();
    WinUpdateWindow(lb);

    auto d = draws();
    ASSERT_EQ(d.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[i].idItem, i);
        EXPECT_EQ(d[i].hwnd, lb);
        EXPECT_EQ(d[i].fsState, i == 1 ? 1u : 0u);
        EXPECT_EQ(d[i].fsStateOld, 0u);
        EXPECT_EQ(d[i].rclItem.yTop - d[i].rclItem.yBottom, 20) << "the measured height";
    }
    ULONG back = pixelOf(lb, 0);
    // The inversion flips every colour bit. On a white row, for example, 0xFFFFFF becomes
    // 0x000000.
    EXPECT_EQ(pixelOf(lb, 1), ~back & 0xFFFFFF) << "inverted by the list box";
    EXPECT_EQ(pixelOf(lb, 2), back);

    // A programmatic change draws both items at once with their old and new states.
    clearEvents();
    // Moving the selection from 1 to 2 sends two draws, the old item first, each carrying its old
    // and new state.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE));
    d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].idItem, 1);
    EXPECT_EQ(d[0].fsState, 0u);
    EXPECT_EQ(d[0].fsStateOld, 1u);
    EXPECT_EQ(d[1].idItem, 2);
    EXPECT_EQ(d[1].fsState, 1u);
    EXPECT_EQ(d[1].fsStateOld, 0u);
    EXPECT_EQ(pixelOf(lb, 1), back);
    EXPECT_EQ(pixelOf(lb, 2), ~back & 0xFFFFFF);
    EXPECT_EQ(codes(7), std::vector<USHORT>{LN_SELECT});

    // An owner that clears both states draws the highlight its own way: no inversion.
    drawItemAnswer = [](OWNERITEM& oi) {
        oi.fsState = oi.fsStateOld = FALSE;
        return TRUE;
    };
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    EXPECT_EQ(pixelOf(lb, 0), back);
    EXPECT_EQ(pixelOf(lb, 2), ~back & 0xFFFFFF) << "left as it was";
}

TEST_F(OwnerDrawTest, OwnerDrawAddedLaterAndItemHeightSetLater) {
    // Measured only once the owner-draw style is added after creation. The first owner event is
    // WM_MEASUREITEM with id 7.
    measureAnswer = 25;
    HWND lb = make(WC_LISTBOX, 0, 200, 100);
    fill(lb, 2);
    WinSetWindowBits(lb, QWL_STYLE, LS_OWNERDRAW, LS_OWNERDRAW);
    drawItemAnswer = [](OWNERITEM&) { return TRUE; };
    WinInvalidateRect(lb, nullptr, FALSE);
    clearEvents();
    WinUpdateWindow(lb);
    ASSERT_FALSE(ownerEvents().empty());
    EXPECT_EQ(ownerEvents()[0].msg, WM_MEASUREITEM);
    EXPECT_EQ(ownerEvents()[0].id, 7);
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].rclItem.yTop - d[1].rclItem.yBottom, 25);

    // Posted, so it takes effect only after pumpMessages. The next paint uses rows 40 high.
    WinPostMsg(lb, LM_SETITEMHEIGHT, MPFROMSHORT(40), nullptr);
    pumpMessages();
    clearEvents();
    WinInvalidateRect(lb, nullptr, FALSE);
    WinUpdateWindow(lb);
    d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].rclItem.yTop - d[0].rclItem.yBottom, 40);
}

TEST_F(OwnerDrawTest, AnOwnerThatDoesNotDrawLeavesItToTheListBox) {
    measureAnswer = 20;
    // No draw answer is set here, so the list box paints the selected row itself in the system
    // highlight background colour.
    HWND lb = make(WC_LISTBOX, LS_OWNERDRAW, 200, 100);
    fill(lb, 2);
    WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
    WinInvalidateRect(lb, nullptr, FALSE);
    WinUpdateWindow(lb);
    EXPECT_EQ(pixelOf(lb, 0),
              static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0)));
}

} // namespace
