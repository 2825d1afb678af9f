// The graph editors as a user drives them on the headless backend: the text editor, the axis
// editor, the line tool and the colour tool over a graph window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/fontcombo.h"
#include "graphics/graphwindow.h"
#include "graphics/textdlg.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframe.h"
#include "plotfixture.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/kalvorres.h"

namespace {

using windowsupport::pumpWaiting;

class EditorWindow : public GraphWindow {
public:
    EditorWindow() : GraphWindow("Graph") {}
    Graph* newGraph() override { return new RangeGraph(&host()); }
};

class EditorsTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = std::make_unique<EditorWindow>();
        ASSERT_TRUE(window->create(FCF_TITLEBAR, 0));
        auto* p = static_cast<RangeGraph*>(window->currentGraph())->plot();
        p->x2 = 10, p->y2 = 10;
        pumpWaiting();
        WinSetWindowPos(window->frame(), 0, 50, 50, 420, 340, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pumpWaiting();
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    static kvwin::HeadlessDriver& input() { return *kvwin::headlessDriver(); }
    static void key(USHORT vk) {
        input().virtualKey(vk);
        pumpWaiting();
    }
    static void type(const std::string& s) {
        input().typeText(s);
        pumpWaiting();
    }
    // A press of a push button of the dialog, as its click sends it.
    static void command(PmDialog& dlg, int id) {
        WinSendMsg(dlg.window(), WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        pumpWaiting();
    }
    Plot& plot() { return *window->currentPlot(); }

    std::unique_ptr<EditorWindow> window;
};

TEST_F(EditorsTest, FontBoxesListFamiliesAndSizes) {
    const auto families = outlineFamilies(NULLHANDLE);
    ASSERT_GT(families->count(), 0);
    int at = 0;
    EXPECT_TRUE(families->findText("Helvetica", true, at));
    for (int i = 1; i < families->count(); ++i)
        EXPECT_LT(std::string(families->textAt(i - 1)), std::string(families->textAt(i)));
    EXPECT_EQ(FontSizeComboBox::sizeAt(0), 6);
    EXPECT_EQ(FontSizeComboBox::sizeAt(12), 18);
    EXPECT_EQ(FontSizeComboBox::sizeAt(13), 22);
    EXPECT_EQ(FontSizeComboBox::sizeAt(19), 46);
    EXPECT_EQ(FontSizeComboBox::sizeAt(20), 0);
    EXPECT_EQ(FontSizeComboBox::rowForSize(19), 13);
    EXPECT_EQ(FontSizeComboBox::rowForSize(50), -1);
    FontSizeComboBox none(IDC_TE_SIZE, 50);
    EXPECT_EQ(none.selectedSize(), 50);
    EXPECT_FALSE(none.selectSize(47));
    EXPECT_TRUE(none.selectSize(9));
    EXPECT_EQ(none.selectedSize(), 9);
}

TEST_F(EditorsTest, TypesATwoLineTitleWithABoldWord) {
    auto* title = new GrText("Rate", 0, 0);
    title->angle = 45;
    plot().add(title);
    const int windowFonts = window->fontList().count();
    TextDlg dlg(title);
    ASSERT_TRUE(dlg.create(0, 0, 0));
    pumpWaiting();
    const HWND panel = dlg.panel().window();
    ASSERT_NE(panel, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, panel);
    pumpWaiting();
    EXPECT_TRUE(dlg.panel().hasFocus());
    EXPECT_EQ(dlg.panel().text().caret(), 4);
    // " constant" in bold, then a second line, a typo and its correction.
    command(dlg, IDC_TE_BOLD);
    EXPECT_TRUE(dlg.pressed(IDC_TE_BOLD));
    EXPECT_FALSE(dlg.pressed(IDC_TE_NORMAL));
    WinSetFocus(HWND_DESKTOP, panel);
    type(" constant");
    command(dlg, IDC_TE_BOLD); // pressed already: nothing changes, the dialog stays
    EXPECT_TRUE(WinIsWindowVisible(dlg.window()));
    command(dlg, IDC_TE_NORMAL);
    EXPECT_FALSE(dlg.pressed(IDC_TE_BOLD));
    WinSetFocus(HWND_DESKTOP, panel);
    key(VK_NEWLINE);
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

    ASSERT_TRUE(dlg.ok(DID_OK));
    ASSERT_EQ(title->count(), 2);
    const GrTextLine* first = title->line(0);
    const GrTextLine* second = title->line(1);
    EXPECT_STREQ(first->text().text(), "Rate constant");
    EXPECT_STREQ(second->text().text(), "per seconds");
    const FontList& fonts = window->fontList();
    ASSERT_GT(fonts.count(), windowFonts); // the bold font reached the window's list
    const Font* plain = fonts.fontAt(first->fontAt(0));
    const Font* bold = fonts.fontAt(first->fontAt(5));
    ASSERT_TRUE(plain && bold);
    EXPECT_EQ(plain->attributes & 0x20, 0);
    EXPECT_EQ(bold->attributes & 0x20, 0x20);
    EXPECT_EQ(first->fontAt(3), first->fontAt(0));
    EXPECT_EQ(first->fontAt(4), first->fontAt(5)); // the blank was typed in bold too
    EXPECT_EQ(fonts.fontAt(second->fontAt(0))->attributes & 0x20, 0);
    EXPECT_TRUE(title->layoutFlags & GrText::AlignCenter);
    EXPECT_EQ(title->angle, 0.0f); // 45 degrees is no entry: the first one, 0, was shown
}

} // namespace
