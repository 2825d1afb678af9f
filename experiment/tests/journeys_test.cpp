// A new user's journeys through an experiment window, by synthetic input and scripted answers of
// the boxes on the headless backend: opening from the window, reading results (statistics,
// regressions, the clipboard and a text file) and saving and closing.

#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

#include "core/experiment.h"
#include "experiment/exptext.h"
#include "experiment/expwindow.h"
#include "experimenttestsupport.h"
#include "foundation/saveio.h"
#include "foundation/savetesting.h"
#include "foundation/stringcol.h"
#include "foundation/tabletext.h"
#include "foundation/tests/disksyncs.h"
#include "graphics/plot.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "pmframe/framecoreui.h"
#include "pmframe/pmapp.h"
#include "pmframe/statusbar.h"
#include "pmframe/thread.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"

namespace {

using namespace exptest;

// The core's questions answered by the framework's boxes (the boxes are scripted), and the
// experiment windows' part of the seam answered as the windows would.
class JourneyUi : public FrameCoreUi {
public:
    std::deque<std::vector<int>> datasetChoices; // empty vector: Cancel
    std::deque<std::string> fileChoices;         // empty: Cancel
    std::deque<std::string> defineNames;         // empty: Cancel

    bool chooseDatasets(DColBase&, const char* prompt, bool, Bitlist& selection) override {
        prompts.push_back(prompt);
        if (datasetChoices.empty()) return false;
        const std::vector<int> chosen = datasetChoices.front();
        datasetChoices.pop_front();
        if (chosen.empty()) return false;
        selection.clearAll();
        for (int i : chosen) selection.set(static_cast<uint32_t>(i));
        return true;
    }
    Stringcol* chooseExperimentFiles(bool& readOnly, bool) override {
        readOnly = false;
        if (fileChoices.empty() || fileChoices.front().empty()) return nullptr;
        auto* names = new Stringcol();
        names->add(fileChoices.front().c_str());
        fileChoices.pop_front();
        return names;
    }
    bool defineExperiment(Experiment& experiment) override {
        if (defineNames.empty() || defineNames.front().empty()) return false;
        experiment.name = defineNames.front().c_str();
        defineNames.pop_front();
        return true;
    }
    bool frameRect(ExpWindow* window, WindowRect& rect) override {
        rectAskedIn.push_back(currentThreadId());
        SWP swp{};
        if (!window || !WinQueryWindowPos(window->frame(), &swp)) return false;
        rect = WindowRect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
        return true;
    }
    std::vector<std::string> prompts;
    std::vector<TID> rectAskedIn; // the threads that asked for a frame rectangle
};

std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const kvwin::MessageBoxRecord& r : kvwin::messageBoxesShown()) out.push_back(r.text);
    kvwin::clearMessageBoxes();
    return out;
}

class JourneyTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
        kvwin::clearFileDialogsShown();
        clearBeepLog();
    }
    std::string status(ExpWindow& w) { return w.statusLine()->text().text(); }
    void command(ExpWindow& w, USHORT id) {
        WinPostMsg(w.window(), WM_COMMAND, MPFROMSHORT(id), nullptr);
        pumpWaiting();
    }
    // A saved experiment of two datasets in the scratch directory.
    std::string savedExperiment(const char* file) {
        Experiment e;
        e.name = dir.file(file).c_str();
        e.insert(generated("first", 10, [](int i) { return i; }));
        e.insert(generated("second", 10, [](int i) { return 3 * i + 1; }));
        e.selection.setSize(3);
        EXPECT_TRUE(e.save());
        return dir.file(file);
    }
    JourneyUi ui;
    ScopedCoreUi scoped{ui};
    ScratchDir dir{"journeys"};
};

