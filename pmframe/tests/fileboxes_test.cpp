// The directory, place and file boxes on a temporary directory tree.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pmframe/dirlistbox.h"
#include "pmframe/driveboxes.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/tests/testsupport.h"

namespace {

using controlsupport::TestDialog;
using controlsupport::windowText;
using testsupport::TempDir;
using windowsupport::WindowTest;

// root/
//   Data/ (.hidden/, run.2/, run1/, a.TXT, b.txt, c.dat)
//   zeta/
//   top.txt
class FileBoxesTest : public WindowTest {
protected:
    // A temporary tree built anew by SetUp for each test. root is its canonical path, and data is
    // root + "/Data".
    TempDir tree{"fileboxes"};
    std::string root;
    std::string data;

    void SetUp() override {
        WindowTest::SetUp();
        // The path is made canonical so the expected strings match the resolved paths the lists
        // report. For example, data + "/../Data" must come back as data + "/".
        root = std::filesystem::canonical(tree.path).string();
        data = root + "/Data";
        for (const char* dir : {"Data/.hidden", "Data/run.2", "Data/run1", "zeta"})
            std::filesystem::create_directories(tree.path / dir);
        testsupport::writeFile(data + "/a.TXT", "alpha");
        testsupport::writeFile(data + "/b.txt", "bravo!");
        testsupport::writeFile(data + "/c.dat", "c");
        // b.txt holds 6 bytes, and the details check later expects its size shown as "1 kB".
        testsupport::writeFile(root + "/top.txt", "");
    }
    // The levels of a path below the root: "/a/b" has 2.
    static int depth(const std::string& path) {
        // Counts '/' characters, which for an absolute path without a trailing slash is the index
        // of that directory in a DirList chain. For example, "/a/b" gives 2, with "/", "/a" and
        // "/a/b" at 0..2.
        return static_cast<int>(std::count(path.begin(), path.end(), '/'));
    }
    // Collects the full path of each entry in index order.
    static std::vector<std::string> paths(const DirList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i) {
            Str p;
            list.pathAt(i, p);
            out.emplace_back(p.text());
        }
        return out;
    }
};

// Three spellings of the same directory must give the same list. The chain from "/" puts Data at
// index k, and its three subdirectories follow, so there are k + 1 + 3 entries. Display text
// indents by level: k spaces before "Data", k + 1 before a subdirectory. Byte order puts ".hidden"
// before "run.2" before "run1", since '.' sorts below '1'.
TEST_F(FileBoxesTest, ADirectoryListIsItsChainThenItsSubdirectories) {
    for (const std::string& given : {data, data + "/", data + "/../Data"}) {
        SCOPED_TRACE(given);
        DirList list(given.c_str());
        EXPECT_EQ(std::string(list.currentPath().text()), data + "/");
        const int k = depth(data);
        ASSERT_EQ(list.count(), k + 1 + 3);
        EXPECT_EQ(list.currentIndex(), k);
        Str text;
        list.pathAt(0, text);
        EXPECT_STREQ(text.text(), "/");
        list.pathAt(k, text);
        EXPECT_EQ(std::string(text.text()), data); // the case is kept
        // Any name but "." and "..", dotted ones too, in byte order.
        const std::vector<std::string> all = paths(list);
        EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
                  (std::vector<std::string>{data + "/.hidden", data + "/run.2", data + "/run1"}));
        list.displayText(0, text);
        EXPECT_STREQ(text.text(), "/");
        list.displayText(k, text);
        EXPECT_EQ(std::string(text.text()), std::string(static_cast<size_t>(k), ' ') + "Data");
        list.displayText(k + 3, text);
        EXPECT_EQ(std::string(text.text()), std::string(static_cast<size_t>(k + 1), ' ') + "run1");
    }
}

// For "/", the chain is the single entry at index 0, and every entry after it is a level-1
// subdirectory.
TEST_F(FileBoxesTest, TheRootHoldsOneEntryAndItsSubdirectories) {
    DirList list("/");
    EXPECT_STREQ(list.currentPath().text(), "/");
    EXPECT_EQ(list.currentIndex(), 0);
    ASSERT_GT(list.count(), 1);
    for (int i = 1; i < list.count(); ++i) EXPECT_EQ(list.entryAt(i)->level(), 1);
    Str text;
    list.pathAt(1, text);
    EXPECT_EQ(text.text()[0], '/');
    EXPECT_EQ(depth(text.text()), 1);
}

