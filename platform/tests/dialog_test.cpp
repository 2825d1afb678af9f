// Dialogs built from the test script, driven by synthetic keys in the headless backend; the entry
// field's paste path; a picture of the dialog with every control.

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/ctlclasses.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/resource.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/dialog_fixture.h"
#include "platform/uistyle.h"
#include "platform/winmgr.h"

namespace {

using DialogTest = HeadlessDialogTest;

TEST_F(DialogTest, ItemsExistAtInitAndTheFirstTabStopTakesTheFocus) {
    HWND dlg = open(DLG_PROMPT);
    ASSERT_NE(dlg, 0u);
    EXPECT_TRUE(dialogLog.itemsAtInit);
    EXPECT_EQ(focusId(), 10002u); // the entry field; the label before it is no tab stop
    char title[32] = {};
    WinQueryWindowText(dlg, sizeof title, title);
    EXPECT_STREQ(title, "Prompt");
    // Dialog units follow the dialog font: 200 x 60 units are wider than tall, and in proportion.
    // They give the area below the title bar; the frame is larger by its title bar.
    RECTL area{};
    // area starts as the frame's own rectangle; a copy is kept before it is reduced.
    WinQueryWindowRect(dlg, &area);
    const RECTL frame = area;
    // TRUE turns the frame rectangle into the area inside it, below the title bar.
    ASSERT_TRUE(WinCalcFrameRect(dlg, &area, TRUE));
    POINTL size{200, 60};
    // TRUE maps dialog units to pixels, so 200 x 60 becomes the size that area should have.
    WinMapDlgPoints(dlg, &size, 1, TRUE);
    EXPECT_EQ(area.xRight - area.xLeft, size.x);
    EXPECT_EQ(area.yTop - area.yBottom, size.y);
    EXPECT_GT(size.x, 200);
    EXPECT_EQ(frame.yTop - area.yTop, WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    // FALSE grows the area back into a frame rectangle, which must meet the copy at the top and
    // right.
    ASSERT_TRUE(WinCalcFrameRect(dlg, &area, FALSE));
    EXPECT_EQ(area.yTop, frame.yTop);
    EXPECT_EQ(area.xRight, frame.xRight);
}

// A dialog loaded hidden from its owner's frame, as a modeless tool is: it leaves the owner
// active until it shows, then takes the activation and its first tab stop the keys, however it is
// shown (a place with SWP_SHOW, WinShowWindow); SWP_DEACTIVATE leaves the owner active.
TEST_F(DialogTest, AHiddenDialogTakesTheActivationWhenItFirstShows) {
    struct Case {
        const char* name;
        ULONG fl;
        bool active;
    };
    // Each case names the flags for the first showing and whether the dialog should be active
    // afterwards.
    for (const Case c :
         {Case{"place and show", SWP_MOVE | SWP_SHOW, true}, Case{"show", SWP_SHOW, true},
          Case{"show without activation", SWP_SHOW | SWP_DEACTIVATE, false}}) {
        SCOPED_TRACE(c.name);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
        HWND client = 0;
        // A frame with a title bar and a system menu around a kRecorder client, which becomes the
        // dialog's owner.
        HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Owner", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        // WinLoadDlg leaves the dialog hidden, so once its queued messages are dispatched the
        // owner frame is still active.
        HWND dlg = WinLoadDlg(HWND_DESKTOP, client, logThenDismissDlgProc, 0, DLG_PROMPT, nullptr);
        ASSERT_NE(dlg, 0u);
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
        // Zero size and no window to place behind: only the flags count, with SWP_MOVE adding a
        // move to 300, 40.
        WinSetWindowPos(dlg, 0, 300, 40, 0, 0, c.fl);
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), c.active ? dlg : frame);
        if (c.active) {
            EXPECT_EQ(focusId(), 10002u);
            // The character goes to the focused entry field, which proves that the keys reach the
            // dialog.
            type('a');
            char text[8] = {};
            WinQueryDlgItemText(dlg, 10002, sizeof text, text);
            EXPECT_STREQ(text, "a");
        }
        // Shown again later, it takes nothing: the activation went with the first showing.
        WinSetActiveWindow(HWND_DESKTOP, frame);
        // The frame is made active first, so a second showing would have to take the activation
        // from it to fail the check.
        WinShowWindow(dlg, FALSE);
        WinShowWindow(dlg, TRUE);
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
        WinDestroyWindow(dlg);
        WinDestroyWindow(frame);
    }
}

TEST_F(DialogTest, MissingTemplateGivesDidErrorWithTheErrorSet) {
    // Reading the last error resets it, so the checks below see only the error set by the calls
    // that follow.
    WinGetLastError(0);
    // The test script has no template with id 4242.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, 4242, nullptr), DID_ERROR);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_RESOURCE_NOT_FOUND);
    // WinLoadDlg answers 0 for the same missing template.
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, 4242, nullptr), 0u);
}

