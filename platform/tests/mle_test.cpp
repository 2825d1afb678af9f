// The multi-line edit: the import/export protocol, limits, read-only views, scrolling, word wrap,
// sideways scrolling, where it paints and the MLN_ notifications.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/driver.h"
#include "platform/headless.h"
#include "platform/mleline.h"
#include "platform/tests/listctl_test.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace {

// A window's pixels read at once: reading them one by one copies the whole window each time.
struct Snapshot {
    std::vector<ULONG> px;
    LONG cx = 0, cy = 0;
    explicit Snapshot(HWND hwnd) { kvwin::windowImage(hwnd, px, cx, cy); }
    // 0xRRGGBB at a point of the window (lower-left origin); 0 outside it.
    ULONG at(LONG x, LONG y) const {
        if (x < 0 || y < 0 || x >= cx || y >= cy) return 0;
        return px[static_cast<size_t>(cy - 1 - y) * static_cast<size_t>(cx) +
                  static_cast<size_t>(x)];
    }
};

class MleTest : public ListCtlTest {
protected:
    HWND mle = 0;
    char buffer[512] = {};
    void SetUp() override {
        ListCtlTest::SetUp();
        mle = make(WC_MLE, MLS_VSCROLL | MLS_BORDER, 200, 100, 5);
        ASSERT_NE(mle, 0u);
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, buffer, MPFROMLONG(sizeof buffer));
        WinSendMsg(mle, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
        clearEvents();
    }
    LONG ask(ULONG msg, LONG a = 0) { return askOf(mle, msg, a); }
    static LONG askOf(HWND field, ULONG msg, LONG a = 0) {
        return LONGFROMMR(WinSendMsg(field, msg, MPFROMLONG(a), nullptr));
    }
    // Imports text at *at the way the program does: through the buffer.
    LONG importAt(const std::string& s, LONG* at) {
        std::memcpy(buffer, s.data(), s.size());
        return LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, at, MPFROMLONG(static_cast<LONG>(s.size()))));
    }
    // Reads the text back line by line through the buffer, as the program's text views do.
    std::string exportLines(HWND field = 0) {
        if (!field) field = mle;
        WinSendMsg(field, MLM_SETIMPORTEXPORT, buffer, MPFROMLONG(sizeof buffer));
        WinSendMsg(field, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
        std::string out;
        for (LONG i = 0; i < askOf(field, MLM_QUERYLINECOUNT); ++i) {
            LONG pos = askOf(field, MLM_CHARFROMLINE, i);
            ULONG len = static_cast<ULONG>(askOf(field, MLM_QUERYLINELENGTH, pos));
            std::memset(buffer, 0, sizeof buffer);
            LONG n = LONGFROMMR(WinSendMsg(field, MLM_EXPORT, &pos, &len));
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // The text area of a field of cx by cy pixels made here: inside the border's frame and air,
    // beside and above the scroll bars its style asks for.
    static RECTL areaOf(ULONG style, LONG cx, LONG cy) {
        RECTL a{3, 2, cx - 2, cy - 2};
        if (style & MLS_VSCROLL) a.xRight -= kvui::kScrollWidth;
        if (style & MLS_HSCROLL) a.yBottom += kvui::kScrollWidth;
        return a;
    }
    // Where the caret shows in the area: its display row from the top and its x from the area's
    // left (the one column of a row that is the text colour from top to bottom); {-1, -1} when it
    // shows nowhere in the area.
    std::pair<LONG, LONG> caretIn(HWND field, const RECTL& area) {
        pumpMessages();
        const Snapshot shot(field);
        const auto fore = static_cast<ULONG>(kvui::colorsOf(field).fore);
        const LONG h = kvui::rowHeight();
        for (LONG row = 0; area.yTop - (row + 1) * h >= area.yBottom; ++row)
            for (LONG x = area.xLeft; x < area.xRight; ++x) {
                LONG n = 0;
                for (LONG y = area.yTop - (row + 1) * h; y < area.yTop - row * h; ++y)
                    n += shot.at(x, y) == fore;
                if (n == h) return {row, x - area.xLeft};
            }
        return {-1, -1};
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
    Snapshot shot(mle); // the field as last looked at
    auto look = [&] {
        pumpMessages();
        shot = Snapshot(mle);
    };
    auto line = [&](LONG x, ULONG colour) {
        int n = 0;
        for (LONG y = top - kvui::rowHeight(); y < top; ++y) n += shot.at(x, y) == colour;
        return n;
    };
    // The caret: the one column of the first line that is the text colour from top to bottom.
    auto caretX = [&] {
        look();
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
    look();
    LONG inkBetween = 0, inkOfB = 0;
    const auto rows = static_cast<LONG>(kvui::rowHeight());
    for (LONG x = left + kvui::textWidth("a", false) + 1; x < left + stop - 1; ++x)
        inkBetween += rows - line(x, static_cast<ULONG>(colours.back));
    for (LONG x = left + stop; x < left + stop + b; ++x)
        inkOfB += rows - line(x, static_cast<ULONG>(colours.back));
    EXPECT_EQ(inkBetween, 0) << "the tab drew something";
    EXPECT_GT(inkOfB, 0) << "no b at the stop";

    // A click in the left half of the tab's white space is before it, one in the right half after
    // it, as for a character.
    struct Click {
        LONG x;
        LONG pos;
    };
    const LONG a = kvui::textWidth("a", false);
    for (const Click k : {Click{a + 1, 1}, Click{stop - 2, 2}, Click{stop + 1, 2},
                          Click{stop + b - 1, 3}, Click{stop + b + 2, 3}}) {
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

// Under word wrap a line breaks at the field's width: after the blanks that end the last word that
// fits, or inside a word longer than the field. The breaks are the display's only: the text comes
// back as it was typed, whole and line by line, and the caret stays in sight while it is typed.
TEST_F(MleTest, WordWrapBreaksLongLinesAtBlanksWithinTheField) {
    const ULONG style = MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER;
    HWND notes = make(WC_MLE, style, 200, 100, 6);
    const RECTL area = areaOf(style, 200, 100);
    const LONG room = area.xRight - area.xLeft;
    std::string typed;
    for (int i = 0; typed.size() < 240; ++i)
        typed += std::string("ab cdef ghijklm no pqrstu vw x yz ").substr(i % 7, 3 + i % 9) + "  ";
    typed += std::string(52, 'm') + " end"; // a word wider than the field
    typed.resize(300, 'e');
    WinSetFocus(HWND_DESKTOP, notes);
    headless().typeText(typed);
    pumpMessages();

    char back[400] = {};
    WinQueryWindowText(notes, sizeof back, back);
    EXPECT_EQ(std::string(back), typed);
    EXPECT_EQ(exportLines(notes), typed);

    const LONG lines = askOf(notes, MLM_QUERYLINECOUNT);
    ASSERT_GT(lines, 5) << "the line was not wrapped";
    auto width = [](const std::string& s) { return kvui::textWidth(s, false); };
    auto blank = [](char c) { return c == ' '; };
    bool brokeInsideAWord = false;
    for (LONG i = 0; i < lines; ++i) {
        const auto from = static_cast<size_t>(askOf(notes, MLM_CHARFROMLINE, i));
        const size_t to = i + 1 < lines ? static_cast<size_t>(askOf(notes, MLM_CHARFROMLINE, i + 1))
                                        : typed.size();
        const std::string piece = typed.substr(from, to - from);
        SCOPED_TRACE("display line " + std::to_string(i) + ": \"" + piece + "\"");
        std::string shown = piece;
        while (!shown.empty() && blank(shown.back())) shown.pop_back();
        EXPECT_LT(width(shown), room) << "wider than the field";
        if (i + 1 == lines) break;
        if (blank(piece.back())) {
            // The next word would not have fitted on this line.
            size_t word = to;
            while (word < typed.size() && !blank(typed[word])) ++word;
            EXPECT_GE(width(piece + typed.substr(to, word - to)), room) << "broke too early";
            EXPECT_FALSE(blank(typed[to])) << "a display line starts with a blank";
        } else {
            brokeInsideAWord = true;
            EXPECT_EQ(piece.find(' '), std::string::npos) << "a word that fits was broken";
            EXPECT_GE(width(piece + typed[to]), room) << "broke the long word too early";
        }
    }
    EXPECT_TRUE(brokeInsideAWord) << "the word wider than the field was not broken";

    const auto [row, x] = caretIn(notes, area);
    EXPECT_GE(row, 0) << "the caret is out of sight";
    EXPECT_LT(x, room);

    // A wider field wraps the same text again, in fewer display lines.
    WinSetWindowPos(notes, 0, 0, 0, 400, 100, SWP_SIZE);
    pumpMessages();
    EXPECT_LT(askOf(notes, MLM_QUERYLINECOUNT), lines);
    EXPECT_EQ(exportLines(notes), typed);
}

// Home, End, Up, Down and a click go by display lines under word wrap. At a break, End and a click
// past a line's text leave the caret at that line's end, not at the next line's start.
TEST_F(MleTest, CaretKeysAndClicksFollowTheDisplayLines) {
    const ULONG style = MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER;
    HWND notes = make(WC_MLE, style, 200, 100, 6);
    const RECTL area = areaOf(style, 200, 100);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "word" + std::to_string(i) + " ";
    WinSetWindowText(notes, text.c_str());
    ASSERT_GE(askOf(notes, MLM_QUERYLINECOUNT), 3) << "the line was not wrapped";
    const LONG start1 = askOf(notes, MLM_CHARFROMLINE, 1);
    const LONG start2 = askOf(notes, MLM_CHARFROMLINE, 2);
    WinSetFocus(HWND_DESKTOP, notes);
    auto at = [&](LONG pos) { WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(pos), MPFROMLONG(pos)); };
    auto cursor = [&] { return askOf(notes, MLM_QUERYSEL, MLFQS_CURSORSEL); };
    auto key = [&](USHORT vk) {
        headless().virtualKey(vk);
        pumpMessages();
    };

    at(start1 + 2);
    key(VK_HOME);
    EXPECT_EQ(cursor(), start1);
    EXPECT_EQ(caretIn(notes, area), std::make_pair(LONG{1}, LONG{0}));
    key(VK_END);
    EXPECT_EQ(cursor(), start2) << "after the blanks that end the display line";
    EXPECT_EQ(caretIn(notes, area).first, 1) << "End went on to the next display line";
    key(VK_DOWN);
    EXPECT_EQ(caretIn(notes, area).first, 2);
    at(start1 + 2);
    key(VK_UP);
    EXPECT_EQ(cursor(), 2) << "Up keeps the caret's x";
    key(VK_DOWN);
    EXPECT_EQ(cursor(), start1 + 2);

    const POINTL past = screen(notes, area.xRight - 2, area.yTop - 5);
    headless().click(1, past.x, past.y);
    pumpMessages();
    EXPECT_EQ(cursor(), start1);
    EXPECT_EQ(caretIn(notes, area).first, 0) << "a click past the first line's text";
}

// Without word wrap the view scrolls sideways to keep the caret in sight; MLS_HSCROLL adds a
// scroll bar along the bottom whose thumb shows where the view is and whose arrows scroll it.
TEST_F(MleTest, ALongLineScrollsSidewaysToKeepTheCaretInSight) {
    const std::string typed = "x = alpha * exp(-k1 * t) + beta * exp(-k2 * t) + gamma * t + c0";
    const auto dark = static_cast<ULONG>(kvui::sysRgb(SYSCLR_BUTTONDARK));
    struct Case {
        const char* what;
        ULONG style;
    };
    for (const Case& c : {Case{"with a scroll bar", MLS_HSCROLL | MLS_VSCROLL | MLS_BORDER},
                          Case{"without a scroll bar", MLS_VSCROLL | MLS_BORDER}}) {
        SCOPED_TRACE(c.what);
        const bool bar = c.style & MLS_HSCROLL;
        HWND field = make(WC_MLE, c.style, 200, 100, 6);
        const RECTL area = areaOf(c.style, 200, 100);
        const LONG room = area.xRight - area.xLeft;
        ASSERT_GT(kvui::textWidth(typed, false), 2 * room);
        // The thumb's left and right (exclusive) in the bar's trough, or {0, 0} for none.
        const LONG troughLeft = 1 + kvui::kScrollWidth;
        const LONG troughRight = 200 - 1 - 2 * kvui::kScrollWidth;
        auto thumb = [&] {
            pumpMessages();
            const Snapshot shot(field);
            LONG l = 0, r = 0;
            for (LONG x = troughLeft; x < troughRight; ++x)
                if (shot.at(x, 1 + kvui::kScrollWidth / 2) == dark) {
                    if (!l) l = x;
                    r = x + 1;
                }
            return std::make_pair(l, r);
        };
        WinSetFocus(HWND_DESKTOP, field);
        clearEvents();
        headless().typeText(typed);
        auto [row, x] = caretIn(field, area);
        EXPECT_EQ(row, 0) << "the caret is out of sight";
        EXPECT_GT(x, room / 2);
        const std::vector<USHORT> told = codes(6);
        EXPECT_NE(std::find(told.begin(), told.end(), MLN_HSCROLL), told.end()) << "no MLN_HSCROLL";
        if (bar) {
            EXPECT_EQ(thumb().second, troughRight) << "the thumb is not at the right end";
            EXPECT_GT(thumb().first, troughLeft);
        } else {
            EXPECT_EQ(thumb(), std::make_pair(LONG{0}, LONG{0})) << "a scroll bar nobody asked for";
        }

        headless().virtualKey(VK_HOME);
        EXPECT_EQ(caretIn(field, area), std::make_pair(LONG{0}, LONG{0}));
        if (bar) {
            EXPECT_EQ(thumb().first, troughLeft) << "the thumb is not at the left end";
            const LONG narrow = thumb().second;
            EXPECT_LT(narrow, troughRight) << "the thumb fills the trough";

            // The right arrow scrolls a little, the trough right of the thumb a field's width.
            const POINTL arrow = screen(field, 200 - 3 - kvui::kScrollWidth - 3, 5);
            headless().click(1, arrow.x, arrow.y);
            const LONG afterArrow = thumb().first;
            EXPECT_GT(afterArrow, troughLeft) << "the arrow did not scroll";
            const POINTL trough = screen(field, troughRight - 2, 5);
            headless().click(1, trough.x, trough.y);
            EXPECT_GT(thumb().first, afterArrow) << "the trough did not scroll";
            EXPECT_EQ(askOf(field, MLM_QUERYSEL, MLFQS_CURSORSEL), 0) << "the bar moved the caret";
        }

        // Emptied by the program while scrolled, the field shows its caret at the left again.
        headless().virtualKey(VK_END);
        pumpMessages();
        WinSendMsg(field, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(static_cast<LONG>(typed.size())));
        EXPECT_EQ(caretIn(field, area), std::make_pair(LONG{0}, LONG{0}));
        EXPECT_EQ(thumb(), std::make_pair(LONG{0}, LONG{0}));
        WinDestroyWindow(field);
    }
}

// Lines wider or lower than the field, selected and not, paint nothing outside the text area:
// around it the border stays the border's colour and its air the background's.
TEST_F(MleTest, NothingIsPaintedOutsideTheTextArea) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += std::string(60, 'W') + "\n";
    for (const ULONG style : {ULONG{MLS_VSCROLL | MLS_BORDER}, ULONG{MLS_HSCROLL | MLS_BORDER},
                              ULONG{MLS_WORDWRAP | MLS_BORDER}}) {
        HWND field = make(WC_MLE, style, 200, 100, 6);
        WinSetWindowText(field, text.c_str());
        const kvui::Colors c = kvui::colorsOf(field);
        const RECTL area = areaOf(style, 200, 100);
        const RECTL vBar{200 - 1 - kvui::kScrollWidth, 1, 199, 99};
        const RECTL hBar{1, 1, 199, 1 + kvui::kScrollWidth};
        auto in = [](const RECTL& r, LONG x, LONG y) {
            return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
        };
        for (const LONG selected : {0, -1}) {
            SCOPED_TRACE(testing::Message()
                         << "style " << std::hex << style << (selected ? ", all selected" : ""));
            WinSendMsg(field, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(selected));
            pumpMessages();
            const Snapshot shot(field);
            // Pixels painted over, by the side of the text area they lie on.
            std::map<std::string, int> wrong;
            for (LONG y = 0; y < 100; ++y)
                for (LONG x = 0; x < 200; ++x) {
                    if (in(area, x, y) || ((style & MLS_VSCROLL) && in(vBar, x, y)) ||
                        ((style & MLS_HSCROLL) && in(hBar, x, y)))
                        continue;
                    const bool ring = x == 0 || y == 0 || x == 199 || y == 99;
                    const auto want = static_cast<ULONG>(ring ? c.border : c.back);
                    if (shot.at(x, y) == want) continue;
                    const char* side = x >= area.xRight   ? "right"
                                       : x < area.xLeft   ? "left"
                                       : y < area.yBottom ? "bottom"
                                                          : "top";
                    ++wrong[std::string(side) + (ring ? " border" : " air")];
                }
            EXPECT_EQ(wrong, (std::map<std::string, int>{}));
        }
        WinDestroyWindow(field);
    }
}

// The caret shows where the next character goes, and that line is scrolled into sight: on the
// empty line after a final line end too (after Enter, after the last line is deleted, after
// Ctrl+End), while the line messages still count no line after the final line end.
TEST_F(MleTest, TheCaretShowsWhereTheNextCharacterGoes) {
    const ULONG style = MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER;
    HWND notes = make(WC_MLE, style, 200, 100, 6);
    const RECTL area = areaOf(style, 200, 100);
    const LONG rows = (area.yTop - area.yBottom) / kvui::rowHeight();
    WinSetFocus(HWND_DESKTOP, notes);
    auto key = [&](USHORT vk, USHORT kc = 0) {
        headless().virtualKey(vk, kc);
        pumpMessages();
    };
    auto text = [&] {
        char back[256] = {};
        WinQueryWindowText(notes, sizeof back, back);
        return std::string(back);
    };
    using Place = std::pair<LONG, LONG>;

    headless().typeText("line1");
    key(VK_NEWLINE);
    EXPECT_EQ(caretIn(notes, area), (Place{1, 0})) << "after Enter at the end";
    EXPECT_EQ(askOf(notes, MLM_QUERYLINECOUNT), 1) << "a final line end opens no counted line";
    key(VK_NEWLINE);
    EXPECT_EQ(caretIn(notes, area), (Place{2, 0})) << "after a second Enter";
    headless().typeText("x");
    pumpMessages();
    EXPECT_EQ(text(), "line1\n\nx");
    EXPECT_EQ(caretIn(notes, area).first, 2) << "the typed character went elsewhere";

    // The whole last line selected and deleted: the caret stays on the empty line.
    key(VK_HOME, KC_SHIFT);
    key(VK_DELETE);
    EXPECT_EQ(text(), "line1\n\n");
    EXPECT_EQ(caretIn(notes, area), (Place{2, 0})) << "after the last line was deleted";

    // Enter past the field's last row scrolls the new line into sight, at the bottom row.
    for (LONG i = 0; i < rows; ++i) key(VK_NEWLINE);
    EXPECT_EQ(caretIn(notes, area), (Place{rows - 1, 0})) << "the new line is out of sight";

    // Ctrl+End goes to the empty line below the last text, and shows the caret there.
    WinSetWindowText(notes, "one\ntwo\n");
    key(VK_END, KC_CTRL);
    EXPECT_EQ(askOf(notes, MLM_QUERYSEL, MLFQS_CURSORSEL), 8);
    EXPECT_EQ(caretIn(notes, area), (Place{2, 0})) << "after Ctrl+End";
    key(VK_UP);
    EXPECT_EQ(caretIn(notes, area), (Place{1, 0})) << "Up from the empty line";
    key(VK_DOWN);
    EXPECT_EQ(caretIn(notes, area), (Place{2, 0})) << "Down to the empty line";
}

// The scroll bars' thumbs follow the pointer while button 1 holds them, and the view with them;
// a press on the thumb pages nowhere.
TEST_F(MleTest, AThumbDraggedScrollsTheViewWithIt) {
    const auto dark = static_cast<ULONG>(kvui::sysRgb(SYSCLR_BUTTONDARK));
    // The extent of the thumb along a line of the window, scanned from a to b (exclusive) on x
    // (horizontal) or y: its first and last pixel plus one, {0, 0} when there is none.
    auto thumbAlong = [&](HWND field, bool horizontal, LONG fixed, LONG a, LONG b) {
        pumpMessages();
        const Snapshot shot(field);
        LONG lo = 0, hi = 0;
        for (LONG v = a; v < b; ++v)
            if ((horizontal ? shot.at(v, fixed) : shot.at(fixed, v)) == dark) {
                if (!hi) lo = v;
                hi = v + 1;
            }
        return std::make_pair(lo, hi);
    };
    auto drag = [&](HWND field, POINTL from, POINTL to) {
        const POINTL a = screen(field, from.x, from.y), b = screen(field, to.x, to.y);
        headless().mouseDown(1, a.x, a.y);
        headless().mouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
        headless().mouseMove(b.x, b.y);
        pumpMessages();
    };
    auto release = [&](HWND field, POINTL at) {
        const POINTL p = screen(field, at.x, at.y);
        headless().mouseUp(1, p.x, p.y);
        pumpMessages();
    };

    {
        SCOPED_TRACE("vertical");
        HWND notes = make(WC_MLE, MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER, 200, 100, 6);
        std::string text;
        for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
        WinSetWindowText(notes, text.c_str());
        WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        const LONG x = 200 - 1 - kvui::kScrollWidth / 2;
        const LONG troughBottom = 1 + kvui::kScrollWidth, troughTop = 99 - kvui::kScrollWidth;
        const auto [bottom, top] = thumbAlong(notes, false, x, troughBottom, troughTop);
        ASSERT_LT(bottom, top) << "no thumb";
        const LONG grab = (bottom + top) / 2;
        drag(notes, POINTL{x, grab}, POINTL{x, grab - 30});
        const auto moved = thumbAlong(notes, false, x, troughBottom, troughTop);
        EXPECT_NEAR(moved.second, top - 30, 3) << "the thumb did not follow the pointer";
        const LONG first = askOf(notes, MLM_LINEFROMCHAR, askOf(notes, MLM_QUERYFIRSTCHAR));
        EXPECT_GT(first, 5) << "the view did not follow the thumb";
        release(notes, POINTL{x, grab - 30});
        // Back up to the top: the view returns to the first line, and stays when the pointer
        // moves on after the release.
        drag(notes, POINTL{x, grab - 30}, POINTL{x, grab + 50});
        release(notes, POINTL{x, grab + 50});
        EXPECT_EQ(askOf(notes, MLM_QUERYFIRSTCHAR), 0);
        headless().mouseMove(screen(notes, x, 10).x, screen(notes, x, 10).y);
        pumpMessages();
        EXPECT_EQ(askOf(notes, MLM_QUERYFIRSTCHAR), 0) << "the thumb followed after the release";
        EXPECT_EQ(askOf(notes, MLM_QUERYSEL, MLFQS_CURSORSEL), 0) << "the drag moved the caret";
        WinDestroyWindow(notes);
    }
    {
        SCOPED_TRACE("horizontal");
        const ULONG style = MLS_HSCROLL | MLS_VSCROLL | MLS_BORDER;
        HWND field = make(WC_MLE, style, 200, 100, 6);
        std::string line;
        for (int i = 0; i < 12; ++i) line += "k" + std::to_string(i) + " * exp(-t) + ";
        WinSetWindowText(field, line.c_str());
        const LONG y = 1 + kvui::kScrollWidth / 2;
        const LONG troughLeft = 1 + kvui::kScrollWidth;
        const LONG troughRight = 200 - 1 - 2 * kvui::kScrollWidth;
        const auto [left, right] = thumbAlong(field, true, y, troughLeft, troughRight);
        ASSERT_LT(left, right) << "no thumb";
        const LONG grab = (left + right) / 2;
        drag(field, POINTL{grab, y}, POINTL{grab + 60, y});
        EXPECT_NEAR(thumbAlong(field, true, y, troughLeft, troughRight).first, left + 60, 3)
            << "the thumb did not follow the pointer to the right";
        // Back 56 pixels to the left, without letting go: the view moves left with it.
        drag(field, POINTL{grab + 60, y}, POINTL{grab + 4, y}); // a second press is harmless
        EXPECT_NEAR(thumbAlong(field, true, y, troughLeft, troughRight).first, left + 4, 3)
            << "the thumb did not follow the pointer to the left";
        release(field, POINTL{grab + 4, y});
        const RECTL area = areaOf(style, 200, 100);
        const POINTL text = screen(field, area.xLeft + 1, area.yTop - 5);
        headless().click(1, text.x, text.y);
        pumpMessages();
        EXPECT_GT(askOf(field, MLM_QUERYSEL, MLFQS_CURSORSEL), 0)
            << "the view is back at the line's start";
        WinDestroyWindow(field);
    }
}

// The clipboard keys of the entry fields: Ctrl+C and Ctrl+Insert copy the selection, Ctrl+X and
// Shift+Delete cut it, Ctrl+V and Shift+Insert paste over it. A copy takes the text's own line
// ends, not the breaks word wrap shows; a read-only view copies and keeps its text.
TEST_F(MleTest, TheClipboardKeysCopyCutAndPaste) {
    HWND notes = make(WC_MLE, MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER, 200, 100, 6);
    const std::string wrapped = "a first line long enough to wrap twice in a field this narrow";
    const std::string start = wrapped + "\nsecond\n";
    ASSERT_GE(askOf(notes, MLM_QUERYLINECOUNT), 0);
    WinSetFocus(HWND_DESKTOP, notes);
    auto text = [&] {
        char back[256] = {};
        WinQueryWindowText(notes, sizeof back, back);
        return std::string(back);
    };
    struct Case {
        const char* what;
        bool virtualKey;
        USHORT key; // the character or virtual key
        USHORT kc;
        bool copies, removes, pastes;
    };
    const LONG firstLine = static_cast<LONG>(wrapped.size() + 1);
    for (const Case& c : {Case{"Ctrl+C", false, 'c', KC_CTRL, true, false, false},
                          Case{"Ctrl+Insert", true, VK_INSERT, KC_CTRL, true, false, false},
                          Case{"Ctrl+X", false, 'x', KC_CTRL, true, true, false},
                          Case{"Shift+Delete", true, VK_DELETE, KC_SHIFT, true, true, false},
                          Case{"Ctrl+V", false, 'v', KC_CTRL, false, true, true},
                          Case{"Shift+Insert", true, VK_INSERT, KC_SHIFT, false, true, true}}) {
        SCOPED_TRACE(c.what);
        WinSetWindowText(notes, start.c_str());
        ASSERT_GE(askOf(notes, MLM_QUERYLINECOUNT), 4) << "the first line did not wrap";
        kvwin::driver().setClipboardText("pasted\nacross lines");
        WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(firstLine));
        if (c.virtualKey)
            headless().virtualKey(c.key, c.kc);
        else
            headless().key(static_cast<UCHAR>(c.key), c.kc);
        pumpMessages();
        EXPECT_EQ(kvwin::driver().clipboardText(),
                  c.copies ? wrapped + "\n" : std::string("pasted\nacross lines"));
        const std::string rest = "second\n";
        EXPECT_EQ(text(), c.pastes ? "pasted\nacross lines" + rest : c.removes ? rest : start);
        if (c.pastes) {
            EXPECT_EQ(askOf(notes, MLM_QUERYSEL, MLFQS_CURSORSEL), 19) << "after the pasted text";
        }
    }

    // A read-only view copies and cuts nothing away; nothing pastes into it.
    WinSetWindowText(notes, start.c_str());
    WinSendMsg(notes, MLM_SETREADONLY, MPFROMLONG(TRUE), nullptr);
    WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(7));
    headless().virtualKey(VK_DELETE, KC_SHIFT);
    pumpMessages();
    EXPECT_EQ(kvwin::driver().clipboardText(), "a first");
    headless().key('v', KC_CTRL);
    pumpMessages();
    EXPECT_EQ(text(), start);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(notes, MLM_CUT, nullptr, nullptr)), 0) << "read-only";

    // The messages the keys send answer what they copied, deleted or inserted; "\r\n" pastes as
    // one line end.
    WinSendMsg(notes, MLM_SETREADONLY, MPFROMLONG(FALSE), nullptr);
    auto send = [&](ULONG msg) { return LONGFROMMR(WinSendMsg(notes, msg, nullptr, nullptr)); };
    WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(2), MPFROMLONG(8));
    EXPECT_EQ(send(MLM_COPY), 6);
    EXPECT_EQ(send(MLM_CUT), 6);
    EXPECT_EQ(kvwin::driver().clipboardText(), "first ");
    EXPECT_EQ(send(MLM_CLEAR), 0) << "nothing selected";
    kvwin::driver().setClipboardText("x\r\ny");
    EXPECT_EQ(send(MLM_PASTE), 3);
    EXPECT_EQ(text().substr(0, 9), "a x\nyline");
    WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(2));
    EXPECT_EQ(send(MLM_CLEAR), 2);
    EXPECT_EQ(text().substr(0, 7), "x\nyline");
}

