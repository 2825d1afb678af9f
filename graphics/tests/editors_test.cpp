// The graph editors as a user drives them on the headless backend: the text editor, the axis
// editor, the line tool and the colour tool over a graph window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/axis.h"
#include "graphics/axiseditor.h"
#include "graphics/colorlistbox.h"
#include "graphics/colortool.h"
#include "graphics/fontcombo.h"
#include "graphics/graphicsclasses.h"
#include "graphics/graphwindow.h"
#include "graphics/linetool.h"
#include "graphics/textdlg.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "plotfixture.h"
#include "pmframe/os2app.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/kalvorres.h"

namespace {

using windowsupport::pumpWaiting;

// A graph window whose every new graph is a RangeGraph on the window's host; SetUp depends on that
// when it casts currentGraph() to reach the plot.
class EditorWindow : public GraphWindow {
public:
    EditorWindow() : GraphWindow("Graph") {}
    // The static_cast in EditorsTest::SetUp is valid only because this is the one graph type the
    // window makes.
    Graph* newGraph() override { return new RangeGraph(&host()); }
};

// Each test gets a fresh EditorWindow that is created, laid out, moved, sized and shown before it
// starts, and destroyed before the base fixture tears down.
class EditorsTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = std::make_unique<EditorWindow>();
        // A failed creation stops SetUp here, so no test body runs against a window that does not
        // exist.
        ASSERT_TRUE(window->create(FCF_TITLEBAR, 0));
        auto* p = static_cast<RangeGraph*>(window->currentGraph())->plot();
        // Sets the plot's x2 and y2 to 10 before the first pump lays the window out, so the axes
        // and graph draw over a nonzero range.
        p->x2 = 10, p->y2 = 10;
        pumpWaiting();
        // A 420 by 340 frame at (50, 50): later window points such as (350, 150) and (200, 150)
        // fall inside it, and pop-ups and drops are aimed there.
        WinSetWindowPos(window->frame(), 0, 50, 50, 420, 340, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pumpWaiting();
    }
    void TearDown() override {
        // The window goes before WindowTest::TearDown runs, so it is destroyed while the base
        // fixture's state still exists.
        window.reset();
        WindowTest::TearDown();
    }

