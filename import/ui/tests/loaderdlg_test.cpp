// The Data-Loader: a large run read by its thread while the dialog configures, shows progress and
// the log, and delivers to its owner; Cancel, declined options and broken files.
#include "import/ui/loaderdlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "import/asciiloader.h"
#include "import/dataloader.h"
#include "import/importui.h"
#include "import/tests/readerdata.h"
#include "import/ui/importcommands.h"
#include "import/ui/loaderthread.h"
#include "import/ui/tests/importruntest.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/kvfiledialog.h"
#include "pmframe/owneddialogs.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/importuiloader.h"
#include "resources/kalvormsgs.h"

using usersupport::itemText;
using usersupport::press;

namespace {

using windowsupport::pumpUntil;

// The owner of the runs: it takes the experiment or the datasets and keeps the dialogs it is
// given until their UM_CHILD_CLOSED.
class Owner : public PmWinBase {
public:
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        switch (msg) {
        case UM_IS_NAME_FREE:
            return MRFROMLONG(1);
        case UM_OPEN_EXPERIMENT:
            experiment.reset(static_cast<Experiment*>(mp1));
            defineFirst = mp2 != nullptr;
            ++deliveries;
            return MRFROMLONG(1);
        case UM_IMPORT_DATASETS: {
            auto* datasets = static_cast<Collection*>(mp1);
            for (int i = 0; i < datasets->count(); ++i) {
                imported.emplace_back(static_cast<XYBas*>(datasets->at(i))->name.text());
                delete datasets->at(i);
            }
            ++deliveries;
            return MRFROMLONG(1);
        }
        case UM_CHILD_CLOSED:
            closed = dialogs.remove(mp1);
            return nullptr;
        default:
            return PmWinBase::windowProc(msg, mp1, mp2);
        }
    }
    std::unique_ptr<Experiment> experiment;
    bool defineFirst = false;
    int deliveries = 0;
    std::vector<std::string> imported;
    OwnedDialogs dialogs;
    bool closed = false;
};

