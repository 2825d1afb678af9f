// The Dataset Editor as a user meets it on an experiment window: a dataset renamed, values typed
// line by line, lines deleted and inserted before or after, Apply, Undo, Undo All and Cancel, with
// the datasets checked after every step.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/xybas.h"
#include "dataedit/tests/tooljourney.h"
#include "dataedit/xyeditordlg.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

class EditorTool : public tooljourney::ToolJourney {
protected:
    // "first" x 0..5, y 1..6; "second" x 0..2, y 10, 20, 30.
    std::unique_ptr<ExpWindow> openWindow() {
        auto* e = exptest::experimentOf(
            "/d/editor.expm", {generated("first", 6, [](int i) { return i + 1.0; }),
                               generated("second", 3, [](int i) { return 10.0 * (i + 1); })});
        return ToolJourney::openWindow(e);
    }
    XYEditorDlg* openTool(ExpWindow& w) {
        return ToolJourney::openTool<XYEditorDlg>(w, IDM_DATA_EDIT, ExpWindow::KeyEditor);
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        ToolJourney::type(dialog, id, text);
        pumpWaiting();
    }
    // The dataset list on the line, as a click does.
    static void chooseDataset(HWND dialog, int line) {
        WinSendMsg(WinWindowFromID(dialog, DID_XE_LIST), LM_SELECTITEM, MPFROMSHORT(line),
                   MPFROMSHORT(TRUE));
        pumpWaiting();
    }
    // Only the given data lines selected, one click after the other.
    static void chooseLines(HWND dialog, std::initializer_list<int> lines) {
        const HWND list = WinWindowFromID(dialog, DID_XE_LINES);
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
        for (int line : lines)
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(line), MPFROMSHORT(TRUE));
        pumpWaiting();
    }
    void closeWith(ExpWindow& w, USHORT id) {
        send(w.findTool(ExpWindow::KeyEditor)->tool()->window(), id);
        ASSERT_TRUE(closes(w, ExpWindow::KeyEditor));
        ASSERT_TRUE(settle(w));
    }
};

TEST_F(EditorTool, RenameAtOnceThenUndoOfThatDataset) {
    auto w = openWindow();
    XYEditorDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    EXPECT_EQ(itemText(h, DID_XE_NAME), "first");
    EXPECT_EQ(dlg->dataList().itemCount(), 6);
    EXPECT_FALSE(itemEnabled(h, DID_XE_UNDO));
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));

    type(h, DID_XE_NAME, "renamed");
    type(h, DID_XE_YUNIT, "mV");
    chooseDataset(h, 1);
    // Leaving the dataset wrote its texts, without Apply.
    EXPECT_STREQ(e.dataset(0)->name.text(), "renamed");
    EXPECT_STREQ(e.dataset(0)->yUnit.text(), "mV");
    EXPECT_TRUE(e.modified);
    EXPECT_EQ(itemText(h, DID_XE_NAME), "second");
    EXPECT_EQ(dlg->dataList().itemCount(), 3);
    Str line;
    dlg->list().itemText(0, line);
    EXPECT_STREQ(line.text(), "renamed");

    chooseDataset(h, 0);
    EXPECT_TRUE(itemEnabled(h, DID_XE_UNDO));
    send(h, DID_XE_UNDO);
    ASSERT_TRUE(settle(*w));
    EXPECT_STREQ(e.dataset(0)->name.text(), "first");
    EXPECT_EQ(itemText(h, DID_XE_NAME), "first");
    EXPECT_FALSE(itemEnabled(h, DID_XE_UNDO));
    closeWith(*w, DID_CANCEL);
    EXPECT_STREQ(e.dataset(0)->name.text(), "first");
}

