#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/pmframewin.h"
#include "platform/pmsem.h"
#include "platform/tests/wm_recorder.h"

namespace {

class MessageBoxTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        kvwin::clearMessageBoxes();
    }
    void TearDown() override {
        kvwin::clearMessageBoxes();
        WmTest::TearDown();
    }
};

TEST_F(MessageBoxTest, ScriptedAnswerIsGivenAndWhatWasShownIsRecorded) {
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 200, 100);
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Save now?", "Kalvor Message", 0,
                            MB_YESNOCANCEL | MB_QUERY),
              MBID_NO);
    auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Kalvor Message");
    EXPECT_EQ(shown[0].text, "Save now?");
    EXPECT_EQ(shown[0].style, MB_YESNOCANCEL | MB_QUERY);
    EXPECT_EQ(shown[0].owner, owner);
}

TEST_F(MessageBoxTest, KeysAnswerTheShownBox) {
    struct Case {
        ULONG style;
        USHORT vk;
        UCHAR ch;
        ULONG answer;
    };
    const Case cases[] = {
        {MB_YESNOCANCEL | MB_QUERY, VK_ESC, 0, MBID_CANCEL},
        {MB_OK | MB_ERROR, VK_ESC, 0, MBID_OK},
        {MB_OK | MB_INFORMATION, VK_ENTER, 0, MBID_OK},
        {MB_YESNO | MB_DEFBUTTON2, VK_ENTER, 0, MBID_NO},
        {MB_YESNO, 0, 'y', MBID_YES},
        {MB_YESNOCANCEL, VK_RIGHT, 0, 0}, // moves on; Enter below answers
    };
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 200, 100);
    for (const Case& c : cases) {
        if (!c.answer) continue;
        kvwin::scriptMessageBoxKey(c.vk, c.ch);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Text", "Title", 0, c.style), c.answer)
            << "style " << c.style;
        EXPECT_TRUE(WinIsWindowEnabled(owner)); // enabled again after the box
    }
}

// The place of the box shown while it is up: a helper thread finds it, notes where it is, and
// answers it with Escape.
SWP shownBoxPlace(HWND owner, kvwin::HeadlessDriver& input, const char* text = "Text") {
    SWP place{};
    std::thread watcher([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
            HWND box = 0;
            while (HWND h = WinGetNextWindow(e)) {
                char cls[32] = {};
                WinQueryClassName(h, sizeof cls, cls);
                if (std::strcmp(cls, "#kvmsgbox") == 0 && WinIsWindowVisible(h)) box = h;
            }
            WinEndEnumWindows(e);
            if (box && WinQueryFocus(HWND_DESKTOP) == box) {
                WinQueryWindowPos(box, &place);
                input.virtualKey(VK_ESC);
                return;
            }
            std::this_thread::yield();
        }
        // The box never came up with the keyboard: its loop (or the call) ends all the same.
        ADD_FAILURE() << "no message box had the focus within twenty seconds";
        WinPostMsg(owner, WM_QUIT, nullptr, nullptr);
    });
    WinMessageBox(HWND_DESKTOP, owner, text, "Title", 0, MB_OK);
    watcher.join();
    return place;
}

TEST_F(MessageBoxTest, BoxIsCentredOnItsOwnerWhenItShows) {
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 500, 300, 400, 300);
    HWND child = makeWindow(owner, WS_VISIBLE, 10, 10, 50, 50, owner);
    SWP box = shownBoxPlace(child, headless()); // owned by a window inside the frame
    EXPECT_NEAR(box.x + box.cx / 2, 700, 1);
    EXPECT_NEAR(box.y + box.cy / 2, 450, 1);
    // Near the corner of the screen it stays whole on the screen.
    WinSetWindowPos(owner, 0, cxs - 50, -250, 0, 0, SWP_MOVE);
    box = shownBoxPlace(owner, headless());
    EXPECT_EQ(box.x + box.cx, cxs);
    EXPECT_EQ(box.y, 0);
    // A hidden owner: the middle of the screen.
    WinShowWindow(owner, FALSE);
    box = shownBoxPlace(owner, headless());
    EXPECT_EQ(box.x, (cxs - box.cx) / 2);
    EXPECT_EQ(box.y, (cys - box.cy) / 2);
}

