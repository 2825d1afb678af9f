// The application objects: command line and options, the files beside the program, resources,
// requests, class registrations, and the message loop with its start-up report.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/classregistry.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/lockholder.h"
#include "foundation/tests/tempdir.h"
#include "platform/pmframewin.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmclasses.h"
#include "pmframe/pmwindow.h"
#include "pmframe/pmwindowcol.h"
#include "pmframe/programfiles.h"
#include "pmframe/programtextfile.h"
#include "pmframe/stringqueue.h"
#include "pmframe/systemobj.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/windowsupport.h"
#include "pmframe/thread.h"

namespace {

using windowsupport::createFor;
using windowsupport::WindowTest;

// A command line the tests own.
struct Args {
    // Owns the argument strings; ptrs points into their buffers, so texts must not grow or be
    // reallocated once the constructor has run.
    std::vector<std::string> texts;
    std::vector<char*> ptrs;
    // The vector is moved into texts before any data() pointer is taken, so the pointers refer to
    // the strings this object keeps.
    explicit Args(std::vector<std::string> t) : texts(std::move(t)) {
        for (auto& s : texts) ptrs.push_back(s.data());
        // Like a real argv, the array ends with a null pointer after the last argument.
        ptrs.push_back(nullptr);
    }
    // Counts only the texts, not the trailing null pointer: three for the command line below.
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return ptrs.data(); }
};

TEST(OS2AppTest, ArgumentsAndOptions) {
    // Argument 0 is the program, 1 an option and 2 a file, as a real start would give them.
    Args args({"/opt/kalvor/kalvor", "-NQT", "data.expm"});
    OS2App app(args.argc(), args.argv());
    EXPECT_EQ(OS2App::app(), &app);
    EXPECT_STREQ(app.arg(2).text(), "data.expm");
    // Indexes past the last argument (3, 8) or below zero give an empty text, not a failure.
    EXPECT_STREQ(app.arg(3).text(), "");
    EXPECT_STREQ(app.arg(8).text(), "");
    EXPECT_STREQ(app.arg(-1).text(), "");
    EXPECT_STREQ(app.programName().text(), "/opt/kalvor/kalvor");

    struct Case {
        const char* option;
        bool caseSensitive;
        bool prefix;
        bool expected;
    };
    // Worked through: "-nqt" matches "-NQT" only when case is ignored; "-nq" matches only as a
    // prefix of "-NQT"; "-nqt2" is longer than the argument, so even a prefix match fails; "nqt"
    // lacks the dash; empty and null never match; the program name at index 0 is matched too.
    const Case cases[] = {
        {"-nqt", false, false, true},  {"-nqt", true, false, false},
        {"-NQT", true, false, true},   {"-nq", false, false, false},
        {"-nq", false, true, true},    {"-nqt2", false, true, false},
        {"nqt", false, false, false},  {"", false, false, false},
        {nullptr, false, true, false}, {"/OPT/KALVOR/KALVOR", false, false, true},
    };
    // The trailing text names the option and both flags, so a failing row can be told apart from
    // the others.
    for (const Case& c : cases)
        EXPECT_EQ(app.hasOption(c.option, c.caseSensitive, c.prefix), c.expected)
            << (c.option ? c.option : "(null)") << " " << c.caseSensitive << c.prefix;

    // The reverse case: here the argument is longer than the option, so only the prefix match
    // finds "-nqt" in "-nqt2".
    Args longer({"prog", "-nqt2"});
    OS2App other(longer.argc(), longer.argv());
    EXPECT_FALSE(other.hasOption("-nqt", false, false));
    EXPECT_TRUE(other.hasOption("-nqt", false, true));
}

TEST(OS2AppTest, SecondaryCopiesShareTheCommandLineAndLeaveTheGlobalsAlone) {
    Args args({"prog", "x"});
    OS2App app(args.argc(), args.argv());
    // Gives the primary application a settings store, so the check below can show that the copy
    // leaves it in place.
    app.openSettings(testsupport::TempDir("secondary").file("s.ini").c_str());
    {
        // A default-constructed application is a secondary one; it reads the primary's command
        // line instead of owning one.
        OS2App copy;
        EXPECT_EQ(copy.instanceKind(), OS2App::SecondaryApp);
        EXPECT_STREQ(copy.arg(1).text(), "x");
        EXPECT_EQ(OS2App::secondaryCount(), 1);
    }
    // Ending the secondary only lowers the count: the global application, its settings and the
    // class registry all stay.
    EXPECT_EQ(OS2App::secondaryCount(), 0);
    EXPECT_EQ(OS2App::app(), &app);
    EXPECT_NE(OS2App::settings(), nullptr);
    EXPECT_FALSE(classRegistryEmpty());
}

