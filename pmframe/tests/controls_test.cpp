// Controls bound to dialog items: stored state pushed on attach and read back, entry fields and
// their edit announcements, check boxes, radio buttons, spin buttons, labels, bitmap buttons,
// panels and the status help of the control under the pointer.

#include <string>
#include <vector>

#include "foundation/typedarrays.h"
#include "platform/gpilayer.h"
#include "platform/pmgpi.h"
#include "platform/resource.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmcontrol.h"
#include "pmframe/pmpanel.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtext.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/tests/resourcebitmaps.h"
#include "pmframe/tests/testsupport.h"

namespace {

using controlsupport::clickOn;
using controlsupport::input;
using controlsupport::moveOver;
using controlsupport::TestDialog;
using controlsupport::typeInto;
using controlsupport::windowText;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

using ControlsTest = WindowTest;

TEST_F(ControlsTest, TextsReplaceOrTakeTheTemplatesTextAndKeepTheirLimit) {
    const std::string forty(40, 'x');
    struct Case {
        int id;
        // Null builds the control without text, so the template's text stays.
        const char* text; // null: built without text
        std::string shown;
        int limit;
    };
    // Without a given limit the limit is 32, or the text's length when it is longer: 40 for the
    // forty x's.
    const std::vector<Case> cases = {
        {ID_STATIC_TEMPLATE, nullptr, "From the template", 32},
        {ID_STATIC, "Replaced", "Replaced", 32},
        {ID_ENTRY, forty.c_str(), forty, 40},
        {ID_ENTRY2, "0123456789", "0123456789", 32},
    };
    TestDialog dlg(DLG_CONTROLS);
    std::vector<PmText*> texts;
    for (const Case& c : cases) {
        texts.push_back(c.text ? new PmText(c.id, c.text) : new PmText(c.id));
        dlg.addChild(texts.back());
    }
    ASSERT_TRUE(dlg.open());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(windowText(dlg.item(cases[i].id)), cases[i].shown);
        EXPECT_EQ(texts[i]->storedText().text(), cases[i].shown);
        EXPECT_EQ(texts[i]->limit(), cases[i].limit);
        Str read;
        // getText reads the item itself, which matches both the stored text and the window.
        EXPECT_TRUE(texts[i]->getText(read));
        EXPECT_EQ(std::string(read.text()), cases[i].shown);
    }
}

TEST_F(ControlsTest, ATemplateTextLongerThanTheLimitRaisesIt) {
    TestDialog dlg(DLG_CONTROLS);
    // A limit of 5 for an item whose template text is longer.
    auto* entry = new PmInputline(ID_ENTRY2, 5); // the template holds "template text"
    dlg.addChild(entry);
    ASSERT_TRUE(dlg.open());
    // The template text's 13 characters raise the limit to 14, one above its length.
    EXPECT_EQ(entry->limit(), 14);
    Str read;
    entry->getText(read);
    EXPECT_STREQ(read.text(), "template text");
}

TEST_F(ControlsTest, AnEntryFieldKeepsAndShowsOnlyItsWidth) {
    TestDialog dlg(DLG_CONTROLS);
    auto* entry = new PmInputline(ID_ENTRY, "", 10);
    dlg.addChild(entry);
    ASSERT_TRUE(dlg.open());
    // Twenty characters into a field of width 10: only the first ten are kept.
    entry->setText("abcdefghijklmnopqrst");
    EXPECT_EQ(windowText(entry->window()), "abcdefghij");
    Str read;
    ASSERT_TRUE(entry->getText(read));
    EXPECT_STREQ(read.text(), "abcdefghij");
    char buffer[4] = {'-', '-', '-', '-'};
    // Copies as much as the buffer holds and reports success.
    EXPECT_TRUE(entry->copyText(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "abcd"); // no terminator when the text fills the buffer
    char first = '?';
    entry->getFirstChar(first);
    EXPECT_EQ(first, 'a');
    entry->setText("");
    // An empty field copies nothing and reports false.
    EXPECT_FALSE(entry->copyText(buffer, 4));
    entry->getFirstChar(first);
    // An empty field yields the terminator as its first character.
    EXPECT_EQ(first, '\0');
    // Selecting all of an empty field reports false.
    EXPECT_FALSE(entry->selectAll());
}

TEST_F(ControlsTest, TheStoredSelectionIsAppliedOnAttachAndFocusSelectsEverything) {
    TestDialog dlg(DLG_CONTROLS);
    auto* entry = new PmInputline(ID_ENTRY, "hello world", 20);
    // Stored before the item exists; applied when the dialog attaches the control.
    entry->setSelection(2, 5);
    dlg.addChild(entry);
    ASSERT_TRUE(dlg.open());
    MRESULT sel = WinSendMsg(entry->window(), EM_QUERYSEL, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), 2);
    EXPECT_EQ(SHORT2FROMMR(sel), 5);
    entry->setFocus();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry->window());
    sel = WinSendMsg(entry->window(), EM_QUERYSEL, nullptr, nullptr);
    // Taking the focus selects everything: 0 to 11, the length of "hello world".
    EXPECT_EQ(SHORT1FROMMR(sel), 0);
    EXPECT_EQ(SHORT2FROMMR(sel), 11);
}