TEST_F(DialogTest, UnregisteredItemClassesAreLeftOutAndReported) {
    WinGetLastError(0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, DLG_ALL, nullptr);
    ASSERT_NE(dlg, 0u);
    CLASSINFO ci{};
    // Whether the list box class is registered decides what the checks expect; the error the query
    // may leave is read off next.
    const bool haveListBox = WinQueryClassInfo(0, WC_LISTBOX, &ci);
    WinGetLastError(0);
    if (!haveListBox) {
        EXPECT_EQ(WinWindowFromID(dlg, ID_FILES), 0u);
    }
    // Items of these classes are expected whether or not the list box class is there.
    for (ULONG id :
         std::vector<ULONG>{ID_KEEP, ID_ENTRY, ID_SPIN, ID_PROGRESS, ID_SCROLL, ID_USER, DID_OK})
        EXPECT_NE(WinWindowFromID(dlg, id), 0u) << id;
    // A second load, since the reads above consumed the first load's error; the invalid class is
    // reported again by this load.
    HWND again = WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, DLG_ALL, nullptr);
    ASSERT_NE(again, 0u);
    if (!haveListBox) {
        EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_CLASS);
    }
}

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    // The parsed template gives the items in template order; only items that were made, are tab
    // stops and are enabled are expected.
    const ResDlgTemplate* t = resFindDialog(0, DLG_ALL);
    std::vector<ULONG> expected;
    for (const ResDlgItem& item : t->items) {
        HWND w = WinWindowFromID(dlg, item.id);
        if (w && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED))
            expected.push_back(item.id);
    }
    ASSERT_GE(expected.size(), 5u);
    EXPECT_EQ(focusId(), expected[0]);
    std::vector<ULONG> seen{focusId()};
    for (size_t i = 1; i < expected.size(); ++i) {
        key(VK_TAB);
        seen.push_back(focusId());
    }
    EXPECT_EQ(seen, expected);
    key(VK_TAB);
    EXPECT_EQ(focusId(), expected[0]); // wraps around
    key(VK_TAB, KC_SHIFT);
    // Shift+Tab from the first stop wraps to the last one, and VK_BACKTAB from there goes one stop
    // back.
    EXPECT_EQ(focusId(), expected.back());
    key(VK_BACKTAB);
    EXPECT_EQ(focusId(), expected[expected.size() - 2]);
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndChooseAutomaticRadioButtons) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_RADIO1));
    key(VK_DOWN);
    EXPECT_EQ(focusId(), ULONG(ID_RADIO2));
    // An automatic radio button becomes checked when the arrow moves the focus onto it.
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, ID_RADIO2, BM_QUERYCHECK, nullptr, nullptr)), 1);
    key(VK_UP);
    EXPECT_EQ(focusId(), ULONG(ID_RADIO1));
}

TEST_F(DialogTest, MnemonicsPressButtonsAndLabelsMoveTheFocus) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_KEEP)); // a check box: letters are free
    type('R');                                                // "Me~rge into copy of"
    EXPECT_EQ(focusId(), ULONG(ID_RADIO2));
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, ID_RADIO2, BM_QUERYCHECK, nullptr, nullptr)), 1);
    // Choosing the second radio button by mnemonic unchecks the first.
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, ID_RADIO1, BM_QUERYCHECK, nullptr, nullptr)), 0);
    type('a'); // "~All Files": a push button is pressed
    ASSERT_FALSE(dialogLog.commands.empty());
    EXPECT_EQ(dialogLog.commands.back(), ID_ALL);
    // A static label hands the focus to the next item that takes it.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_KEEP));
    type('v'); // "Dri~ves:"
    EXPECT_NE(focusId(), ULONG(ID_KEEP));
    // An upper-case V also matches, so matching ignores case.
    EXPECT_TRUE(
        WinSendMsg(WinWindowFromID(dlg, 0xFFFF), WM_MATCHMNEMONIC, MPFROMSHORT('V'), nullptr));
}

TEST_F(DialogTest, ModalLoopEndsWithEnterEscapeAndDisablesTheOwner) {
    // The owner is a plain visible window, which the modal loop disables while it runs.
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 300, 200);
    struct Case {
        ULONG dialog;
        USHORT vk;
        ULONG expected;
    };
    for (const Case& c : {Case{DLG_PROMPT, VK_ENTER, DID_OK}, Case{DLG_PROMPT, VK_ESC, DID_CANCEL},
                          Case{DLG_EMPTY, VK_ESC, DID_CANCEL}}) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, owner, logThenDismissDlgProc, 0, c.dialog, nullptr);
        ASSERT_NE(dlg, 0u);
        bool ownerDisabled = false;
        // postCall queues the lambda for the dialog, so it runs once WinProcessDlg dispatches,
        // while the dialog is modal.
        kvwin::postCall(dlg, [&, dlg] {
            ownerDisabled = !WinIsWindowEnabled(owner);
            (void)dlg;
            // The key is sent from inside the loop, which then ends with the case's dismiss value.
            headless().virtualKey(c.vk);
        });
        // WinProcessDlg answers the dismiss value: DID_OK for Enter, DID_CANCEL for Escape.
        EXPECT_EQ(WinProcessDlg(dlg), c.expected) << c.dialog;
        EXPECT_TRUE(ownerDisabled);
        // After the loop the owner is enabled again and the dialog is hidden but not destroyed,
        // hence the destroy below.
        EXPECT_TRUE(WinIsWindowEnabled(owner));
        EXPECT_FALSE(WinIsWindowVisible(dlg));
        WinDestroyWindow(dlg);
    }
}