    // The headless backend's driver: it synthesises keys, text, pointer moves and clicks, and
    // reads back window pixels.
    static kvwin::HeadlessDriver& input() { return *kvwin::headlessDriver(); }
    // Each input helper pumps right after sending, so the handlers have run before the caller
    // checks any state.
    static void key(USHORT vk) {
        input().virtualKey(vk);
        pumpWaiting();
    }
    static void type(const std::string& s) {
        input().typeText(s);
        pumpWaiting();
    }
    // Puts the pointer at (x, y) and makes that the position of the thread's last message, where
    // pop-ups open (the move itself reaches this thread only when one of its windows is under it).
    static void pointerTo(LONG x, LONG y, HWND window) {
        input().mouseMove(x, y);
        WinPostMsg(window, WM_NULL, nullptr, nullptr);
        pumpWaiting();
    }
    // A press of a push button of the dialog, as its click sends it.
    static void command(PmDialog& dlg, int id) {
        WinSendMsg(dlg.window(), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        pumpWaiting();
    }
    // The plot of the window's current graph; texts added to it belong to the graph the editors
    // work on.
    Plot& plot() { return *window->currentPlot(); }

    std::unique_ptr<EditorWindow> window;
};

// Family names come back strictly ascending, and the size box maps rows to point sizes: row 0 is
// 6, row 12 is 18, row 13 is 22, row 19 is 46, and row 20 is past the table, so it answers 0.
TEST_F(EditorsTest, FontBoxesListFamiliesAndSizes) {
    const auto families = outlineFamilies(NULLHANDLE);
    ASSERT_GT(families->count(), 0);
    int at = 0;
    EXPECT_TRUE(families->findText("Helvetica", true, at));
    // A strict less-than between each pair of neighbours proves the order and also that no family
    // name is listed twice.
    for (int i = 1; i < families->count(); ++i)
        EXPECT_LT(std::string(families->textAt(i - 1)), std::string(families->textAt(i)));
    EXPECT_EQ(FontSizeComboBox::sizeAt(0), 6);
    EXPECT_EQ(FontSizeComboBox::sizeAt(12), 18);
    EXPECT_EQ(FontSizeComboBox::sizeAt(13), 22);
    EXPECT_EQ(FontSizeComboBox::sizeAt(19), 46);
    EXPECT_EQ(FontSizeComboBox::sizeAt(20), 0);
    // 19 is not a listed size; the expected row 13 is the row holding 22, the first size above it,
    // while 50 lies above the last size, 46, and gets -1.
    EXPECT_EQ(FontSizeComboBox::rowForSize(19), 13);
    EXPECT_EQ(FontSizeComboBox::rowForSize(50), -1);
    // Built with the unlisted size 50: selectedSize still answers 50 until a listed size such as 9
    // is selected, and selecting the unlisted 47 fails.
    FontSizeComboBox none(IDC_TE_SIZE, 50);
    EXPECT_EQ(none.selectedSize(), 50);
    EXPECT_FALSE(none.selectSize(47));
    EXPECT_TRUE(none.selectSize(9));
    EXPECT_EQ(none.selectedSize(), 9);
}

TEST_F(EditorsTest, TypesATwoLineTitleWithABoldWord) {
    auto* title = new GrText("Rate", 0, 0);
    // An angle the dialog has no entry for; the last check shows it comes back as 0.
    title->angle = 45;
    plot().add(title);
    // Counted before editing, so the check after OK can show that the bold font was added to the
    // window's list.
    const int windowFonts = window->fontList().count();
    TextDlg dlg(title);
    ASSERT_TRUE(dlg.create(0, 0, 0));
    pumpWaiting();
    const HWND panel = dlg.panel().window();
    ASSERT_NE(panel, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, panel);
    pumpWaiting();
    EXPECT_TRUE(dlg.panel().hasFocus());
    // The caret starts at the end of the existing text, after the four letters of "Rate".
    EXPECT_EQ(dlg.panel().text().caret(), 4);
    // " constant" in bold, then a second line, a typo and its correction.
    command(dlg, IDC_TE_BOLD);
    EXPECT_TRUE(dlg.pressed(IDC_TE_BOLD));
    EXPECT_FALSE(dlg.pressed(IDC_TE_NORMAL));
    // The focus is put back on the panel after each button command, so the keys reach the text and
    // not the dialog.
    WinSetFocus(HWND_DESKTOP, panel);
    type(" constant");
    command(dlg, IDC_TE_BOLD); // pressed already: nothing changes, the dialog stays
    EXPECT_TRUE(WinIsWindowVisible(dlg.window()));
    command(dlg, IDC_TE_NORMAL);
    EXPECT_FALSE(dlg.pressed(IDC_TE_BOLD));
    WinSetFocus(HWND_DESKTOP, panel);
    key(VK_NEWLINE);
    // Traced: "per seccnd" leaves the caret at 10, two lefts bring it to 8, the backspace removes
    // the second 'c' at index 7, and "o" makes "per second"; End and "s" then give "per seconds".
    type("per seccnd");
    key(VK_LEFT);
    key(VK_LEFT);
    key(VK_BACKSPACE);
    type("o");
    key(VK_END);
    type("s");
    key(VK_UP);
    EXPECT_EQ(dlg.panel().text().currentLine(), 0);
    command(dlg, IDC_TE_CENTER);

    // Only OK writes the edited lines, fonts and alignment back into the GrText.
    ASSERT_TRUE(dlg.ok(DID_OK));
    ASSERT_EQ(title->count(), 2);
    const GrTextLine* first = title->line(0);
    const GrTextLine* second = title->line(1);
    EXPECT_STREQ(first->text().text(), "Rate constant");
    EXPECT_STREQ(second->text().text(), "per seconds");
    const FontList& fonts = window->fontList();
    ASSERT_GT(fonts.count(), windowFonts); // the bold font reached the window's list
    const Font* plain = fonts.fontAt(first->fontAt(0));
    // In "Rate constant", index 0 is the plain 'R' and index 5 is the 'c' that begins the bold
    // word; index 4 is the blank typed after Bold was pressed.
    const Font* bold = fonts.fontAt(first->fontAt(5));
    ASSERT_TRUE(plain && bold);
    // The checks take the 0x20 attribute bit as what sets the bold font apart from the plain one.
    EXPECT_EQ(plain->attributes & 0x20, 0);
    EXPECT_EQ(bold->attributes & 0x20, 0x20);
    EXPECT_EQ(first->fontAt(3), first->fontAt(0));
    EXPECT_EQ(first->fontAt(4), first->fontAt(5)); // the blank was typed in bold too
    EXPECT_EQ(fonts.fontAt(second->fontAt(0))->attributes & 0x20, 0);
    EXPECT_TRUE(title->layoutFlags & GrText::AlignCenter);
    EXPECT_EQ(title->angle, 0.0f); // 45 degrees is no entry: the first one, 0, was shown
}

TEST_F(EditorsTest, AClickPlacesTheCaretAndCancelLeavesTheTextAlone) {
    auto* text = new GrText("first line", 0, 0);
    text->lineAt(1)->setText("second");
    plot().add(text);
    {
        TextDlg dlg(text);
        ASSERT_TRUE(dlg.create(0, 0, 0));
        pumpWaiting();
        TextPanel& panel = dlg.panel();
        const GrTextLine* second = panel.text().line(1);
        // A nonzero width shows the line has been laid out, so its corner2 and center are real
        // panel coordinates.
        ASSERT_GT(second->width(), 0);
        // A click right of the last character of the (shorter) second line.
        POINTL at{second->corner2.x + 3, second->center().y};
        // The click is sent in desktop coordinates, so the panel point is mapped there first.
        WinMapWindowPoints(panel.window(), HWND_DESKTOP, &at, 1);
        input().click(1, at.x, at.y);
        pumpWaiting();
        EXPECT_TRUE(panel.hasFocus());
        EXPECT_EQ(panel.text().currentLine(), 1);
        EXPECT_EQ(panel.text().caret(), 6);
        key(VK_HOME);
        type("the ");
        EXPECT_STREQ(panel.text().lineText(), "the second");
        // The dialog edits its own copy in panel.text(); after Cancel the line checked below is
        // still the original "second".
        EXPECT_TRUE(dlg.cancel(DID_CANCEL));
    }
    EXPECT_STREQ(text->line(1)->text().text(), "second");
}

TEST_F(EditorsTest, AxisEditorChangesARangeAndRefusesABadLogarithmicOne) {
    // All axes of the window's graphs are collected: for the one RangeGraph these are the x and y
    // axes, which the editor lists in its Axis box.
    GraphicList axes = window->graphList().collectKindAll(Graphic::KindAxis);
    ASSERT_EQ(axes.count(), 2);
    XAxis& x = *plot().xAxis;
    YAxis& y = *plot().yAxis;
    AxisEditor editor(&axes, &x);
    ASSERT_TRUE(editor.create(0, 0, 0));
    pumpWaiting();
    using controlsupport::typeInto;
    using controlsupport::windowText;
    const HWND dlg = editor.window();
    auto item = [dlg](int id) { return WinWindowFromID(dlg, static_cast<ULONG>(id)); };
    // What a click on an automatic check box or radio button does.
    auto clickOn = [&](HWND button) {
        // IDC_AE_LOG is the only radio button clicked here, so its partner IDC_AE_LINEAR is
        // unchecked by hand and LOG checked; every other button has its check toggled.
        const bool radio = WinQueryWindowUShort(button, QWS_ID) == IDC_AE_LOG;
        const LONG state = LONGFROMMR(WinSendMsg(button, BM_QUERYCHECK, nullptr, nullptr));
        if (radio) WinSendMsg(item(IDC_AE_LINEAR), BM_SETCHECK, MPFROMSHORT(0), nullptr);
        WinSendMsg(button, BM_SETCHECK, MPFROMSHORT(radio ? 1 : !state), nullptr);
        // The BN_CLICKED notice follows the state change, as from a real click, so the dialog
        // reacts to the new check state.
        WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(button, QWS_ID), BN_CLICKED),
                   MPFROMHWND(button));
        pumpWaiting();
    };
    EXPECT_EQ(windowText(item(IDC_AE_LINE)), "~Bottom");
    EXPECT_EQ(windowText(item(IDC_AE_AXES)), "Axis: X");
    EXPECT_FALSE(WinIsWindowEnabled(item(IDC_AE_FROM))); // automatic range at first

    // Unchecking the automatic range is what enables the From and To fields.
    clickOn(item(IDC_AE_AUTORANGE));
    EXPECT_TRUE(WinIsWindowEnabled(item(IDC_AE_FROM)));
    // Each field is emptied before typing, so the typed text replaces the old value instead of
    // joining it.
    WinSetWindowText(item(IDC_AE_FROM), "");
    typeInto(item(IDC_AE_FROM), "2");
    WinSetWindowText(item(IDC_AE_TO), "");
    typeInto(item(IDC_AE_TO), "8");
    WinSetWindowText(item(IDC_AE_LOWPOS), "");
    typeInto(item(IDC_AE_LOWPOS), "-22"); // passes the field, but is no placement
    // To the y axis: the x axis keeps what was shown, the captions follow.
    WinSendMsg(item(IDC_AE_AXES), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    pumpWaiting();
    EXPECT_EQ(editor.currentAxis(), &y);
    EXPECT_EQ(windowText(item(IDC_AE_LINE)), "~Left");
    // Switching axes wrote the shown fields into x: From 2, To 8, the automatic range off, and the
    // low placement left at 0 because -22 is no placement.
    EXPECT_EQ(x.from, 2);
    EXPECT_EQ(x.to, 8);
    EXPECT_FALSE(x.flags & Axis::AutoRange);
    EXPECT_EQ(x.lowPlacement, 0);

    // A logarithmic y axis from 0 is refused on OK; the dialog stays, the axis is unchanged.
    kvwin::clearMessageBoxes();
    // The validation box expected on OK is answered with OK in advance, so the modal message
    // returns at once.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    clickOn(item(IDC_AE_AUTORANGE));
    clickOn(item(IDC_AE_LOG));
    WinSetWindowText(item(IDC_AE_FROM), "0");
    // OK goes through WM_COMMAND as a button click would, so the dialog's own validation runs and
    // may keep the dialog open.
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    pumpWaiting();
    auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Validation Error");
    EXPECT_EQ(shown[0].text, "Invalid logarithmic range.");
    // After the refusal the focus is back on the field at fault, From.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(IDC_AE_FROM));
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_FALSE(y.flags & Axis::Logarithmic);

    // A positive range is taken.
    kvwin::clearMessageBoxes();
    WinSetWindowText(item(IDC_AE_FROM), "0.5");
    WinSetWindowText(item(IDC_AE_TO), "50");
    WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    pumpWaiting();
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
    EXPECT_TRUE(y.flags & Axis::Logarithmic);
    EXPECT_EQ(y.from, 0.5);
    EXPECT_EQ(y.to, 50);
    // The accepted logarithmic range from 0.5 to 50 still lays out.
    EXPECT_TRUE(window->currentGraph()->layout()); // and it draws
}