// Apply, or Undo, pressed with Enter disables the button under the focus: the focus goes to Ok
// and the keys go on working the dialog. Enter is Ok, Escape Cancel, Tab moves to an enabled
// item, Alt+O is Und~o (whose button, disabled in turn, hands the focus back to Ok).
TEST_F(EditorTool, TheKeysWorkTheEditorAfterApplyOrUndoDisablesItsButton) {
    struct Case {
        const char* what;
        bool undo; // Undo pressed after Apply
        USHORT vk; // a virtual key, or 0 for Alt+O
        bool closes;
        double y; // the dataset's y at line 1 at the end
    };
    for (const Case& c :
         {Case{"Apply, Enter", false, VK_ENTER, true, 2.5},
          Case{"Apply, Escape", false, VK_ESC, true, 2.0},
          Case{"Apply, Tab", false, VK_TAB, false, 2.5}, Case{"Apply, Alt+O", false, 0, false, 2.0},
          Case{"Undo, Enter", true, VK_ENTER, true, 2.0},
          Case{"Undo, Tab", true, VK_TAB, false, 2.0}}) {
        SCOPED_TRACE(c.what);
        auto w = openWindow();
        XYEditorDlg* dlg = openTool(*w);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        Experiment& e = *w->experiment();
        const HWND ok = WinWindowFromID(h, DID_OK);
        chooseLines(h, {1});
        type(h, DID_XE_Y, "2.5");
        // Presses the button with Enter: it is disabled with the focus on it.
        const auto pressByKeyboard = [&](ULONG id) {
            ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(h, id)));
            kvwin::headlessDriver()->virtualKey(VK_ENTER);
            pumpWaiting();
            ASSERT_TRUE(settle(*w));
            EXPECT_FALSE(itemEnabled(h, id));
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ok);
        };
        pressByKeyboard(DID_UD_APPLY);
        EXPECT_EQ(e.dataset(0)->y(1), 2.5);
        if (c.undo) {
            pressByKeyboard(DID_XE_UNDO);
            EXPECT_EQ(e.dataset(0)->y(1), 2.0);
        }

        if (c.vk)
            kvwin::headlessDriver()->virtualKey(c.vk);
        else
            kvwin::headlessDriver()->key('o', KC_ALT);
        pumpWaiting();
        if (c.closes) {
            ASSERT_TRUE(closes(*w, ExpWindow::KeyEditor));
        } else {
            ASSERT_TRUE(settle(*w));
            const HWND focus = WinQueryFocus(HWND_DESKTOP);
            EXPECT_EQ(focus == ok, c.vk == 0);
            EXPECT_EQ(WinQueryWindow(focus, QW_PARENT), h);
            EXPECT_TRUE(WinIsWindowEnabled(focus));
            if (c.vk == 0) {
                EXPECT_FALSE(itemEnabled(h, DID_XE_UNDO));
            }
            closeWith(*w, DID_OK);
        }
        ASSERT_TRUE(settle(*w));
        EXPECT_EQ(e.dataset(0)->y(1), c.y);
    }
}

TEST_F(EditorTool, TypedValuesGoInAsTypedUntouchedOnesStayExact) {
    auto w = openWindow();
    XYEditorDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    // x of line 1 shows as 0.0000 but is 1.5e-6: passing through the line keeps it.
    e.dataset(0)->xArray[1] = 1.5e-6;
    send(h, DID_XE_UNDOALL); // the copies taken again from the datasets
    chooseLines(h, {1});
    EXPECT_EQ(itemText(h, DID_XE_X), "0.0000");
    EXPECT_EQ(itemText(h, DID_XE_Y), "2.0000");
    // A change below 0.1 % of the value is still a change the user typed.
    type(h, DID_XE_Y, "2.0005");
    chooseLines(h, {2});
    EXPECT_TRUE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_EQ(e.dataset(0)->y(1), 2.0); // not before Apply
    type(h, DID_XE_YERR, "0.25");
    send(h, DID_UD_APPLY); // commits the line being edited too
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->y(1), 2.0005);
    EXPECT_EQ(e.dataset(0)->x(1), 1.5e-6);
    EXPECT_EQ(e.dataset(0)->yError(2), 0.25);
    EXPECT_EQ(e.dataset(0)->yError(1), 0.0);
    EXPECT_TRUE(e.modified);
    EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY));
    EXPECT_TRUE(itemEnabled(h, DID_XE_UNDOALL));

    // Cancel gives the dataset back as it was at opening.
    closeWith(*w, DID_CANCEL);
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(e.dataset(0)->yErrors.empty());
    EXPECT_FALSE(e.modified);
}