TEST_F(JourneyTest, OpenFromTheWindowAsksToSaveFirstAndKeepsTheExperimentOnADamagedFile) {
    const std::string good = savedExperiment("good.expm");
    const std::string damaged = dir.file("damaged.expm");
    writeWholeFile(damaged, readWholeFile(good).substr(0, 40));

    auto* first =
        experimentOf(dir.file("first.expm").c_str(), {generated("a", 5, [](int i) { return i; })});
    first->modified = 1;
    ExpWindow w(first, 0);
    ASSERT_TRUE(settle(w));

    // Cancel at the save question: nothing else happens.
    kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
    command(w, IDM_FILE_OPEN);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Experiment first has changed.  Save now?"});
    EXPECT_EQ(w.experiment(), first);

    // No, then a damaged file: its error, and the window keeps its experiment.
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    ui.fileChoices.push_back(damaged);
    command(w, IDM_FILE_OPEN);
    EXPECT_TRUE(w.replacing());
    ASSERT_TRUE(settle(w));
    EXPECT_FALSE(w.replacing());
    EXPECT_EQ(w.experiment(), first);
    const std::vector<std::string> shown = boxTexts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Unable to read file " + damaged + ".");

    // A good file replaces the experiment; the window shows it.
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    ui.fileChoices.push_back(good);
    command(w, IDM_FILE_OPEN);
    ASSERT_TRUE(settle(w));
    ASSERT_NE(w.experiment(), nullptr);
    EXPECT_EQ(std::string(w.experiment()->name.text()), good);
    EXPECT_EQ(std::string(w.title().text()),
              "Plot: " + std::string(Str(good.c_str()).upper().text()));
    EXPECT_EQ(std::string(w.currentPlot()->title->lineText(0).text()), "good.expm");
    EXPECT_EQ(status(w), "Ready");
}

TEST_F(JourneyTest, ResultsFollowTheExperimentAndCopyOut) {
    ExpWindow w(experimentOf(dir.file("res.expm").c_str(),
                             {generated("one", 8, [](int i) { return 2 * i + 1; }),
                              generated("two", 8, [](int i) { return 5 - i; })}),
                0);
    ASSERT_TRUE(settle(w));
    command(w, IDM_EXPERIMENT_STATISTICS);
    ExpWinRec* record = w.findTool(ExpWindow::KeyStatistics);
    ASSERT_NE(record, nullptr);
    auto* summary = dynamic_cast<ExpText*>(record->tool());
    ASSERT_NE(summary, nullptr);
    const std::string before = clipboardText(*summary->table());
    EXPECT_NE(before.find("two"), std::string::npos);
    // Asked again: the same window comes forward.
    command(w, IDM_EXPERIMENT_STATISTICS);
    EXPECT_EQ(w.toolCount(), 1);

    // Delete datasets: all of them is refused, one of them shows in the new report.
    ui.datasetChoices.push_back({0, 1});
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    command(w, IDM_EXPERIMENT_DELETEDATASETS);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "All datasets were selected for deletion!  No can do!  Sorry."});
    EXPECT_EQ(w.experiment()->count(), 2);
    ui.datasetChoices.push_back({1});
    command(w, IDM_EXPERIMENT_DELETEDATASETS);
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(ui.prompts.back(), "Select datasets for deletion:");
    EXPECT_EQ(w.experiment()->count(), 1);
    const std::string after = clipboardText(*summary->table());
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("two"), std::string::npos);
    EXPECT_EQ(w.dataGraph()->datasets().count(), 1);

    // Linear Regressions in a window of its own.
    command(w, IDM_EXPERIMENT_LINEARREGRESSIONS);
    auto* regressions = dynamic_cast<ExpText*>(w.findTool(ExpWindow::KeyRegressions)->tool());
    ASSERT_NE(regressions, nullptr);
    EXPECT_EQ(std::string(regressions->title().text()).rfind("Linear Regressions: ", 0), 0u);

    // Copy to File: the name proposed in the experiment's directory; an existing file is
    // replaced only after the question.
    const std::string target = dir.file("summary.txt");
    writeWholeFile(target, "old");
    kvwin::scriptFileDialog(true, target);
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    WinSendMsg(summary->window(), WM_COMMAND, MPFROMSHORT(IDM_TEXT_COPYTOFILE), nullptr);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"File " + target + " exists.  OK to overwrite?"});
    EXPECT_EQ(readWholeFile(target), "old");
    ASSERT_FALSE(kvwin::fileDialogsShown().empty());
    EXPECT_EQ(kvwin::fileDialogsShown().back().title, "Save Text to File");
    kvwin::scriptFileDialog(true, target);
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    const disksyncs::SyncedFiles synced;
    WinSendMsg(summary->window(), WM_COMMAND, MPFROMSHORT(IDM_TEXT_COPYTOFILE), nullptr);
    boxTexts();
    std::string expected;
    for (int i = 0; i < summary->table()->count(); ++i)
        expected += std::string(summary->table()->textAt(i)) + "\n";
    EXPECT_EQ(readWholeFile(target), expected);
    EXPECT_TRUE(synced.contain(target));
    // An unwritable place says so and leaves no temporary file behind.
    const std::string nowhere = dir.file("missing/summary.txt");
    kvwin::scriptFileDialog(true, nowhere);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    WinSendMsg(summary->window(), WM_COMMAND, MPFROMSHORT(IDM_TEXT_COPYTOFILE), nullptr);
    const std::vector<std::string> failure = boxTexts();
    ASSERT_FALSE(failure.empty());
    EXPECT_EQ(failure.back(), "Unable to write file " + nowhere + ".");

    // Copy to Clipboard: the text arrives (the host's clipboard has LF line ends).
    WinSendMsg(summary->window(), WM_COMMAND, MPFROMSHORT(IDM_TEXT_COPYTOCLIPBOARD), nullptr);
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    const char* clip = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip), expected);
    WinCloseClipbrd(hab);
}