TEST(OS2AppTest, ResourcesKeepTheFirstHandleOfAnId) {
    Args args({"prog"});
    OS2App app(args.argc(), args.argv());
    // Adding a resource returns the handle already held for that id, 0 when there was none.
    EXPECT_EQ(app.addResource(0x51, 10002), 0u);
    // A second handle for the same id is refused: the call returns the first handle, which stays
    // registered.
    EXPECT_EQ(app.addResource(0x52, 10002), 0x51u);
    EXPECT_EQ(app.resource(10002), 0x51u);
    // An id never added answers 0.
    EXPECT_EQ(app.resource(4), 0u);
}

class AskingApp : public OS2App {
public:
    using OS2App::OS2App;
    // Answers request 1002 with its argument plus one and everything else with 0, so the tests can
    // tell a routed request from an unanswered one.
    int32_t request(int what, int arg, void*) override { return what == 1002 ? arg + 1 : 0; }
};

TEST(OS2AppTest, RequestsGoToTheGlobalApplication) {
    // With no application alive, a request answers 0.
    EXPECT_EQ(appRequest(1002, 5, nullptr), 0);
    Args args({"prog"});
    {
        AskingApp app(args.argc(), args.argv());
        // While it lives, the application is the one appRequest asks: 5 comes back as 6.
        EXPECT_EQ(appRequest(1002, 5, nullptr), 6);
        EXPECT_EQ(appRequest(1001, 5, nullptr), 0);
    }
    EXPECT_EQ(appRequest(1002, 5, nullptr), 0);
    EXPECT_EQ(OS2App::app(), nullptr);
    // Ending the primary application clears the global pointer and empties the class registry.
    EXPECT_TRUE(classRegistryEmpty());
}

TEST(OS2AppTest, WithoutStoreTheSettingsAnswerNothing) {
    Args args({"prog"});
    // No openSettings call, so the application has no store to read from or write to.
    OS2App app(args.argc(), args.argv());
    Str value("v");
    EXPECT_FALSE(app.putSetting(5, value));
    EXPECT_FALSE(app.loadSetting(5, value));
    EXPECT_EQ(app.getSetting(5), nullptr);
    EXPECT_FALSE(app.putSettingBytes(5, "ab", 2));
    EXPECT_EQ(app.settingBytes(5), nullptr);
}

TEST(ProgramFilesTest, TheSettingsFileLivesBesideTheRunningProgram) {
    Args args({"C:\\APPS\\PROG.EXE"});
    OS2App app(args.argc(), args.argv());
    // The settings name comes from the executable actually running, not from argv[0], which names
    // a path that does not exist here.
    const std::filesystem::path exe = executablePath("");
    ASSERT_FALSE(exe.empty());
    // For an executable at dir/prog the expected name is dir/prog.ini: the stem, without any
    // extension, plus ".ini".
    const std::string expected = (exe.parent_path() / exe.stem()).string() + ".ini";
    EXPECT_EQ(app.settingsFileName().text(), expected);
    // Other program files are looked up in the executable's directory as well.
    EXPECT_EQ(app.programFile("kalvor.paths").text(),
              (exe.parent_path() / "kalvor.paths").string());
}

// Saves of the recent-directory list among the program's files in directory and of the settings
// in ini, each killed midway: true when both were.
bool killSavesOfTheProgramFiles(const std::string& directory, const std::string& ini) {
    // Runs one save in a child process under a file-size limit of 10 and reports whether the child
    // ended on SIGXFSZ, the signal for writing past that limit.
    const auto killed = [&](const std::function<void()>& save) {
        return childprocess::runWithFileSizeLimit(10, true, [&] {
                   save();
                   return 0;
               }).signal == SIGXFSZ;
    };
    // A 100-character path makes the list larger than the limit, so its save is stopped midway.
    return killed([&] {
               setProgramTextDirectory(directory.c_str());
               addRecentPath(("/data/" + std::string(100, 'n')).c_str());
           }) &&
           killed([&] {
               SystemObj store(ini.c_str());
               store.put(800, Str(std::string(100, 'n').c_str()));
           });
}