TEST_F(ControlsTest, EveryEditIsAnnouncedAndOtherKeysAreNot) {
    TestDialog dlg(DLG_CONTROLS);
    auto* entry = new PmInputline(ID_ENTRY, "", 20);
    // Switches on the UM_EDIT_CHANGED commands that the steps below count.
    entry->setNotifyEdits(true);
    dlg.addChild(entry);
    ASSERT_TRUE(dlg.open());
    const HWND hwnd = entry->window();
    EXPECT_FALSE(entry->modified());

    struct Step {
        const char* what;
        std::function<void()> act;
        int announced;
    };
    // Each printable character is one announcement: "bc" gives two. Backspace and paste give one
    // each; Ctrl and Alt chords and cursor keys give none.
    const std::vector<Step> steps = {
        {"typing a", [&] { typeInto(hwnd, "a"); }, 1},
        {"typing two more", [&] { typeInto(hwnd, "bc"); }, 2},
        {"backspace", [&] { input().virtualKey(VK_BACKSPACE); }, 1},
        {"paste", [&] { WinSendMsg(hwnd, EM_PASTE, nullptr, nullptr); }, 1},
        {"ctrl+a", [&] { input().key('a', KC_CTRL); }, 0},
        {"alt+a", [&] { input().key('a', KC_ALT); }, 0},
        {"cursor keys",
         [&] {
             input().virtualKey(VK_LEFT);
             input().virtualKey(VK_HOME);
         },
         0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = dlg.editCommands();
        step.act();
        // Lets the posted commands reach the dialog before they are counted.
        pumpWaiting();
        EXPECT_EQ(dlg.editCommands() - before, step.announced);
    }
    EXPECT_TRUE(entry->modified());
    // "abc" minus the backspace; the paste is announced though the text stays "ab", and neither
    // chord inserted anything.
    EXPECT_EQ(windowText(hwnd), "ab");
    // Every edit announcement carries the entry's item id.
    for (const auto& c : dlg.commands) {
        if (c.first == UM_EDIT_CHANGED) {
            EXPECT_EQ(c.second, ID_ENTRY);
        }
    }
}

TEST_F(ControlsTest, ACheckBoxRunIsReadAndWrittenAsAMask) {
    TestDialog dlg(DLG_CONTROLS);
    // Mask 5 sets bits 0 and 2: the first and last box of the three checked, the middle one not.
    auto* run = new PmCheckBox(ID_CHECK_FIRST, ID_CHECK_LAST, 5);
    auto* single = new PmCheckBox(ID_CHECK, 1);
    // State 2 is the third, undetermined state of a three-state box.
    auto* three = new PmCheckBox(ID_CHECK3, 2);
    dlg.addChild(run);
    dlg.addChild(single);
    dlg.addChild(three);
    ASSERT_TRUE(dlg.open());
    EXPECT_TRUE(run->isCheckedOf(ID_CHECK_FIRST));
    EXPECT_FALSE(run->isCheckedOf(ID_CHECK_MID));
    EXPECT_TRUE(run->isCheckedOf(ID_CHECK_LAST));
    EXPECT_TRUE(single->isChecked());
    EXPECT_EQ(three->checkStateOf(ID_CHECK3), 2);
    EXPECT_TRUE(three->isChecked()); // undetermined counts

    clickOn(dlg.item(ID_CHECK_FIRST)); // the user unchecks the first box
    // With bit 0 cleared only bit 2 is left: 4.
    EXPECT_EQ(run->mask(), 4);
    EXPECT_EQ(run->value(), 4);

    CharArray states;
    run->getStates(states);
    ASSERT_EQ(states.count(), 3);
    EXPECT_EQ(states[0], 0);
    EXPECT_EQ(states[2], 1);
    UCharArray wanted(2);
    wanted[0] = 1;
    // The first two boxes are set and the third keeps its earlier check, giving 1+2+4 = 7.
    wanted[1] = 1; // fewer entries than boxes: the last box is left alone
    run->setStates(wanted);
    EXPECT_EQ(run->mask(), 7);
    run->setMask(2);
    EXPECT_EQ(run->mask(), 2);

    run->enable(false);
    EXPECT_FALSE(WinIsWindowEnabled(dlg.item(ID_CHECK_MID)));
    EXPECT_FALSE(WinIsWindowEnabled(dlg.item(ID_CHECK_LAST)));
    // Disabling the run disables each box but leaves no disabled flag on the run itself.
    EXPECT_FALSE(run->hasFlag(WF_DISABLED));
}

TEST_F(ControlsTest, RadioButtonsCheckTheStoredIndexOnlyWithinTheGroup) {
    struct Case {
        int index;
        int checkedAfterAttach; // -1: none
    };
    // Index 3 lies past the three buttons, so none is checked after attach.
    for (const Case c : {Case{1, 1}, Case{3, -1}, Case{0, 0}}) {
        SCOPED_TRACE(c.index);
        TestDialog dlg(DLG_CONTROLS);
        auto* radios = new PmRadioButtons(ID_RADIO_FIRST, ID_RADIO_LAST, c.index);
        dlg.addChild(radios);
        ASSERT_TRUE(dlg.open());
        EXPECT_EQ(radios->checkedIndex(), c.checkedAfterAttach);
        // The group has three buttons, indexes 0 to 2, so 3 is refused.
        EXPECT_FALSE(radios->setChecked(3)); // past the last button
    }
    TestDialog dlg(DLG_CONTROLS);
    // An index beyond the group leaves every button unchecked.
    auto* radios = new PmRadioButtons(ID_RADIO_FIRST, ID_RADIO_LAST, 5);
    dlg.addChild(radios);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(radios->checkedIndex(), -1);
    clickOn(dlg.item(ID_RADIO_LAST));
    EXPECT_EQ(radios->checkedIndex(), 2);
    // A click updates the stored index as well as the checked button.
    EXPECT_EQ(radios->storedIndex(), 2);

    radios->enable(false);
    // Unlike the check-box run, disabling sets the flag as well as disabling every button.
    EXPECT_TRUE(radios->hasFlag(WF_DISABLED)); // kept for the first button
    for (int id : {ID_RADIO_FIRST, ID_RADIO_MID, ID_RADIO_LAST})
        EXPECT_FALSE(WinIsWindowEnabled(dlg.item(id)));
}

TEST_F(ControlsTest, RadioButtonsBeforeTheWindowOnlyStoreTheIndex) {
    PmRadioButtons radios(ID_RADIO_FIRST, ID_RADIO_LAST, 0);
    // Without a window nothing can be checked, so the call answers false but keeps the index for
    // later.
    EXPECT_FALSE(radios.setChecked(2));
    EXPECT_EQ(radios.storedIndex(), 2);
}

TEST_F(ControlsTest, ASpinButtonAcceptsOnlyValuesWithinItsLimits) {
    TestDialog dlg(DLG_CONTROLS);
    // Starts at 5 within limits 1 to 24.
    auto* spin = new PmLongSpinButton(ID_SPIN, 5, 1, 24);
    dlg.addChild(spin);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(spin->value(), 5);
    // Only the upper limit changes: the lower stays 1 and the 0 passed for it is not taken.
    spin->setLimits(0, 10, 1); // only the upper limit
    EXPECT_EQ(spin->lower(), 1);
    EXPECT_EQ(spin->upper(), 10);
    struct Case {
        const char* text;
        bool valid;
        long value;
    };
    // 1 and 10 lie at the edges of the range and are accepted; 11 and 0 lie outside it and "x" is
    // no number.
    for (const Case c : {Case{"1", true, 1}, Case{"10", true, 10}, Case{"11", false, 0},
                         Case{"0", false, 0}, Case{"x", false, 0}}) {
        SCOPED_TRACE(c.text);
        WinSetWindowText(spin->window(), c.text);
        long out = -99;
        EXPECT_EQ(spin->getValue(out), c.valid);
        // A refused text leaves the out parameter untouched and makes value() answer 0.
        EXPECT_EQ(out, c.valid ? c.value : -99);
        EXPECT_EQ(spin->value(), c.value);
    }
    spin->setValue(7);
    short s = 0;
    // The short overload reads the same value.
    EXPECT_TRUE(spin->getValue(s));
    EXPECT_EQ(s, 7);
}

// A dialog that draws its bitmap button on BN_PAINT.
class BitmapDialog : public TestDialog {
public:
    BitmapDialog() : TestDialog(DLG_CONTROLS) {}
    BmpButton* button = nullptr;
    // Sends the button's own BN_PAINT notifications to its drawItem and everything else to the
    // base dialog.
    MRESULT onControl(USHORT id, USHORT code, MPARAM mp2) override {
        if (button && id == button->itemId() && code == BN_PAINT)
            return button->drawItem(static_cast<USERBUTTON*>(PVOIDFROMMP(mp2)));
        return TestDialog::onControl(id, code, mp2);
    }
};

TEST_F(ControlsTest, ABitmapButtonLoadsItsBitmapOnceAndDrawsIt) {
    ResourceBitmaps bitmaps;
    BitmapDialog dlg;
    // With 0 given, the bitmap id is the item id.
    dlg.button = new BmpButton(ID_BMPBUTTON, 0);
    dlg.addChild(dlg.button);
    EXPECT_EQ(dlg.button->bitmapId(), ID_BMPBUTTON);
    ASSERT_TRUE(dlg.open());
    WinUpdateWindow(dlg.window());
    pumpWaiting();
    const HBITMAP first = dlg.button->bitmap();
    ASSERT_NE(first, 0u);
    dlg.button->latched = true;
    WinInvalidateRect(dlg.button->window(), nullptr, FALSE);
    WinUpdateWindow(dlg.button->window());
    pumpWaiting();
    // A repaint, after latching, reuses the bitmap: only one load in all.
    EXPECT_EQ(dlg.button->bitmap(), first);
    EXPECT_EQ(bitmaps.loads, 1);

    // Drawn straight: the record's state words are cleared.
    USERBUTTON record{dlg.button->window(), WinGetPS(dlg.button->window()), BDS_HILITED,
                      BDS_HILITED};
    // drawItem answers null and clears both state words.
    EXPECT_EQ(dlg.button->drawItem(&record), nullptr);
    EXPECT_EQ(record.fsState, 0u);
    EXPECT_EQ(record.fsStateOld, 0u);
    WinReleasePS(record.hps);
}

TEST_F(ControlsTest, ALabelsMnemonicFocusesItsLinkedItem) {
    TestDialog dlg(DLG_CONTROLS);
    // Links the label to the second entry, so its mnemonic moves the focus there.
    dlg.addChild(new PmLabel(ID_LABEL, ID_ENTRY2));
    ASSERT_TRUE(dlg.open());
    WinSetFocus(HWND_DESKTOP, dlg.item(ID_BUTTON));
    // Alt+n is the label's mnemonic; the focus moves from the button to the linked entry.
    input().key('n', KC_ALT);
    pumpWaiting();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), dlg.item(ID_ENTRY2));
    // Another letter is no match.
    WinSetFocus(HWND_DESKTOP, dlg.item(ID_BUTTON));
    // A letter that is not the mnemonic answers null and leaves the focus where it was.
    EXPECT_EQ(WinSendMsg(dlg.item(ID_LABEL), WM_MATCHMNEMONIC, MPFROMSHORT('x'), nullptr), nullptr);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), dlg.item(ID_BUTTON));
}