// Walking over a missing value (not a number) line by line is no edit: Undo, Undo All and Apply
// stay off, and OK leaves the experiment unchanged.
TEST_F(EditorTool, WalkingOverAMissingValueChangesNothing) {
    auto w = openWindow();
    XYEditorDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    e.dataset(0)->yArray[0] = std::numeric_limits<double>::quiet_NaN();
    e.dataset(0)->yArray[2] = std::numeric_limits<double>::quiet_NaN();
    send(h, DID_XE_UNDOALL); // the copies taken again from the datasets
    for (int line : {0, 1, 2, 3, 2, 1, 0}) {
        chooseLines(h, {line});
        EXPECT_FALSE(itemEnabled(h, DID_UD_APPLY)) << line;
        EXPECT_FALSE(itemEnabled(h, DID_XE_UNDO)) << line;
        EXPECT_FALSE(itemEnabled(h, DID_XE_UNDOALL)) << line;
    }
    closeWith(*w, DID_OK);
    EXPECT_FALSE(e.modified);
    EXPECT_TRUE(std::isnan(e.dataset(0)->y(0)));
    EXPECT_TRUE(std::isnan(e.dataset(0)->y(2)));
    EXPECT_EQ(e.dataset(0)->y(1), 2.0);
}

TEST_F(EditorTool, DeleteAndInsertLinesBeforeAndAfter) {
    auto w = openWindow();
    XYEditorDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();

    chooseLines(h, {0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(itemEnabled(h, DID_XE_DELETE)); // never every line
    chooseLines(h, {});
    EXPECT_FALSE(itemEnabled(h, DID_XE_INSERT));
    EXPECT_FALSE(itemEnabled(h, DID_XE_Y));

    // Before: zero lines at 2 and 4 of the lengthened list.
    chooseLines(h, {2, 4});
    send(h, DID_XE_INSERT);
    XYArrays& copy = dlg->editor().copyOf(e.dataset(0));
    ASSERT_EQ(copy.count(), 8);
    std::vector<double> ys;
    for (int i = 0; i < copy.count(); ++i) ys.push_back(copy.value(i, XYArrays::Y));
    EXPECT_EQ(ys, (std::vector<double>{1, 2, 0, 3, 0, 4, 5, 6}));
    EXPECT_EQ(dlg->dataList().itemCount(), 8);

    // After: copies after both selected lines.
    send(h, DID_XE_BEFOREAFTER);
    EXPECT_EQ(itemText(h, DID_XE_INSERT), "~Insert after");
    chooseLines(h, {1, 3});
    send(h, DID_XE_INSERT);
    ys.clear();
    for (int i = 0; i < copy.count(); ++i) ys.push_back(copy.value(i, XYArrays::Y));
    EXPECT_EQ(ys, (std::vector<double>{1, 2, 2, 0, 3, 3, 0, 4, 5, 6}));

    // Delete the zero lines; the line after the first deleted one is shown.
    chooseLines(h, {3, 6});
    send(h, DID_XE_DELETE);
    ASSERT_EQ(copy.count(), 8);
    EXPECT_EQ(dlg->lineIndex(), 3);
    EXPECT_EQ(itemText(h, DID_XE_Y), "3.0000");

    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{1, 2, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{0, 1, 1, 2, 2, 3, 4, 5}));

    // Undo All: the dataset and its copy as at opening.
    send(h, DID_XE_UNDOALL);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(e.dataset(0)->count(), 6);
    EXPECT_EQ(dlg->dataList().itemCount(), 6);
    EXPECT_FALSE(e.modified);
    closeWith(*w, DID_OK);
    EXPECT_EQ(e.dataset(0)->count(), 6);
    EXPECT_FALSE(e.modified);
}

TEST_F(EditorTool, ADatasetAddedByAnotherToolCanBeEdited) {
    auto w = openWindow();
    XYEditorDlg* dlg = openTool(*w);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    Experiment& e = *w->experiment();
    w->underLock([&] { e.insert(generated("later", 4, [](int i) { return 7.0 * i; })); });
    w->noteChange(true, true);
    ASSERT_TRUE(settle(*w));
    ASSERT_EQ(dlg->list().itemCount(), 3);
    chooseDataset(h, 2);
    EXPECT_EQ(itemText(h, DID_XE_NAME), "later");
    EXPECT_EQ(dlg->dataList().itemCount(), 4);
    chooseLines(h, {3});
    type(h, DID_XE_Y, "1000.5");
    closeWith(*w, DID_OK);
    EXPECT_EQ(e.dataset(2)->y(3), 1000.5);
}

} // namespace