TEST_F(EditorsTest, AxisEditorKeepsALogarithmicAxisAndRefusesAClearedField) {
    GraphicList axes = window->graphList().collectKindAll(Graphic::KindAxis);
    XAxis& x = *plot().xAxis;
    YAxis& y = *plot().yAxis;
    // The y axis is made logarithmic with a fixed range from 1 to 1000 before the editor opens on
    // it.
    y.flags = (y.flags | Axis::Logarithmic) & ~Axis::AutoRange;
    y.from = 1, y.to = 1000;
    using controlsupport::windowText;
    auto checked = [](HWND dlg, int id) {
        return LONGFROMMR(WinSendDlgItemMsg(dlg, static_cast<ULONG>(id), BM_QUERYCHECK, nullptr,
                                            nullptr)) != 0;
    };
    auto ok = [](HWND dlg) {
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        pumpWaiting();
    };
    {
        // Opened on the linear x axis, switched to the logarithmic y axis, OK untouched.
        AxisEditor editor(&axes, &x);
        ASSERT_TRUE(editor.create(0, 0, 0));
        pumpWaiting();
        const HWND dlg = editor.window();
        EXPECT_TRUE(checked(dlg, IDC_AE_LINEAR));
        WinSendDlgItemMsg(dlg, IDC_AE_AXES, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        pumpWaiting();
        ASSERT_EQ(editor.currentAxis(), &y);
        // The radio buttons follow the selected axis: LINEAR for x, LOG once y is selected.
        EXPECT_FALSE(checked(dlg, IDC_AE_LINEAR));
        EXPECT_TRUE(checked(dlg, IDC_AE_LOG));
        kvwin::clearMessageBoxes();
        ok(dlg);
        EXPECT_TRUE(kvwin::messageBoxesShown().empty());
        EXPECT_TRUE(y.flags & Axis::Logarithmic);
        EXPECT_EQ(y.from, 1);
        EXPECT_EQ(y.to, 1000);
        // The untouched OK kept y logarithmic and did not carry that state over to the linear x
        // axis.
        EXPECT_FALSE(x.flags & Axis::Logarithmic);
    }
    // A cleared Length is no length of 0: refused with the fields' message, the focus on it.
    const int16_t length = y.tickLength;
    AxisEditor editor(&axes, &y);
    ASSERT_TRUE(editor.create(0, 0, 0));
    pumpWaiting();
    const HWND dlg = editor.window();
    EXPECT_TRUE(checked(dlg, IDC_AE_LOG));
    EXPECT_FALSE(checked(dlg, IDC_AE_LINEAR));
    const HWND lengthField = WinWindowFromID(dlg, IDC_AE_LENGTH);
    WinSetWindowText(lengthField, "");
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    ok(dlg);
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Validation Error");
    // The empty field gets the shared "Invalid value: " message, and tickLength keeps its value.
    EXPECT_EQ(shown[0].text, "Invalid value: ");
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lengthField);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    EXPECT_EQ(y.tickLength, length);
    // Without major ticks the length is not read, so the empty field passes.
    y.flags &= ~(Axis::MajorOnAxis | Axis::MajorOnOpposite);
    // As used here, transfer with the axis second fills the fields from it; with the axis first it
    // reads the fields into it and answers whether they passed.
    editor.transfer(nullptr, &y);
    WinSetWindowText(lengthField, "");
    kvwin::clearMessageBoxes();
    EXPECT_TRUE(editor.transfer(&y, nullptr));
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
    EXPECT_EQ(y.tickLength, length);
}