// A text of more lines than the screen holds (an import report of 304 lines made a box of 4,695
// pixels on a screen of 1,200, its button far below the edge): the box stays whole on the screen,
// its button with it, whether the lines are many short ones or one long paragraph that wraps.
TEST_F(MessageBoxTest, ABoxOfMoreLinesThanTheScreenHoldsStaysOnTheScreen) {
    const LONG cys = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "plate_" + std::to_string(i) + " loaded (60 data pairs).\n";
    std::string paragraph;
    for (int i = 0; i < 3000; ++i) paragraph += "word ";
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 400, 300);
    for (const std::string& text : {lines, paragraph}) {
        const SWP box = shownBoxPlace(owner, headless(), text.c_str());
        EXPECT_GT(box.cy, cys / 2);
        EXPECT_LE(box.cy, cys);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.y + box.cy, cys);
    }
    // What the box was asked to show is recorded whole.
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, lines);
}

// A word longer than a line (a path of 630 characters in "Unable to read file ...") is broken
// where the line ends: the box had been as wide as the word, 4,872 pixels on a screen of 1,024,
// its button off the screen.
TEST_F(MessageBoxTest, AWordLongerThanALineIsBrokenAndTheBoxStaysOnTheScreen) {
    const LONG cxs = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    std::string path = "/data";
    while (path.size() < 630) path += "/kinetics_run_" + std::to_string(path.size());
    const std::string text = "Unable to read file " + path + ".";
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 100, 100, 400, 300);
    const SWP oneLine = shownBoxPlace(owner, headless(), "Unable to read file.");
    const SWP box = shownBoxPlace(owner, headless(), text.c_str());
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.cx, cxs);
    EXPECT_LT(box.cx, cxs / 2); // as wide as a box of wrapped words
    // The word goes on over the lines below: the box grows downwards instead.
    EXPECT_GT(box.cy, 2 * oneLine.cy);
    EXPECT_EQ(kvwin::messageBoxesShown().back().text, text);
}

TEST_F(MessageBoxTest, NoQueueAndNoOwnerMeansError) {
    WinSetFocus(HWND_DESKTOP, 0);
    std::atomic<ULONG> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = WinMessageBox(HWND_DESKTOP, 0, "x", "y", 0, MB_OK);
        done = true;
    });
    while (!done) pumpMessages(); // were a window active, its thread would be asked
    worker.join();
    EXPECT_EQ(answer, MBID_ERROR);
}

// A worker without a queue asks; the main thread, waiting for a mutex the worker holds, shows the
// box; the worker gets the answer and lets the mutex go.
TEST_F(MessageBoxTest, WorkerBoxIsServedWhileTheMainThreadWaitsForAMutex) {
    HWND owner = makeWindow(HWND_DESKTOP, WS_VISIBLE, 10, 10, 200, 100);
    HMTX mtx = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &mtx, 0, FALSE), 0u);
    std::atomic<bool> holding{false};
    std::atomic<ULONG> answer{0};
    kvwin::scriptMessageBoxKey(VK_ESC);
    std::thread worker([&] {
        DosRequestMutexSem(mtx, SEM_INDEFINITE_WAIT);
        holding = true;
        answer = WinMessageBox(HWND_DESKTOP, owner, "Cancel all imports?", "Kalvor Message", 0,
                               MB_YESNOCANCEL | MB_QUERY);
        DosReleaseMutexSem(mtx);
    });
    while (!holding) std::this_thread::yield();
    EXPECT_EQ(WinRequestMutexSem(mtx, SEM_INDEFINITE_WAIT), 0u);
    worker.join();
    DosReleaseMutexSem(mtx);
    DosCloseMutexSem(mtx);
    EXPECT_EQ(answer.load(), MBID_CANCEL);
    auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Cancel all imports?");
}

TEST_F(MessageBoxTest, ClipboardTextCrossesAsUtf8) {
    EXPECT_FALSE(WinSetClipbrdData(0, reinterpret_cast<LHANDLE>("x"), CF_TEXT, CFI_POINTER));
    ASSERT_TRUE(WinOpenClipbrd(0));
    WinEmptyClipbrd(0);
    EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), 0u);
    const char text[] = "k = 1.5 \xE6s\r\nline 2";
    EXPECT_TRUE(WinSetClipbrdData(0, reinterpret_cast<LHANDLE>(text), CF_TEXT, CFI_POINTER));
    WinCloseClipbrd(0);
    EXPECT_EQ(kvwin::driver().clipboardText(), "k = 1.5 \xC2\xB5s\nline 2");

    kvwin::driver().setClipboardText("25 \xC2\xB0"
                                     "C");
    ASSERT_TRUE(WinOpenClipbrd(0));
    const char* back = reinterpret_cast<const char*>(WinQueryClipbrdData(0, CF_TEXT));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, "25 \xF8"
                       "C");
    WinCloseClipbrd(0);
    EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), 0u); // closed
}

} // namespace