TEST_F(JourneyTest, TheSaveJobTakesTheFrameRectangleInTheWindowsThread) {
    auto* e =
        experimentOf(dir.file("rect.expm").c_str(), {generated("a", 4, [](int i) { return i; })});
    auto* w = new ExpWindow(e, 0);
    ASSERT_TRUE(settle(*w));
    WinSetWindowPos(w->frame(), 0, 30, 40, 500, 300, SWP_MOVE | SWP_SIZE);
    ui.rectAskedIn.clear();
    command(*w, IDM_FILE_SAVE);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(ui.rectAskedIn, std::vector<TID>{currentThreadId()});
    EXPECT_EQ(e->windowRect.xLeft, 30);
    EXPECT_EQ(e->windowRect.yTop, 340);
    std::unique_ptr<Experiment> reread(Experiment::open(dir.file("rect.expm").c_str(), false));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->windowRect.xRight, 530);
    EXPECT_TRUE(w->canClose(0));
    delete w;
}

TEST_F(JourneyTest, ClipboardBufferOfTwoLines) {
    TableText text;
    text.add("a\tb");
    text.add("c");
    EXPECT_EQ(clipboardText(text), std::string("a\tb\r\nc\r\n\0\0", 10));
    EXPECT_EQ(clipboardText(TableText()), "");
}

