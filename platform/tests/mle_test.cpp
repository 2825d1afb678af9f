// The multi-line edit: the import/export protocol, limits, read-only views, scrolling and the
// MLN_ notifications.

#include <cstring>
#include <string>

#include "platform/tests/listctl_test.h"
#include "platform/uistyle.h"

namespace {

class MleTest : public ListCtlTest {
protected:
    HWND mle = 0;
    char buffer[64] = {};
    void SetUp() override {
        ListCtlTest::SetUp();
        mle = make(WC_MLE, MLS_VSCROLL | MLS_BORDER, 200, 100, 5);
        ASSERT_NE(mle, 0u);
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer, MPFROMLONG(sizeof buffer));
        WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
        clearEvents();
    }
    LONG ask(ULONG msg, LONG a = 0) {
        return LONGFROMMR(WinSendMsg(mle, msg, MPFROMLONG(a), nullptr));
    }
    // Imports text at *at the way the program does: through the buffer.
    LONG importAt(const std::string& s, LONG* at) {
        std::memcpy(buffer, s.data(), s.size());
        return LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, at, MPFROMLONG(static_cast<LONG>(s.size()))));
    }
    // Reads the text back line by line through the buffer.
    std::string exportLines() {
        std::string out;
        for (LONG i = 0; i < ask(MLM_QUERYLINECOUNT); ++i) {
            LONG pos = ask(MLM_CHARFROMLINE, i);
            ULONG len = static_cast<ULONG>(ask(MLM_QUERYLINELENGTH, pos));
            std::memset(buffer, 0, sizeof buffer);
            LONG n = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, &pos, &len));
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
};

TEST_F(MleTest, ImportExportRoundTripLineByLine) {
    LONG at = 0;
    EXPECT_EQ(importAt("alpha\n", &at), 6);
    EXPECT_EQ(at, 6) << "advanced past the text";
    at = -1; // the end
    EXPECT_EQ(importAt("b\n", &at), 2);
    at = 0;
    importAt("first\n", &at);
    EXPECT_EQ(ask(MLM_QUERYLINECOUNT), 3);
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 14);
    EXPECT_EQ(ask(MLM_CHARFROMLINE, 1), 6);
    EXPECT_EQ(ask(MLM_QUERYLINELENGTH, 7), 6) << "the line end counts";
    EXPECT_EQ(exportLines(), "first\nalpha\nb\n");
    EXPECT_EQ(codes(5), (std::vector<USHORT>{MLN_CHANGE, MLN_CHANGE, MLN_CHANGE}));

    // Exporting more than the buffer holds stops at the buffer and says what is left.
    LONG pos = 0;
    ULONG len = 14;
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer, MPFROMLONG(4));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, &pos, &len)), 4);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(len, 10u);

    // The text format writes "\r\n" outside and reads it back as "\n".
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer, MPFROMLONG(sizeof buffer));
    WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(MLFIE_CFTEXT), nullptr);
    pos = 0;
    len = 14;
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, &pos, &len)), 17);
    EXPECT_STREQ(buffer, "first\r\nalpha\r\nb\r\n");
    EXPECT_EQ(ask(MLM_DELETE, 0), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(100))), 14);
    at = 0;
    importAt("x\r\ny\r\n", &at);
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 4);
    EXPECT_EQ(at, 4);
}

TEST_F(MleTest, TextLimitRefusesAndReportsOverflow) {
    EXPECT_TRUE(WinSendMsg(mle, MLM_SETTEXTLIMIT, MPFROMLONG(8), nullptr));
    LONG at = 0;
    EXPECT_EQ(importAt("12345\n", &at), 6);
    clearEvents();
    EXPECT_EQ(importAt("678\n", &at), 0);
    EXPECT_EQ(at, 6) << "unchanged";
    EXPECT_EQ(codes(5), std::vector<USHORT>{MLN_OVERFLOW});
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 6);
    EXPECT_FALSE(WinSendMsg(mle, MLM_SETTEXTLIMIT, MPFROMLONG(3), nullptr))
        << "below the text already there";
}