// The recent-directory list and the settings of a run killed while it saved them: the old files
// stay whole, and what the saves left (their temporaries, the lock file of a first save of the
// settings) goes when the next run opens its settings.
TEST(ProgramFilesTest, TheTemporariesOfSavesKilledMidwayGoWhenTheProgramStarts) {
    // Registers the classes the settings store needs before the store is made in the child.
    testsupport::registerClasses();
    testsupport::TempDir dir("killed");
    const std::string paths = dir.file(StringQueue::FileName), ini = dir.file("prog.ini");
    // The list as it stood before the killed run; it must come through unchanged.
    testsupport::writeFile(paths, "/data/old/\n");
    EXPECT_TRUE(killSavesOfTheProgramFiles(dir.path.string(), ini));
    // The list, the two temporaries and the lock file of the settings' first save.
    EXPECT_EQ(namesIn(dir.path).size(), 4u);
    Args args({"prog"});
    OS2App app(args.argc(), args.argv());
    // Opening the settings is what clears away the leftovers of the killed saves.
    app.openSettings(ini.c_str());
    // Of the four names only the list remains, with its old content.
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{StringQueue::FileName});
    EXPECT_EQ(testsupport::readFile(paths), "/data/old/\n");
}

// Settings and other program files kept elsewhere through links: what killed saves left beside
// the files the links lead to goes at the start as well, and nothing else there.
TEST(ProgramFilesTest, TheTemporariesBesideTheFilesTheProgramsLinksLeadToGoWhenItStarts) {
    testsupport::registerClasses();
    testsupport::TempDir dir("linked");
    std::filesystem::create_directories(dir.path / "program");
    std::filesystem::create_directories(dir.path / "kept");
    const std::string ini = dir.file("program/prog.ini");
    // Both the settings file and the list are links into kept, so the leftovers of the saves land
    // there, beside the targets.
    std::filesystem::create_symlink("../kept/prog.ini", ini);
    std::filesystem::create_symlink("../kept/paths",
                                    dir.file(std::string("program/") + StringQueue::FileName));
    testsupport::writeFile(dir.file("kept/paths"), "/data/old/\n");
    // Its name looks like a temporary, but no killed save made it: it must survive the cleanup.
    testsupport::writeFile(dir.file("kept/.other.1-2.txt"), "the user's");
    EXPECT_TRUE(killSavesOfTheProgramFiles(dir.file("program"), ini));
    // In kept: the list, the user's file, the two temporaries and the settings' lock file.
    EXPECT_EQ(namesIn(dir.path / "kept").size(), 5u);
    Args args({"prog"});
    OS2App app(args.argc(), args.argv());
    app.openSettings(ini.c_str());
    // Only the leftovers of the saves went; the user's file and the list remain.
    EXPECT_EQ(namesIn(dir.path / "kept"), (std::vector<std::string>{".other.1-2.txt", "paths"}));
    EXPECT_EQ(testsupport::readFile(dir.file("kept/paths")), "/data/old/\n");
}

TEST(ProgramFilesTest, AnUnwritableProgramDirectoryFallsBackToTheUserConfiguration) {
    testsupport::TempDir home("home");
    const std::string missing = home.file("no/such/dir");
    struct Case {
        std::string xdg;
        std::string expected;
    };
    // An absolute XDG directory gets a kalvor subdirectory; a relative or empty one is ignored in
    // favour of .config under the home directory.
    const Case cases[] = {
        {home.file("xdg"), home.file("xdg") + "/kalvor/"},
        {"relative/ignored", home.path.string() + "/.config/kalvor/"},
        {"", home.path.string() + "/.config/kalvor/"},
    };
    for (const Case& c : cases) {
        const std::string dir = filesDirectoryFor(missing, c.xdg, home.path.string());
        EXPECT_EQ(dir, c.expected) << c.xdg;
        // The chosen directory is created, not only named.
        EXPECT_TRUE(std::filesystem::is_directory(dir));
    }
    // A writable program directory is used as it is.
    EXPECT_EQ(filesDirectoryFor(home.path.string(), "", ""), home.path.string() + "/");
    // Nowhere else to go: the program directory all the same.
    EXPECT_EQ(filesDirectoryFor(missing, "", ""), missing + "/");
}

