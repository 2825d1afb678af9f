// The directory chooser on a temporary tree: selecting and entering directories, Undo, and the
// answer of chooseDirectory.

#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "pmframe/dirdlg.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using controlsupport::windowText;
using testsupport::TempDir;
using usersupport::type;
using usersupport::User;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

class DirDlgTest : public WindowTest {
protected:
    // Each test starts from a tree with a, a/deep, b and c under the temporary root.
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* dir : {"a/deep", "b", "c"})
            std::filesystem::create_directories(tree_.path / dir);
    }
    std::string root() const { return tree_.path.string(); }
    // The index of the directory box's line that shows the name.
    int lineOf(DirDlg& dlg, const std::string& name) {
        Str text;
        for (int i = 0; i < dlg.directories().itemCount(); ++i) {
            dlg.directories().itemText(i, text);
            if (std::string(text.text()).ends_with(" " + name)) return i;
        }
        return -1;
    }
    TempDir tree_{"dirdlg"};
};

TEST_F(DirDlgTest, SelectingShowsAPathEnteringGoesThereAndUndoComesBack) {
    DirDlg dlg(root().c_str(), HWND(0));
    ASSERT_TRUE(dlg.create(0, 0, 0));
    pumpWaiting();
    const HWND list = WinWindowFromID(dlg.window(), DirDlg::ListId);
    const HWND entry = WinWindowFromID(dlg.window(), DirDlg::EntryId);
    EXPECT_EQ(windowText(entry), root());
    char caption[64] = {};
    WinQueryWindowText(dlg.window(), sizeof caption, caption);
    EXPECT_STREQ(caption, "Select Directory");

    // Wandering: a into a/deep, by selection and Enter.
    for (const char* name : {"a", "deep"}) {
        const int line = lineOf(dlg, name);
        ASSERT_GE(line, 0) << name;
        // Selecting a line puts its path into the entry field. Enter, with the focus on the list,
        // moves into the selected directory.
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(static_cast<SHORT>(line)), MPFROMSHORT(TRUE));
        pumpWaiting();
        EXPECT_TRUE(windowText(entry).ends_with(std::string("/") + name)) << windowText(entry);
        WinSetFocus(HWND_DESKTOP, list);
        kvwin::headlessDriver()->virtualKey(VK_ENTER);
        pumpWaiting();
    }
    // The current path ends with a slash, while the entry showed the root without one at the
    // start.
    EXPECT_EQ(std::string(dlg.directories().dirList()->currentPath().text()), root() + "/a/deep/");
    EXPECT_EQ(windowText(entry), root() + "/a/deep/");

    // After two steps down, Undo goes back to the root, not to a, and the drive box shows the
    // root's place again.
    WinSendMsg(dlg.window(), WM_COMMAND, MPFROMSHORT(DirDlg::UndoId), nullptr);
    pumpWaiting();
    EXPECT_EQ(std::string(dlg.directories().dirList()->currentPath().text()), root() + "/");
    EXPECT_EQ(windowText(entry), root());
    EXPECT_GE(lineOf(dlg, "b"), 0);
    EXPECT_EQ(dlg.drives().currentIndex(), dlg.drives().placeOf(root().c_str()));
}

TEST_F(DirDlgTest, ChooseDirectoryAnswersTheEntryOnOkWithoutCheckingIt) {
    struct Case {
        std::string typed; // empty: nothing typed
        USHORT end;
        bool answer;
        std::string result;
    };
    const std::string start = root() + "/b";
    // Nothing typed keeps the start path. A path that does not exist is answered on OK as typed.
    // Cancel answers false and leaves the path as it was.
    const Case cases[] = {
        {"", DID_OK, true, start},
        {"/no/such/dir", DID_OK, true, "/no/such/dir"},
        {"/elsewhere", DID_CANCEL, false, start},
    };
    for (const Case& c : cases) {
        Str path(start.c_str());
        bool answer = false;
        {
            User user(DirDlg::TemplateId, [&c](HWND dialog) {
                if (!c.typed.empty()) {
                    // The label command moves the focus to the entry field. The wait makes sure
                    // the typed keys land there.
                    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DirDlg::EntryLabelId), nullptr);
                    usersupport::waitUntil([dialog] {
                        return WinQueryFocus(HWND_DESKTOP) ==
                               WinWindowFromID(dialog, DirDlg::EntryId);
                    });
                    type(c.typed);
                    // Waiting for the whole text keeps the ending command from overtaking keys
                    // still being processed.
                    usersupport::waitUntil([dialog, &c] {
                        return windowText(WinWindowFromID(dialog, DirDlg::EntryId)) == c.typed;
                    });
                }
                // Enter in the directory list would enter a directory: the buttons end it.
                WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(c.end)), nullptr);
            });
            // Runs the dialog and returns once the user callback has ended it.
            answer = chooseDirectory(path, HWND(0));
        }
        EXPECT_EQ(answer, c.answer) << c.typed;
        EXPECT_EQ(std::string(path.text()), c.result) << c.typed;
    }
}

} // namespace