TEST_F(MleTest, ReadOnlyStopsTheUserButNotTheProgram) {
    WinSetFocus(HWND_DESKTOP, mle);
    headless().typeText("ab");
    pumpMessages();
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 2);
    WinSendMsg(mle, MLM_SETREADONLY, MPFROMLONG(TRUE), nullptr);
    headless().typeText("cd");
    headless().virtualKey(VK_BACKSPACE);
    pumpMessages();
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 2);
    LONG at = -1;
    EXPECT_EQ(importAt("\nmore\n", &at), 6);
    EXPECT_EQ(ask(MLM_QUERYTEXTLENGTH), 8);
    EXPECT_TRUE(ask(MLM_QUERYREADONLY));

    // The style alone makes a read-only view too.
    HWND view = make(WC_MLE, MLS_READONLY, 100, 50, 6);
    WinSetFocus(HWND_DESKTOP, view);
    headless().typeText("x");
    pumpMessages();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(view, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 0);
}

// Tab and Escape are no text for a view the user cannot edit: they reach the owner, so a dialog
// moves on or cancels from its read-only log. An edited field keeps Tab unless told to ignore it,
// and never takes Escape as a character.
TEST_F(MleTest, TabAndEscapeReachTheOwnerUnlessTheFieldTypesThem) {
    struct Case {
        const char* what;
        ULONG style;
        bool setReadOnly;
        USHORT vk;
        bool passedOn;
    };
    for (const Case& c : {
             Case{"read-only style, Tab", MLS_READONLY, false, VK_TAB, true},
             Case{"read-only style, Escape", MLS_READONLY, false, VK_ESC, true},
             Case{"made read-only, Tab", 0, true, VK_TAB, true},
             Case{"made read-only, Escape", 0, true, VK_ESC, true},
             Case{"editable, Tab", 0, false, VK_TAB, false},
             Case{"editable, Escape", 0, false, VK_ESC, true},
             Case{"editable ignoring Tab, Tab", MLS_IGNORETAB, false, VK_TAB, true},
         }) {
        SCOPED_TRACE(c.what);
        HWND field = make(WC_MLE, c.style | MLS_BORDER | MLS_VSCROLL, 100, 50, 6);
        if (c.setReadOnly) WinSendMsg(field, MLM_SETREADONLY, MPFROMLONG(TRUE), nullptr);
        WinSetFocus(HWND_DESKTOP, field);
        clearEvents();
        headless().virtualKey(c.vk);
        pumpMessages();
        std::vector<USHORT> passed;
        for (const OwnerEvent& e : ownerEvents())
            if (e.msg == WM_CHAR) passed.push_back(e.code);
        EXPECT_EQ(passed, c.passedOn ? std::vector<USHORT>{c.vk} : std::vector<USHORT>{});
        const LONG length = LONGFROMMR(WinSendMsg(field, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
        EXPECT_EQ(length, c.passedOn ? 0 : 1) << "a key passed on is no text";
        WinDestroyWindow(field);
    }
}

TEST_F(MleTest, KeysEditAndSelect) {
    WinSetFocus(HWND_DESKTOP, mle);
    headless().typeText("hello");
    headless().virtualKey(VK_ENTER);
    headless().typeText("world");
    headless().virtualKey(VK_HOME, KC_SHIFT);
    headless().virtualKey(VK_DELETE);
    headless().typeText("there");
    pumpMessages();
    EXPECT_EQ(exportLines(), "hello\nthere");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(4));
    EXPECT_EQ(ask(MLM_QUERYSEL, MLFQS_MINSEL), 1);
    EXPECT_EQ(ask(MLM_QUERYSEL, MLFQS_MAXSEL), 4);
    WinSendMsg(mle, MLM_INSERT, const_cast<char*>("EL"), nullptr);
    EXPECT_EQ(exportLines(), "hELo\nthere");
}

// A tab is white space up to the next stop, eight average character widths apart from the left of
// the text: the caret, what is drawn, a click and the selection all place it there.
TEST_F(MleTest, ATabAdvancesToTheNextStop) {
    const kvui::Colors colours = kvui::colorsOf(mle);
    const LONG left = 3; // the text's left inside the border
    const LONG top = 98; // the first line's top in the 100 pixels of the field
    const LONG stop = 8 * kvui::defaultFont().aveWidth;
    const LONG b = kvui::textWidth("b", false);
    auto line = [&](LONG x, ULONG colour) {
        int n = 0;
        for (LONG y = top - kvui::rowHeight(); y < top; ++y)
            n += headless().pixel(mle, x, y) == colour;
        return n;
    };
    // The caret: the one column of the first line that is the text colour from top to bottom.
    auto caretX = [&] {
        pumpMessages();
        for (LONG x = left; x < 180; ++x)
            if (line(x, static_cast<ULONG>(colours.fore)) == kvui::rowHeight()) return x - left;
        return LONG{-1};
    };
    WinSetFocus(HWND_DESKTOP, mle);
    struct Case {
        const char* typed;
        LONG caret;
    };
    for (const Case& c : {Case{"\t", stop}, Case{"a\t", stop}, Case{"a\tb", stop + b},
                          Case{"\t\t", 2 * stop}, Case{"a\tb\t", 2 * stop}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        WinSetWindowText(mle, "");
        headless().typeText(c.typed);
        EXPECT_EQ(caretX(), c.caret);
    }

    // "a\tb": nothing between the a and the stop, the b from the stop on.
    WinSetWindowText(mle, "a\tb");
    pumpMessages();
    LONG inkBetween = 0, inkOfB = 0;
    const auto rows = static_cast<LONG>(kvui::rowHeight());
    for (LONG x = left + kvui::textWidth("a", false) + 1; x < left + stop - 1; ++x)
        inkBetween += rows - line(x, static_cast<ULONG>(colours.back));
    for (LONG x = left + stop; x < left + stop + b; ++x)
        inkOfB += rows - line(x, static_cast<ULONG>(colours.back));
    EXPECT_EQ(inkBetween, 0) << "the tab drew something";
    EXPECT_GT(inkOfB, 0) << "no b at the stop";

    // A click in the tab's white space is before it, one just past the stop after it.
    struct Click {
        LONG x;
        LONG pos;
    };
    for (const Click k : {Click{stop - 2, 1}, Click{stop + 1, 2}, Click{stop + b + 2, 3}}) {
        const POINTL at = screen(mle, left + k.x, top - 5);
        headless().click(1, at.x, at.y);
        pumpMessages();
        EXPECT_EQ(ask(MLM_QUERYSEL, MLFQS_CURSORSEL), k.pos) << "click at " << k.x;
    }

    // The tab selected: the highlight reaches the stop, and the b stays out of it.
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(2));
    pumpMessages();
    EXPECT_EQ(headless().pixel(mle, left + stop - 2, top - 2),
              static_cast<ULONG>(colours.hiliteBack));
    EXPECT_NE(headless().pixel(mle, left + stop + 1, top - 2),
              static_cast<ULONG>(colours.hiliteBack));
}

TEST_F(MleTest, ScrollsToTheLastLines) {
    LONG at = -1;
    for (int i = 0; i < 40; ++i) importAt("line " + std::to_string(i) + "\n", &at);
    EXPECT_EQ(ask(MLM_QUERYLINECOUNT), 40);
    clearEvents();
    LONG start = ask(MLM_CHARFROMLINE, 40 - 3);
    WinSendMsg(mle, MLM_SETFIRSTCHAR, MPFROMLONG(start), nullptr);
    EXPECT_EQ(ask(MLM_QUERYFIRSTCHAR), start);
    EXPECT_EQ(codes(5), std::vector<USHORT>{MLN_VSCROLL});
    WinSendMsg(mle, MLM_SETFIRSTCHAR, MPFROMLONG(100000), nullptr);
    EXPECT_EQ(ask(MLM_QUERYFIRSTCHAR), ask(MLM_CHARFROMLINE, 39));
    WinUpdateWindow(mle); // paints the last lines and the strip without trouble
}

TEST_F(MleTest, WindowTextIsTheWholeText) {
    WinSetWindowText(mle, "one\ntwo");
    EXPECT_EQ(ask(MLM_QUERYLINECOUNT), 2);
    char buf[16];
    EXPECT_EQ(WinQueryWindowText(mle, sizeof buf, buf), 7);
    EXPECT_STREQ(buf, "one\ntwo");
    EXPECT_EQ(WinQueryWindowTextLength(mle), 7);
}

} // namespace
