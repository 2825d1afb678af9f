// Modal dialogs and message boxes block the window they were opened from: it refuses input, a
// click on it brings the dialog back with the alarm, and the dialog stays in front of it.

#include <functional>
#include <string>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/tests/data/testres.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"

namespace {

// Whether a stands above b among the desktop's children, shown or hidden.
bool aboveAmongAll(HWND a, HWND b) {
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    bool found = false, result = false;
    while (HWND h = WinGetNextWindow(e)) {
        if (found) continue;
        if (h == a || h == b) {
            found = true;
            result = h == a;
        }
    }
    WinEndEnumWindows(e);
    return result;
}

bool receivedAny(HWND hwnd, ULONG msg) {
    for (ULONG m : messagesOf(hwnd))
        if (m == msg) return true;
    return false;
}

class ModalTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Main", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 700, 600,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        pumpMessages();
    }

    // Runs the modal window of kind on the frame while `during` runs inside its loop, with the
    // modal window's handle; `during` ends it.
    void runModal(int kind, const std::function<void(HWND)>& during) {
        kvwin::postCall(frame, [this, during] {
            pumpMessages();
            during(WinQueryActiveWindow(HWND_DESKTOP));
        });
        switch (kind) {
        case kOwnedDialog:
        case kDesktopDialog: {
            HWND dlg = WinLoadDlg(HWND_DESKTOP, kind == kOwnedDialog ? client : 0, WinDefDlgProc, 0,
                                  DLG_PROMPT, nullptr);
            ASSERT_NE(dlg, 0u);
            WinProcessDlg(dlg);
            WinDestroyWindow(dlg);
            break;
        }
        default:
            WinMessageBox(HWND_DESKTOP, kind == kOwnedBox ? client : HWND_DESKTOP, "Text", "Box", 0,
                          MB_OKCANCEL);
            break;
        }
        pumpMessages();
    }

    // A hidden frame of the recorder class, with its client in *client.
    static HWND newFrame(const char* title, HWND* client) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        return WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, title, 0, 0, 0, client);
    }

    static constexpr int kOwnedDialog = 0, kDesktopDialog = 1, kOwnedBox = 2, kDesktopBox = 3;
    HWND frame = 0;
    HWND client = 0;
};

// The modal window of every kind: owned by the frame's client or by no window (opened while
// the frame was active).
TEST_F(ModalTest, TheBlockedFrameRefusesInputAndBringsTheModalWindowBack) {
    for (int kind : {kOwnedDialog, kDesktopDialog, kOwnedBox, kDesktopBox}) {
        SCOPED_TRACE(kind);
        HWND seen = 0;
        runModal(kind, [&](HWND modal) {
            seen = modal;
            ASSERT_NE(modal, frame);
            EXPECT_FALSE(WinIsWindowEnabled(frame));
            EXPECT_TRUE(aboveAmongAll(modal, frame));
            // Raising the frame takes the modal window along above it.
            WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
            EXPECT_TRUE(aboveAmongAll(modal, frame));
            // Another window takes the activation; then the user clicks the frame, clear of the
            // modal window.
            HWND other = makeWindow(HWND_DESKTOP, WS_VISIBLE, 800, 50, 100, 100);
            WinSetActiveWindow(HWND_DESKTOP, other);
            clearReceived();
            headless().clearBeeps();
            headless().click(1, 700, 600); // the client, clear of the modal window
            pumpMessages();
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
            EXPECT_TRUE(aboveAmongAll(modal, other));
            EXPECT_EQ(headless().beeps().size(), 1u);
            EXPECT_FALSE(receivedAny(client, WM_BUTTON1DOWN));
            // The host gives the frame the keyboard, or asks it to close: the modal window
            // takes the one, and the other is refused with the alarm.
            WinSetActiveWindow(HWND_DESKTOP, other);
            kvwin::hostActivated(frame, kvwin::activationCount());
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
            kvwin::hostClose(frame);
            pumpMessages();
            EXPECT_FALSE(receivedAny(client, WM_CLOSE));
            EXPECT_EQ(headless().beeps().size(), 2u);
            WinDestroyWindow(other);
            headless().virtualKey(VK_ESC);
        });
        EXPECT_NE(seen, 0u);
        EXPECT_TRUE(WinIsWindowEnabled(frame));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    }
}