TEST_F(EditorsTest, LineToolPicksATypeAndAWidth) {
    // Types that are not listed open on the solid row; OK without a change answers it.
    for (int unlisted : {0, 8}) {
        int type = unlisted, width = 1;
        // The tool works on the type and width variables passed in, which are written when OK is
        // taken.
        LineTool tool(type, width);
        ASSERT_TRUE(tool.create(0, 0, 0));
        pumpWaiting();
        EXPECT_EQ(tool.widths().selectedWidth(), 1);
        ASSERT_TRUE(tool.ok(DID_OK));
        // Both unlisted types, 0 and 8, come back as LINETYPE_SOLID after an OK without a change.
        EXPECT_EQ(type, LINETYPE_SOLID) << unlisted;
        EXPECT_EQ(width, 1);
    }
    int type = 0, width = 1;
    LineTool tool(type, width);
    ASSERT_TRUE(tool.create(0, 0, 0));
    pumpWaiting();
    EXPECT_EQ(tool.types().selectedLineType(), LINETYPE_SOLID);
    EXPECT_EQ(tool.widths().selectedWidth(), 1);
    tool.types().select(2);
    // Row 2 of each list: the types list gives LINETYPE_LONGDASH and the widths list gives a width
    // of 3.
    tool.widths().select(2);
    EXPECT_EQ(type, 0); // nothing written before OK
    ASSERT_TRUE(tool.ok(DID_OK));
    EXPECT_EQ(type, LINETYPE_LONGDASH);
    EXPECT_EQ(width, 3);
}