// While one lives, the files of a type code are read by a loader that stops half way through its
// file, the half read shown as its progress, until release (or Cancel): the dialog's file bar is
// then certain to show a value between 0 and 100, however fast the machine reads.
class HeldRead {
public:
    explicit HeldRead(int32_t typeCode) : typeCode_(typeCode) {
        reached_ = false;
        released_ = false;
        setLoaderFactory(typeCode_, &Reader::make);
    }
    ~HeldRead() {
        release();
        setLoaderFactory(typeCode_, nullptr);
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    bool reached() const { return reached_; }
    void release() { released_ = true; }

private:
    class Reader : public AsciiLoader {
    public:
        using AsciiLoader::AsciiLoader;
        static XYLoader* make(int32_t typeCode) { return new Reader(typeCode); }
        // Half the file, shown as the position; the hold; then the whole file as ever.
        bool readFile() override {
            open();
            std::string_view line;
            while (stream()->position() < fileSize() / 2 && stream()->next(line)) {
            }
            notePosition();
            reached_ = true;
            while (!released_ && !cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return AsciiLoader::readFile();
        }
    };

    // Global: the loader factory is a plain function.
    static inline std::atomic<bool> reached_{false};
    static inline std::atomic<bool> released_{false};
    int32_t typeCode_;
};

// A scratch data directory with the program's type table, and an owner window.
class DataLoaderDialog : public importtest::ImportRunTest {
protected:
    DataLoaderDialog() : ImportRunTest("loaderdlg") {}
    void SetUp() override {
        ImportRunTest::SetUp();
        ownerWindow_ = windowsupport::createFor(owner_, HWND_DESKTOP);
    }
    void TearDown() override {
        owner_.dialogs.deleteAll();
        WinDestroyWindow(ownerWindow_);
        ImportRunTest::TearDown();
    }
    // Starts a run of the files as the commands do after the chooser.
    LoaderDialog* start(const std::vector<std::string>& paths, bool define) {
        auto* files = new Stringcol();
        for (const std::string& p : paths) files->add(p.c_str());
        auto* dialog = new LoaderDialog(files, ownerWindow_, define, totalFileSize(*files));
        EXPECT_TRUE(dialog->start());
        owner_.dialogs.keep(dialog);
        return dialog;
    }
    bool waitClosed() {
        return pumpUntil([this] { return owner_.closed; });
    }

    Owner owner_;
    HWND ownerWindow_ = 0;
};

TEST(LargeRun, StartsAt70001BytesAndForAFileThatCannotBeOpened) {
    EXPECT_FALSE(isLargeRun(0));
    EXPECT_FALSE(isLargeRun(70000));
    EXPECT_TRUE(isLargeRun(70001));
    EXPECT_TRUE(isLargeRun(-1));
}

TEST_F(DataLoaderDialog, ReadsInItsThreadShowsProgressPausesAndDeliversAnExperiment) {
    const std::string big = columns("big.asc", 300000);
    HeldRead held(types_->fileTypeOf(big.c_str()));
    LoaderDialog* dialog = start({big}, true);
    const HWND d = dialog->window();
    WinSendDlgItemMsg(d, DID_LD_PAUSE, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !itemText(d, DID_LD_STATE).empty(); }));
    EXPECT_EQ(itemText(d, DID_LD_STATE), "Analysing file " + big + "...");
    // The bars, read at timer ticks the test gives between the dialog's own: the file bar shows
    // the read held half way, then the run goes on to its end.
    std::vector<int> totalBar;
    auto tick = [&] {
        WinSendMsg(d, WM_TIMER, MPFROMSHORT(LoaderDialog::TimerId), nullptr);
        totalBar.push_back(dialog->totalBar().percent());
    };
    ASSERT_TRUE(pumpUntil([&] {
        tick();
        return held.reached() && dialog->fileBar().percent() > 0 &&
               dialog->fileBar().percent() < 100;
    })) << "file bar "
        << dialog->fileBar().percent();
    held.release();
    ASSERT_TRUE(pumpUntil([&] {
        tick();
        return WinIsWindowEnabled(WinWindowFromID(d, DID_LD_CONTINUE)) != FALSE;
    }));
    EXPECT_EQ(importUi_.log, std::vector<std::string>{"asciiOptions: " + big});
    EXPECT_TRUE(std::is_sorted(totalBar.begin(), totalBar.end()));
    EXPECT_EQ(dialog->fileBar().percent(), 100);
    EXPECT_EQ(dialog->totalBar().percent(), 100);
    EXPECT_EQ(itemText(d, DID_LD_LOADING), "Loading completed.");
    EXPECT_NE(itemText(d, DID_LD_LOG).find("big loaded (300000 data pairs)."), std::string::npos);
    EXPECT_NE(itemText(d, DID_LD_LOG).find("big_1 loaded (300000 data pairs)."), std::string::npos);
    // Paused: nothing delivered yet, and the owner may not close.
    EXPECT_EQ(owner_.deliveries, 0);
    EXPECT_FALSE(owner_.dialogs.canCloseAll());
    press(d, DID_LD_CONTINUE);
    ASSERT_TRUE(waitClosed());
    ASSERT_NE(owner_.experiment, nullptr);
    EXPECT_TRUE(owner_.defineFirst);
    EXPECT_EQ(std::string(owner_.experiment->name.text()), dir_.file("big.expm"));
    ASSERT_EQ(owner_.experiment->count(), 2);
    EXPECT_EQ(static_cast<XYBas*>(owner_.experiment->at(1))->count(), 300000);
    EXPECT_EQ(owner_.dialogs.count(), 0);
}

TEST_F(DataLoaderDialog, ImportHandsTheDatasetsToTheOwnerWithoutPause) {
    const std::string a = columns("a.asc", 20000);
    const std::string b = columns("b.asc", 20000);
    start({a, b}, false);
    ASSERT_TRUE(waitClosed());
    // All files same (one type): one options question.
    EXPECT_EQ(importUi_.log.size(), 1u);
    EXPECT_EQ(owner_.imported,
              (std::vector<std::string>{a, dir_.file("a_1.asc"), b, dir_.file("b_1.asc")}));
}