// ---- PmApp ----

int registrations = 0;
void countRegistration() {
    ++registrations;
}

// An application whose main window is a plain collection window on the desktop.
class TestApp : public PmApp {
public:
    using PmApp::PmApp;
    // Set to false to have createMainWindow return null, as for a start that fails to make its
    // main window.
    bool makeWindow = true;
    std::vector<std::string> reports;
    PmWinBase* createMainWindow() override {
        if (!makeWindow) return nullptr;
        auto* w = new PmWindowCol("Main");
        // Hands messages the collection window does not handle to the default procedure.
        w->setPreviousProc(WinDefWindowProc);
        createFor(*w, HWND_DESKTOP);
        return w;
    }

protected:
    // Records each report instead of showing it, then closes the main window so that run returns.
    void showStartupReport(const Str& text) override {
        reports.emplace_back(text.text());
        // Posted rather than sent, so the report call returns before the close is handled.
        WinPostMsg(mainHwnd(), WM_CLOSE, nullptr, nullptr); // ends the loop
    }
};

using PmAppTest = WindowTest;

TEST_F(PmAppTest, ConstructionRegistersTheWindowClassesAndReadsTheThreadSwitch) {
    // Starts from an empty list, so registrations left by earlier tests do not count.
    clearPmClassRegistrations();
    addPmClassRegistration(countRegistration);
    // The same function added twice is registered once, and the null entry is skipped:
    // construction counts exactly one call.
    addPmClassRegistration(countRegistration); // once only
    addPmClassRegistration(nullptr);
    registrations = 0;
    // Threads are switched on first, so that the option on the command line is what switches them
    // off.
    setThreadsAllowed(true);
    {
        // "-NqT" matches the thread switch case-insensitively.
        Args args({"prog", "-NqT"});
        PmApp app(args.argc(), args.argv());
        EXPECT_EQ(PmApp::current(), &app);
        EXPECT_EQ(registrations, 1);
        EXPECT_FALSE(threadsAllowed());
        // A secondary PmApp does not take over as the current application.
        PmApp secondary;
        EXPECT_EQ(PmApp::current(), &app);
        EXPECT_EQ(secondary.instanceKind(), OS2App::SecondaryPmApp);
    }
    // Ending the primary clears the current application.
    EXPECT_EQ(PmApp::current(), nullptr);
    setThreadsAllowed(true);
    {
        // "-nqt2" is not the switch: it needs an exact match, so threads stay allowed.
        Args args({"prog", "-nqt2"});
        PmApp app(args.argc(), args.argv());
        EXPECT_TRUE(threadsAllowed());
    }
    // Leaves no registrations behind for later tests.
    clearPmClassRegistrations();
}

TEST_F(PmAppTest, RunWithoutMainWindowAnswersZeroAtOnce) {
    Args args({"prog"});
    TestApp app(args.argc(), args.argv());
    app.makeWindow = false;
    // Posted to the queue with no window, so the check below can tell whether run ever fetched a
    // message.
    WinPostMsg(0, WM_USER + 9, nullptr, nullptr);
    // Without a main window, run answers 0 without entering the loop.
    EXPECT_EQ(app.run(), 0);
    QMSG q{};
    // The message is still queued: run fetched nothing.
    EXPECT_TRUE(WinPeekMsg(hab_, &q, 0, WM_USER + 9, WM_USER + 9, PM_REMOVE)); // not fetched
}

TEST_F(PmAppTest, LoopRunsUntilTheMainWindowClosesAndReportsADamagedStoreOnce) {
    testsupport::TempDir dir("damaged");
    const std::string ini = dir.file("prog.ini");
    // Text that is no store, so opening it marks the settings as damaged.
    testsupport::writeFile(ini, "garbage that is no store");
    Args args({"prog"});
    TestApp app(args.argc(), args.argv());
    app.openSettings(ini.c_str());
    ASSERT_TRUE(OS2App::settings()->damaged());
    // The report's WM_CLOSE ends the loop, and run answers 1.
    EXPECT_EQ(app.run(), 1);
    ASSERT_EQ(app.reports.size(), 1u);
    EXPECT_NE(app.reports[0].find("could not be read"), std::string::npos);
    // The main window stays registered after the loop has ended.
    EXPECT_NE(PmApp::mainWindow(), nullptr);
    EXPECT_EQ(PmApp::mainHwnd(), app.mainWindowObject()->window());
}

