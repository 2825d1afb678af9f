// Where a dialog's items land and what takes the pointer there: group boxes framing the controls
// listed after them, template order as tab order.

#include <vector>

#include "platform/ctlclasses.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/dialog_fixture.h"
#include "platform/uistyle.h"

namespace {

class DialogLayoutTest : public WmTest {
protected:
    HWND open(ULONG id) {
        HWND dlg = openDialog(id, nullptr);
        if (dlg) WinUpdateWindow(dlg);
        return dlg;
    }
    // The centre of a window on the screen.
    static POINTL centreOf(HWND w) {
        RECTL r{};
        WinQueryWindowRect(w, &r);
        POINTL p{r.xRight / 2, r.yTop / 2};
        WinMapWindowPoints(w, HWND_DESKTOP, &p, 1);
        return p;
    }
    // A point of the dialog (its own coordinates) as the pixel the screen shows there.
    ULONG shown(HWND dlg, POINTL p) { return headless().pixel(dlg, p.x, p.y) & 0xFFFFFF; }
    static POINTL inDialog(HWND dlg, HWND w, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(w, dlg, &p, 1);
        return p;
    }
};

TEST_F(DialogLayoutTest, ControlsInsideAGroupBoxShowAndTakeThePointer) {
    HWND dlg = open(DLG_GROUPED);
    ASSERT_NE(dlg, 0u);
    HWND box = WinWindowFromID(dlg, ID_GRP_BOX);
    HWND entry = WinWindowFromID(dlg, ID_GRP_ENTRY);
    ASSERT_TRUE(box && entry);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, WM_HITTEST, MPFROM2SHORT(5, 5), nullptr)), HT_TRANSPARENT);

    // The group box lies above the controls it frames; the pointer passes through it.
    for (ULONG id : std::vector<ULONG>{ID_GRP_ONE, ID_GRP_TWO, ID_GRP_ENTRY, DID_OK}) {
        HWND item = WinWindowFromID(dlg, id);
        const POINTL c = centreOf(item);
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &c, TRUE), item) << id;
    }
    // Inside the box where no control lies, the dialog itself is found.
    SWP b{};
    WinQueryWindowPos(box, &b);
    POINTL empty{b.x + b.cx - 4, b.y + 4};
    WinMapWindowPoints(dlg, HWND_DESKTOP, &empty, 1);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &empty, TRUE), dlg);

    // A click reaches the radio button beneath the box.
    const POINTL two = centreOf(WinWindowFromID(dlg, ID_GRP_TWO));
    headless().click(1, two.x, two.y);
    pumpMessages();
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, ID_GRP_TWO, BM_QUERYCHECK, nullptr, nullptr)), 1);

    // The box paints its frame and text around the controls, never over them, in whatever
    // order the two are painted.
    const ULONG dialogBack = static_cast<ULONG>(kvui::background(dlg)) & 0xFFFFFF;
    const ULONG entryBack = static_cast<ULONG>(kvui::colorsOf(entry).back) & 0xFFFFFF;
    RECTL er{};
    WinQueryWindowRect(entry, &er);
    const POINTL entryCentre = inDialog(dlg, entry, er.xRight / 2, er.yTop / 2);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(shown(dlg, entryCentre), entryBack) << pass;
        EXPECT_NE(shown(dlg, inDialog(dlg, box, 0, b.cy / 2)), dialogBack) << "left edge";
        EXPECT_EQ(shown(dlg, inDialog(dlg, box, b.cx - 4, 4)), dialogBack) << "inside";
        bool label = false;
        for (LONG x = 8; x < 40 && !label; ++x)
            for (LONG y = b.cy - 12; y < b.cy && !label; ++y)
                label = shown(dlg, inDialog(dlg, box, x, y)) != dialogBack;
        EXPECT_TRUE(label) << "the box's text shows";
        WinInvalidateRect(box, nullptr, FALSE);
        WinUpdateWindow(box);
    }
}