TEST_F(DataLoaderDialog, CancelIsFinalWhereverItComes) {
    const std::string a = columns("a.asc", 200000);
    const std::string b = columns("b.asc", 200000);
    {
        // Before the thread got going: no options asked, nothing delivered.
        LoaderDialog* dialog = start({a, b}, true);
        press(dialog->window(), DID_LD_CANCEL);
        ASSERT_TRUE(waitClosed());
        EXPECT_TRUE(importUi_.log.empty());
    }
    owner_.closed = false;
    {
        // While a code is being handled (the options of the first file are up): no question
        // for the second file after it.
        LoaderDialog* dialog = start({a, b}, true);
        importUi_.optionsAnswers.push_back([dialog](AsciiLoader& loader) {
            loader.setAllFilesSame(false);
            WinSendMsg(dialog->window(), WM_COMMAND, MPFROMSHORT(DID_LD_CANCEL), nullptr);
            return true;
        });
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(importUi_.log.size(), 1u);
    }
    owner_.closed = false;
    {
        // During the load.
        LoaderDialog* dialog = start({a, b}, true);
        ASSERT_TRUE(pumpUntil([&] {
            int32_t size = 0;
            int32_t position = 0;
            uint16_t percent = 0;
            return dialog->run().progress(size, position, percent);
        }));
        press(dialog->window(), DID_LD_CANCEL);
        ASSERT_TRUE(waitClosed());
    }
    EXPECT_EQ(owner_.deliveries, 0);
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
}

TEST_F(DataLoaderDialog, CancelWithAFileDoneStillQueuedLetsTheThreadGoAndDeliversNothing) {
    const std::string a = columns("a.asc", 100000);
    const std::string b = columns("b.asc", 100000);
    LoaderDialog* dialog = start({a, b}, true);
    const HWND d = dialog->window();
    // Up to the start of the loading pass (the dialog names the file being loaded): from then on
    // the thread reads the first file without the dialog.
    ASSERT_TRUE(pumpUntil([&] { return itemText(d, DID_LD_LOADING).rfind("Loading ", 0) == 0; }));
    // Nothing is dispatched until the thread has read the first file and posted its code.
    QMSG q{};
    ASSERT_TRUE(usersupport::waitUntil([&] {
        return WinPeekMsg(hab_, &q, d, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) &&
               SHORT1FROMMP(q.mp1) == UM_LOADER_FILE_DONE;
    }));
    WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_LD_CANCEL), nullptr);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(owner_.deliveries, 0);
    EXPECT_EQ(owner_.experiment, nullptr);
}

// A window too busy to take its first message before the thread has started: the thread still
// goes in step with the dialog, each file configured once, none analysed while it is configured.
TEST_F(DataLoaderDialog, AThreadStartedBeforeTheFirstMessageStaysInStep) {
    const std::vector<std::string> files = {columns("a.asc", 10000), columns("b.asc", 10000),
                                            columns("c.asc", 10000)};
    int asked = 0;
    int handedOverMeanwhile = 0;
    HWND dialog = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        importUi_.optionsAnswers.push_back([&, this](AsciiLoader& loader) {
            loader.setAllFilesSame(false);
            // A user takes a while over the first file's options; the thread waits meanwhile.
            if (asked++ == 0) {
                DosSleep(Thread::StartDelayMs);
                QMSG q{};
                if (WinPeekMsg(hab_, &q, dialog, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) &&
                    SHORT1FROMMP(q.mp1) == UM_LOADER_CONFIGURE)
                    ++handedOverMeanwhile;
            }
            return true;
        });
    }
    dialog = start(files, false)->window();
    DosSleep(3 * Thread::StartDelayMs);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(handedOverMeanwhile, 0) << "the thread went on while the first file was configured";
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(owner_.deliveries, 1);
}