TEST_F(PmAppTest, AGoodStoreIsNotReported) {
    testsupport::TempDir dir("good");
    Args args({"prog"});
    TestApp app(args.argc(), args.argv());
    app.openSettings(dir.file("prog.ini").c_str());
    // Queued before run, so the loop ends at its first message.
    WinPostMsg(0, WM_QUIT, nullptr, nullptr);
    EXPECT_EQ(app.run(), 1);
    // A store read without trouble gives no report.
    EXPECT_TRUE(app.reports.empty());
}

// The application's own report box.
class BoxApp : public PmApp {
public:
    using PmApp::PmApp;
    // Quits one message later, so that the report posted by run comes first.
    class Main : public PmWindowCol {
    public:
        // Hands messages this window does not handle to the default procedure.
        Main() { setPreviousProc(WinDefWindowProc); }
        MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
            // WM_QUIT is queued only once WM_USER+1 is handled, which puts it behind the report
            // that run posts after createMainWindow has returned.
            if (msg == WM_USER + 1) WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
            return PmWindowCol::windowProc(msg, mp1, mp2);
        }
    };
    PmWinBase* createMainWindow() override {
        auto* w = new Main;
        createFor(*w, HWND_DESKTOP);
        // The first step of that delay: posted as soon as the window exists.
        WinPostMsg(w->window(), WM_USER + 1, nullptr, nullptr);
        return w;
    }
};

TEST_F(PmAppTest, TheDamagedStoreReportIsAnErrorBoxOverTheMainWindow) {
    testsupport::TempDir dir("damagedbox");
    const std::string ini = dir.file("prog.ini");
    testsupport::writeFile(ini, "garbage");
    Args args({"prog"});
    BoxApp app(args.argc(), args.argv());
    app.openSettings(ini.c_str());
    // Empties the record of boxes, then scripts one OK answer so that the box returns without a
    // user.
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    EXPECT_EQ(app.run(), 1);
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Kalvor Error");
    EXPECT_EQ(shown[0].owner, PmApp::mainHwnd());
    // The text names the settings file that could not be read.
    EXPECT_NE(shown[0].text.find(ini), std::string::npos);
    kvwin::clearMessageBoxes();
}

// The files the program refused as it started are told after the settings, each once, in the same
// boxes; with good settings they are told all the same.
TEST_F(PmAppTest, TheReportsOfTheStartFollowTheSettingsReportEachOnce) {
    // Runs once with a damaged store and once with a good one, each in a fresh directory.
    for (const bool damagedSettings : {true, false}) {
        testsupport::TempDir dir("startreports");
        const std::string ini = dir.file("prog.ini");
        if (damagedSettings) testsupport::writeFile(ini, "garbage");
        Args args({"prog"});
        BoxApp app(args.argc(), args.argv());
        app.openSettings(ini.c_str());
        app.addStartupReport(Str("The first file."));
        // The empty report is dropped: it gets no box of its own.
        app.addStartupReport(Str(""));
        app.addStartupReport(Str("The second file."));
        kvwin::clearMessageBoxes();
        // Three answers cover the most boxes either pass can show: the settings box and two
        // reports.
        for (int i = 0; i < 3; ++i) kvwin::scriptMessageBoxAnswer(MBID_OK);
        EXPECT_EQ(app.run(), 1);
        const auto shown = kvwin::messageBoxesShown();
        kvwin::clearMessageBoxes();
        std::vector<std::string> texts;
        for (const auto& box : shown) {
            // The settings box is recognised by the file name in its text and recorded as
            // "settings", since its full text is not checked here.
            texts.push_back(box.text.find(ini) != std::string::npos ? "settings" : box.text);
            EXPECT_EQ(box.title, "Kalvor Error");
            EXPECT_EQ(box.owner, PmApp::mainHwnd());
        }
        std::vector<std::string> expected{"The first file.", "The second file."};
        if (damagedSettings) expected.insert(expected.begin(), "settings");
        EXPECT_EQ(texts, expected) << (damagedSettings ? "damaged settings" : "good settings");
    }
}