TEST_F(DialogTest, DialogsAreFramesWithTheTemplatesFrameControls) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    char cls[16] = {};
    WinQueryClassName(dlg, sizeof cls, cls);
    // A dialog is a frame window, so its frame controls are found by the FID_ ids.
    EXPECT_STREQ(cls, WC_FRAME);
    HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
    ASSERT_NE(title, 0u);
    EXPECT_EQ(kvui::textOf(title), "Kalvor Datafile Selection");
    // A true answer is the title bar's highlighted look.
    EXPECT_TRUE(WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr)); // the active look
    EXPECT_NE(WinWindowFromID(dlg, FID_SYSMENU), 0u);
    EXPECT_EQ(WinWindowFromID(dlg, FID_MINMAX), 0u); // not asked for
    // The frame controls are no items: Tab and WinEnumDlgItem pass them by.
    for (HWND w = WinEnumDlgItem(dlg, 0, EDI_FIRSTTABITEM), first = w; w;) {
        EXPECT_LT(WinQueryWindowUShort(w, QWS_ID), FID_SYSMENU);
        w = WinEnumDlgItem(dlg, w, EDI_NEXTTABITEM);
        // The tab items wrap around, so the loop ends when the enumeration comes back to the first
        // one, or on 0.
        if (w == first) break;
    }
    WinDestroyWindow(dlg);

    // The system menu's Close (and Alt+F4) cancel a modal dialog through WM_CLOSE.
    for (bool menu : {true, false}) {
        dlg = WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, DLG_ALL, nullptr);
        // this is captured for headless(); menu picks the route that leads to WM_CLOSE.
        kvwin::postCall(dlg, [this, dlg, menu] {
            if (menu)
                WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(static_cast<SHORT>(SC_CLOSE)),
                           MPFROM2SHORT(CMDSRC_MENU, FALSE));
            else
                headless().virtualKey(VK_F4, KC_ALT);
        });
        // Both routes end the modal loop with DID_CANCEL.
        EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL)) << menu;
        WinDestroyWindow(dlg);
    }
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndStaysForTheMainLoop) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, logThenDismissDlgProc, 0, DLG_PROMPT, nullptr);
    ASSERT_NE(dlg, 0u);
    // Posted to the queue with no window, as a quit for the whole program.
    WinPostMsg(0, WM_QUIT, nullptr, nullptr);
    EXPECT_EQ(WinProcessDlg(dlg), ULONG(DID_CANCEL));
    QMSG q{};
    // The quit is still in the queue after the dialog loop has ended; removing it here keeps it
    // from ending a later loop in this process.
    ASSERT_TRUE(WinPeekMsg(0, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    // WinProcessDlg on the desktop answers DID_ERROR.
    EXPECT_EQ(WinProcessDlg(HWND_DESKTOP), ULONG(DID_ERROR));
}

TEST_F(DialogTest, WinDlgBoxAnswersTheDismissValue) {
    struct Local {
        static MRESULT proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
            // Posted, not sent, so the command arrives once the modal loop runs; WinDefDlgProc
            // then dismisses with 77, which WinDlgBox returns.
            if (msg == WM_INITDLG) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(77), nullptr);
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        }
    };
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, Local::proc, 0, DLG_PROMPT, nullptr), 77u);
}

TEST_F(DialogTest, ControlsAskTheirOwnerForThePointer) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    for (ULONG id : std::vector<ULONG>{ID_KEEP, ID_ENTRY, ID_SCROLL, ID_PROGRESS, ID_SPIN}) {
        dialogLog.pointerIds.clear();
        HWND item = WinWindowFromID(dlg, id);
        SWP swp{};
        WinQueryWindowPos(item, &swp);
        // Three pixels in from the item's left edge at its vertical middle, in the dialog's
        // coordinates, then mapped to the desktop for the synthetic pointer.
        POINTL p{swp.x + 3, swp.y + swp.cy / 2};
        WinMapWindowPoints(dlg, HWND_DESKTOP, &p, 1);
        headless().mouseMove(p.x, p.y);
        pumpMessages();
        // ASSERT stops the test at the first item that sends no report.
        ASSERT_FALSE(dialogLog.pointerIds.empty()) << id;
        EXPECT_EQ(dialogLog.pointerIds.back(), id); // the spin button's entry asks with its id
    }
}

// ---- Buttons and static texts ----

TEST_F(DialogTest, CheckBoxesCycleTheirStatesAndNotifyTheOwner) {
    HWND dlg = open(DLG_ALL);
    struct Case {
        ULONG id;
        std::vector<SHORT> states; // after each press
    };
    // From an unchecked start, ID_KEEP toggles 1, 0, 1, and ID_CHECK3 steps through three states,
    // 1, 2, 0.
    for (const Case& c : {Case{ID_KEEP, {1, 0, 1}}, Case{ID_CHECK3, {1, 2, 0}},
                          Case{2039, {0, 0, 0}}}) { // a plain CHECKBOX leaves it to the program
        HWND box = WinWindowFromID(dlg, c.id);
        ASSERT_NE(box, 0u) << c.id;
        // Every case starts unchecked, whatever the template set.
        WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        WinSetFocus(HWND_DESKTOP, box);
        dialogLog.controls.clear();
        for (SHORT expected : c.states) {
            key(VK_SPACE);
            EXPECT_EQ(
                static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr))),
                expected)
                << c.id;
        }
        // There is one BN_CLICKED per press, even for 2039, whose state never changes.
        EXPECT_EQ(dialogLog.controls.size(), c.states.size());
        for (const auto& [id, code] : dialogLog.controls) EXPECT_EQ(code, BN_CLICKED);
    }
    // BM_SETCHECK on a radio button leaves its siblings alone.
    WinSendDlgItemMsg(dlg, ID_RADIO1, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSendDlgItemMsg(dlg, ID_RADIO2, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    // ID_RADIO1 stays checked even though ID_RADIO2 was checked after it.
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, ID_RADIO1, BM_QUERYCHECK, nullptr, nullptr)), 1);
}