TEST_F(JourneyTest, SaveAndClose) {
    // A nameless experiment: the question, and on Yes the definition dialog; nothing is saved.
    auto* nameless = experimentOf("", {generated("a", 6, [](int i) { return i; })});
    nameless->modified = 1;
    auto* w = new ExpWindow(nameless, 0);
    ASSERT_TRUE(settle(*w));
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    ui.defineNames.push_back(dir.file("named.expm"));
    command(*w, IDM_FILE_SAVE);
    pumpWaiting();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Cannot save a nameless experiment.  Invoke Experiment/Name menu?"});
    EXPECT_EQ(std::string(nameless->name.text()), dir.file("named.expm"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("named.expm")));

    // Saved: "Saving data...", then the mark leaves the title.
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(std::string(w->title().text()).back(), '*');
    command(*w, IDM_FILE_SAVE);
    EXPECT_EQ(status(*w), "Saving data...");
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(status(*w), "Ready");
    EXPECT_EQ(std::string(w->title().text()).find('*'), std::string::npos);
    const std::string saved = readWholeFile(dir.file("named.expm"));
    ASSERT_FALSE(saved.empty());
    // Saved again unchanged: the same bytes.
    command(*w, IDM_FILE_SAVE);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(readWholeFile(dir.file("named.expm")), saved);

    // A save that fails says so and keeps the mark.
    w->experiment()->name = dir.file("missing/named.expm").c_str();
    w->noteChange(true, false);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    command(*w, IDM_FILE_SAVE);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unable to save file " +
                                                   dir.file("missing/named.expm") + "."});
    EXPECT_EQ(std::string(w->title().text()).back(), '*');

    // A file of two names, written into, that another program's save keeps busy past the wait
    // (its write lock, which only a writer can take): the box gives that reason.
    w->experiment()->name = dir.file("named.expm").c_str();
    ASSERT_EQ(::link(dir.file("named.expm").c_str(), dir.file("second.expm").c_str()), 0);
    const int held = ::open(dir.file("named.expm").c_str(), O_RDWR | O_CLOEXEC);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_len = GuardStart;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &range), 0);
    savetesting::lockWaitMilliseconds = 100;
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    command(*w, IDM_FILE_SAVE);
    ASSERT_TRUE(settle(*w));
    savetesting::lockWaitMilliseconds = 5000;
    ::close(held);
    ::unlink(dir.file("second.expm").c_str());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unable to save file " + dir.file("named.expm") +
                                                   ".  Another program is using the file."});
    EXPECT_EQ(readWholeFile(dir.file("named.expm")), saved);
    w->experiment()->name = dir.file("missing/named.expm").c_str();

    // Read-only: a status text, no file.
    w->experiment()->readOnly = 1;
    command(*w, IDM_FILE_SAVE);
    EXPECT_EQ(status(*w), "Experiment is read-only: " + dir.file("missing/named.expm"));
    w->experiment()->readOnly = 0;
    w->experiment()->name = dir.file("named.expm").c_str();

    // A close while a job runs is refused, before any question.
    struct Held : Thread {
        Held() : Thread("Held", 0, 0, nullptr, nullptr) {}
        int32_t run() override {
            while (!release) std::this_thread::yield();
            return 0;
        }
        std::atomic<bool> release{false};
    };
    auto* job = new Held;
    w->startThread(job);
    EXPECT_FALSE(w->canClose(0));
    EXPECT_EQ(status(*w), "Cannot close window while background processes are active.");
    EXPECT_TRUE(boxTexts().empty());
    job->release = true;
    ASSERT_TRUE(settle(*w));

    // Cancel at the save question keeps the window and its tools.
    command(*w, IDM_EXPERIMENT_STATISTICS);
    ASSERT_EQ(w->toolCount(), 1);
    kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
    EXPECT_FALSE(w->canClose(0));
    EXPECT_EQ(w->toolCount(), 1);
    // No: the tools close and the window may go.
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    EXPECT_TRUE(w->canClose(0));
    EXPECT_EQ(w->toolCount(), 0);
    delete w;
}

// The status line a window shows while a box is up over it: read as the box disables the window.
class StatusUnderBox {
public:
    explicit StatusUnderBox(ExpWindow& w) : window_(w) {
        current_ = this;
        previous_ = WinSubclassWindow(w.frame(), &proc);
    }
    ~StatusUnderBox() {
        WinSubclassWindow(window_.frame(), previous_);
        current_ = nullptr;
    }
    std::vector<std::string> seen;

private:
    static MRESULT proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_ENABLE && !SHORT1FROMMP(mp1) && current_)
            current_->seen.push_back(current_->window_.statusLine()->text().text());
        return current_->previous_(hwnd, msg, mp1, mp2);
    }
    static inline StatusUnderBox* current_ = nullptr;
    ExpWindow& window_;
    PFNWP previous_ = nullptr;
};

