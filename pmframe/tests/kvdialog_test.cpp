// The program's dialog base: status-line help for the control under the pointer, the line cleared
// when the dialog goes, the caption, enabling items, and the tool dialogs of experiment windows
// (placement at the desktop's corner and the end reported through their record).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "pmframe/framewindow.h"
#include "pmframe/kvdialog.h"
#include "pmframe/kvmodaldlg.h"
#include "pmframe/tests/data/kvdialogs_testres.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::createFor;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// A window object standing for a window with a status line: it records what the line was told.
class StatusRecorder : public PmWinBase {
public:
    StatusRecorder() { setPreviousProc(WinDefWindowProc); }
    struct Call {
        int id;
        std::optional<std::string> text;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    bool showStatusHelp(int helpId, const char* text) override {
        calls.push_back({helpId, text ? std::optional<std::string>(text) : std::nullopt});
        return true;
    }
};

// The centre of a dialog item in desktop coordinates, moved by dx.
POINTL itemPoint(HWND dialog, ULONG id, LONG dx = 0) {
    SWP swp{};
    WinQueryWindowPos(WinWindowFromID(dialog, id), &swp);
    POINTL p{swp.x + swp.cx / 2 + dx, swp.y + swp.cy / 2};
    WinMapWindowPoints(dialog, HWND_DESKTOP, &p, 1);
    return p;
}

void pointAt(HWND dialog, ULONG id, LONG dx = 0) {
    const POINTL p = itemPoint(dialog, id, dx);
    kvwin::headlessDriver()->mouseMove(p.x, p.y);
    pumpWaiting();
}

using KvDialogTest = WindowTest;

TEST_F(KvDialogTest, PointerMovesShowEachControlsHelpOncePerChangeOfControl) {
    StatusRecorder owner;
    ASSERT_NE(createFor(owner, HWND_DESKTOP, 0, WS_VISIBLE), 0u);
    {
        KvDialog dlg(DLG_KV_HELP, owner.window(), nullptr);
        EXPECT_EQ(dlg.ownerObject(), &owner);
        EXPECT_TRUE(dlg.hasFlag(WF_PLACE));
        EXPECT_TRUE(dlg.hasFlag(WF_POINTERHELP));
        ASSERT_TRUE(dlg.create(0, 0, 0));
        pumpWaiting();
        const HWND hwnd = dlg.window();
        pointAt(hwnd, ID_HELP_A);
        pointAt(hwnd, ID_HELP_A, 3); // within the same control: not loaded again
        pointAt(hwnd, ID_HELP_B);    // another control with the same text: shown again
        pointAt(hwnd, ID_HELP_A);
        pointAt(hwnd, ID_HELP_NONE); // no help string: the line is cleared
        pointAt(hwnd, DID_OK);
        pointAt(hwnd, DID_CANCEL);
        const std::string same = "The same help.";
        EXPECT_EQ(owner.calls, (std::vector<StatusRecorder::Call>{
                                   {0, same},
                                   {0, same},
                                   {0, same},
                                   {0, std::nullopt},
                                   {0, "Accept these settings and leave dialog."},
                                   {0, "Ignore these settings and quit dialog."}}));
        EXPECT_EQ(dlg.lastHelpId(), DID_CANCEL);
        // A text handed in (as windows get it) is not the dialog's business.
        EXPECT_FALSE(dlg.showStatusHelp(ID_HELP_B, "text"));
        owner.calls.clear();
    }
    // The dialog going clears the owner's line.
    EXPECT_EQ(owner.calls, (std::vector<StatusRecorder::Call>{{0, std::nullopt}}));
}

// The owner goes first (a tool closed while a dialog it opened is still there): the dialog's help
// and its end tell nobody, and the freed owner is not touched.
TEST_F(KvDialogTest, AnOwnerGoneFirstIsToldNothing) {
    auto owner = std::make_unique<StatusRecorder>();
    ASSERT_NE(createFor(*owner, HWND_DESKTOP, 0, WS_VISIBLE), 0u);
    auto dlg = std::make_unique<KvDialog>(DLG_KV_HELP, owner->window(), nullptr);
    ASSERT_TRUE(dlg->create(0, 0, 0));
    pumpWaiting();
    owner.reset();
    EXPECT_FALSE(dlg->showStatusHelp(ID_HELP_A, nullptr));
    dlg.reset();
}

TEST_F(KvDialogTest, WithoutOwnerObjectTheDialogsOwnStatusChainShowsTheHelp) {
    KvDialog dlg(DLG_KV_HELP, HWND(0), nullptr);
    EXPECT_EQ(dlg.ownerObject(), nullptr);
    auto* bar = new StatusRecorder; // owned by the dialog's frame object
    bar->setItemId(FID_STATUSBAR);
    dlg.addFrameControl(bar);
    EXPECT_TRUE(dlg.showStatusHelp(ID_HELP_A, nullptr));
    EXPECT_EQ(bar->calls, (std::vector<StatusRecorder::Call>{{ID_HELP_A, std::nullopt}}));
}

TEST_F(KvDialogTest, ATitleReplacesTheCaptionAndItemsAreEnabledById) {
    KvDialog dlg(DLG_KV_HELP, HWND(0), "Another Title");
    ASSERT_TRUE(dlg.create(0, 0, 0));
    char caption[64] = {};
    WinQueryWindowText(dlg.window(), sizeof caption, caption);
    EXPECT_STREQ(caption, "Another Title");
    EXPECT_FALSE(dlg.enableItem(4242, false));
    EXPECT_TRUE(dlg.enableItem(ID_HELP_B, false));
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg.window(), ID_HELP_B)));
    EXPECT_TRUE(dlg.enableItem(ID_HELP_B, true));
    EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg.window(), ID_HELP_B)));

    KvDialog plain(DLG_KV_HELP, HWND(0), nullptr);
    ASSERT_TRUE(plain.create(0, 0, 0));
    WinQueryWindowText(plain.window(), sizeof caption, caption);
    EXPECT_STREQ(caption, "Help Test");
}