std::vector<USERBUTTON> userPaints;
MRESULT userOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // BN_PAINT comes as WM_CONTROL with the USERBUTTON in mp2.
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BN_PAINT) {
        const USERBUTTON* ub = static_cast<const USERBUTTON*>(mp2);
        // Copied by value, so each entry keeps the states of its own paint.
        userPaints.push_back(*ub);
        RECTL r{0, 0, 8, 8};
        // An 8 x 8 red square at the origin, which the pixel read at 2, 2 looks for.
        WinFillRect(ub->hps, &r, CLR_RED);
        // TRUE answers that the owner did the painting.
        return reinterpret_cast<MRESULT>(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, UserButtonsArePaintedByTheirOwnerWithTheirState) {
    // A function-scope static registers the class once, however many tests run; the class has 8
    // bytes of window words.
    static bool registered = WinRegisterClass(0, "UserOwner", userOwnerProc, 0, 8);
    (void)registered;
    HWND owner = WinCreateWindow(HWND_DESKTOP, "UserOwner", "", WS_VISIBLE, 100, 100, 100, 100, 0,
                                 HWND_TOP, 0, nullptr, nullptr);
    HWND button = WinCreateWindow(owner, WC_BUTTON, "", WS_VISIBLE | BS_USERBUTTON, 10, 10, 40, 40,
                                  owner, HWND_TOP, 7, nullptr, nullptr);
    userPaints.clear();
    WinUpdateWindow(owner);
    ASSERT_FALSE(userPaints.empty());
    EXPECT_EQ(userPaints.back().hwnd, button);
    EXPECT_EQ(userPaints.back().fsState & BDS_HILITED, 0u);
    EXPECT_EQ(headless().pixel(button, 2, 2), 0xFF0000u);
    // 100 + 10 + 20 is the owner's left edge, the button's offset in it, and half the button's 40:
    // the button's centre on the desktop.
    headless().mouseDown(1, 100 + 10 + 20, 100 + 10 + 20);
    pumpMessages();
    WinUpdateWindow(owner);
    // Pressed, the button paints again, with the highlight in its state and none in its old state.
    EXPECT_TRUE(userPaints.back().fsState & BDS_HILITED);
    EXPECT_EQ(userPaints.back().fsStateOld & BDS_HILITED, 0u);
    // Releasing the button lets the next test start with no button held down.
    headless().mouseUp(1, 100 + 10 + 20, 100 + 10 + 20);
    pumpMessages();
}

TEST_F(DialogTest, IconAndBitmapStaticsShowTheirResources) {
    HWND parent = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 100, 100);
    // Icon 10003 is a pointer resource, bitmap 1306 a bitmap: both the same 4 x 3 picture.
    HWND icon = WinCreateWindow(parent, WC_STATIC, "#10003", WS_VISIBLE | SS_ICON, 0, 0, 8, 6,
                                parent, HWND_TOP, 1, nullptr, nullptr);
    // "#" with a number names the resource by id, as it does for the icon.
    HWND bitmap = WinCreateWindow(parent, WC_STATIC, "#1306", WS_VISIBLE | SS_BITMAP, 20, 0, 8, 6,
                                  parent, HWND_TOP, 2, nullptr, nullptr);
    HWND missing = WinCreateWindow(parent, WC_STATIC, "#999", WS_VISIBLE | SS_ICON, 40, 0, 8, 6,
                                   parent, HWND_TOP, 3, nullptr, nullptr);
    WinUpdateWindow(parent);
    // The background the static would show where it draws no image.
    const ULONG back = static_cast<ULONG>(kvui::background(icon));
    bool drawn = false;
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 8; ++x) {
            // drawn turns true once any pixel differs from the background, and every one of the 8
            // x 6 pixels must match between the two statics.
            drawn |= headless().pixel(icon, x, y) != back;
            EXPECT_EQ(headless().pixel(icon, x, y), headless().pixel(bitmap, x, y))
                << x << "," << y;
        }
    EXPECT_TRUE(drawn);
    EXPECT_NE(headless().pixel(missing, 0, 0), back); // a frame stands in for the missing image
    WinDestroyWindow(parent);
}

TEST_F(DialogTest, StaticTextHonoursColourPresentationParametersAndMnemonics) {
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 100);
    // With DT_MNEMONIC, the tilde marks N as the mnemonic.
    HWND text = WinCreateWindow(owner, WC_STATIC, "~Name:", WS_VISIBLE | SS_TEXT | DT_MNEMONIC, 10,
                                10, 100, 20, owner, HWND_TOP, 3, nullptr, nullptr);
    LONG index = CLR_BLUE;
    // CLR_BLUE is given as a colour index, not as an RGB value.
    WinSetPresParam(text, PP_BACKGROUNDCOLORINDEX, sizeof index, &index);
    WinUpdateWindow(owner);
    // The point 98, 18 is near the top-right corner of the 100 x 20 static, away from the text.
    EXPECT_EQ(headless().pixel(text, 98, 18), 0x0000FFu);
    LONG rgb = 0x123456;
    WinSetPresParam(text, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    // With the index parameter removed, the RGB parameter decides the background.
    WinRemovePresParam(text, PP_BACKGROUNDCOLORINDEX);
    WinUpdateWindow(owner);
    EXPECT_EQ(headless().pixel(text, 98, 18), 0x123456u);
    // Matching ignores case: n matches the N, while a matches nothing.
    EXPECT_TRUE(WinSendMsg(text, WM_MATCHMNEMONIC, MPFROMSHORT('n'), nullptr));
    EXPECT_FALSE(WinSendMsg(text, WM_MATCHMNEMONIC, MPFROMSHORT('a'), nullptr));
    // A value of 0 under the mask DT_MNEMONIC clears that bit, after which the label matches no
    // letter.
    WinSetWindowBits(text, QWL_STYLE, 0, DT_MNEMONIC);
    EXPECT_FALSE(WinSendMsg(text, WM_MATCHMNEMONIC, MPFROMSHORT('n'), nullptr));
}

// ---- Entry field ----