// A window that the modal window's work opened (a new experiment, a plot) stays in front when
// the modal window ends: the blocked frame does not take the activation back from it.
TEST_F(ModalTest, AWindowOpenedDuringTheModalLoopStaysInFront) {
    for (int kind : {kOwnedDialog, kDesktopDialog, kOwnedBox, kDesktopBox}) {
        SCOPED_TRACE(kind);
        HWND opened = 0;
        runModal(kind, [&](HWND modal) {
            HWND c = 0;
            opened = newFrame("New", &c);
            WinSetWindowPos(opened, HWND_TOP, 100, 100, 300, 200,
                            SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
            WinPostMsg(modal, WM_CLOSE, nullptr, nullptr);
        });
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), opened);
        EXPECT_TRUE(aboveAmongAll(opened, frame));
        WinDestroyWindow(opened);
    }
}

// A frame that opens while a message box asks (an experiment that finished loading while the
// quit asks whether to save another) opens behind the box and leaves it the keyboard, also when
// it takes the focus before or after it shows (as the graph windows do as they are made): it had
// opened on top and covered the question. It takes the activation when the box ends. A window the
// box owns still opens above it.
TEST_F(ModalTest, AFrameOpenedWhileAMessageBoxAsksOpensBehindIt) {
    for (int kind : {kOwnedBox, kDesktopBox}) {
        SCOPED_TRACE(kind);
        HWND opened = 0;
        runModal(kind, [&](HWND modal) {
            HWND c = 0;
            opened = newFrame("New", &c);
            WinSetFocus(HWND_DESKTOP, c);
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
            WinSetWindowPos(opened, HWND_TOP, 100, 100, 600, 500,
                            SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
            pumpMessages();
            EXPECT_TRUE(aboveAmongAll(modal, opened));
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
            // Its work goes on after it shows: it is placed on top again, asks for the focus.
            WinSetWindowPos(opened, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
            WinSetFocus(HWND_DESKTOP, c);
            EXPECT_TRUE(aboveAmongAll(modal, opened));
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
            HWND ownedClient = 0;
            HWND owned = newFrame("Owned", &ownedClient);
            WinSetOwner(owned, modal);
            WinSetWindowPos(owned, HWND_TOP, 120, 120, 100, 100,
                            SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
            EXPECT_TRUE(aboveAmongAll(owned, modal));
            WinDestroyWindow(owned);
            WinPostMsg(modal, WM_CLOSE, nullptr, nullptr);
        });
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), opened);
        EXPECT_TRUE(aboveAmongAll(opened, frame));
        WinDestroyWindow(opened);
    }
}

// A frame that was there before a message box asks and is brought forward while it waits stays
// behind the box, which keeps the keyboard: the host giving it the keyboard (a click on it, or
// its manager's focus falling back to it as another window of the program goes), the program
// activating it, or raising it. It had come up over the question, which still waited behind it.
// When the box ends it takes the activation it asked for; one only raised leaves it to the frame
// the box blocked.
TEST_F(ModalTest, AFrameBroughtForwardWhileAMessageBoxAsksStaysBehindIt) {
    struct Way {
        const char* how;
        std::function<void(HWND)> bringForward;
        bool asksActivation;
    };
    const std::vector<Way> ways = {
        {"host", [](HWND f) { kvwin::hostActivated(f, kvwin::activationCount()); }, true},
        {"activated", [](HWND f) { WinSetActiveWindow(HWND_DESKTOP, f); }, true},
        {"raised", [](HWND f) { WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER); }, false},
    };
    for (int kind : {kOwnedBox, kDesktopBox})
        for (const auto& [how, bringForward, asksActivation] : ways) {
            SCOPED_TRACE(std::string(how) + " " + std::to_string(kind));
            HWND c = 0;
            const HWND other = newFrame("Other", &c);
            WinSetWindowPos(other, HWND_TOP, 800, 100, 200, 200,
                            SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
            WinSetActiveWindow(HWND_DESKTOP, frame);
            runModal(kind, [&, bringForward = bringForward](HWND modal) {
                bringForward(other);
                pumpMessages();
                EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), modal);
                EXPECT_TRUE(aboveAmongAll(modal, other));
                WinPostMsg(modal, WM_CLOSE, nullptr, nullptr);
            });
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), asksActivation ? other : frame);
            WinDestroyWindow(other);
        }
}