TEST_F(EditorsTest, ColorListBoxShowsTheTableAndSelectsByColour) {
    ColorTable table;
    for (int i = 0; i < 16; ++i) table.append(0x101010 * i + 0x0F);
    // The line tool's dialog template and its IDC_LT_TYPES control serve as the host for a colour
    // list box.
    PmDialog dlg(DLG_LINETOOL, HWND_DESKTOP, nullptr);
    // The box is made over the sixteen-entry table with entry 3 selected at first.
    auto* box = new ColorListBox(IDC_LT_TYPES, &table, 3);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.create(0, 0, 0));
    pumpWaiting();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box->window(), LM_QUERYITEMCOUNT, nullptr, nullptr)), 16);
    EXPECT_EQ(box->selectedColor(), table.rgbAt(3));
    EXPECT_FALSE(box->selectColor(0x123456)); // absent: the table does not grow
    EXPECT_EQ(table.used, 16);
    EXPECT_EQ(box->selectedColor(), table.rgbAt(3));
    EXPECT_TRUE(box->selectColor(table.rgbAt(5)));
    EXPECT_EQ(box->selectedColor(), table.rgbAt(5));
    box->deselectAll();
    // With nothing selected the box answers -1, a value that no table entry here has.
    EXPECT_EQ(box->selectedColor(), -1);
}

TEST_F(EditorsTest, AHeldPressDrawsADottedRubberBandAndPlacesTheCaretWhereItBegan) {
    auto* text = new GrText("first line", 0, 0);
    text->lineAt(1)->setText("second");
    plot().add(text);
    TextDlg dlg(text);
    ASSERT_TRUE(dlg.create(0, 0, 0));
    pumpWaiting();
    TextPanel& panel = dlg.panel();
    const HWND hwnd = panel.window();
    // The focus starts elsewhere, on the face box, so the press can be seen to give it to the
    // panel.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg.window(), IDC_TE_FACE));
    pumpWaiting();
    ASSERT_FALSE(panel.hasFocus());
    RECTL box{};
    WinQueryWindowRect(hwnd, &box);
    // The pixels are read row by row from yBottom, width per row, and pixelBefore indexes them the
    // same way.
    auto snapshot = [&] {
        std::vector<ULONG> pixels;
        for (LONG y = box.yBottom; y < box.yTop; ++y)
            for (LONG x = box.xLeft; x < box.xRight; ++x)
                pixels.push_back(input().pixel(hwnd, x, y));
        return pixels;
    };
    const std::vector<ULONG> before = snapshot();
    const LONG width = box.xRight - box.xLeft;
    auto pixelBefore = [&](LONG x, LONG y) {
        // Traced: for a box from (0, 0) that is 300 wide, the pixel at (5, 2) is entry 2 * 300 + 5
        // = 605.
        return before[(y - box.yBottom) * width + x - box.xLeft];
    };
    auto onScreen = [hwnd](POINTL p) {
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    };
    // Every pixel that changed lies on the outline from a to b and is inverted; some of the
    // outline is left as it was (dotted).
    auto expectOnlyTheBand = [&](POINTL a, POINTL b) {
        const std::vector<ULONG> now = snapshot();
        int changed = 0;
        for (LONG y = box.yBottom; y < box.yTop; ++y)
            for (LONG x = box.xLeft; x < box.xRight; ++x) {
                const ULONG was = pixelBefore(x, y);
                const ULONG is = now[(y - box.yBottom) * width + x - box.xLeft];
                if (is == was) continue;
                ++changed;
                const bool onOutline =
                    ((x == a.x || x == b.x) && y >= std::min(a.y, b.y) &&
                     y <= std::max(a.y, b.y)) ||
                    ((y == a.y || y == b.y) && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x));
                EXPECT_TRUE(onOutline) << x << "," << y;
                EXPECT_EQ(is, was ^ 0xFFFFFFu) << x << "," << y;
            }
        // A solid outline would change 2 * (|dx| + |dy|) pixels; changing fewer shows the band is
        // dotted, so some outline pixels keep their colour.
        const LONG outline = 2 * (std::abs(b.x - a.x) + std::abs(b.y - a.y));
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, outline);
    };

    // Down after the third character of the first line, then across to the second line.
    const GrTextLine* first = panel.text().line(0);
    const GrTextLine* second = panel.text().line(1);
    // The press point is the panel position of caret index 3 on the first line, at the middle
    // height of that line.
    const POINTL a{panel.text().positionOf(3).x, first->center().y};
    const POINTL b{a.x + 80, second->center().y};
    // c is closer to the press than b: 40 across instead of 80, and 2 above the second line's
    // middle.
    const POINTL c{a.x + 40, second->center().y + 2};
    // The bands must stay a few pixels inside the panel, so no part of the outline is clipped and
    // the pixel count holds.
    ASSERT_LT(b.x, box.xRight - 4);
    ASSERT_GT(b.y, box.yBottom + 4);
    POINTL at = onScreen(a);
    input().mouseMove(at.x, at.y, 5000);
    input().mouseDown(1, at.x, at.y, 5000);
    at = onScreen(b);
    // A move while the button is held starts tracking, which the check below confirms.
    input().mouseMove(at.x, at.y, 5100);
    pumpWaiting();
    EXPECT_TRUE(panel.mouse().tracking());
    expectOnlyTheBand(a, b);
    // Back towards the start: the first band is gone, the smaller one shows.
    at = onScreen(c);
    input().mouseMove(at.x, at.y, 5200);
    pumpWaiting();
    expectOnlyTheBand(a, c);

    // Released after 500 ms: the panel takes the focus and the caret goes where the press began.
    input().mouseUp(1, at.x, at.y, 5500);
    pumpWaiting();
    EXPECT_FALSE(panel.mouse().tracking());
    EXPECT_FALSE(panel.mouse().hasRectangle());
    EXPECT_TRUE(panel.hasFocus());
    EXPECT_EQ(panel.text().currentLine(), 0);
    EXPECT_EQ(panel.text().caret(), 3);
    // After the release the band along c.y is erased: each pixel there is as it was before the
    // press.
    for (LONG x = a.x + 1; x <= c.x; ++x)
        EXPECT_EQ(input().pixel(hwnd, x, c.y), pixelBefore(x, c.y));
    EXPECT_TRUE(dlg.cancel(DID_CANCEL));
}

