// Dialogs from templates: modal runs and their results, validation on OK and Cancel, item binding
// by id, modeless creation and placement.

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmwindow.h"
#include "pmframe/tests/data/pmframe_testres.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// A control that refuses the reasons it is told to, with a message.
class Validator : public PmWinBase {
public:
    Validator(uint32_t id, std::string complaint) : complaint_(std::move(complaint)) {
        setItemId(id);
    }
    std::vector<int> refuse;
    std::vector<int> asked;
    bool validate(int reason, Str& message) override {
        asked.push_back(reason);
        if (std::find(refuse.begin(), refuse.end(), reason) == refuse.end()) return true;
        message = complaint_.c_str();
        return false;
    }

private:
    std::string complaint_;
};

// A dialog that posts a script of commands to itself once it is up, and records what it saw.
class ScriptedDialog : public PmDialog {
public:
    ScriptedDialog(int id, std::vector<USHORT> commands)
        : PmDialog(id, HWND_DESKTOP, "Scripted"), commands_(std::move(commands)) {}
    std::vector<std::string> errors;
    std::vector<HWND> focusAtCommand;
    HWND boundFirst = 0;

    void initDialog() override {
        PmDialog::initDialog();
        if (PmWinBase* first = children().findId(ID_FIRST)) boundFirst = first->window();
        for (USHORT c : commands_)
            WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(c)),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    }
    MRESULT onCommand(USHORT id, USHORT source) override {
        focusAtCommand.push_back(WinQueryFocus(HWND_DESKTOP));
        return PmDialog::onCommand(id, source);
    }
    void showValidationError(const Str& message) override { errors.emplace_back(message.text()); }

private:
    std::vector<USHORT> commands_;
};

using DialogTest = WindowTest;

TEST_F(DialogTest, ADialogWithoutControlsEndsOnOkAndCancelAtOnce) {
    for (USHORT command : {USHORT(DID_OK), USHORT(DID_CANCEL)}) {
        ScriptedDialog dlg(DLG_NO_ITEMS, {command});
        EXPECT_EQ(dlg.runModal(), command);
        EXPECT_TRUE(dlg.errors.empty());
        EXPECT_EQ(dlg.window(), 0u); // the dialog window is gone and unbound
    }
    EXPECT_EQ(creatingObject(), nullptr);
}

TEST_F(DialogTest, OnlyTheLowestRefusingControlIsReportedAndFocused) {
    // Added in the wrong order on purpose: the dialog keeps its children by item id.
    ScriptedDialog dlg(DLG_TWO_ITEMS, {DID_OK, DID_CANCEL});
    auto* second = new Validator(ID_SECOND, "second is wrong");
    auto* first = new Validator(ID_FIRST, "first is wrong");
    second->refuse = {1};
    first->refuse = {1};
    dlg.addChild(second);
    dlg.addChild(first);
    EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    EXPECT_NE(dlg.boundFirst, 0u); // the item was bound by its id
    EXPECT_EQ(dlg.errors, std::vector<std::string>{"first is wrong"});
    EXPECT_EQ(second->asked, std::vector<int>{2}); // not asked on the refused OK
    ASSERT_EQ(dlg.focusAtCommand.size(), 2u);
    EXPECT_EQ(dlg.focusAtCommand[1], dlg.boundFirst);
}

TEST_F(DialogTest, ARefusedCancelKeepsTheDialogAndOtherCommandsEndIt) {
    ScriptedDialog dlg(DLG_TWO_ITEMS, {DID_CANCEL, ID_OTHER});
    auto* first = new Validator(ID_FIRST, "");
    first->refuse = {2};
    dlg.addChild(first);
    EXPECT_EQ(dlg.runModal(), ID_OTHER);
    EXPECT_EQ(dlg.errors, std::vector<std::string>{""}); // a silent refusal gives an empty box
}

TEST_F(DialogTest, AMissingTemplateGivesDidErrorAndLeavesNothingParked) {
    ScriptedDialog dlg(DLG_MISSING, {});
    EXPECT_EQ(static_cast<ULONG>(dlg.runModal()), DID_ERROR);
    EXPECT_EQ(creatingObject(), nullptr);
    EXPECT_FALSE(dlg.create(0, 0, 0));
    EXPECT_TRUE(dlg.hasFlag(WF_CREATEFAILED));
}