// A directory that does not exist still gives its k + 1 chain entries and no subdirectories.
// pathPrefix returns false and leaves the output alone for a level outside 0..k. Out-of-range
// indexes give empty text. A DirRec without a separator keeps its 11-character path but shows no
// display text.
TEST_F(FileBoxesTest, AMissingDirectoryStillGivesItsChain) {
    const std::string missing = root + "/no/such";
    DirList list(missing.c_str());
    const int k = depth(missing);
    EXPECT_EQ(list.count(), k + 1);
    EXPECT_EQ(list.currentIndex(), k);
    struct Case {
        int level;
        bool found;
        std::string prefix;
    };
    for (const Case& c : {Case{0, true, "/"}, Case{k - 1, true, root + "/no"},
                          Case{k, true, missing}, Case{k + 1, false, ""}, Case{-1, false, ""}}) {
        SCOPED_TRACE(c.level);
        Str out("unchanged");
        EXPECT_EQ(list.pathPrefix(c.level, out), c.found);
        EXPECT_EQ(std::string(out.text()), c.found ? c.prefix : "unchanged");
    }
    Str text("x");
    list.pathAt(list.count(), text);
    EXPECT_STREQ(text.text(), "");
    list.displayText(-1, text);
    EXPECT_STREQ(text.text(), "");
    EXPECT_EQ(DirRec("noseparator", 2).path().length(), 11);
    DirRec("noseparator", 2).displayText(text);
    EXPECT_STREQ(text.text(), "");
}

// The box opens with root's own entry, at index k, selected, and lists Data at k + 1. Entering the
// selection rebuilds the box around Data: a chain of k + 2 plus its three subdirectories. A path
// with or without its trailing slash enters the same directory.
TEST_F(FileBoxesTest, EnteringADirectoryRebuildsTheBox) {
    TestDialog dlg(DLG_FILES);
    auto* dirs = new PmDirListBox(ID_DIRS, root.c_str());
    dlg.addChild(dirs);
    ASSERT_TRUE(dlg.open());
    const int k = depth(root);
    EXPECT_EQ(dirs->selection(), k);
    // The buffer size matches the 256 passed in the query message.
    char line[256] = {};
    WinSendMsg(dirs->window(), LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<SHORT>(k + 1), 256),
               line);
    EXPECT_EQ(std::string(line), std::string(static_cast<size_t>(k + 1), ' ') + "Data");

    // The user picks "Data" and the dialog enters the selection.
    WinSendMsg(dirs->window(), LM_SELECTITEM, MPFROMSHORT(static_cast<SHORT>(k + 1)),
               MPFROMSHORT(TRUE));
    dirs->enterDirectory(nullptr);
    EXPECT_EQ(std::string(dirs->dirList()->currentPath().text()), data + "/");
    EXPECT_EQ(dirs->selection(), k + 1);
    EXPECT_EQ(dirs->itemCount(), k + 2 + 3);

    for (const std::string& path : {data + "/run1/", data + "/run1"}) {
        dirs->enterDirectory(path.c_str());
        EXPECT_EQ(std::string(dirs->dirList()->currentPath().text()), data + "/run1/");
        EXPECT_EQ(dirs->selection(), k + 2);
    }
    dirs->enterDirectory("/");
    EXPECT_STREQ(dirs->dirList()->currentPath().text(), "/");
    EXPECT_EQ(dirs->selection(), 0);
    Str text;
    EXPECT_FALSE(dirs->itemText(dirs->itemCount(), text));
}

// The places are "/" followed by the home directory with its trailing slash dropped. A home of
// "/", an empty home or a relative home adds no second place.
TEST_F(FileBoxesTest, ThePlacesAreTheRootAndTheHomeDirectory) {
    struct Case {
        const char* home;
        std::vector<std::string> places;
    };
    for (const Case& c : {Case{"/home/someone", {"/", "/home/someone"}},
                          Case{"/home/someone/", {"/", "/home/someone"}}, Case{"/", {"/"}},
                          Case{"", {"/"}}, Case{"relative", {"/"}}}) {
        SCOPED_TRACE(c.home);
        DriveList list(c.home);
        std::vector<std::string> got;
        for (int i = 0; i < list.count(); ++i) got.emplace_back(list.textAt(i));
        EXPECT_EQ(got, c.places);
    }
}

