// List controls: list boxes over collections (selection memory, multiple selection, owner
// drawing), combo boxes, the text view and value sets.

#include <sstream>
#include <string>
#include <vector>

#include "foundation/stringcol.h"
#include "platform/uistyle.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmtextview.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/valueset.h"

namespace {

using controlsupport::clickOn;
using controlsupport::TestDialog;
using controlsupport::windowText;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

using ListsTest = WindowTest;

Stringcol* lines(std::initializer_list<const char*> texts) {
    auto* col = new Stringcol();
    for (const char* t : texts) col->add(t);
    return col;
}

Stringcol* numbered(int n) {
    auto* col = new Stringcol();
    for (int i = 0; i < n; ++i) col->add(("item " + std::to_string(i)).c_str());
    return col;
}

int windowCount(HWND box) {
    return static_cast<int>(LONGFROMMR(WinSendMsg(box, LM_QUERYITEMCOUNT, nullptr, nullptr)));
}

std::string lineText(HWND box, int i) {
    char buffer[128] = {};
    WinSendMsg(box, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<SHORT>(i), sizeof buffer), buffer);
    return buffer;
}

std::vector<int> selectedIn(HWND box) {
    std::vector<int> out;
    SHORT at = LIT_FIRST;
    while ((at = static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(box, LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)))) >= 0)
        out.push_back(at);
    return out;
}

TEST_F(ListsTest, TheCurrentIndexIsSelectedOnAttachWithinTheItems) {
    struct Case {
        int current;
        int selected; // -1: none
        int currentAfter;
    };
    for (const Case c : {Case{5, 2, 2}, Case{-1, -1, -1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.current);
        std::unique_ptr<Stringcol> items(lines({"one", "two", "three"}));
        TestDialog dlg(DLG_LISTS);
        auto* box = new PmListBox(ID_LIST, items.get(), false);
        box->setCurrentIndex(c.current);
        dlg.addChild(box);
        ASSERT_TRUE(dlg.open());
        EXPECT_EQ(windowCount(box->window()), 3);
        EXPECT_EQ(lineText(box->window(), 2), "three");
        EXPECT_EQ(box->currentIndex(), c.currentAfter);
        EXPECT_EQ(box->selection(), c.selected);
        EXPECT_EQ(box->selectedCount(), c.selected >= 0 ? 1 : 0);
    }
}

TEST_F(ListsTest, NewItemsOnAnAttachedBoxMakeTheCurrentIndexZeroWithoutSelecting) {
    std::unique_ptr<Stringcol> empty(new Stringcol());
    TestDialog dlg(DLG_LISTS);
    auto* box = new PmListBox(ID_LIST, empty.get(), false);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(box->currentIndex(), -1); // cut by the refill of an empty list
    box->setItems(lines({"a", "b"}), false);
    empty.reset();
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_TRUE(selectedIn(box->window()).empty());
    EXPECT_EQ(windowCount(box->window()), 2);
    box->setItems(lines({"x"}), true); // the previous collection is deleted (the sanitizer checks)
    EXPECT_EQ(lineText(box->window(), 0), "x");
    box->setItems(nullptr, true);
    EXPECT_EQ(windowCount(box->window()), 0);
    EXPECT_EQ(box->itemCount(), 0);
}

TEST_F(ListsTest, AMultipleSelectionIsReadAsBitsAndWrittenFromThem) {
    std::unique_ptr<Stringcol> items(numbered(10));
    TestDialog dlg(DLG_LISTS);
    auto* box = new PmListBox(ID_MULTI, items.get(), true);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    box->selectAll(false);
    for (SHORT i : {2, 7}) WinSendMsg(box->window(), LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(1));

    Bitlist small(3);
    Bitlist* got = box->getSelection(&small);
    EXPECT_EQ(got, &small);
    EXPECT_EQ(small.highest(), 10u);
    EXPECT_EQ(small.count(), 2);
    EXPECT_TRUE(small.test(2));
    EXPECT_TRUE(small.test(7));
    std::unique_ptr<Bitlist> fresh(box->selectedFlags());
    EXPECT_EQ(fresh->count(), 2);
    EXPECT_EQ(box->selectedCount(), 2);

    EXPECT_TRUE(box->selectAll(true));
    EXPECT_EQ(box->selectedCount(), 10);
    Bitlist none(10);
    box->selectFlagged(&none);
    EXPECT_EQ(box->selectedCount(), 0);
    box->select(0);
    Bitlist some(10);
    some.set(1);
    some.set(4);
    box->selectFlagged(&some); // replaces the selection

    EXPECT_EQ(selectedIn(box->window()), (std::vector<int>{1, 4}));
    box->deselectAll();
    EXPECT_EQ(box->selectedCount(), 0);
}

TEST_F(ListsTest, ASingleSelectionBoxTakesOnlyTheFirstFlaggedItem) {
    std::unique_ptr<Stringcol> items(numbered(30));
    TestDialog dlg(DLG_LISTS);
    auto* box = new PmListBox(ID_LIST, items.get(), false);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(WinQueryWindowULong(box->window(), QWL_STYLE) & LS_MULTIPLESEL, 0u);
    Bitlist flags(30);
    flags.set(3);
    flags.set(4);
    box->selectFlagged(&flags);
    EXPECT_EQ(selectedIn(box->window()), std::vector<int>{3});
    clickOn(box->window()); // the user picks a line: the box reports it
    EXPECT_GE(box->selection(), 0);
    EXPECT_EQ(box->currentIndex(), box->selection());
    box->setTopIndex(9, 2);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box->window(), LM_QUERYTOPINDEX, nullptr, nullptr)), 7);
    box->setTopIndex(1, 5); // not above the first line
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box->window(), LM_QUERYTOPINDEX, nullptr, nullptr)), 0);
}