TEST_F(ControlsTest, PointerMovesOverControlsShowTheirHelp) {
    // The second argument switches on status help for the dialog.
    TestDialog dlg(DLG_CONTROLS, true);
    auto* entry = new PmInputline(ID_ENTRY, "", 10);
    auto* spin = new PmLongSpinButton(ID_SPIN, 1, 0, 10);
    dlg.addChild(entry);
    dlg.addChild(spin);
    ASSERT_TRUE(dlg.open());
    EXPECT_TRUE(entry->hasFlag(WF_POINTERHELP)); // taken over from the dialog
    EXPECT_NE(spin->previousProc(), nullptr);    // subclassed for its inner field
    // The check box and the button have no control objects here, yet their ids are reported as
    // well.
    for (int id : {ID_ENTRY, ID_SPIN, ID_CHECK, ID_BUTTON}) {
        SCOPED_TRACE(id);
        dlg.helpIds.clear();
        moveOver(dlg.item(id));
        ASSERT_FALSE(dlg.helpIds.empty());
        EXPECT_EQ(dlg.helpIds.back(), id);
    }
}

TEST_F(ControlsTest, WithoutStatusHelpPointerMovesShowNothing) {
    TestDialog dlg(DLG_CONTROLS, false);
    auto* spin = new PmLongSpinButton(ID_SPIN, 1, 0, 10);
    dlg.addChild(spin);
    ASSERT_TRUE(dlg.open());
    // Without status help the spin button is not subclassed.
    EXPECT_EQ(spin->previousProc(), nullptr);
    moveOver(dlg.item(ID_SPIN));
    moveOver(dlg.item(ID_ENTRY));
    EXPECT_TRUE(dlg.helpIds.empty());
}

