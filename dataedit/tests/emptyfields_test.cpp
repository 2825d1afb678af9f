// A numeric field the user cleared (or left without a number) in a dataset tool: Apply, OK and
// the tools' own buttons refuse it with the validation box instead of reading it as 0, and the
// datasets stay as they were.

#include <string>
#include <vector>

#include "core/xybas.h"
#include "dataedit/tests/tooljourney.h"
#include "resources/dataedit-combineres.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::send;
using exptest::settle;
using tooljourney::datasetOf;

struct Case {
    const char* tool;
    USHORT command;
    int key;
    ULONG field;
    const char* text; // typed into the field
    USHORT press;
};

class EmptyFields : public tooljourney::ToolJourney {};

TEST_F(EmptyFields, AFieldWithoutANumberIsRefusedAndNothingChanges) {
    const Case cases[] = {
        {"Constrain, X Max cleared, Apply", IDM_DATA_CONSTRAIN, ExpWindow::KeyConstrain,
         DID_CN_XMAX, "", DID_UD_APPLY},
        {"Constrain, Y Min '-', OK", IDM_DATA_CONSTRAIN, ExpWindow::KeyConstrain, DID_CN_YMIN, "-",
         DID_OK},
        {"Shift, Y0 cleared, Apply", IDM_DATA_SHIFT, ExpWindow::KeyShift, DID_SH_Y0, "",
         DID_UD_APPLY},
        {"Level/Trim, X Start cleared, Trim", IDM_DATA_LEVELTRIM, ExpWindow::KeyLevelTrim,
         DID_LT_XSTART, "", DID_LT_TRIM},
        {"Editor, y cleared, Apply", IDM_DATA_EDIT, ExpWindow::KeyEditor, DID_XE_Y, "",
         DID_UD_APPLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        auto w = openWindow(exptest::experimentOf(
            "/d/empty.expm", {datasetOf("a", {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1})}));
        const Experiment& e = *w->experiment();
        w->onCommand(c.command, 0);
        windowsupport::pumpWaiting();
        ExpWinRec* record = w->findTool(c.key);
        ASSERT_TRUE(record && record->tool());
        const HWND h = record->tool()->window();
        send(h, DID_UD_ALL);
        if (c.key == ExpWindow::KeyEditor)
            WinSendMsg(WinWindowFromID(h, DID_XE_LINES), LM_SELECTITEM, MPFROMSHORT(1),
                       MPFROMSHORT(TRUE));
        windowsupport::pumpWaiting();
        type(h, c.field, c.text);
        answerNextBox();
        send(h, c.press);
        ASSERT_TRUE(settle(*w));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string("Invalid value: ") + c.text});
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(h, c.field));
        EXPECT_EQ(xsOf(*e.dataset(0)), (std::vector<double>{1, 2, 3, 4, 5}));
        EXPECT_EQ(ysOf(*e.dataset(0)), (std::vector<double>{5, 4, 3, 2, 1}));
        EXPECT_FALSE(e.modified);
        // The tool is still open (OK refused too); Cancel ends it.
        ASSERT_TRUE(w->findTool(c.key));
        send(h, DID_CANCEL);
        ASSERT_TRUE(closes(*w, c.key));
    }
}

} // namespace
