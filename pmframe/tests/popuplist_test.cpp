// The pick lists at the pointer: placement inside the desktop, picking and leaving, the unit
// names of "kalvor.units" and the recent directories of "kalvor.paths".

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "pmframe/popuplist.h"
#include "pmframe/programtextfile.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using usersupport::keys;
using usersupport::User;
using windowsupport::createFor;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// A window under the whole desktop, so that pointer moves reach the test thread's queue.
class Backdrop : public PmWinBase {
public:
    // Its procedure passes every message to the default one, so the backdrop only receives
    // messages and handles none.
    Backdrop() { setPreviousProc(WinDefWindowProc); }
};

// Gives every test a 1024×768 desktop covered by the backdrop, and a temporary program text
// directory. kalvor.units and kalvor.paths are read from and written to that directory.
class PopupListTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
        createFor(backdrop_, HWND_DESKTOP, 0, WS_VISIBLE);
        // Sent to the bottom, so every pop-up opens above it and the pointer is over it anywhere
        // on the desktop.
        WinSetWindowPos(backdrop_.window(), HWND_BOTTOM, 0, 0, 1024, 768,
                        SWP_MOVE | SWP_SIZE | SWP_ZORDER);
        setProgramTextDirectory(dir_.path.c_str());
    }
    void TearDown() override {
        // The directory setting is cleared before dir_ goes, because members are destroyed only
        // after TearDown.
        setProgramTextDirectory(nullptr);
        WinDestroyWindow(backdrop_.window());
        WindowTest::TearDown();
    }
    // Leaves the pointer at (x, y) as the position of the last message taken.
    void pointerAt(LONG x, LONG y) {
        kvwin::headlessDriver()->mouseMove(x, y);
        pumpWaiting();
    }
    Backdrop backdrop_;
    TempDir dir_{"popups"};
};

// The pop-up is 120×240 and is kept 5 pixels inside the edge it would cross. Worked: pointer x 974
// gives 974 + 120 > 1024, so x = 1024 - 5 - 120 = 899. Pointer y 700 gives 700 + 240 > 768, so y =
// 768 - 5 - 240 = 523.
TEST_F(PopupListTest, APopupOpensAtThePointerAndStaysInsideTheDesktop) {
    struct Case {
        LONG px, py; // the pointer
        LONG x, y;   // where the popup opens
    };
    const Case cases[] = {
        {300, 200, 300, 200},
        {974, 200, 899, 200}, // 50 pixels from the right edge: its right edge 5 pixels inside
        {300, 700, 300, 523}, // it would cross the top
        {1000, 760, 899, 523},
    };
    for (const Case& c : cases) {
        pointerAt(c.px, c.py);
        // Before it is made, x() and y() already hold the pointer's position.
        PopupList popup(backdrop_.window(), new PmListBox(PopupList::ListId, nullptr, false));
        EXPECT_EQ(popup.x(), c.px);
        EXPECT_EQ(popup.y(), c.py);
        ASSERT_TRUE(popup.create(0, 0, 0));
        pumpWaiting(); // UM_PLACE
        SWP swp{};
        WinQueryWindowPos(popup.window(), &swp);
        EXPECT_EQ(swp.x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(swp.y, c.y) << c.px << "," << c.py;
        EXPECT_EQ(swp.cx, 120);
        EXPECT_EQ(swp.cy, 240);
        SWP list{};
        // The list fills the whole pop-up.
        WinQueryWindowPos(WinWindowFromID(popup.window(), PopupList::ListId), &list);
        EXPECT_EQ(list.cx, 120);
        EXPECT_EQ(list.cy, 240);
        EXPECT_TRUE(WinIsWindowVisible(popup.window()));
    }
}

// One path per line, each ending in a newline: the form the paths file is expected to be written
// back in.
std::string pathsFile(const std::vector<std::string>& paths) {
    std::string out;
    for (const auto& p : paths) out += p + "\n";
    return out;
}

// The file is written with a trailing blank line. A listed path is preselected without regard to
// case, so "/data/three/" lands on "/data/Three/" and Down moves on to "/data/four/". A path not
// listed preselects the first entry. Escape answers false and leaves the path alone.
TEST_F(PopupListTest, TheRecentPathsPreselectTheGivenPathAndEscapeLeavesItAlone) {
    const std::string file = dir_.file("kalvor.paths");
    const std::vector<std::string> paths = {"/data/one/", "/data/two/", "/data/Three/",
                                            "/data/four/"};
    writeFile(file, pathsFile(paths) + "\n");
    pointerAt(100, 100);
    struct Case {
        const char* start;
        std::vector<USHORT> keys;
        bool answer;
        const char* result;
    };
    const Case cases[] = {
        {"/DATA/THREE/", {VK_ENTER}, true, "/data/Three/"}, // listed third, in another case
        {"/data/three/", {VK_DOWN, VK_ENTER}, true, "/data/four/"},
        {"/elsewhere/", {VK_ENTER}, true, "/data/one/"}, // not listed: the first entry
        {"/data/two/", {VK_ESC}, false, "/data/two/"},
    };
    for (const Case& c : cases) {
        Str path(c.start);
        bool answer = false;
        {
            // The callback gets the pop-up's window and sends the case's keys, while
            // chooseRecentPath waits for the answer on this thread.
            User user(PopupList::TemplateId, [&](HWND popup) {
                SWP swp{};
                // The pop-up places itself once it is made (a posted message later).
                usersupport::waitUntil([&] {
                    WinQueryWindowPos(popup, &swp);
                    return swp.cx == 400 && swp.cy == 240;
                });
                EXPECT_EQ(swp.cx, 400);
                EXPECT_EQ(swp.cy, 240);
                for (USHORT vk : c.keys) keys({vk});
            });
            // The call sits inside the block, so the User's scope ends only after the choice is
            // made.
            answer = chooseRecentPath(backdrop_.window(), path);
        }
        EXPECT_EQ(answer, c.answer) << c.start;
        EXPECT_STREQ(path.text(), c.result) << c.start;
        // Written back unchanged (without the blank line).
        EXPECT_EQ(readFile(file), pathsFile(paths)) << c.start;
    }
}

// With no paths file, the list is empty: Enter answers false and leaves the path as it was, and
// the file exists afterwards.
TEST_F(PopupListTest, AnEmptyPopupHasNothingToChoose) {
    pointerAt(100, 100);
    Str path("/data/");
    bool answer = true;
    {
        User user(PopupList::TemplateId, [](HWND) { keys({VK_ENTER}); });
        answer = chooseRecentPath(backdrop_.window(), path);
    }
    EXPECT_FALSE(answer);
    EXPECT_STREQ(path.text(), "/data/");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("kalvor.paths"))); // created on the way out
}