// A main window that starts a job as it is made (the windows of the last session reopened): the
// start's reports wait for the job's end, so that the windows it brings up do not cover them.
class JobApp : public PmApp {
public:
    using PmApp::PmApp;
    // How many boxes had been shown when the job's completion ran (it ends the run).
    std::vector<std::size_t> boxesAtCompletion;

    PmWinBase* createMainWindow() override {
        // Made with the test window class and its default procedure, so no collection window is
        // involved.
        auto* w = new PmWindow(windowsupport::kTestClass, "Main");
        w->setDefaultProc();
        createFor(*w, HWND_DESKTOP);
        // The job starts while the main window is made, before run shows any report.
        w->startThread(new Job(*this));
        return w;
    }

private:
    class Job : public Thread {
    public:
        explicit Job(JobApp& app) : Thread("Start job", 0, 0, nullptr, nullptr), app_(app) {}
        int32_t onFinished() override {
            // Records how many boxes had been shown when the job ended.
            app_.boxesAtCompletion.push_back(kvwin::messageBoxesShown().size());
            // Ending the run here means the report has to be shown between the job's end and the
            // loop's end.
            WinPostMsg(owner(), WM_QUIT, nullptr, nullptr);
            return 0;
        }

    private:
        JobApp& app_;
    };
};

TEST_F(PmAppTest, TheReportsOfTheStartWaitForTheJobsTheMainWindowStartedWith) {
    // Allows threads, since an earlier test may have switched them off.
    setThreadsAllowed(true);
    testsupport::TempDir dir("startjob");
    Args args({"prog"});
    JobApp app(args.argc(), args.argv());
    app.openSettings(dir.file("prog.ini").c_str());
    app.addStartupReport(Str("The file refused."));
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    EXPECT_EQ(app.run(), 1);
    const auto shown = kvwin::messageBoxesShown();
    kvwin::clearMessageBoxes();
    // No box had been shown when the job ended, yet one box was shown by the end of the run: the
    // report waited for the job.
    EXPECT_EQ(app.boxesAtCompletion, std::vector<std::size_t>{0});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The file refused.");
}

// The settings are saved as the application ends, after the main window went: a save refused
// because another program keeps the settings file locked is told in an error box, and the file
// stays as it was.
TEST_F(PmAppTest, ASettingsSaveRefusedAtTheEndIsReportedInAnErrorBox) {
    // Made so that another user can reach it; skipped where no such directory can be made.
    ScratchDirectory shared("kv_pmframe_endsave", ScratchDirectory::ReachedByOthers);
    if (!shared.made()) GTEST_SKIP() << "no directory that another user can reach";
    // Permissions 0755 let others read and enter the directory.
    ASSERT_EQ(::chmod(shared.directory().c_str(), 0755), 0);
    const std::string ini = (shared.directory() / "prog.ini").string();
    testsupport::registerClasses();
    {
        // The settings file as it stood before the run, written and saved by a store of its own.
        SystemObj saved(ini.c_str());
        saved.put(801, Str("before"));
        ASSERT_TRUE(saved.save());
    }
    const std::string before = testsupport::readFile(ini);
    // Holds the lock on the settings file while the application runs and ends.
    LockHolder holder(ini);
    ASSERT_TRUE(holder.locked());
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        Args args({"prog"});
        BoxApp app(args.argc(), args.argv());
        // Opening the settings waits up to 100 milliseconds for the lock.
        app.openSettings(ini.c_str(), std::chrono::milliseconds(100));
        EXPECT_EQ(app.run(), 1);
        // A change after the loop, so that the application has something to save when it ends at
        // the close of this block.
        app.putSetting(800, Str("ab"));
    }
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Kalvor Error");
    // The box names the settings file and says the file stays as it was.
    EXPECT_EQ(shown[0].text, "The settings could not be saved: the settings file " + ini +
                                 " is in use by another program. The file is left as it is.");
    // The file's bytes are the same as before the run.
    EXPECT_EQ(testsupport::readFile(ini), before);
    kvwin::clearMessageBoxes();
}

} // namespace