// Ctrl+Left and Ctrl+Right go to the start of the previous and the next word, across line ends;
// with Shift they extend the selection.
TEST_F(MleTest, CtrlLeftAndRightMoveByWord) {
    WinSetWindowText(mle, "alpha beta  gamma\n\tdelta");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    WinSetFocus(HWND_DESKTOP, mle);
    auto cursor = [&] {
        pumpMessages();
        return ask(MLM_QUERYSEL, MLFQS_CURSORSEL);
    };
    std::vector<LONG> right, left;
    for (int i = 0; i < 5; ++i) {
        headless().virtualKey(VK_RIGHT, KC_CTRL);
        right.push_back(cursor());
    }
    for (int i = 0; i < 5; ++i) {
        headless().virtualKey(VK_LEFT, KC_CTRL);
        left.push_back(cursor());
    }
    EXPECT_EQ(right, (std::vector<LONG>{6, 12, 19, 24, 24}));
    EXPECT_EQ(left, (std::vector<LONG>{19, 12, 6, 0, 0}));
    headless().virtualKey(VK_RIGHT, KC_CTRL | KC_SHIFT);
    EXPECT_EQ(ask(MLM_QUERYSEL, MLFQS_ANCHORSEL), 0);
    EXPECT_EQ(cursor(), 6);
}