// Sixteen colours 0x0F, 0x10101F, ... 0xF0F0FF.
ColorTable sixteenGreys() {
    ColorTable table;
    for (int i = 0; i < 16; ++i) table.append(0x101010 * i + 0x0F);
    return table;
}

// The middle of row `row` of a list whose rows are `rowHeight` high, in list pixels.
POINTL rowMiddle(HWND list, int row, LONG rowHeight) {
    RECTL r{};
    WinQueryWindowRect(list, &r);
    // Rows count down from the top edge. Traced: with yTop 320 and rows 20 high, row 2's middle is
    // at 320 - 1 - 40 - 10 = 269.
    return POINTL{(r.xLeft + r.xRight) / 2, r.yTop - 1 - row * rowHeight - rowHeight / 2};
}

TEST_F(EditorsTest, ColourPopupOpensAtThePointerWithTheCurrentRowFramedInBlack) {
    ColorTable table = sixteenGreys();
    pointerTo(200, 150, window->window());
    // The pop-up lists the table with entry 3 as the current row and is owned by the graph window.
    const auto popup = makeColorPopup(&table, 3, window->window());
    ASSERT_TRUE(popup->create(0, 0, 0));
    pumpWaiting();
    SWP swp{};
    WinQueryWindowPos(popup->window(), &swp);
    EXPECT_EQ(swp.x, 200);
    EXPECT_EQ(swp.y, 150);
    const HWND list = WinWindowFromID(popup->window(), PopupList::ListId);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 16);
    EXPECT_EQ(popup->list()->selection(), 3);
    // The checks take a list row to be as high as the system title bar.
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    ASSERT_GE(h, 8); // a frame at least one pixel wide
    for (int row : {0, 2, 3, 4}) {
        const POINTL middle = rowMiddle(list, row, h);
        EXPECT_EQ(input().pixel(list, middle.x, middle.y), static_cast<ULONG>(table.rgbAt(row)))
            << row;
        // The left edge inside the list's border: the frame of the selected row only.
        EXPECT_EQ(input().pixel(list, 1, middle.y),
                  row == 3 ? 0u : static_cast<ULONG>(table.rgbAt(row)))
            << row;
    }
    // Opening and drawing the pop-up added no entries to the table.
    EXPECT_EQ(table.used, 16);
}

TEST_F(EditorsTest, ChooseColorAnswersThePickedRowAndEscapeNone) {
    pointerTo(200, 150, window->window());
    // The colours the window draws with: its presentation space's table.
    ColorTable drawn;
    const HPS hps = WinGetPS(window->window());
    // chooseColor lists the colours of the window's presentation space, so the pop-up's row count
    // is compared with this table.
    drawn.loadFromPS(hps);
    WinReleasePS(hps);
    ASSERT_GE(drawn.used, 16);
    struct Case {
        int start;
        std::vector<USHORT> keys; // none: a double click on row 2
        bool answer;
        int result;
    };
    // Traced: from 3, Down and Enter pick 4; from 5, Up twice picks 3; Escape answers false and
    // leaves 3; a double click on row 2 picks 2.
    const Case cases[] = {
        {3, {VK_DOWN, VK_ENTER}, true, 4},
        {5, {VK_UP, VK_UP, VK_ENTER}, true, 3},
        {3, {VK_ESC}, false, 3},
        {0, {}, true, 2}, // last: it moves the pointer
    };
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    for (const Case& c : cases) {
        int index = c.start;
        // answer starts as the opposite of the expected one, so the check proves chooseColor set
        // it.
        bool answer = !c.answer;
        {
            // The callback acts on the pop-up made from PopupList::TemplateId while chooseColor
            // waits for it below.
            usersupport::User user(PopupList::TemplateId, [&](HWND popup) {
                SWP swp{};
                // The pop-up places itself once it is made (a posted message later).
                usersupport::waitUntil([&] {
                    WinQueryWindowPos(popup, &swp);
                    return swp.x == 200 && swp.y == 150;
                });
                EXPECT_EQ(swp.x, 200);
                EXPECT_EQ(swp.y, 150);
                const HWND list = WinWindowFromID(popup, PopupList::ListId);
                EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)),
                          drawn.used);
                EXPECT_EQ(LONGFROMMR(
                              WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)),
                          c.start);
                // The keys end the pop-up; a case with no keys falls through to the double click.
                if (!c.keys.empty()) {
                    for (USHORT vk : c.keys) usersupport::keys({vk});
                    return;
                }
                POINTL p = rowMiddle(list, 2, h);
                WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
                input().click(1, p.x, p.y);
                input().click(1, p.x, p.y);
            });
            // index goes in as the current row and comes back as the picked one; the return value
            // tells whether a pick was made.
            answer = chooseColor(index, window->window());
        }
        EXPECT_EQ(answer, c.answer) << c.start;
        EXPECT_EQ(index, c.result) << c.start;
    }
}

