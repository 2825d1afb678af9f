// The data-file chooser on a temporary directory tree: the status line, the extensions, the
// selection, OK, Close and Cancel with and without "Keep Directory", and the recent directories.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "pmframe/kvfiledialog.h"
#include "pmframe/popuplist.h"
#include "pmframe/programtextfile.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"

using usersupport::itemText;

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using usersupport::keys;
using usersupport::User;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// Builds a new collection of the given extensions in order; open and run pass it to the dialog as
// soon as it is made.
Stringcol* extensionList(std::initializer_list<const char*> texts) {
    auto* list = new Stringcol();
    for (const char* t : texts) list->add(t);
    return list;
}

// A null list, as takeResult gives when no paths were handed over, yields an empty vector.
std::vector<std::string> texts(const Stringcol* list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->count(); ++i) out.emplace_back(list->textAt(i));
    return out;
}

// A data directory (A.ASC, B.TD, C.TXT and a subdirectory "sub" holding D.ASC), the recent
// directories beside it, and a chooser made modeless on it.
class KvFileDialogTest : public WindowTest {
protected:
    // Each file holds two text lines. Program texts are pointed at the tree, so the
    // recent-directory file kalvor.paths is read and written beside the data. Message boxes from
    // earlier tests are forgotten.
    void SetUp() override {
        WindowTest::SetUp();
        data_ = tree_.path / "data";
        std::filesystem::create_directories(data_ / "sub");
        for (const char* name : {"A.ASC", "B.TD", "C.TXT"})
            writeFile((data_ / name).string(), "1 2\n3 4\n");
        writeFile((data_ / "sub" / "D.ASC").string(), "1 2\n");
        setProgramTextDirectory(tree_.path.c_str());
        kvwin::clearMessageBoxes();
    }
    void TearDown() override {
        // The dialog goes first, while the program text directory and the window test base still
        // stand.
        dialog_.reset();
        setProgramTextDirectory(nullptr);
        kvwin::clearMessageBoxes();
        WindowTest::TearDown();
    }
    // The trailing slash matches the form that currentPath and the recorded directories use.
    std::string dataDir() const { return data_.string() + "/"; }
    KvFileDialog& open(Str* directory, std::initializer_list<const char*> extensions) {
        dialog_ = std::make_unique<KvFileDialog>(directory, extensionList(extensions));
        // Pumping after create lets the dialog fill its lists before a test looks at them.
        EXPECT_TRUE(dialog_->create(0, 0, 0));
        pumpWaiting();
        return *dialog_;
    }
    HWND item(ULONG id) const { return WinWindowFromID(dialog_->window(), id); }
    std::string status() const { return itemText(dialog_->window(), KvFileDialog::StatusId); }
    void selectLine(ULONG id, int index, bool on) {
        // Selecting through the list message and then pumping runs the dialog's own selection
        // handling.
        WinSendMsg(item(id), LM_SELECTITEM, MPFROMSHORT(static_cast<SHORT>(index)),
                   MPFROMSHORT(on ? TRUE : FALSE));
        pumpWaiting();
    }
    void command(USHORT id) {
        // The command is sent as if from a push button.
        WinSendMsg(dialog_->window(), WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(id)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        pumpWaiting();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        Str name;
        // Reads the names from the dialog's file list object, not from the list box.
        for (int i = 0; i < dialog_->files().count(); ++i) {
            dialog_->files().nameAt(i, name);
            out.emplace_back(name.text());
        }
        return out;
    }

    TempDir tree_{"datafiles"};
    std::filesystem::path data_;
    std::unique_ptr<KvFileDialog> dialog_;
};

TEST_F(KvFileDialogTest, ItStartsWithEveryExtensionNoFileAndOkDisabled) {
    Str directory(dataDir().c_str());
    KvFileDialog& dlg = open(&directory, {"ASC", "TD"});
    // C.TXT is left out since TXT is not among the extensions.
    EXPECT_EQ(listed(), (std::vector<std::string>{"A.ASC", "B.TD"}));
    EXPECT_EQ(status(), "0 out of 2 datafiles selected.");
    EXPECT_EQ(itemText(dlg.window(), KvFileDialog::DetailsId), "<no file selected>");
    EXPECT_FALSE(WinIsWindowEnabled(item(DID_OK)));
    EXPECT_EQ(dlg.extensionBox().selectedCount(), 2);
    EXPECT_EQ(std::string(dlg.currentPath().text()), dataDir());
    char caption[64] = {};
    WinQueryWindowText(dlg.window(), sizeof caption, caption);
    EXPECT_STREQ(caption, "Kalvor Datafile Selection"); // the template's, not the object's

    // Deselecting ASC leaves B.TD and updates the status line.
    selectLine(KvFileDialog::ExtensionsId, 0, false);
    EXPECT_EQ(listed(), std::vector<std::string>{"B.TD"});
    EXPECT_EQ(status(), "0 out of 1 datafiles selected.");
    selectLine(KvFileDialog::FilesId, 0, true);
    EXPECT_EQ(status(), "1 out of 1 datafiles selected.");
    EXPECT_TRUE(WinIsWindowEnabled(item(DID_OK)));
    // rfind with start 0 checks that the details text begins with the name followed by three
    // spaces.
    EXPECT_EQ(itemText(dlg.window(), KvFileDialog::DetailsId).rfind("B.TD   ", 0), 0u);

    // None and All of the extensions read the files again (the selection is lost).
    command(KvFileDialog::NoExtensionsId);
    EXPECT_EQ(status(), "0 out of 0 datafiles selected.");
    command(KvFileDialog::AllExtensionsId);
    EXPECT_EQ(status(), "0 out of 2 datafiles selected.");
    // All Files and No Files change only the selection, and OK is enabled only while a file is
    // selected.
    command(KvFileDialog::AllFilesId);
    EXPECT_EQ(status(), "2 out of 2 datafiles selected.");
    command(KvFileDialog::NoFilesId);
    EXPECT_EQ(status(), "0 out of 2 datafiles selected.");
    EXPECT_FALSE(WinIsWindowEnabled(item(DID_OK)));
}

TEST_F(KvFileDialogTest, OkWithoutAFileIsRefusedAndOkWithFilesHandsOverTheirPaths) {
    Str directory("/");
    Str start(dataDir().c_str());
    KvFileDialog& dlg = open(&start, {"*"});
    // The extension * lists every file and also the subdirectory sub.
    EXPECT_EQ(listed(), (std::vector<std::string>{"A.ASC", "B.TD", "C.TXT", "sub"}));
    // The scripted answer lets the refusal's message box close without a user.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    command(DID_OK);
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No files selected.");
    EXPECT_TRUE(WinIsWindowVisible(dlg.window())); // it stays
    // A refused OK hands over nothing.
    EXPECT_EQ(dlg.takeResult(), nullptr);

    selectLine(KvFileDialog::FilesId, 0, true);
    // Index 2 is C.TXT, and the result gives the full paths in list order.
    selectLine(KvFileDialog::FilesId, 2, true);
    command(DID_OK);
    std::unique_ptr<Stringcol> result(dlg.takeResult());
    EXPECT_EQ(texts(result.get()),
              (std::vector<std::string>{dataDir() + "A.ASC", dataDir() + "C.TXT"}));
    EXPECT_EQ(std::string(start.text()), dataDir()); // kept (it was the same)
    // OK records the shown directory in kalvor.paths, one directory per line.
    EXPECT_EQ(readFile(tree_.file("kalvor.paths")), dataDir() + "\n");
}

TEST_F(KvFileDialogTest, KeepDirectoryDecidesWhetherTheCallersDirectoryChanges) {
    // keep is the state of Keep Directory, end is the command that ends the dialog, and replaced
    // says whether the caller's Str then holds the subdirectory.
    struct Case {
        bool keep;
        USHORT end;
        bool replaced;
    };
    const Case cases[] = {
        {true, DID_OK, true},
        {false, DID_OK, false}, // unchanged, yet recorded among the recent directories
        {true, KvFileDialog::CloseId, true},
        {true, DID_CANCEL, false},
    };
    for (const Case& c : cases) {
        // Each case starts without recorded directories.
        std::filesystem::remove(tree_.file("kalvor.paths"));
        Str directory(dataDir().c_str());
        KvFileDialog& dlg = open(&directory, {"ASC"});
        // Into the subdirectory: the directory box's entry "sub" after the chain.
        dlg.enterDirectory((dataDir() + "sub").c_str());
        EXPECT_EQ(status(), "0 out of 1 datafiles selected.");
        if (!c.keep) {
            // Keep Directory starts checked, so one click unchecks it and disables Close.
            WinSendMsg(item(KvFileDialog::KeepDirectoryId), BM_CLICK, nullptr, nullptr);
            pumpWaiting();
            EXPECT_FALSE(WinIsWindowEnabled(item(KvFileDialog::CloseId)));
        }
        selectLine(KvFileDialog::FilesId, 0, true);
        command(c.end);
        const std::string expected = c.replaced ? dataDir() + "sub/" : dataDir();
        EXPECT_EQ(std::string(directory.text()), expected) << c.keep << " " << c.end;
        // Only OK records the directory, even when Keep Directory is off and the caller's
        // directory stays unchanged.
        const bool recorded = c.end == DID_OK;
        EXPECT_EQ(readFile(tree_.file("kalvor.paths")), recorded ? dataDir() + "sub/\n" : "")
            << c.keep << " " << c.end;
    }
}

TEST_F(KvFileDialogTest, UncheckingKeepDirectoryDisablesCloseAndCheckingEnablesIt) {
    Str directory(dataDir().c_str());
    open(&directory, {"ASC"});
    EXPECT_TRUE(WinIsWindowEnabled(item(KvFileDialog::CloseId)));
    // Each click toggles the box, and Close is enabled or disabled to match it.
    for (bool enabled : {false, true, false}) {
        WinSendMsg(item(KvFileDialog::KeepDirectoryId), BM_CLICK, nullptr, nullptr);
        pumpWaiting();
        EXPECT_EQ(WinIsWindowEnabled(item(KvFileDialog::CloseId)) != FALSE, enabled);
    }
}

TEST_F(KvFileDialogTest, EnterOnAFileEndsTheDialogAsOkWithTheSelectedFiles) {
    Str directory(dataDir().c_str());
    KvFileDialog& dlg = open(&directory, {"ASC", "TD"});
    selectLine(KvFileDialog::FilesId, 1, true);
    // Enter goes to the focused window, so the file list must have the focus.
    WinSetFocus(HWND_DESKTOP, item(KvFileDialog::FilesId));
    kvwin::headlessDriver()->virtualKey(VK_ENTER);
    // The end comes through the message queue, so the test pumps until the dialog is hidden.
    ASSERT_TRUE(pumpUntil([&] { return !WinIsWindowVisible(dlg.window()); }));
    std::unique_ptr<Stringcol> result(dlg.takeResult());
    EXPECT_EQ(texts(result.get()), std::vector<std::string>{dataDir() + "B.TD"});
}

TEST_F(KvFileDialogTest, TheRecentListEntersTheChosenDirectoryAndIgnoresTheOneShown) {
    // Two recent directories are recorded: the data directory itself and its subdirectory.
    writeFile(tree_.file("kalvor.paths"), dataDir() + "\n" + dataDir() + "sub/\n");
    Str directory(dataDir().c_str());
    KvFileDialog& dlg = open(&directory, {"ASC"});
    selectLine(KvFileDialog::FilesId, 0, true);
    {
        // The directory shown is preselected: choosing it changes nothing (the selection stays).
        User user(PopupList::TemplateId, [](HWND) { keys({VK_ENTER}); });
        // While user lives, the popup opened by the Recent command is answered with Enter on its
        // preselected line, which is the directory already shown.
        command(KvFileDialog::RecentId);
    }
    EXPECT_EQ(status(), "1 out of 1 datafiles selected.");
    {
        // Down then Enter picks the second recent directory, sub, so the dialog enters it and
        // reads its files.
        User user(PopupList::TemplateId, [](HWND) { keys({VK_DOWN, VK_ENTER}); });
        command(KvFileDialog::RecentId);
    }
    EXPECT_EQ(std::string(dlg.currentPath().text()), dataDir() + "sub/");
    EXPECT_EQ(listed(), std::vector<std::string>{"D.ASC"});
    EXPECT_EQ(status(), "0 out of 1 datafiles selected.");
}

TEST_F(KvFileDialogTest, AnUnreadableDirectoryGivesNoFiles) {
    // A directory that does not exist lists nothing and leaves OK disabled.
    Str directory((dataDir() + "missing/").c_str());
    open(&directory, {"*"});
    EXPECT_EQ(status(), "0 out of 0 datafiles selected.");
    EXPECT_FALSE(WinIsWindowEnabled(item(DID_OK)));
}

TEST_F(KvFileDialogTest, RunAnswersThePathsOnOkAndNullOtherwise) {
    for (USHORT end : {USHORT(DID_OK), USHORT(DID_CANCEL), USHORT(KvFileDialog::CloseId)}) {
        Str directory(dataDir().c_str());
        std::unique_ptr<Stringcol> result;
        {
            // When the chooser appears, All Files and then the ending command are posted to it.
            User user(KvFileDialog::TemplateId, [end](HWND dialog) {
                WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(KvFileDialog::AllFilesId), nullptr);
                WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(end)), nullptr);
            });
            // run makes the chooser modal and returns the selected paths only when it ends with
            // OK.
            result.reset(KvFileDialog::run(&directory, extensionList({"ASC", "TD"})));
        }
        // Cancel and Close both give null, Close even though Keep Directory is on.
        if (end == DID_OK)
            EXPECT_EQ(texts(result.get()),
                      (std::vector<std::string>{dataDir() + "A.ASC", dataDir() + "B.TD"}));
        else
            EXPECT_EQ(result, nullptr) << end;
    }
}

} // namespace