// An edit under word wrap wraps again only the lines it went into: typing into a text of 2,000
// lines fits a line or two to the width, not the whole text. Over a table of edits the display
// lines are those of the same text laid out whole.
TEST_F(MleTest, AnEditWrapsAgainOnlyTheLinesItTouches) {
    const ULONG style = MLS_WORDWRAP | MLS_VSCROLL | MLS_BORDER;
    HWND notes = make(WC_MLE, style, 200, 100, 6);
    WinSendMsg(notes, MLM_SETTEXTLIMIT, MPFROMLONG(-1), nullptr);
    std::string big;
    for (int i = 0; i < 2000; ++i) big += "line " + std::to_string(i) + " of words that wrap\n";
    WinSetWindowText(notes, big.c_str());
    const LONG middle = static_cast<LONG>(big.size() / 2);
    WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(middle), MPFROMLONG(middle));
    WinSetFocus(HWND_DESKTOP, notes);
    pumpMessages();
    const size_t before = kvwin::mleLinesFitted();
    headless().key('x');
    pumpMessages();
    EXPECT_LE(kvwin::mleLinesFitted() - before, 4u) << "lines fitted again for one character";

    // The display lines' starts, and the text, of a field.
    auto layout = [](HWND field) {
        std::vector<LONG> starts;
        for (LONG i = 0; i <= askOf(field, MLM_QUERYLINECOUNT); ++i)
            starts.push_back(askOf(field, MLM_CHARFROMLINE, i));
        return starts;
    };
    std::string base;
    for (int i = 0; i < 8; ++i)
        base += std::string("a line of several words ") + (i % 2 ? "that wraps in two\n" : "\n");
    struct Edit {
        const char* what;
        LONG from, count; // replaced by text; from -1: the end
        const char* text;
    };
    WinSetWindowText(notes, base.c_str());
    for (const Edit& e :
         {Edit{"a word into a line, which wraps it", 2, 0, "longer and longer "},
          Edit{"a line end inside a line", 10, 0, "\n"}, Edit{"a line end taken out", 9, 2, ""},
          Edit{"across three lines", 30, 80, ""},
          Edit{"lines pasted", 40, 3, "pasted\nlines\n\nof text that runs past the field's width"},
          Edit{"the last line end", -1, 1, ""}, Edit{"after the text", -1, 0, "\nend"},
          Edit{"a long word at the start", 0, 0, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
          Edit{"everything", 0, 100000, ""}, Edit{"into nothing", 0, 0, "one\ntwo words\n"}}) {
        SCOPED_TRACE(e.what);
        const LONG length = askOf(notes, MLM_QUERYTEXTLENGTH);
        const LONG from = e.from < 0 ? length - e.count : e.from;
        WinSendMsg(notes, MLM_SETSEL, MPFROMLONG(from), MPFROMLONG(from + e.count));
        WinSendMsg(notes, MLM_INSERT, const_cast<char*>(e.text), nullptr);
        std::string now(static_cast<size_t>(askOf(notes, MLM_QUERYTEXTLENGTH)) + 1, '\0');
        WinQueryWindowText(notes, static_cast<LONG>(now.size()), now.data());
        HWND whole = make(WC_MLE, style, 200, 100, 9);
        WinSetWindowText(whole, now.c_str());
        EXPECT_EQ(layout(notes), layout(whole));
        WinDestroyWindow(whole);
    }
}

