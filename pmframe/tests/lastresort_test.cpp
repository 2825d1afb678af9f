// The last resort of the framework's window procedures against memory that ran out: a message
// whose work throws std::bad_alloc tells the user and leaves the program, and the window, running.

#include <new>
#include <string>
#include <vector>

#include "foundation/unfinishedsave.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::createFor;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// A window whose commands fail for memory while failing is set, and that counts the commands
// that reached it; its creation fails too when failCreate is set.
class FailingWindow : public PmWindowCol {
public:
    bool failing = true;
    bool failCreate = false;
    int commands = 0;
    int paints = 0;

    FailingWindow() { setPreviousProc(WinDefWindowProc); }
    MRESULT onCreate() override {
        if (failCreate) throw std::bad_alloc();
        return PmWindowCol::onCreate();
    }
    MRESULT onCommand(USHORT, USHORT) override {
        ++commands;
        if (failing) throw std::bad_alloc();
        return MRFROMLONG(5);
    }
    MRESULT onPaint() override {
        ++paints;
        throw std::bad_alloc();
    }
};

class LastResortTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
    }
    void TearDown() override {
        kvwin::clearMessageBoxes();
        WindowTest::TearDown();
    }
    // The texts of the boxes shown so far.
    static std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
            texts.push_back(box.title + ": " + box.text);
        return texts;
    }
};

const std::string Told = std::string("Kalvor Error: ") + NotEnoughMemory;

// A command sent, and one posted and dispatched from the queue: each failure is told once, the
// procedure answers 0, and the window takes the next command as before.
TEST_F(LastResortTest, ACommandThatRunsOutOfMemoryIsToldAndTheWindowLivesOn) {
    FailingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    ASSERT_NE(hwnd, 0u);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    EXPECT_EQ(WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(300), nullptr), nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{Told});
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    ASSERT_TRUE(WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(301), nullptr));
    pumpWaiting();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{Told, Told}));
    w.failing = false;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(302), nullptr)), 5);
    EXPECT_EQ(w.commands, 3);
    EXPECT_TRUE(WinIsWindow(hab_, hwnd));
    EXPECT_EQ(boxTexts().size(), 2u);
}

// Failures while the box of one is up (its modal loop dispatches the thread's messages) sound
// the alarm only: one box, however many fail meanwhile.
TEST_F(LastResortTest, FailuresWhileTheBoxIsUpShowNoSecondBox) {
    FailingWindow w;
    const HWND hwnd = createFor(w, HWND_DESKTOP);
    ASSERT_NE(hwnd, 0u);
    ASSERT_TRUE(WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(300), nullptr));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(301), nullptr));
    // The first box shows and is closed by Enter, after the second command was dispatched in it.
    kvwin::scriptMessageBoxKey(VK_ENTER);
    pumpWaiting();
    EXPECT_EQ(w.commands, 2);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{Told});
}

// A window whose creation fails for memory is not made (its object never finished its start);
// a paint that fails is not asked for again.
TEST_F(LastResortTest, ACreationThatRunsOutOfMemoryMakesNoWindowAndAFailedPaintIsNotRepeated) {
    FailingWindow refused;
    refused.failCreate = true;
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    EXPECT_EQ(createFor(refused, HWND_DESKTOP), 0u);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{Told});

    FailingWindow painted;
    const HWND hwnd = createFor(painted, HWND_DESKTOP, 0, WS_VISIBLE);
    ASSERT_NE(hwnd, 0u);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    pumpWaiting();
    pumpWaiting();
    EXPECT_EQ(painted.paints, 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{Told, Told}));
}

} // namespace