TEST_F(ControlsTest, TheSetUpCheckReportsAControlThatWasNeverSubclassed) {
    // Needs a subclass but is never attached, so its procedure is never set.
    PmLabel orphan(4711, 0); // asks for subclassing, never attached
    Str message("before. ");
    // Levels 1 and 2 pass; only the set-up check finds the missing procedure.
    EXPECT_TRUE(orphan.validate(1, message));
    EXPECT_TRUE(orphan.validate(2, message));
    EXPECT_FALSE(orphan.validate(VALIDATE_SETUP, message));
    // The finding is appended to the message already there, with the control's id.
    EXPECT_STREQ(message.text(), "before. Uninitialized control procedure (id = 4711).");
    PmButton plain(12);
    // A plain button needs no subclassing and passes the set-up check.
    EXPECT_TRUE(plain.validate(VALIDATE_SETUP, message));

    TestDialog dlg(DLG_CONTROLS);
    auto* label = new PmLabel(ID_LABEL, 0);
    dlg.addChild(label);
    ASSERT_TRUE(dlg.open());
    Str none("");
    // Once attached, the label passes and leaves the message empty.
    EXPECT_TRUE(label->validate(VALIDATE_SETUP, none));
    EXPECT_TRUE(none.isEmpty());
}

// A panel that counts its paints.
class CountingPanel : public PmPanel {
public:
    using PmPanel::PmPanel;
    int paints = 0;
    // Counts each paint, then paints as a plain panel would.
    MRESULT onPaint() override {
        ++paints;
        return PmPanel::onPaint();
    }
};