std::vector<ULONG> subclassSaw;
// The procedure the subclass passes every message to.
PFNWP entryPrevious = nullptr;
MRESULT entrySubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Records only paste and character messages; every message goes on to the entry field.
    if (msg == EM_PASTE || msg == WM_CHAR) subclassSaw.push_back(msg);
    return entryPrevious(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, EntryFieldPastesThroughEmPasteSeenByASubclassWithinTheLimit) {
    HWND frame = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 300, 100);
    HWND entry = WinCreateWindow(frame, WC_ENTRYFIELD, "ab", WS_VISIBLE | ES_MARGIN, 10, 10, 200,
                                 20, frame, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(entry, 0u);
    subclassSaw.clear();
    entryPrevious = WinSubclassWindow(entry, entrySubclass);
    WinSetFocus(HWND_DESKTOP, entry);
    // A limit of 6 characters on "ab", with the caret placed after both characters and an empty
    // selection.
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(6), nullptr);
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(2, 2), nullptr);
    kvctl::ctlSetClipboardText("cdefgh\nsecond line");
    // Only the first line, "cdefgh", goes in, and only 4 of its characters fit under the limit:
    // "ab" + "cdef".
    key(VK_INSERT, KC_SHIFT);
    EXPECT_EQ(kvui::textOf(entry), "abcdef"); // one line, cut at the limit
    ASSERT_FALSE(subclassSaw.empty());
    EXPECT_NE(std::find(subclassSaw.begin(), subclassSaw.end(), EM_PASTE), subclassSaw.end());

    // Typing, selection and deletion.
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(1, 4), nullptr);
    // The selection from 1 to 4 covers "bcd", which the X replaces.
    type('X');
    EXPECT_EQ(kvui::textOf(entry), "aXef");
    // Backspace removes the X, leaving "aef"; Home and Delete then remove the "a".
    key(VK_BACKSPACE);
    key(VK_HOME);
    key(VK_DELETE);
    EXPECT_EQ(kvui::textOf(entry), "ef");
    subclassSaw.clear();
    type('v', KC_CTRL); // Ctrl+V pastes through EM_PASTE too
    EXPECT_NE(std::find(subclassSaw.begin(), subclassSaw.end(), EM_PASTE), subclassSaw.end());
    // With the caret at 0, the first clipboard line is cut to the 4 characters the limit leaves:
    // "cdef" before "ef".
    EXPECT_EQ(kvui::textOf(entry), "cdefef");
    // A longer text set by the program is kept whole.
    WinSetWindowText(entry, "0123456789");
    EXPECT_EQ(kvui::textOf(entry), "0123456789");
    // Characters 0 to 3 of the long text, "012", are copied.
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 3), nullptr);
    WinSendMsg(entry, EM_COPY, nullptr, nullptr);
    std::string clip;
    kvctl::ctlClipboardText(clip);
    EXPECT_EQ(clip, "012");
}

// ---- Spin button, slider, scroll bar ----

TEST_F(DialogTest, SpinButtonKeepsItsLimitsAndAnswersFalseForBadText) {
    HWND dlg = open(DLG_ALL);
    HWND spin = WinWindowFromID(dlg, ID_SPIN);
    ASSERT_NE(spin, 0u);
    // The limits come upper first, then lower: the range is -5 to 10.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(10), MPFROMLONG(-5));
    EXPECT_TRUE(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(9), nullptr));
    // 11 is above the upper limit, so the answer is false; the Up key below shows that 9 stayed
    // the value.
    EXPECT_FALSE(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(11), nullptr));
    WinSetFocus(HWND_DESKTOP, spin);
    // Up steps from 9 to 10, the upper limit.
    key(VK_UP);
    LONG v = 0;
    EXPECT_TRUE(WinSendMsg(spin, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));
    EXPECT_EQ(v, 10);
    type('x'); // refused in a numeric spin button
    EXPECT_EQ(kvui::textOf(spin), "10");
    WinSetWindowText(spin, "abc");
    // v is reset, so the 10 read after the failed query must come from the query, which still
    // writes the value the spin button keeps.
    v = 0;
    EXPECT_FALSE(WinSendMsg(spin, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));
    EXPECT_EQ(v, 10);
}

TEST_F(DialogTest, DisabledSpinButtonDisablesItsEntryField) {
    HWND dlg = open(DLG_ALL);
    HWND spin = WinWindowFromID(dlg, ID_SPIN);
    ASSERT_NE(spin, 0u);
    // The spin button's topmost child is its entry field.
    const HWND entry = WinQueryWindow(spin, QW_TOP);
    ASSERT_NE(entry, 0u);
    WinEnableWindow(spin, FALSE);
    EXPECT_FALSE(WinIsWindowEnabled(entry));
    WinEnableWindow(spin, TRUE);
    EXPECT_TRUE(WinIsWindowEnabled(entry));
}

TEST_F(DialogTest, SliderServesAsAProgressBar) {
    HWND dlg = open(DLG_ALL);
    HWND slider = WinWindowFromID(dlg, ID_PROGRESS);
    ASSERT_NE(slider, 0u);
    // The arm position counted in increments.
    const MPARAM arm = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
    WinSendMsg(slider, SLM_SETSLIDERINFO, arm, MPFROMLONG(50));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, arm, nullptr)), 50);
    WinSendMsg(slider, SLM_SETSLIDERINFO, arm, MPFROMLONG(500)); // 101 increments: 0-100
    EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, arm, nullptr)), 100);
    // In pixels: the high word is the shaft's length, and an arm set to it fills the bar.
    const MPARAM pixels = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE);
    // The same position counted in pixels: the low word is the arm, the high word the shaft's
    // length.
    const MRESULT range = WinSendMsg(slider, SLM_QUERYSLIDERINFO, pixels, nullptr);
    const LONG length = SHORT2FROMMR(range);
    ASSERT_GT(length, 0);
    // The arm was left at 100 of 100 increments, so its pixel position is the full length.
    EXPECT_EQ(SHORT1FROMMR(range), length);
    WinSendMsg(slider, SLM_SETSLIDERINFO, pixels, MPFROMLONG(length / 2));
    // Half the length comes back as about 50 increments; rounding may give 49 or 51.
    EXPECT_NEAR(LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, arm, nullptr)), 50, 1);
    WinSendMsg(slider, SLM_SETSLIDERINFO, pixels, MPFROMLONG(0));
    // Zero pixels puts the arm back at the start.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, pixels, nullptr)), 0);
}