// A window that was there before the dialog and was only brought forward while it ran (the
// experiment the dialog's work asked a question about) does not keep the activation: the frame
// the dialog blocked takes it back.
TEST_F(ModalTest, AWindowBroughtForwardDuringTheModalDialogGivesTheActivationBack) {
    for (int kind : {kOwnedDialog, kDesktopDialog}) {
        SCOPED_TRACE(kind);
        HWND other = makeWindow(HWND_DESKTOP, WS_VISIBLE, 800, 50, 100, 100);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        runModal(kind, [&](HWND modal) {
            WinSetActiveWindow(HWND_DESKTOP, other);
            WinDismissDlg(modal, DID_OK);
        });
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
        EXPECT_TRUE(aboveAmongAll(frame, other));
        WinDestroyWindow(other);
    }
}

// The host's report that the frame has the keyboard (its manager's focus falling back to the
// frame as a dialog goes) arrives, and the dialog's work opens a new window before the report is
// handled: the report is older than the program's choice, and the new window stays in front. A
// report that no activation overtook still activates the frame.
TEST_F(ModalTest, AHostActivationOvertakenByTheProgramsOwnDoesNothing) {
    WinSetActiveWindow(HWND_DESKTOP, frame);
    const uint64_t reportSeen = kvwin::activationCount();
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND c = 0;
    HWND opened = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "New", 0, 0, 0, &c);
    WinSetWindowPos(opened, HWND_TOP, 100, 100, 300, 200,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    kvwin::hostActivated(frame, reportSeen);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), opened);
    EXPECT_TRUE(aboveAmongAll(opened, frame));

    kvwin::hostActivated(frame, kvwin::activationCount());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_TRUE(aboveAmongAll(frame, opened));
    WinDestroyWindow(opened);
}

} // namespace

namespace {

// A message box owned by the frame but opened from a modeless window of the frame's (a tool
// dialog refusing one of its fields): the tool takes no input while the box runs, a click on it
// brings the box back with the alarm, and it is active again when the box ends.
TEST_F(ModalTest, AMessageBoxBlocksTheToolItWasOpenedFromAsWellAsItsOwner) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND toolClient = 0;
    HWND tool = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorder, "Tool", 0, 0, 0, &toolClient);
    WinSetOwner(tool, client);
    WinSetWindowPos(tool, HWND_TOP, 800, 100, 300, 300,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    pumpMessages();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), tool);
    HWND seen = 0;
    kvwin::postCall(tool, [&] {
        pumpMessages();
        seen = WinQueryActiveWindow(HWND_DESKTOP);
        EXPECT_FALSE(WinIsWindowEnabled(tool));
        EXPECT_FALSE(WinIsWindowEnabled(frame));
        clearReceived();
        headless().clearBeeps();
        headless().click(1, 1000, 150); // on the tool, clear of the box
        pumpMessages();
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), seen);
        EXPECT_EQ(headless().beeps().size(), 1u);
        EXPECT_FALSE(receivedAny(toolClient, WM_BUTTON1DOWN));
        headless().virtualKey(VK_ESC);
    });
    WinMessageBox(HWND_DESKTOP, client, "Invalid value: ", "Validation Error", 0, MB_OK | MB_ERROR);
    pumpMessages();
    EXPECT_NE(seen, 0u);
    EXPECT_NE(seen, tool);
    EXPECT_TRUE(WinIsWindowEnabled(tool));
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), tool);
    WinDestroyWindow(tool);
}

} // namespace