TEST_F(ControlsTest, APanelIsMadeOverItsAreaInDialogUnitsAndBordered) {
    TestDialog dlg(DLG_CONTROLS);
    // The same units as the template's Ok button: the panel covers it exactly (both are placed
    // from the dialog's client-area corner, inside its border and below its title bar).
    auto* panel = new CountingPanel(ID_PANEL, 8, 4, 40, 14);
    dlg.addChild(panel);
    ASSERT_TRUE(dlg.open());
    ASSERT_NE(panel->window(), 0u);
    // The window keeps a pointer to its panel object in its user word and the panel's id in its id
    // word.
    EXPECT_EQ(WinQueryWindowPtr(panel->window(), QWP_USER), panel);
    EXPECT_EQ(WinQueryWindowUShort(panel->window(), QWS_ID), ID_PANEL);
    SWP swp{}, ok{};
    WinQueryWindowPos(panel->window(), &swp);
    WinQueryWindowPos(WinWindowFromID(dlg.window(), DID_OK), &ok);
    EXPECT_EQ(swp.x, ok.x);
    EXPECT_EQ(swp.y, ok.y);
    // The panel's size comes from its mapped corners, the button's from its mapped size: they
    // may round a pixel apart.
    EXPECT_NEAR(swp.cx, ok.cx, 1);
    EXPECT_NEAR(swp.cy, ok.cy, 1);
    EXPECT_TRUE(WinIsWindowVisible(panel->window()));
    WinUpdateWindow(dlg.window());
    EXPECT_GT(panel->paints, 0);
    // A black border: the corner pixel and one on the left edge at the top row.
    EXPECT_EQ(kvwin::headlessDriver()->pixel(panel->window(), 0, 0), 0x000000u);
    EXPECT_EQ(kvwin::headlessDriver()->pixel(panel->window(), 1, swp.cy - 1), 0x000000u);
}

TEST_F(ControlsTest, APanelThatCannotBeMadeSaysSo) {
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    PmPanel panel(ID_PANEL, 0, 0, 10, 10);
    PmWindowCol owner;
    // A made-up handle, so attach cannot create the panel in it.
    owner.setWindow(0x7fff0001); // a window that does not exist: nothing can be made in it
    panel.setOwner(&owner);
    panel.attach();
    // A failed creation sets WF_CREATEFAILED and shows an error box.
    EXPECT_TRUE(panel.hasFlag(WF_CREATEFAILED));
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error:");
    // The text begins with the fixed prefix; the error code after it is not checked.
    EXPECT_EQ(shown[0].text.rfind("Error creating panel: Error code: ", 0), 0u);
    kvwin::clearMessageBoxes();
    // Removes the links to the owner and to the made-up handle; the owner, declared after the
    // panel, is destroyed before it.
    panel.setOwner(nullptr);
    owner.setWindow(0);
}

} // namespace