// A list box over numbers; the elements it cannot describe fail.
class NumberBox : public PmListBox {
public:
    NumberBox(int id, Collection* items, std::vector<int> numbers)
        : PmListBox(id, items, false), numbers_(std::move(numbers)) {}
    int itemCount() const override { return static_cast<int>(numbers_.size()); }
    bool itemText(int index, Str& text) override {
        if (index < 0 || index >= itemCount() || numbers_[index] < 0) return false;
        text.assignInt(numbers_[index]);
        return true;
    }
    std::vector<int> numbers_;
};

TEST_F(ListsTest, ALineWhoseTextFailsRepeatsThePreviousLineAndDoesNotCount) {
    TestDialog dlg(DLG_LISTS);
    auto* box = new NumberBox(ID_LIST, nullptr, {-1, 10, -1, 30});
    box->setCurrentIndex(3);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    const HWND hwnd = box->window();
    ASSERT_EQ(windowCount(hwnd), 4);
    EXPECT_EQ(lineText(hwnd, 0), "");
    EXPECT_EQ(lineText(hwnd, 2), "10");
    EXPECT_EQ(box->currentIndex(), 1); // two lines counted
    box->numbers_[0] = 7;
    EXPECT_TRUE(box->refreshItem(0));
    EXPECT_EQ(lineText(hwnd, 0), "7");
    EXPECT_FALSE(box->refreshItem(2));
    box->numbers_ = {-1};
    EXPECT_FALSE(box->refill());
}

// An owner-drawn list box that records what it is asked.
class DrawnBox : public PmListBox {
public:
    using PmListBox::PmListBox;
    std::vector<int> drawn;
    int measured = 0;
    MRESULT measureItem(int, int id) override {
        ++measured;
        EXPECT_EQ(id, ID_OWNERLIST);
        return MRFROMSHORT(20);
    }
    bool drawItem(OWNERITEM* item) override {
        drawn.push_back(static_cast<int>(item->idItem));
        return true;
    }
};