TEST_F(JourneyTest, AFailedSaveIsReadyBeforeItsErrorShows) {
    auto* e = experimentOf(dir.file("missing/failed.expm").c_str(),
                           {generated("a", 6, [](int i) { return i; })});
    e->modified = 1;
    ExpWindow w(e, 0);
    ASSERT_TRUE(settle(w));
    StatusUnderBox watch(w);
    kvwin::scriptMessageBoxKey(VK_ENTER);
    command(w, IDM_FILE_SAVE);
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Unable to save file " +
                                                   dir.file("missing/failed.expm") + "."});
    EXPECT_EQ(watch.seen, std::vector<std::string>{"Ready"});
    EXPECT_EQ(status(w), "Ready");
    EXPECT_EQ(std::string(w.title().text()).back(), '*');
}

// A save whose directory cannot be forced to the disk after its rename (a disk failing, EIO): the
// box says that the save did not land for sure, why, and how to keep the work; the title keeps
// its mark, and the file holds the new version.
TEST_F(JourneyTest, ASaveWhoseRenameIsNotOnTheDiskSaysSo) {
    auto* e = experimentOf(dir.file("unsynced.expm").c_str(),
                           {generated("a", 6, [](int i) { return i; })});
    e->modified = 1;
    ExpWindow w(e, 0);
    ASSERT_TRUE(settle(w));
    {
        const disksyncs::FailingSyncs failing(dir.path().string());
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        command(w, IDM_FILE_SAVE);
        ASSERT_TRUE(settle(w));
    }
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "Unable to save file " + dir.file("unsynced.expm") +
                  ".  The disk did not confirm that the new version replaced the old one: after a "
                  "power failure the file may hold the old version.  To keep the work in memory, "
                  "give the experiment another file with Experiment > Name/Model, then Save."});
    EXPECT_EQ(std::string(w.title().text()).back(), '*');
    EXPECT_FALSE(readWholeFile(dir.file("unsynced.expm")).empty());
}

// A Yes at the save question writes the file; whatever comes next (a cancelled Open or Define, a
// close that the program then does not carry out), the title shows a saved experiment, and a
// later close asks nothing.
TEST_F(JourneyTest, TheSaveQuestionsYesTakesTheMarkOffTheTitle) {
    const ExpWindow::ImportCommands previous =
        ExpWindow::setImportCommands({[](HWND) -> PmWinBase* { return nullptr; }, nullptr});
    const struct {
        const char* path;
        std::function<void(ExpWindow&)> ask;
    } paths[] = {
        {"open", [this](ExpWindow& w) { command(w, IDM_FILE_OPEN); }}, // no file chosen
        {"define", [this](ExpWindow& w) { command(w, IDM_FILE_DEFINE); }},
        {"close", [](ExpWindow& w) { EXPECT_TRUE(w.canClose(0)); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        const std::string file = dir.file((std::string(path.path) + ".expm").c_str());
        auto* e = experimentOf(file.c_str(), {generated("a", 6, [](int i) { return i; })});
        e->modified = 1;
        ExpWindow w(e, 0);
        ASSERT_TRUE(settle(w));
        ASSERT_EQ(std::string(w.title().text()).back(), '*');
        kvwin::scriptMessageBoxAnswer(MBID_YES);
        path.ask(w);
        ASSERT_TRUE(settle(w));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Experiment " + std::string(path.path) +
                                                       " has changed.  Save now?"});
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(w.experiment(), e);
        EXPECT_EQ(std::string(w.title().text()),
                  "Plot: " + std::string(Str(file.c_str()).upper().text()));
        EXPECT_TRUE(w.canClose(0));
        EXPECT_TRUE(boxTexts().empty());
    }
    ExpWindow::setImportCommands(previous);
}