// ---- tool dialogs ----

constexpr ULONG kChildClosed = 0x3009;

// An experiment window standing in: it deletes the tool whose record reports its end.
class FakeExpWindow : public StatusRecorder {
public:
    std::vector<ToolRecord*> closed;
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

class FakeRecord : public ToolRecord {
public:
    FakeExpWindow* owner = nullptr;
    KvModalDlg* tool = nullptr;
    int posted = 0;
    HWND ownerWindow() const override { return owner ? owner->window() : 0; }
    Experiment* experiment() const override {
        return owner ? reinterpret_cast<Experiment*>(0x1000) : nullptr;
    }
    DataGraph* graph() const override {
        return owner ? reinterpret_cast<DataGraph*>(0x2000) : nullptr;
    }
    void postClosed() override {
        if (!owner || !tool) return;
        ++posted;
        WinPostMsg(owner->window(), kChildClosed, this, nullptr);
    }
};

MRESULT FakeExpWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != kChildClosed) return StatusRecorder::windowProc(msg, mp1, mp2);
    auto* record = static_cast<FakeRecord*>(PVOIDFROMMP(mp1));
    closed.push_back(record);
    delete record->tool;
    record->tool = nullptr;
    return nullptr;
}

using KvModalDlgTest = WindowTest;

TEST_F(KvModalDlgTest, AToolSitsAtTheDesktopsLowerRightCorner) {
    kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
    FakeExpWindow window;
    ASSERT_NE(createFor(window, HWND_DESKTOP, 0, WS_VISIBLE), 0u);
    FakeRecord record;
    record.owner = &window;
    KvModalDlg dlg(DLG_KV_HELP, &record, nullptr);
    EXPECT_EQ(dlg.ownerObject(), &window);
    EXPECT_EQ(dlg.owner(), &window);
    EXPECT_EQ(dlg.experiment(), reinterpret_cast<Experiment*>(0x1000));
    EXPECT_EQ(dlg.graph(), reinterpret_cast<DataGraph*>(0x2000));
    ASSERT_TRUE(dlg.create(0, 0, 0));
    WinSetWindowPos(dlg.window(), 0, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
    dlg.onPlace();
    SWP swp{};
    WinQueryWindowPos(dlg.window(), &swp);
    EXPECT_EQ(swp.x, 724);
    EXPECT_EQ(swp.y, 0);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_TRUE(WinIsWindowVisible(dlg.window()));
}

TEST_F(KvModalDlgTest, OkCancelAndCloseEndTheToolThroughItsExperimentWindow) {
    for (ULONG msg : {ULONG(WM_COMMAND), ULONG(WM_CLOSE)}) {
        for (USHORT command : {USHORT(DID_OK), USHORT(DID_CANCEL)}) {
            if (msg == WM_CLOSE && command == DID_CANCEL) continue;
            FakeExpWindow window;
            ASSERT_NE(createFor(window, HWND_DESKTOP, 0, WS_VISIBLE), 0u);
            auto* record = new FakeRecord;
            record->owner = &window;
            record->tool = new KvModalDlg(DLG_KV_HELP, record, nullptr);
            ASSERT_TRUE(record->tool->create(0, 0, 0));
            const HWND hwnd = record->tool->window();
            pumpWaiting();
            WinSendMsg(hwnd, msg, MPFROMSHORT(command), nullptr);
            // Not dismissed by the framework: the window stays until its owner deletes it.
            EXPECT_TRUE(WinIsWindow(hab_, hwnd));
            EXPECT_NE(record->tool, nullptr);
            ASSERT_TRUE(pumpUntil([&] { return record->tool == nullptr; }));
            EXPECT_FALSE(WinIsWindow(hab_, hwnd));
            EXPECT_EQ(window.closed, std::vector<ToolRecord*>{record});
            EXPECT_EQ(record->posted, 1);
            // The tool's destruction cleared the experiment window's line.
            ASSERT_FALSE(window.calls.empty());
            EXPECT_EQ(window.calls.back(), (StatusRecorder::Call{0, std::nullopt}));
            delete record;
        }
    }
}

TEST_F(KvModalDlgTest, TheExperimentWindowClosingItsToolsIsAgreedAtOnce) {
    FakeExpWindow window;
    ASSERT_NE(createFor(window, HWND_DESKTOP, 0, WS_VISIBLE), 0u);
    FakeRecord record;
    record.owner = &window;
    KvModalDlg dlg(DLG_KV_HELP, &record, nullptr);
    record.tool = &dlg;
    EXPECT_TRUE(dlg.canClose(0));
    EXPECT_EQ(record.posted, 0);
    EXPECT_FALSE(dlg.canClose(WM_CLOSE));
    EXPECT_EQ(record.posted, 1);
    record.tool = nullptr;
    pumpWaiting();

    // A record without window: no owner, nothing posted, the dialog stays.
    FakeRecord lone;
    KvModalDlg orphan(DLG_KV_HELP, &lone, nullptr);
    EXPECT_EQ(orphan.ownerObject(), nullptr);
    EXPECT_EQ(orphan.experiment(), nullptr);
    EXPECT_FALSE(orphan.notifyClosed());
    EXPECT_EQ(lone.posted, 0);
}

} // namespace