class ColorToolTest : public EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        // Sixteen greys from 0x000000 to 0xFFFFFF in steps of 0x111111 are added to the window's
        // table before the tool opens on it.
        for (int i = 0; i < 16; ++i) window->colorTable().append(0x111111 * i);
        tool = ColorTool::open(window->colorTable(), window->window());
        ASSERT_TRUE(tool && tool->window());
        pumpWaiting();
    }
    void TearDown() override {
        // Every colour tool is closed before the window it points at is destroyed.
        ColorTool::closeAll();
        EditorsTest::TearDown();
    }
    // The desktop point of a window point.
    static POINTL onDesktop(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    ColorTool* tool = nullptr;
};

TEST_F(ColorToolTest, DropsAColourOnAGraphAndUndoesIt) {
    const int32_t orange = makeRgb(255, 128, 0);
    // Selecting cell 6 and setting it to orange marks the custom colours as changed.
    tool->custom().selectItem(6);
    tool->custom().setCurrent(orange);
    EXPECT_TRUE(tool->custom().changed);
    Graph& graph = *window->currentGraph();
    const int oldBack = graph.color(false);
    const int entries = window->colorTable().used;

    // Drag cell 6 (row 2, column 2) with the drag button onto the graph window.
    const HWND cells = tool->custom().window();
    SWP swp{};
    WinQueryWindowPos(cells, &swp);
    // 3/8 of the width and 5/8 of the height are the middle of the second column and, from the
    // top, the second row of four columns and four rows, where cell 6 lies when cells count from
    // 1.
    const POINTL from = onDesktop(cells, swp.cx * 3 / 8, swp.cy * 5 / 8);
    const POINTL to = onDesktop(window->window(), 350, 150);
    input().mouseMove(from.x, from.y);
    // Button 2 is pressed, and a move of 10 pixels while it is held starts the drag, so dragColor
    // answers orange before the pointer reaches the window.
    input().mouseDown(2, from.x, from.y, 1000);
    input().mouseMove(from.x + 10, from.y + 10, 1100);
    pumpWaiting();
    ASSERT_EQ(tool->dragColor(), orange);
    input().mouseMove(to.x, to.y, 1200);
    input().mouseUp(2, to.x, to.y, 1300);
    pumpWaiting();
    // Once the drop is over no colour is being dragged, and dragColor answers -1.
    EXPECT_EQ(tool->dragColor(), -1);
    // The drop copied the custom colours into the window's table first: cell 6 is entry 5,
    // which the graph now uses.
    EXPECT_EQ(window->colorTable().used, entries);
    EXPECT_EQ(window->colorTable().rgbAt(5), orange);
    EXPECT_EQ(graph.color(false), 5);
    EXPECT_EQ(tool->log().count(), 1);

    // "~Undo" asks, Yes restores the colour and closes the tool.
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    // DID_CANCEL is the tool's "~Undo" button.
    command(*tool, DID_CANCEL);
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Undo color-changes?");
    EXPECT_EQ(graph.color(false), oldBack);
    EXPECT_TRUE(tool->log().empty());
    EXPECT_FALSE(WinIsWindowVisible(tool->window()));
    kvwin::clearMessageBoxes();
}