TEST_F(JourneyTest, ImportFilesKeepsItsRunsDialogAndCloseWaitsForItsEnd) {
    // The run's dialog as the window sees it: it may close once its run ended.
    struct RunDialog : PmWinBase {
        explicit RunDialog(bool& deleted) : deleted(deleted) {}
        ~RunDialog() override { deleted = true; }
        bool canClose(int) override { return ended; }
        bool ended = false;
        bool& deleted;
    };
    bool deleted = false;
    RunDialog* dialog = nullptr;
    const ExpWindow::ImportCommands previous = ExpWindow::setImportCommands(
        {nullptr, [&](HWND) -> PmWinBase* { return dialog = new RunDialog(deleted); }});
    auto* w = new ExpWindow(experimentOf("", {generated("a", 6, [](int i) { return i; })}), 0);
    ASSERT_TRUE(settle(*w));
    command(*w, IDM_EXPERIMENT_IMPORTFILES);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(w->canClose(0));
    EXPECT_EQ(status(*w), "Cannot close window while background processes are active.");
    dialog->ended = true;
    WinSendMsg(w->window(), UM_CHILD_CLOSED, dialog, nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(w->canClose(0));
    delete w;
    ExpWindow::setImportCommands(previous);
}

// Installs fake import commands for one test and puts back the program's afterwards.
class ScopedImportCommands {
public:
    explicit ScopedImportCommands(ExpWindow::ImportCommands commands)
        : previous_(ExpWindow::setImportCommands(std::move(commands))) {}
    ~ScopedImportCommands() { ExpWindow::setImportCommands(std::move(previous_)); }

private:
    ExpWindow::ImportCommands previous_;
};

TEST_F(JourneyTest, DefineAsksToCloseThenReplacesTheWindowsExperimentWithTheReadOne) {
    // A small run: the command reads the files and sends the new experiment to the window it is
    // given before it returns.
    std::vector<HWND> givenTo;
    ScopedImportCommands installed({[&](HWND owner) -> PmWinBase* {
                                        givenTo.push_back(owner);
                                        auto* fresh = experimentOf(
                                            dir.file("defined.expm").c_str(),
                                            {generated("d", 7, [](int i) { return 2 * i; })});
                                        fresh->modified = 1;
                                        if (!WinSendMsg(owner, UM_OPEN_EXPERIMENT, fresh, nullptr))
                                            delete fresh;
                                        return nullptr;
                                    },
                                    nullptr});
    auto* first =
        experimentOf(dir.file("first.expm").c_str(), {generated("a", 5, [](int i) { return i; })});
    first->modified = 1;
    ExpWindow w(first, 0);
    ASSERT_TRUE(settle(w));
    command(w, IDM_EXPERIMENT_STATISTICS);
    ASSERT_EQ(w.toolCount(), 1);

    // Cancel at the save question: no chooser, nothing replaced, the tool stays.
    kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
    command(w, IDM_FILE_DEFINE);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Experiment first has changed.  Save now?"});
    EXPECT_TRUE(givenTo.empty());
    EXPECT_EQ(w.experiment(), first);
    EXPECT_EQ(w.toolCount(), 1);

    // No: the tools close and the new experiment takes the old one's place in this window.
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    command(w, IDM_FILE_DEFINE);
    EXPECT_EQ(givenTo, std::vector<HWND>{w.window()});
    ASSERT_NE(w.experiment(), nullptr);
    EXPECT_EQ(std::string(w.experiment()->name.text()), dir.file("defined.expm"));
    EXPECT_EQ(w.experiment()->count(), 1);
    // Never saved, it keeps its mark: closing asks to save it.
    EXPECT_TRUE(w.experiment()->modified);
    EXPECT_EQ(std::string(w.title().text()).back(), '*');
    EXPECT_EQ(w.toolCount(), 0);
    EXPECT_FALSE(w.replacing());
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w.dataGraph()->datasets().count(), 1);
}