TEST_F(DialogTest, AModelessDialogLivesUntilItsObjectGoesAndIsCentredOnTheDesktop) {
    auto* dlg = new ScriptedDialog(DLG_TWO_ITEMS, {});
    ASSERT_TRUE(dlg->create(0, 0, 0));
    const HWND hwnd = dlg->window();
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(dlg->frame(), hwnd);
    pumpWaiting(); // UM_PLACE
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    EXPECT_EQ(swp.x, (desk.xRight - swp.cx) / 2);
    EXPECT_EQ(swp.y, (desk.yTop - swp.cy) / 2);
    EXPECT_TRUE(WinIsWindowVisible(hwnd));
    delete dlg;
    EXPECT_FALSE(WinIsWindow(hab_, hwnd));
}

// A dialog is centred on the window the user works in, but never past the screen's edges: a small
// window in a corner of the screen had the dialog centred on it half off the screen.
TEST_F(DialogTest, ADialogCentredOnAWindowInACornerStaysOnTheScreen) {
    kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
    PmWindow active("KvDialogAnchor", "Anchor");
    ASSERT_TRUE(active.create(FCF_TITLEBAR, WS_VISIBLE, 0));
    PmApp::setActiveWindow(&active);
    const struct {
        LONG x, y;
    } corners[] = {{0, 0}, {1024 - 120, 768 - 80}, {0, 768 - 80}, {1024 - 120, 0}};
    for (const auto& c : corners) {
        WinSetWindowPos(active.frame(), 0, c.x, c.y, 120, 80, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        ScriptedDialog dlg(DLG_TWO_ITEMS, {});
        ASSERT_TRUE(dlg.create(0, 0, 0));
        WinSetWindowPos(dlg.window(), 0, 0, 0, 400, 300, SWP_SIZE);
        dlg.onPlace();
        SWP swp{};
        WinQueryWindowPos(dlg.window(), &swp);
        EXPECT_TRUE(swp.x >= 0 && swp.x + swp.cx <= 1024 && swp.y >= 0 && swp.y + swp.cy <= 768)
            << "at " << swp.x << "," << swp.y << " for a window at " << c.x << "," << c.y;
        EXPECT_EQ((std::vector<LONG>{swp.cx, swp.cy}), (std::vector<LONG>{400, 300}));
    }
    PmApp::setActiveWindow(nullptr);
}

TEST_F(DialogTest, MemberControlsAreLeftToTheDialogsOwnDestruction) {
    struct WithMembers : ScriptedDialog {
        Validator first{ID_FIRST, ""};
        WithMembers() : ScriptedDialog(DLG_TWO_ITEMS, {DID_OK}) {
            setChildrenNotOwned(true);
            addChild(&first);
        }
    };
    {
        WithMembers dlg;
        EXPECT_EQ(dlg.runModal(), DID_OK);
        EXPECT_EQ(dlg.first.asked, std::vector<int>{1});
    } // no double deletion (the sanitizer build checks)
}

} // namespace

namespace {

// The dialog's own box, as the program shows it.
class BoxedDialog : public PmDialog {
public:
    BoxedDialog(HWND owner) : PmDialog(DLG_TWO_ITEMS, owner, "Boxed") {}
    void initDialog() override {
        PmDialog::initDialog();
        WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        WinPostMsg(window(), WM_COMMAND, MPFROMSHORT(ID_OTHER), nullptr);
    }
};

TEST_F(DialogTest, TheValidationErrorBoxIsOwnedByTheDialogsOwner) {
    WinRegisterClass(hab_, "KvBoxOwner", WinDefWindowProc, 0, sizeof(void*));
    const HWND owner = WinCreateWindow(HWND_DESKTOP, "KvBoxOwner", "", WS_VISIBLE, 0, 0, 100, 100,
                                       0, HWND_TOP, 0, nullptr, nullptr);
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    BoxedDialog dlg(owner);
    auto* first = new Validator(ID_FIRST, "Enter a number between 1 and 96.");
    first->refuse = {1};
    dlg.addChild(first);
    EXPECT_EQ(dlg.runModal(), ID_OTHER);
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Validation Error");
    EXPECT_EQ(shown[0].text, "Enter a number between 1 and 96.");
    EXPECT_EQ(shown[0].style, MB_OK | MB_ERROR);
    EXPECT_EQ(shown[0].owner, owner);
    kvwin::clearMessageBoxes();
    WinDestroyWindow(owner);
}

} // namespace