std::vector<std::pair<USHORT, SHORT>> scrolls;
MRESULT scrollOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Logs the command from mp2's high word and the signed position from its low word.
    if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        scrolls.emplace_back(SHORT2FROMMP(mp2), static_cast<SHORT>(SHORT1FROMMP(mp2)));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, ScrollBarTranslatesVirtualKeysForItsOwner) {
    static bool registered = WinRegisterClass(0, "ScrollOwner", scrollOwnerProc, 0, 8);
    (void)registered;
    HWND owner = WinCreateWindow(HWND_DESKTOP, "ScrollOwner", "", WS_VISIBLE, 0, 0, 100, 200, 0,
                                 HWND_TOP, 0, nullptr, nullptr);
    HWND sb = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 80, 0, 20, 200, owner,
                              HWND_TOP, 9, nullptr, nullptr);
    // Position 5 in the range 0 to 20.
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 20));
    scrolls.clear();
    // Home and End report the ends of the range, 0 and 20; the other keys report the current
    // position, 5.
    const std::pair<USHORT, std::pair<USHORT, SHORT>> cases[] = {
        {VK_UP, {SB_LINEUP, 5}},           {VK_DOWN, {SB_LINEDOWN, 5}},
        {VK_PAGEUP, {SB_PAGEUP, 5}},       {VK_PAGEDOWN, {SB_PAGEDOWN, 5}},
        {VK_HOME, {SB_SLIDERPOSITION, 0}}, {VK_END, {SB_SLIDERPOSITION, 20}}};
    for (const auto& [vk, expected] : cases) {
        scrolls.clear();
        // WM_CHAR is sent straight to the scroll bar, with the virtual key in mp2's high word.
        WinSendMsg(sb, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY),
                   MPFROM2SHORT(0, static_cast<SHORT>(vk)));
        // Each key gives exactly one notification.
        ASSERT_EQ(scrolls.size(), 1u) << vk;
        EXPECT_EQ(scrolls[0], expected) << vk;
    }
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, nullptr, nullptr)),
              5); // it never moves itself
}

// ---- The look ----

// The share of pixels that differ by more than a little in any channel.
double differingShare(cairo_surface_t* a, cairo_surface_t* b) {
    // Pictures of different sizes count as differing everywhere: 1.0.
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 1.0;
    // Flushed so that the raw data read below is complete.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* ra = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const uint32_t* rb = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x) {
            // The three low bytes of each 32-bit pixel, one channel each; the top byte is not
            // compared.
            for (int sh = 0; sh < 24; sh += 8) {
                const int ca = (ra[x] >> sh) & 0xFF, cb = (rb[x] >> sh) & 0xFF;
                // For example, channels of 200 and 150 differ by 50, which is past 48, so the
                // pixel counts, and it counts only once because of the break.
                if (std::abs(ca - cb) > 48) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // The differing pixels over all pixels, from 0 to 1.
    return static_cast<double>(differing) / (w * h);
}

TEST_F(DialogTest, DialogWithEveryControlLooksAsTheReference) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    // Each control is set to a fixed state so the picture can be compared with a stored one.
    WinSendDlgItemMsg(dlg, ID_KEEP, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSendDlgItemMsg(dlg, ID_CHECK3, BM_SETCHECK, MPFROMSHORT(2), nullptr);
    WinSendDlgItemMsg(dlg, ID_RADIO2, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSetDlgItemText(dlg, ID_ENTRY, "entry text");
    WinSendDlgItemMsg(dlg, ID_PROGRESS, SLM_SETSLIDERINFO,
                      MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(40));
    WinSendDlgItemMsg(dlg, ID_SCROLL, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 100));
    WinSendDlgItemMsg(dlg, ID_SCROLL, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 100), nullptr);
    // Focus on OK puts the focus frame in the same place on each run.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_OK));
    pumpMessages();
    WinUpdateWindow(dlg);
    // Saved before the reference is looked for, so a run without a reference still leaves a
    // picture to use.
    const std::string shot = testing::TempDir() + "dialog_all.png";
    ASSERT_TRUE(headless().savePng(dlg, shot));
    const std::string reference =
        (std::filesystem::path(__FILE__).parent_path() / "data" / "dialog_all.png").string();
    if (!std::filesystem::exists(reference)) GTEST_SKIP() << "no reference image; made " << shot;
    cairo_surface_t* a = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(reference.c_str());
    // Under 3 % of the pixels may differ by more than the channel tolerance.
    EXPECT_LT(differingShare(a, b), 0.03);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
}