// Blank lines are dropped, leaving three units: sec, min and mM. The current unit is compared
// exactly, so "MIN" is not found and the first line is selected. "nothing" also starts on sec, and
// two Downs reach mM. Escape answers false and leaves the result unchanged.
TEST_F(PopupListTest, TheUnitPopupPicksALineOfTheUnitsFile) {
    writeFile(dir_.file("kalvor.units"), "\nsec\n\nmin\nmM\n\n");
    pointerAt(100, 100);
    struct Case {
        const char* current;
        std::vector<USHORT> keys;
        bool answer;
        const char* result;
    };
    const Case cases[] = {
        {"min", {VK_ENTER}, true, "min"},
        {"MIN", {VK_ENTER}, true, "sec"}, // exact comparison: not found, the first line
        {"nothing", {VK_DOWN, VK_DOWN, VK_ENTER}, true, "mM"},
        {"min", {VK_ESC}, false, "unchanged"},
    };
    for (const Case& c : cases) {
        VarPopupDlg popup(backdrop_.window(), c.current);
        // The lines are read when the pop-up is built, before it is shown.
        EXPECT_EQ(popup.lines().count(), 3);
        Str unit("unchanged");
        bool answer = false;
        {
            User user(PopupList::TemplateId, [&](HWND) {
                for (USHORT vk : c.keys) keys({vk});
            });
            answer = popup.chooseUnit(unit);
        }
        EXPECT_EQ(answer, c.answer) << c.current;
        EXPECT_STREQ(unit.text(), c.result) << c.current;
    }

    // With the units file gone there are no lines, so Enter answers false and the unit keeps its
    // value.
    std::filesystem::remove(dir_.file("kalvor.units"));
    VarPopupDlg none(backdrop_.window(), "sec");
    EXPECT_EQ(none.lines().count(), 0);
    Str unit("sec");
    {
        User user(PopupList::TemplateId, [](HWND) { keys({VK_ENTER}); });
        EXPECT_FALSE(none.chooseUnit(unit));
    }
    EXPECT_STREQ(unit.text(), "sec");
}

} // namespace