TEST_F(ListsTest, OwnerDrawingReachesTheControlThroughItsDialog) {
    std::unique_ptr<Stringcol> items(lines({"red", "green"}));
    TestDialog dlg(DLG_LISTS);
    auto* box = new DrawnBox(ID_OWNERLIST, items.get(), false);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    WinInvalidateRect(box->window(), nullptr, FALSE);
    WinUpdateWindow(box->window());
    pumpWaiting();
    EXPECT_TRUE(WinIsWindowVisible(box->window()));
    // The list box measures while the dialog is being made, before the dialog is bound; asked
    // again through the dialog, the control answers.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(dlg.window(), WM_MEASUREITEM, MPFROMSHORT(ID_OWNERLIST),
                                      MPFROMSHORT(0))),
              20);
    EXPECT_EQ(box->measured, 1);
    EXPECT_NE(std::find(box->drawn.begin(), box->drawn.end(), 0), box->drawn.end());
    // The base class answers with the title bar height and leaves drawing to the list box.
    PmListBox plain(ID_LIST, nullptr, false);
    EXPECT_EQ(SHORT1FROMMR(plain.windowProc(UM_MEASUREITEM, MPFROMSHORT(ID_LIST), nullptr)),
              WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    EXPECT_EQ(plain.windowProc(UM_DRAWITEM, MPFROMSHORT(ID_LIST), nullptr), nullptr);
}

TEST_F(ListsTest, AComboBoxShowsItsCurrentItemInTheEntryPart) {
    std::unique_ptr<Stringcol> items(lines({"A:", "B:", "C:"}));
    TestDialog dlg(DLG_LISTS, true);
    auto* combo = new PmComboBox(ID_COMBO, items.get(), 2);
    dlg.addChild(combo);
    ASSERT_TRUE(dlg.open());
    Str text;
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "C:");
    EXPECT_EQ(windowText(combo->window()), "C:");
    EXPECT_NE(combo->previousProc(), nullptr); // subclassed for status help
    combo->select(0);
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "A:");
    EXPECT_EQ(combo->selection(), 0);
    static_cast<Str*>(items->at(0))->assign("Z:");
    EXPECT_TRUE(combo->refreshItem(0));
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "Z:");
    EXPECT_EQ(lineText(combo->window(), 0), "Z:");
    // Any refreshed item, not only the current one, is shown in the entry part.
    static_cast<Str*>(items->at(1))->assign("Y:");
    EXPECT_TRUE(combo->refreshItem(1));
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "Y:");
    EXPECT_EQ(lineText(combo->window(), 1), "Y:");
    combo->clear();
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "");
    EXPECT_EQ(windowCount(combo->window()), 0);
    EXPECT_TRUE(combo->refill());
    combo->getEntryText(text);
    EXPECT_STREQ(text.text(), "Z:");

    dlg.helpIds.clear();
    controlsupport::moveOver(combo->window());
    ASSERT_FALSE(dlg.helpIds.empty());
    EXPECT_EQ(dlg.helpIds.back(), ID_COMBO);
}

TEST_F(ListsTest, TheTextViewImportsAppendsAndExportsLines) {
    TestDialog dlg(DLG_LISTS);
    auto* view = new PmTextView(ID_MLE, Str("a\n"), 8);
    dlg.addChild(view);
    ASSERT_TRUE(dlg.open());
    view->appendLine("b");
    EXPECT_EQ(view->lineCount(), 2);
    Str text;
    EXPECT_TRUE(view->getText(text));
    EXPECT_STREQ(text.text(), "a\nb\n");

    const std::string longLine(40, 'x'); // longer than the buffer given at construction
    std::istringstream in("first\n" + longLine + "\nlast");
    EXPECT_TRUE(view->appendStream(in));
    view->getText(text);
    EXPECT_EQ(std::string(text.text()), "a\nb\nfirst\n" + longLine + "\nlast\n");
    EXPECT_EQ(view->lineCount(), 5);
    LONG at = 0;
    EXPECT_EQ(view->insertLine("top", &at), 4);
    EXPECT_EQ(at, 4);
    view->showLastLines(2);
    const LONG first = LONGFROMMR(WinSendMsg(view->window(), MLM_QUERYFIRSTCHAR, nullptr, nullptr));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(view->window(), MLM_LINEFROMCHAR, MPFROMLONG(first), nullptr)),
              4);
    view->clearText();
    EXPECT_EQ(view->textLength(), 0);
    view->getText(text);
    EXPECT_STREQ(text.text(), "");
}