// The indicator stands at the left of the button, as high as it is wide, centred vertically, and
// the label keeps a gap from it: its width is where the middle row first shows the background.
TEST_F(DialogTest, RadioButtonsAreRoundWithADotWhenChecked) {
    HWND dlg = open(DLG_ALL);
    ASSERT_NE(dlg, 0u);
    WinSendDlgItemMsg(dlg, ID_RADIO2, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_OK)); // no focus frame on the radios
    pumpMessages();
    WinUpdateWindow(dlg);
    // The four system colours that the ring, the dot and the inside are compared against.
    const ULONG ink = static_cast<ULONG>(kvui::sysRgb(SYSCLR_WINDOWTEXT));
    const ULONG inside = static_cast<ULONG>(kvui::sysRgb(SYSCLR_WINDOW));
    const ULONG dark = static_cast<ULONG>(kvui::sysRgb(SYSCLR_BUTTONDARK));
    const ULONG light = static_cast<ULONG>(kvui::sysRgb(SYSCLR_BUTTONLIGHT));
    for (const auto& [id, checked] : {std::pair{ID_RADIO1, false}, std::pair{ID_RADIO2, true}}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        const HWND radio = WinWindowFromID(dlg, id);
        const ULONG back = static_cast<ULONG>(kvui::background(radio));
        RECTL rc{};
        WinQueryWindowRect(radio, &rc);
        // Half the height: the middle row, on which the indicator's width is measured.
        const LONG middle = rc.yTop / 2;
        // box counts up from x 0 until the first background pixel on the middle row, which gives
        // the indicator's width.
        LONG box = 0;
        while (box < rc.xRight && headless().pixel(radio, box, middle) != back) ++box;
        // Between 8 pixels and half the button's width, or else the measurement did not find the
        // indicator.
        ASSERT_GE(box, 8);
        ASSERT_LT(box, rc.xRight / 2);
        // For example, with height 20 and box 12, by is 4, top is 15 and c is 6: the square is
        // centred vertically, and c is its middle column.
        const LONG by = (rc.yTop - box) / 2, top = by + box - 1, c = box / 2;
        // Round: the corners of the indicator's square are background.
        for (const POINTL& corner :
             {POINTL{0, by}, POINTL{box - 1, by}, POINTL{0, top}, POINTL{box - 1, top}})
            EXPECT_EQ(headless().pixel(radio, corner.x, corner.y), back)
                << corner.x << "," << corner.y;
        // A sunken ring: dark at the top, light at the bottom.
        EXPECT_EQ(headless().pixel(radio, c, top), dark);
        EXPECT_EQ(headless().pixel(radio, c, by), light);
        // The dot in the middle only when checked; the inside colour around it.
        EXPECT_EQ(headless().pixel(radio, c, by + box / 2), checked ? ink : inside);
        // x 2 on the middle row lies inside the ring, left of the dot.
        EXPECT_EQ(headless().pixel(radio, 2, by + box / 2), inside) << box;
    }
}

} // namespace

namespace {

// Fixture with a directory of its own that holds a subdirectory and five empty files, and with an
// empty record of the file dialogs shown.
class FileDialogTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        // Emptied so that fileDialogsShown lists only this test's dialogs.
        kvwin::clearFileDialogsShown();
        // Of this process alone: cases run side by side in processes of their own must not
        // empty each other's directory.
        dir =
            std::filesystem::path(testing::TempDir()) / ("kv_filedlg_" + std::to_string(getpid()));
        // Leftovers of an earlier run under the same process id are removed first.
        std::filesystem::remove_all(dir);
        // The files below are then created empty, by fopen with "w" and an immediate fclose.
        std::filesystem::create_directories(dir / "sub");
        // A hidden file (such as the temporary of a save under way) is never listed.
        for (const char* name : {"a.txt", "b.kvset", "C.KVSET", ".run.kvset.1-0.new", ".d.kvset"})
            std::fclose(std::fopen((dir / name).c_str(), "w"));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        WmTest::TearDown();
    }
    // The helper adds FDS_CENTER to every dialog; the initial name sets both the directory and the
    // pattern.
    FILEDLG dialog(ULONG fl, const std::string& initial) {
        FILEDLG f{};
        f.cbSize = sizeof f;
        f.fl = fl | FDS_CENTER;
        // snprintf cuts an initial name that is too long for the buffer and still ends it with a
        // terminator.
        std::snprintf(f.szFullFile, sizeof f.szFullFile, "%s", initial.c_str());
        return f;
    }
    std::filesystem::path dir;
};

TEST_F(FileDialogTest, ListsTheDirectoryByThePatternAndAnswersAFullName) {
    FILEDLG f = dialog(FDS_SAVEAS_DIALOG, (dir / "*.kvset").string());
    char title[] = "Save Settings", ok[] = "Sa~ve";
    f.pszTitle = title;
    f.pszOKButton = ok;
    // The next dialog is answered with OK and this name.
    kvwin::scriptFileDialog(true, "new.kvset");
    // The result is nonzero when the dialog ran; the outcome is in lReturn.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &f), 0u);
    EXPECT_EQ(f.lReturn, DID_OK);
    // The answer is the full name in the directory's canonical form, so the expected name is built
    // the same way.
    EXPECT_EQ(std::string(f.szFullFile),
              (std::filesystem::weakly_canonical(dir) / "new.kvset").string());
    const auto shown = kvwin::fileDialogsShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Save Settings");
    EXPECT_EQ(shown[0].okText, "Sa~ve");
    EXPECT_TRUE(shown[0].saveAs);
    EXPECT_EQ(shown[0].pattern, "*.kvset");
    // The parent and the subdirectory come first, each with a slash, then the files that match the
    // pattern with case ignored, C.KVSET before b.kvset; a.txt and the two hidden files are left
    // out.
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"../", "sub/", "C.KVSET", "b.kvset"}));
}