TEST_F(DialogLayoutTest, ItemsArePlacedInTheAreaBelowTheTitleBar) {
    HWND dlg = open(DLG_GROUPED);
    ASSERT_NE(dlg, 0u);
    RECTL area{};
    WinQueryWindowRect(dlg, &area);
    ASSERT_TRUE(WinCalcFrameRect(dlg, &area, TRUE));
    // The border on every side, the title bar above.
    const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    EXPECT_EQ(area.xLeft, border);
    EXPECT_EQ(area.yBottom, border);
    SWP title{};
    WinQueryWindowPos(WinWindowFromID(dlg, FID_TITLEBAR), &title);
    EXPECT_EQ(area.yTop, title.y);
    POINTL size{120, 80};
    WinMapDlgPoints(dlg, &size, 1, TRUE);
    EXPECT_EQ(area.xRight - area.xLeft, size.x);
    EXPECT_EQ(area.yTop - area.yBottom, size.y);
    // The box reaches 4 units short of the template's top: it shows whole below the title bar,
    // at its template place counted from the area's corner.
    SWP box{};
    WinQueryWindowPos(WinWindowFromID(dlg, ID_GRP_BOX), &box);
    POINTL at[2] = {{4, 22}, {100, 54}};
    WinMapDlgPoints(dlg, at, 2, TRUE);
    EXPECT_EQ(box.x, area.xLeft + at[0].x);
    EXPECT_EQ(box.y, area.yBottom + at[0].y);
    EXPECT_LT(box.y + box.cy, title.y);
}

TEST_F(DialogLayoutTest, TheBorderComesFromTheCreationFlagsOrTheFrameStyle) {
    // A template may name its border either way; both frames draw and count it.
    struct Case {
        ULONG style, fcf;
        LONG border;
    };
    const LONG dlgFrame = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    for (const Case& c : {Case{FS_DLGBORDER, FCF_TITLEBAR, dlgFrame},
                          Case{0, FCF_TITLEBAR | FCF_DLGBORDER, dlgFrame},
                          Case{FS_BORDER, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER)},
                          Case{0, FCF_TITLEBAR, 0}}) {
        HWND dlg =
            kvctl::dlgCreate(HWND_DESKTOP, 0, "t", c.style, c.fcf, 0, 1, 10, 10, 200, 100, nullptr);
        ASSERT_NE(dlg, 0u);
        RECTL area{0, 0, 200, 100};
        ASSERT_TRUE(WinCalcFrameRect(dlg, &area, TRUE));
        EXPECT_EQ(area.xLeft, c.border) << c.style << " " << c.fcf;
        EXPECT_EQ(area.yBottom, c.border) << c.style << " " << c.fcf;
        WinDestroyWindow(dlg);
    }
    EXPECT_FALSE(WinCalcFrameRect(0xDEAD, nullptr, TRUE));
}

TEST_F(DialogLayoutTest, TemplateOrderIsZOrderAndTabOrder) {
    HWND dlg = open(DLG_GROUPED);
    ASSERT_NE(dlg, 0u);
    std::vector<ULONG> order;
    HENUM e = WinBeginEnumWindows(dlg);
    while (HWND w = WinGetNextWindow(e)) {
        const USHORT id = WinQueryWindowUShort(w, QWS_ID);
        if (id < FID_SYSMENU || id > FID_CLIENT) order.push_back(id);
    }
    WinEndEnumWindows(e);
    EXPECT_EQ(order, (std::vector<ULONG>{ID_GRP_BOX, ID_GRP_ONE, ID_GRP_TWO, ID_GRP_ENTRY,
                                         static_cast<ULONG>(DID_OK)}));
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_GRP_ONE));
    std::vector<ULONG> tabs;
    for (int i = 0; i < 4; ++i) {
        headless().virtualKey(VK_TAB);
        pumpMessages();
        tabs.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
    }
    EXPECT_EQ(tabs, (std::vector<ULONG>{ID_GRP_TWO, ID_GRP_ENTRY, DID_OK, ID_GRP_ONE}));
}

} // namespace