TEST_F(ColorToolTest, ApplyWithoutAChangeAndUndoWithAnEmptyLog) {
    // Apply with the spin buttons as the selection showed them: the same colour, marked changed.
    tool->custom().selectItem(3);
    pumpWaiting();
    // The colour cell 3 shows, to be compared with the red spin button and with the cell after
    // Apply.
    const int32_t shown = tool->custom().colorAt(3);
    LONG red = -1;
    WinSendDlgItemMsg(tool->window(), IDC_CT_RED, SPBM_QUERYVALUE, MPFROMP(&red),
                      MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    // The red spin button shows bits 16 to 23 of the cell's colour.
    EXPECT_EQ(red, (shown >> 16) & 0xFF);
    // changed is cleared first, so the check after Apply shows that Apply sets it even when the
    // colour stays the same.
    tool->custom().changed = false;
    command(*tool, IDC_CT_APPLY);
    EXPECT_EQ(tool->custom().colorAt(3), shown);
    EXPECT_TRUE(tool->custom().changed);

    // "~Undo" with nothing logged closes the tool without a question.
    const int back = window->currentGraph()->color(false);
    kvwin::clearMessageBoxes();
    // With an empty log, "~Undo" closes the tool without asking and leaves the graph's colour as
    // it was.
    command(*tool, DID_CANCEL);
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
    EXPECT_FALSE(WinIsWindowVisible(tool->window()));
    EXPECT_EQ(window->currentGraph()->color(false), back);
}

TEST_F(ColorToolTest, ComposesAColourInTheLargeLayout) {
    EXPECT_FALSE(tool->large());
    SWP small{};
    WinQueryWindowPos(tool->window(), &small);
    // "~More" switches to the large layout: more than half as wide again, the same height.
    command(*tool, IDC_CT_MORE);
    SWP large{};
    WinQueryWindowPos(tool->window(), &large);
    EXPECT_TRUE(tool->large());
    EXPECT_GT(large.cx, small.cx * 3 / 2);
    EXPECT_EQ(large.cy, small.cy);
    // Both group boxes lie whole inside the items area, below the title bar.
    RECTL area{0, 0, large.cx, large.cy};
    // With TRUE, WinCalcFrameRect turns the frame rectangle into the area left inside the frame,
    // below the title bar.
    ASSERT_TRUE(WinCalcFrameRect(tool->window(), &area, TRUE));
    for (HWND group : {WinWindowFromID(tool->window(), IDC_CT_GROUP),
                       WinWindowFromID(tool->window(), IDC_CT_COLORS)}) {
        SWP g{};
        WinQueryWindowPos(group, &g);
        EXPECT_LE(g.y + g.cy, area.yTop);
        EXPECT_GE(g.y, area.yBottom);
        EXPECT_LE(g.x + g.cx, area.xRight);
    }
    EXPECT_EQ(controlsupport::windowText(WinWindowFromID(tool->window(), IDC_CT_MORE)), "<< ~Less");
    tool->custom().selectItem(2);
    WinSendDlgItemMsg(tool->window(), IDC_CT_RED, SPBM_SETCURRENTVALUE, MPFROMLONG(255), nullptr);
    WinSendDlgItemMsg(tool->window(), IDC_CT_GREEN, SPBM_SETCURRENTVALUE, MPFROMLONG(128), nullptr);
    // The spin buttons compose red 255, green 128 and blue 0, which Apply stores into cell 2.
    WinSendDlgItemMsg(tool->window(), IDC_CT_BLUE, SPBM_SETCURRENTVALUE, MPFROMLONG(0), nullptr);
    pumpWaiting();
    command(*tool, IDC_CT_APPLY);
    EXPECT_EQ(tool->custom().colorAt(2), makeRgb(255, 128, 0));
    EXPECT_TRUE(tool->custom().changed);
    tool->showColor(-1);
    // After showColor(-1) the preview still holds the composed orange.
    EXPECT_EQ(tool->preview().rgb, makeRgb(255, 128, 0));
    command(*tool, IDC_CT_MORE);
    EXPECT_FALSE(tool->large());
}

TEST_F(ColorToolTest, SavesAndLoadsAColourSetAndTheDefaultColours) {
    const auto path = (std::filesystem::temp_directory_path() / "kv_editors_set.clr").string();
    // A file left from an earlier run would make the save below look like it worked when it had
    // not.
    std::filesystem::remove(path);
    tool->custom().selectItem(1);
    tool->custom().setCurrent(makeRgb(255, 128, 0));
    // The next file dialog is scripted to be accepted with this path.
    kvwin::scriptFileDialog(true, path);
    command(*tool, IDC_CT_SAVESET);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 64u);
    // Orange, 0xFF8000, is saved as the little-endian word 00 80 FF 00, the first of sixteen
    // four-byte words.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x80\xFF\x00", 4));

    // Cell 1 is changed so the load below must restore the saved orange.
    tool->custom().setCurrent(0x123456);
    kvwin::scriptFileDialog(true, path);
    command(*tool, IDC_CT_LOADSET);
    EXPECT_EQ(tool->custom().colorAt(1), makeRgb(255, 128, 0));
    EXPECT_EQ(LONGFROMMR(tool->custom().itemAt(1, 1)), makeRgb(255, 128, 0)); // the cell shows it
    // The next file dialog is scripted to be cancelled.
    kvwin::scriptFileDialog(false, "");
    command(*tool, IDC_CT_LOADSET); // cancelled: nothing changes
    EXPECT_EQ(tool->custom().colorAt(1), makeRgb(255, 128, 0));
    std::filesystem::remove(path);

    // "Save Default Colors" reaches the settings store at once.
    char program[] = "kv_graphics_tests";
    char* argv[] = {program, nullptr};
    OS2App app(1, argv);
    registerGraphicsClasses();
    const auto ini = std::filesystem::temp_directory_path() / "kv_editors_colours.ini";
    std::filesystem::remove(ini);
    // The settings go to a fresh file in the temporary directory, removed again at the end.
    app.openSettings(ini.string().c_str());
    command(*tool, IDC_CT_SAVEDEFAULT);
    ColorTable stored;
    ASSERT_TRUE(app.loadSetting(301, stored));
    // Custom cell 1 becomes entry 0 of the window's table, and the setting stored under 301 holds
    // the same colour.
    EXPECT_EQ(stored.rgbAt(0), makeRgb(255, 128, 0));
    EXPECT_EQ(window->colorTable().rgbAt(0), makeRgb(255, 128, 0));
    std::filesystem::remove(ini);
}

} // namespace