// data serves as the home place. A path selects place 1 only when it is data or lies below it:
// data + "x" shares the prefix but is another name, so it falls back to "/" at 0, as do relative
// and empty paths.
TEST_F(FileBoxesTest, ThePlaceBoxSelectsThePlaceHoldingAPath) {
    TestDialog dlg(DLG_FILES);
    auto* places = new PmDriveBox(ID_DRIVES, new DriveList(data.c_str()));
    dlg.addChild(places);
    ASSERT_TRUE(dlg.open());
    struct Case {
        std::string path;
        int selected;
    };
    for (const Case& c : {Case{data + "/run1", 1}, Case{"/etc", 0}, Case{data, 1},
                          Case{data + "x", 0}, Case{"relative/path", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.path);
        places->selectDrive(c.path.c_str());
        EXPECT_EQ(places->currentIndex(), c.selected);
        Str dir;
        EXPECT_EQ(std::string(places->currentDirectory(dir).text()), c.selected ? data : "/");
        EXPECT_EQ(windowText(places->window()), c.selected ? data : "/");
    }
}

// "*.TXT" matches a.TXT and b.txt but not c.dat. With no selection, showDetails returns false and
// writes "<no file selected>" into the target, and a null target also gives false. For b.txt the
// line starts with the name and ends with the size.
TEST_F(FileBoxesTest, TheFileBoxShowsDescribesAndHandsOverTheFiles) {
    FileList files((data + "/*.TXT").c_str(), false, true);
    TestDialog dlg(DLG_FILES);
    auto* box = new PmFileBox(ID_FILES, &files, true);
    auto* details = new PmText(ID_DETAILS);
    dlg.addChild(box);
    dlg.addChild(details);
    ASSERT_TRUE(dlg.open());
    // The pattern matches without regard to case; the names keep theirs.
    ASSERT_EQ(box->itemCount(), 2);
    Str name;
    EXPECT_TRUE(box->itemText(0, name));
    EXPECT_STREQ(name.text(), "a.TXT");
    EXPECT_FALSE(box->itemText(2, name));

    box->selectAll(false);
    EXPECT_FALSE(box->showDetails(details));
    EXPECT_EQ(windowText(details->window()), "<no file selected>");
    EXPECT_FALSE(box->showDetails(nullptr));

    box->select(1);
    EXPECT_TRUE(box->showDetails(details));
    const std::string shown = windowText(details->window());
    EXPECT_EQ(shown.rfind("b.txt   ", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 7), "   1 kB") << shown; // the size last

    box->setPattern((data + "/*").c_str());
    EXPECT_EQ(box->itemCount(), 3);
    box->selectAll(false);
    for (int i : {0, 2}) box->select(i);
    // The caller owns the returned collection. With true, the names come back as full paths.
    // Afterwards both the list and the box report two items.
    std::unique_ptr<Stringcol> taken(box->takeSelectedNames(true));
    ASSERT_EQ(taken->count(), 2);
    EXPECT_EQ(std::string(taken->textAt(0)), data + "/a.TXT");
    EXPECT_EQ(std::string(taken->textAt(1)), data + "/c.dat");
    EXPECT_EQ(files.count(), 2);
    EXPECT_EQ(WinSendMsg(box->window(), LM_QUERYITEMCOUNT, nullptr, nullptr), MRFROMLONG(2));
    box->select(1);
    std::unique_ptr<Stringcol> bare(box->takeSelectedNames(false));
    ASSERT_EQ(bare->count(), 1);
    EXPECT_STREQ(bare->textAt(0), "c.dat");

    // The pattern matches nothing under zeta, so there are no details to show and showDetails
    // returns false.
    FileList none((root + "/zeta/*").c_str(), false, true);
    PmFileBox empty(ID_FILES, &none, false);
    EXPECT_FALSE(empty.showDetails(details));
}

// The pattern "*" under root lists only top.txt, since the directories Data and zeta are not
// counted. After entering Data, its current path, which ends in "/", is joined with "*.*" to list
// the three files there.
TEST_F(FileBoxesTest, AChooserEntersADirectoryAndReadsItsFiles) {
    FileList files((root + "/*").c_str(), false, true);
    TestDialog dlg(DLG_FILES);
    auto* dirs = new PmDirListBox(ID_DIRS, root.c_str());
    auto* box = new PmFileBox(ID_FILES, &files, false);
    dlg.addChild(dirs);
    dlg.addChild(box);
    ASSERT_TRUE(dlg.open());
    EXPECT_EQ(box->itemCount(), 1); // top.txt
    dirs->enterDirectory(data.c_str());
    box->setPattern((std::string(dirs->dirList()->currentPath().text()) + "*.*").c_str());
    EXPECT_EQ(box->itemCount(), 3);
    EXPECT_EQ(WinSendMsg(box->window(), LM_QUERYITEMCOUNT, nullptr, nullptr), MRFROMLONG(3));
}

} // namespace