// A log field of two rows asked for its last five lines shows the last two, the last one whole at
// the bottom (it showed from the fifth line from the end, the newest three below its edge); a
// field that holds them all still shows from the fifth.
TEST_F(ListsTest, TheLastLinesShownKeepTheLastLineWholeInAFieldOfFewerRows) {
    TestDialog dlg(DLG_LISTS);
    auto* view = new PmTextView(ID_MLE, Str(""), 64);
    dlg.addChild(view);
    ASSERT_TRUE(dlg.open());
    for (int i = 0; i < 9; ++i) view->appendLine(("line " + std::to_string(i)).c_str());
    auto firstLine = [view] {
        const LONG at =
            LONGFROMMR(WinSendMsg(view->window(), MLM_QUERYFIRSTCHAR, nullptr, nullptr));
        return LONGFROMMR(WinSendMsg(view->window(), MLM_LINEFROMCHAR, MPFROMLONG(at), nullptr));
    };
    RECTL r{};
    WinQueryWindowRect(view->window(), &r);
    const LONG row = kvui::rowHeight();
    // Its border takes two pixels at the top and two at the bottom; half a row is left over.
    const struct {
        LONG height;
        LONG first;
    } cases[] = {{4 + 2 * row + row / 2, 7}, {4 + 7 * row, 4}};
    for (const auto& c : cases) {
        WinSetWindowPos(view->window(), 0, 0, 0, r.xRight - r.xLeft, c.height, SWP_SIZE);
        WinSendMsg(view->window(), MLM_SETFIRSTCHAR, MPFROMLONG(0), nullptr);
        view->showLastLines(5);
        EXPECT_EQ(firstLine(), c.first) << "height " << c.height;
    }
}

// A colour value set whose item i has the colour i.
class ColourSet : public ValueSet {
public:
    using ValueSet::ValueSet;
    LONG itemRGB(int index) override { return 0x010101 * index; }
};

class WordSet : public ValueSet {
public:
    using ValueSet::ValueSet;
    const char* itemText(int index) override {
        static const char* words[] = {"",     "one",
                                      "two",  "a rather long text item",
                                      "four", "a text item longer than twenty-four",
                                      "six"};
        return index >= 1 && index <= 6 ? words[index] : nullptr;
    }
};

TEST_F(ListsTest, ValueSetItemsAreNumberedRowByRow) {
    TestDialog dlg(DLG_LISTS);
    auto* colours = new ColourSet(ID_VALUES, 4, 4, VIA_RGB);
    dlg.addChild(colours);
    ASSERT_TRUE(dlg.open());
    struct Case {
        int index;
        bool valid;
        int row, column;
    };
    for (const Case c : {Case{1, true, 1, 1}, Case{6, true, 2, 2}, Case{4, true, 1, 4},
                         Case{16, true, 4, 4}, Case{17, false, 0, 0}, Case{0, false, 0, 0}}) {
        SCOPED_TRACE(c.index);
        int row = 0, column = 0;
        EXPECT_EQ(colours->position(c.index, row, column), c.valid);
        if (c.valid) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
        EXPECT_EQ(colours->positionParam(c.index) != nullptr, c.valid);
    }
    EXPECT_EQ(LONGFROMMR(colours->itemAt(2, 3)), 0x070707);
    EXPECT_EQ(colours->itemAt(5, 1), nullptr);
    EXPECT_EQ(colours->selectedIndex() >= 0, true);
    colours->selectItem(6);
    EXPECT_EQ(colours->selectedIndex(), 6);
    EXPECT_EQ(LONGFROMMR(colours->selectedItem()), 0x060606);
    Str text;
    EXPECT_FALSE(colours->getText(text));
    EXPECT_NE(colours->previousProc(), nullptr);
}

TEST_F(ListsTest, ATextValueSetGivesTheSelectedText) {
    TestDialog dlg(DLG_LISTS);
    auto* words = new WordSet(ID_TEXTVALUES, 2, 3, VIA_TEXT);
    dlg.addChild(words);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(words->longestText(), 35);
    words->selectItem(5);
    Str text;
    EXPECT_TRUE(words->getText(text));
    EXPECT_STREQ(text.text(), "a text item longer than twenty-four");
    EXPECT_EQ(words->selectedItem(), nullptr);
    EXPECT_EQ(words->itemAt(1, 1), nullptr);
}

} // namespace