TEST_F(DataLoaderDialog, DeclinedOptionsAskWhetherToCancelAll) {
    const std::string a = columns("a.asc", 10000);
    const std::string b = columns("b.asc", 10000);
    const std::string c = columns("c.asc", 10000);
    auto decline = [](AsciiLoader& loader) {
        loader.setAllFilesSame(false);
        return false;
    };
    auto accept = [](AsciiLoader& loader) {
        loader.setAllFilesSame(false);
        return true;
    };
    {
        // No: the second file is skipped and logged, the others load.
        importUi_.optionsAnswers = {accept, decline, accept};
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        start({a, b, c}, false);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(owner_.imported,
                  (std::vector<std::string>{a, dir_.file("a_1.asc"), c, dir_.file("c_1.asc")}));
        const auto boxes = kvwin::messageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Cancel all imports?");
    }
    owner_.closed = false;
    owner_.imported.clear();
    importUi_.log.clear();
    {
        // Yes: nothing more is asked or loaded.
        importUi_.optionsAnswers = {accept, decline, accept};
        kvwin::scriptMessageBoxAnswer(MBID_YES);
        start({a, b, c}, false);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(importUi_.log.size(), 2u);
        EXPECT_TRUE(owner_.imported.empty());
    }
    owner_.closed = false;
    {
        // The only file declined: nothing to load, the dialog closes.
        importUi_.optionsAnswers = {decline};
        start({a}, true);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(owner_.experiment, nullptr);
    }
}

TEST_F(DataLoaderDialog, ReaderErrorsShowInTheDialogsThreadAndBadFilesAreLogged) {
    std::string timeDrive;
    for (int i = 1; i <= 54; ++i) timeDrive += (i == 25 ? std::string("TIMEDR ") : "h") + "\r\n";
    const std::string good = columns("good.asc", 10000);
    const std::string td = file("drive.td", timeDrive);
    const std::string garbage = file("garbage.asc", std::string("\x01\x02\xff\xfe", 4));
    const std::string plate = dir_.file("plate.plt");
    std::filesystem::copy_file(readerDataFile("columns_kinetic.plt"), plate);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    usersupport::User plateOptions(DLG_ASCENT, [](HWND o) { press(o, DID_OK); });
    LoaderDialog* dialog = start({good, td, garbage, plate}, false);
    const HWND d = dialog->window();
    WinSendDlgItemMsg(d, DID_LD_PAUSE, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return WinIsWindowEnabled(WinWindowFromID(d, DID_LD_CONTINUE)); }));
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Kalvor Error");
    EXPECT_EQ(boxes[0].text, "File " + td + ":  TIMEDR marker not found.");
    EXPECT_EQ(boxes[0].owner, d); // shown by the dialog, in the user-interface thread
    const std::string log = itemText(d, DID_LD_LOG);
    for (const char* line : {"good loaded (10000 data pairs).", "Unable to load dataset:  drive.",
                             "Unable to load dataset:  garbage.", "plate_1 loaded ("})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    press(d, DID_LD_CONTINUE);
    ASSERT_TRUE(waitClosed());
    EXPECT_GT(owner_.imported.size(), 2u + 90u);
}

} // namespace