TEST_F(FileDialogTest, CancelLeavesTheNameAsItWas) {
    const std::string initial = (dir / "*.txt").string();
    FILEDLG f = dialog(FDS_OPEN_DIALOG, initial);
    // This script cancels the next dialog.
    kvwin::scriptFileDialog(false, "");
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &f), 0u);
    EXPECT_EQ(f.lReturn, DID_CANCEL);
    // Cancelled, the name keeps the initial pattern unchanged.
    EXPECT_EQ(std::string(f.szFullFile), initial);
    // Unscripted, a headless dialog is cancelled rather than waiting for nobody.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &f), 0u);
    EXPECT_EQ(f.lReturn, DID_CANCEL);
}

// The proposed name (a pattern here) is selected whole: typing replaces it. So is a pattern the
// user typed, once its listing shows.
TEST_F(FileDialogTest, TypingReplacesTheProposedName) {
    FILEDLG f = dialog(FDS_SAVEAS_DIALOG, (dir / "*.txt").string());
    // The lambda gets the dialog window and drives it while the dialog runs.
    kvwin::scriptFileDialog([&](HWND dialog) {
        headless().typeText("*.kvset");
        headless().virtualKey(VK_ENTER);
        pumpMessages();
        // Enter on a pattern does not answer the dialog; the pattern stays as the text of item
        // 102.
        EXPECT_EQ(kvui::textOf(WinWindowFromID(dialog, 102)), "*.kvset");
        headless().typeText("out");
        headless().virtualKey(VK_ENTER);
        pumpMessages();
        // Should the name not be taken, the dialog must not wait for nobody.
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &f), 0u);
    EXPECT_EQ(f.lReturn, DID_OK);
    // "out" replaced the selected pattern whole and is answered as typed, with no suffix added.
    EXPECT_EQ(std::string(f.szFullFile), (std::filesystem::weakly_canonical(dir) / "out").string());
}

TEST_F(FileDialogTest, TypedNamesLongerThanTheOldLimitAreAnswered) {
    FILEDLG f = dialog(FDS_OPEN_DIALOG, dir.string()); // a directory alone lists everything
    // 304 characters: 300 letters and ".dat".
    const std::string longName = std::string(300, 'n') + ".dat";
    kvwin::scriptFileDialog([&](HWND) {
        // A relative name with a subdirectory, resolved against the directory being listed.
        headless().typeText("sub/" + longName);
        headless().virtualKey(VK_ENTER); // the entry field leaves Enter to the default button
    });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 0, &f), 0u);
    EXPECT_EQ(f.lReturn, DID_OK);
    EXPECT_EQ(std::string(f.szFullFile),
              (std::filesystem::weakly_canonical(dir) / "sub" / longName).string());
    ASSERT_EQ(kvwin::fileDialogsShown().size(), 1u);
    // With a directory alone, the pattern shown is "*".
    EXPECT_EQ(kvwin::fileDialogsShown()[0].pattern, "*");
}

} // namespace

namespace {

TEST_F(DialogTest, ADialogKeepsItsOwnColoursAndShowsItsTitle) {
    // The owner is another window's client painted blue through a presentation parameter.
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 0, 0, 300, 200);
    LONG blue = CLR_BLUE;
    // The blue is set as a colour index on the owner only.
    ASSERT_TRUE(WinSetPresParam(owner, PP_BACKGROUNDCOLORINDEX, sizeof blue, &blue));
    // A window inside the owner, which is also its owner.
    HWND inner = makeWindow(owner, WS_VISIBLE, 0, 0, 50, 50, owner);
    LONG value = 0;
    ULONG found = 0;
    // The query looks for either parameter and answers the number of bytes it found; sizeof value
    // means the owner's colour was found.
    EXPECT_EQ(WinQueryPresParam(inner, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &found,
                                sizeof value, &value, 0),
              sizeof value)
        << "a window inside takes its owner's colours";

    // Loaded with the blue window as its owner.
    HWND dlg = open(DLG_PROMPT, owner);
    ASSERT_NE(dlg, 0u);
    // 0 bytes: the dialog takes nothing from its owner.
    EXPECT_EQ(WinQueryPresParam(dlg, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &found,
                                sizeof value, &value, 0),
              0u)
        << "a dialog is a window of its own";
    HWND field = WinWindowFromID(dlg, 10002);
    // Nor does an item inside the dialog.
    EXPECT_EQ(WinQueryPresParam(field, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &found,
                                sizeof value, &value, 0),
              0u);
    SWP swp{};
    WinQueryWindowPos(dlg, &swp);
    // A pixel 8 rows above the dialog's bottom edge, in its middle.
    EXPECT_NE(headless().pixel(dlg, swp.cx / 2, 8), 0x0000FFu) << "the background is not blue";

    HWND title = WinWindowFromID(dlg, FID_TITLEBAR);
    ASSERT_NE(title, 0u);
    SWP t{};
    WinQueryWindowPos(title, &t);
    EXPECT_GT(t.cx, 0);
    EXPECT_GT(t.cy, 0);
    EXPECT_TRUE(WinIsWindowVisible(title));
    WinDestroyWindow(dlg);

    // The layer's own dialogs (the file dialog) are built item by item the same way.
    HWND built = kvctl::dlgCreate(HWND_DESKTOP, owner, "Built", 0,
                                  FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, 0, 100, 100, 300,
                                  200, nullptr);
    // Made by kvctl::dlgCreate with a title bar, a system menu and a dialog border, this dialog
    // must also get a title bar of non-zero size.
    ASSERT_NE(built, 0u);
    WinQueryWindowPos(WinWindowFromID(built, FID_TITLEBAR), &t);
    EXPECT_GT(t.cx, 0);
    EXPECT_GT(t.cy, 0);
    WinDestroyWindow(built);
}

} // namespace