// The display lines laid out again after an edit, without a window: over many edits of every
// kind (seeded, so that a failure repeats), with a fit that breaks at blanks within ten
// characters, they are those of the text laid out whole.
TEST(MleDisplayLines, AfterAnEditTheyAreThoseOfTheWholeText) {
    const kvwin::MleFit fit = [](std::string_view rest) {
        if (rest.size() <= 10) return rest.size();
        const size_t blank = rest.substr(0, 10).rfind(' ');
        return blank == std::string_view::npos ? size_t{10} : blank + 1;
    };
    const std::string pieces[] = {
        "",       "a", " ", "\n", "word ", "two words\n", "\n\n", "a line of words longer than ten",
        "x\ny\nz"};
    std::string text = "first line of text\nsecond\n\nlast words here";
    std::vector<size_t> starts = kvwin::mleDisplayLines(text, 0, text.size(), fit);
    unsigned seed = 12345;
    auto next = [&](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return n ? (seed >> 8) % n : 0;
    };
    for (int i = 0; i < 500; ++i) {
        const size_t from = next(text.size() + 1);
        const size_t count = std::min(next(12), text.size() - from);
        const std::string& added = pieces[next(std::size(pieces))];
        const std::string before = text;
        text.replace(from, count, added);
        const auto [lineStart, to] = kvwin::mleEditedLines(text, from, added.size());
        kvwin::mleReplaceDisplayLines(starts, text, from, count, added.size(),
                                      kvwin::mleDisplayLines(text, lineStart, to, fit));
        ASSERT_EQ(starts, kvwin::mleDisplayLines(text, 0, text.size(), fit))
            << "edit " << i << ": [" << from << ", +" << count << ") of \"" << before << "\" by \""
            << added << "\"";
    }
}

} // namespace