namespace {

TEST_F(DataLoaderDialog, ARunThatLoadsNothingStaysOpenOnItsLogAndDeliversNothing) {
    // A file its reader refuses, and files it reads that give no dataset.
    readEmptyYieldFilesAsTheProgramDoes(types_->typeTablePath().text());
    std::vector<EmptyYieldFile> cases = emptyYieldFiles();
    cases.push_back({"words.asc", "words", std::string(80000, 'w') + "\n"});
    for (const EmptyYieldFile& c : cases) {
        SCOPED_TRACE(c.name);
        owner_.closed = false;
        LoaderDialog* dialog = start({file(c.name, c.bytes)}, true);
        const HWND d = dialog->window();
        ASSERT_TRUE(
            pumpUntil([&] { return WinIsWindowEnabled(WinWindowFromID(d, DID_LD_CONTINUE)); }));
        EXPECT_EQ(itemText(d, DID_LD_LOG), "Unable to load dataset:  " + c.stem + ".\n");
        // The status line tells no success.
        EXPECT_EQ(itemText(d, DID_LD_LOADING), "Unable to load any dataset.");
        EXPECT_TRUE(owner_.dialogs.canCloseAll());
        press(d, DID_LD_CONTINUE);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(owner_.deliveries, 0);
    }
}

TEST_F(DataLoaderDialog, ASmallRunShowsAReaderErrorAtOnce) {
    std::string timeDrive;
    for (int i = 1; i <= 54; ++i) timeDrive += (i == 25 ? std::string("TIMEDR ") : "h") + "\r\n";
    Stringcol files;
    files.add(columns("good.asc", 100).c_str());
    files.add(file("drive.td", timeDrive).c_str());
    TempDatacol target;
    std::ostringstream log;
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        DataLoader run(files, target, &log, types_.get());
        EXPECT_TRUE(run.run());
    }
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Kalvor Error");
    EXPECT_EQ(boxes[0].text,
              "File " + std::string(files.textAt(1)) + ":  TIMEDR marker not found.");
    EXPECT_NE(log.str().find("Unable to load dataset:  drive."), std::string::npos);
    for (int i = 0; i < target.count(); ++i) delete target.at(i);
}

} // namespace

namespace {

// While one lives, the files of a type code are read by a loader whose analysis (on the loader's
// thread) or reading runs out of memory.
class OutOfMemoryLoader {
public:
    OutOfMemoryLoader(int32_t typeCode, bool inAnalysis) : typeCode_(typeCode) {
        inAnalysis_ = inAnalysis;
        setLoaderFactory(typeCode_, &Reader::make);
    }
    ~OutOfMemoryLoader() { setLoaderFactory(typeCode_, nullptr); }
    OutOfMemoryLoader(const OutOfMemoryLoader&) = delete;
    OutOfMemoryLoader& operator=(const OutOfMemoryLoader&) = delete;

private:
    class Reader : public AsciiLoader {
    public:
        using AsciiLoader::AsciiLoader;
        static XYLoader* make(int32_t typeCode) { return new Reader(typeCode); }
        void analyse() override {
            if (inAnalysis_) throw std::bad_alloc();
            AsciiLoader::analyse();
        }
        bool readFile() override { throw std::bad_alloc(); }
    };

    // Global: the loader factory is a plain function.
    static inline std::atomic<bool> inAnalysis_{false};
    int32_t typeCode_;
};

// A large run whose work runs out of memory on the loader's thread, in the analysis or in the
// reading: the run ends, its log tells the file that memory could not hold in the program's
// words, and the dialog stays open on it with nothing delivered.
TEST_F(DataLoaderDialog, ARunThatRunsOutOfMemoryOnItsThreadEndsAndSaysSo) {
    for (const bool inAnalysis : {true, false}) {
        SCOPED_TRACE(inAnalysis ? "analysis" : "reading");
        owner_.closed = false;
        const std::string big = columns("big.asc", 20000);
        const OutOfMemoryLoader failing(types_->fileTypeOf(big.c_str()), inAnalysis);
        LoaderDialog* dialog = start({big}, true);
        const HWND d = dialog->window();
        ASSERT_TRUE(pumpUntil(
            [&] { return WinIsWindowEnabled(WinWindowFromID(d, DID_LD_CONTINUE)) != FALSE; }));
        EXPECT_FALSE(dialog->threadRunning());
        EXPECT_EQ(itemText(d, DID_LD_LOG),
                  std::string("Unable to load dataset:  big.  ") + NotEnoughMemory + "\n");
        press(d, DID_LD_CONTINUE);
        ASSERT_TRUE(waitClosed());
        EXPECT_EQ(owner_.deliveries, 0);
    }
}

} // namespace