// File > Define answered by a Data-Loader (a large run), which delivers later and then reports
// its end.
class DataLoaderJourney : public JourneyTest {
protected:
    struct Loader : PmWinBase {
        bool canClose(int) override { return ended; }
        bool ended = false;
    };
    void TearDown() override {
        window.reset();
        JourneyTest::TearDown();
    }
    // A window on "first" (one dataset), settled, whose File > Define has started the loader.
    void defineThroughLoader() {
        first = experimentOf(dir.file("first.expm").c_str(),
                             {generated("a", 5, [](int i) { return i; })});
        window = std::make_unique<ExpWindow>(first, 0);
        ASSERT_TRUE(settle(*window));
        command(*window, IDM_FILE_DEFINE);
        ASSERT_NE(loader, nullptr);
    }
    Loader* loader = nullptr;
    ScopedImportCommands installed{
        {[this](HWND) -> PmWinBase* { return loader = new Loader(); }, nullptr}};
    Experiment* first = nullptr;
    std::unique_ptr<ExpWindow> window;
};

TEST_F(DataLoaderJourney, DefineThroughADataLoaderWaitsForItThenReplacesAfterTheDefinition) {
    ASSERT_NO_FATAL_FAILURE(defineThroughLoader());
    ExpWindow& w = *window;
    // While it reads, the experiment it replaces is left alone and the window stays.
    EXPECT_TRUE(w.replacing());
    clearBeepLog();
    command(w, IDM_EXPERIMENT_STATISTICS);
    EXPECT_EQ(w.toolCount(), 0);
    EXPECT_FALSE(w.canClose(0));

    // Its experiment arrives asking for the definition: cancelled, the window keeps its own.
    auto* read = experimentOf(dir.file("big.expm").c_str(),
                              {generated("b", 9, [](int i) { return i * i; })});
    EXPECT_EQ(WinSendMsg(w.window(), UM_OPEN_EXPERIMENT, read, MPFROMLONG(1)), nullptr);
    EXPECT_EQ(w.experiment(), first);
    // Defined (renamed by the user): it replaces the window's experiment.
    ui.defineNames.push_back(dir.file("renamed.expm"));
    EXPECT_NE(WinSendMsg(w.window(), UM_OPEN_EXPERIMENT, read, MPFROMLONG(1)), nullptr);
    EXPECT_EQ(w.experiment(), read);
    EXPECT_EQ(std::string(read->name.text()), dir.file("renamed.expm"));
    loader->ended = true;
    WinPostMsg(w.window(), UM_CHILD_CLOSED, loader, nullptr);
    ASSERT_TRUE(settle(w));
    EXPECT_FALSE(w.replacing());
    // The defined experiment was never saved: the close asks (No lets it go).
    kvwin::scriptMessageBoxAnswer(MBID_NO);
    EXPECT_TRUE(w.canClose(0));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Experiment renamed has changed.  Save now?"});
}

TEST_F(DataLoaderJourney, ADataLoaderThatDeliversNothingGivesTheWindowItsCommandsBack) {
    ASSERT_NO_FATAL_FAILURE(defineThroughLoader());
    ExpWindow& w = *window;
    ASSERT_TRUE(w.replacing());
    loader->ended = true;
    WinPostMsg(w.window(), UM_CHILD_CLOSED, loader, nullptr);
    ASSERT_TRUE(settle(w));
    EXPECT_FALSE(w.replacing());
    EXPECT_EQ(w.experiment(), first);
    command(w, IDM_EXPERIMENT_STATISTICS);
    EXPECT_EQ(w.toolCount(), 1);
}

} // namespace
