/*
 * Runs the Define and Import commands against a Receiver window that stands for the main window.
 * SetUp writes a file-type table with "csv" added and used into a scratch directory and installs
 * it as the import types. User scripts answer the file chooser and the ASCII options dialog, and
 * on-screen checks are made from other threads where the number or timing of dialogs is itself the
 * point. Each test then checks what reached the Receiver by UM_OPEN_EXPERIMENT or
 * UM_IMPORT_DATASETS, and the message boxes recorded. One test on its own checks
 * importFailureReport, which turns a run's log into the text of its box.
 */
#include "import/ui/importcommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/stringcol.h"
#include "import/filetypes.h"
#include "import/ftypeedits.h"
#include "import/loadtypes.h"
#include "import/tests/readerdata.h"
#include "import/ui/windowimportui.h"
#include "platform/headless.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/kvfiledialog.h"
#include "pmframe/pmwinbase.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/importui.h"
#include "resources/kalvormsgs.h"

using usersupport::press;

namespace {

using usersupport::User;

// The main window's part in a Define: it answers whether a name is free and takes the
// experiment (or, for an Import, the datasets).
class Receiver : public PmWinBase {
public:
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        // Every name is answered as free.
        if (msg == UM_IS_NAME_FREE) return MRFROMLONG(1);
        if (msg == UM_OPEN_EXPERIMENT) {
            // The experiment is taken over by the Receiver; a non-null mp2 marks it as coming with
            // a rename.
            experiment.reset(static_cast<Experiment*>(mp1));
            define = mp2 != nullptr;
            return MRFROMLONG(1);
        }
        if (msg == UM_IMPORT_DATASETS) {
            // Only the names are kept: each dataset is deleted here, and the collection itself is
            // not.
            auto* datasets = static_cast<Collection*>(mp1);
            for (int i = 0; i < datasets->count(); ++i) {
                imported.emplace_back(static_cast<XYBas*>(datasets->at(i))->name.text());
                delete datasets->at(i);
            }
            return MRFROMLONG(1);
        }
        return PmWinBase::windowProc(msg, mp1, mp2);
    }
    std::unique_ptr<Experiment> experiment;
    bool define = false;
    std::vector<std::string> imported;
};

// A data directory with the program's table beside it, CSV added and used.
class ImportCommands : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ensureCoreStartup();
        kvwin::clearMessageBoxes();
        types_ = std::make_unique<LoadTypes>((dir_.path().string() + "/kalvor").c_str(),
                                             (dir_.path().string() + "/").c_str());
        FTypeList table(types_->typeTablePath().text());
        // "csv" is added with use on, so the chooser offers the directory's .csv files.
        ftypeedits::add(table, "csv", true);
        table.writeFile(types_->typeTablePath().text());
        setImportFileTypes(types_.get());
        receiverWindow_ = windowsupport::createFor(receiver_, HWND_DESKTOP);
    }
    void TearDown() override {
        setImportFileTypes(nullptr);
        // The file-type list is reset, so the next test starts without this one's types.
        dftList() = DFTList();
        WindowTest::TearDown();
    }
    // Runs the command while the user takes every file of the directory and OKs the options
    // (when its reader asks for them).
    void runWithAllFiles(LoaderDialog* (*command)(HWND), bool optionsAsked = true) {
        User chooser(KvFileDialog::TemplateId, [](HWND d) {
            press(d, KvFileDialog::AllFilesId);
            press(d, DID_OK);
        });
        // The options User exists only when the reader asks for options, and ends with the
        // chooser's when the function returns.
        std::optional<User> options;
        if (optionsAsked) options.emplace(DLG_ASCII, [](HWND d) { press(d, DID_OK); });
        command(receiverWindow_);
    }

    ScratchDir dir_{"importcommands"};
    std::unique_ptr<LoadTypes> types_;
    WindowImportUi windows_;
    ScopedImportUi installed_{windows_};
    Receiver receiver_;
    HWND receiverWindow_ = 0;
};

TEST_F(ImportCommands, DefineMakesAnExperimentOfTheChosenFile) {
    std::filesystem::copy_file(readerDataFile("labelled_comma.csv"),
                               dir_.file("labelled_comma.csv"));
    runWithAllFiles(defineExperiment);
    ASSERT_NE(receiver_.experiment, nullptr);
    // The name is free, so the experiment comes without the rename flag.
    EXPECT_FALSE(receiver_.define);
    EXPECT_EQ(std::string(receiver_.experiment->name.text()), dir_.file("labelled_comma.expm"));
    ASSERT_EQ(receiver_.experiment->count(), 2);
    EXPECT_EQ(std::string(static_cast<XYBas*>(receiver_.experiment->at(1))->name.text()),
              dir_.file("labelled_comma_1.csv"));
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
}

TEST_F(ImportCommands, ANameOnDiskIsRenamedFirstAndFailuresAreShownInOneBox) {
    std::filesystem::copy_file(readerDataFile("labelled_comma.csv"),
                               dir_.file("labelled_comma.csv"));
    // The Receiver answers every name as free; it is this .expm already on disk that brings the
    // rename flag.
    writeWholeFile(dir_.file("labelled_comma.expm"), "earlier");
    writeWholeFile(dir_.file("zz.csv"), "no numbers here\n");
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    runWithAllFiles(defineExperiment);
    ASSERT_NE(receiver_.experiment, nullptr);
    EXPECT_TRUE(receiver_.define); // the user renames it before it opens
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("labelled_comma loaded ("), std::string::npos);
    EXPECT_NE(boxes[0].text.find("Unable to load dataset:  zz."), std::string::npos);
}

// A table of file types that is there but cannot be read (here a directory at its name) would
// leave the selector without an extension, and so without a file, and nothing said: a box says
// why, and no selector opens.
TEST_F(ImportCommands, ATableThatCannotBeReadIsToldBeforeAnyFileIsChosen) {
    const std::string table = types_->typeTablePath().text();
    std::filesystem::remove(table);
    std::filesystem::create_directories(table);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    std::atomic<bool> ended{false}, chooserShown{false};
    // The chooser is watched from another thread, because defineExperiment blocks this one. If the
    // chooser does show, it is cancelled so the command can return.
    std::thread user([&] {
        usersupport::waitUntil([&] {
            const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
            if (active && WinQueryWindowUShort(active, QWS_ID) == KvFileDialog::TemplateId) {
                chooserShown = true;
                press(active, DID_CANCEL);
            }
            return ended || chooserShown;
        });
    });
    defineExperiment(receiverWindow_);
    // ended stops the watcher once the command has returned without a chooser.
    ended = true;
    user.join();
    EXPECT_FALSE(chooserShown);
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to read file " + table + ".");
    EXPECT_EQ(receiver_.experiment, nullptr);
}

TEST_F(ImportCommands, AFileThatYieldsNoDatasetIsShownInABox) {
    readEmptyYieldFilesAsTheProgramDoes(types_->typeTablePath().text());
    for (const EmptyYieldFile& f : emptyYieldFiles()) {
        for (auto* command : {defineExperiment, importDataFiles}) {
            SCOPED_TRACE(f.name);
            writeWholeFile(dir_.file(f.name), f.bytes);
            kvwin::clearMessageBoxes();
            kvwin::scriptMessageBoxAnswer(MBID_OK);
            // The raw Vrq reader has no options.
            runWithAllFiles(command, !f.name.ends_with(".rw2"));
            // The file is removed, so the next case's chooser finds only its own file.
            std::filesystem::remove(dir_.file(f.name));
            EXPECT_EQ(receiver_.experiment, nullptr);
            EXPECT_TRUE(receiver_.imported.empty());
            const auto boxes = kvwin::messageBoxesShown();
            ASSERT_EQ(boxes.size(), 1u);
            // The box names the file by its stem.
            EXPECT_EQ(boxes[0].text, "Unable to load dataset:  " + f.stem + ".");
        }
    }
}

TEST_F(ImportCommands, ImportHandsTheDatasetsToTheWindowAndCancelDoesNothing) {
    std::filesystem::copy_file(readerDataFile("labelled_comma.csv"),
                               dir_.file("labelled_comma.csv"));
    runWithAllFiles(importDataFiles);
    EXPECT_EQ(receiver_.imported, (std::vector<std::string>{dir_.file("labelled_comma.csv"),
                                                            dir_.file("labelled_comma_1.csv")}));
    receiver_.imported.clear();
    {
        // A cancelled chooser runs no reader, so nothing reaches the Receiver and no box is shown.
        User chooser(KvFileDialog::TemplateId, [](HWND d) { press(d, DID_CANCEL); });
        importDataFiles(receiverWindow_);
    }
    EXPECT_TRUE(receiver_.imported.empty());
    EXPECT_TRUE(kvwin::messageBoxesShown().empty());
}

// The items of a list box of a dialog.
std::vector<std::string> listItems(HWND dialog, ULONG id) {
    std::vector<std::string> items;
    const HWND list = WinWindowFromID(dialog, id);
    const LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < n; ++i) {
        // Item texts longer than 255 characters are cut to fit the buffer.
        char text[256] = {};
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), text);
        items.emplace_back(text);
    }
    return items;
}

TEST_F(ImportCommands, AnExtensionNotUsedIsLeftOutOfTheChooser) {
    writeWholeFile(dir_.file("plate.plt"), "x");
    writeWholeFile(dir_.file("data.csv"), "x");
    {
        FTypeList table(types_->typeTablePath().text());
        const int plt = ftypeedits::find(table, "PLT");
        ASSERT_GE(plt, 0);
        // PLT is stored with use off, so only data.csv should be offered.
        ftypeedits::store(table, plt, "PLT", false);
        table.writeFile(types_->typeTablePath().text());
    }
    std::vector<std::string> offered;
    {
        User chooser(KvFileDialog::TemplateId, [&offered](HWND d) {
            // The wait holds until the chooser's file list has been filled before it is read.
            usersupport::waitUntil([d] { return !listItems(d, KvFileDialog::FilesId).empty(); });
            offered = listItems(d, KvFileDialog::FilesId);
            press(d, DID_CANCEL);
        });
        importDataFiles(receiverWindow_);
    }
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_NE(offered[0].find("data.csv"), std::string::npos);
}

TEST_F(ImportCommands, ThreeFilesOfOneKindAskTheirOptionsOnce) {
    for (const char* name : {"one.asc", "two.asc", "three.asc"})
        std::filesystem::copy_file(readerDataFile("tabs.txt"), dir_.file(name));
    // The user OKs every options dialog that comes up ("All files same" as the dialog shows it).
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::thread user([&] {
        while (!done.load()) {
            // The 50 ms limit lets the loop see done between looks.
            const HWND d = usersupport::waitForDialog(DLG_ASCII, std::chrono::milliseconds(50));
            if (!d) continue;
            ++asked;
            press(d, DID_OK);
            // The wait lasts until the dialog is gone or hidden, so one dialog is not counted
            // twice.
            usersupport::waitUntil([d] { return !WinIsWindow(0, d) || !WinIsWindowVisible(d); });
        }
    });
    {
        User chooser(KvFileDialog::TemplateId, [](HWND d) {
            press(d, KvFileDialog::AllFilesId);
            press(d, DID_OK);
        });
        importDataFiles(receiverWindow_);
    }
    done = true;
    user.join();
    // Three files of one kind ask for their options once.
    EXPECT_EQ(asked.load(), 1);
    // tabs.txt holds three columns: two datasets of each file.
    EXPECT_EQ(receiver_.imported.size(), 6u);
}

// The report of a run that did not load everything: a short run's lines as they are; a long one's
// (a box of 304 lines passed the screen) as how many datasets were loaded, then the lines of what
// was not loaded.
TEST(ImportFailureReport, ALongRunIsToldAsTheCountLoadedAndWhatWasNot) {
    auto lines = [](int loaded, const std::vector<std::string>& failed) {
        std::string log;
        for (int i = 0; i < loaded; ++i)
            log += "d" + std::to_string(i) + " loaded (8 data pairs).\n";
        for (const std::string& f : failed) log += f + "\n";
        return log;
    };
    const std::string bad = "Unable to load dataset:  bad.";
    const std::string cancelled = "Import of c.txt cancelled.";
    std::string manyBad;
    // 21 failure lines joined by 20 newlines, with no newline at the end.
    for (int i = 0; i < 21; ++i) manyBad += bad + (i < 20 ? "\n" : "");
    std::vector<std::string> plate{"Unable to load dataset:  plate."};
    for (int i = 1; i < 96; ++i)
        plate.push_back("Unable to load dataset:  plate_" + std::to_string(i) + ".");
    struct Case {
        std::string log;
        std::string report;
    };
    const Case cases[] = {
        {lines(1, {bad}), "d0 loaded (8 data pairs).\n" + bad},
        {lines(19, {bad}), lines(19, {bad}).substr(0, lines(19, {bad}).size() - 1)},
        {lines(20, {bad}), "20 datasets loaded.\n" + bad},
        {lines(303, {cancelled, bad}), "303 datasets loaded.\n" + cancelled + "\n" + bad},
        {lines(1, std::vector<std::string>(20, bad)),
         "1 dataset loaded.\n" + manyBad.substr(0, manyBad.size() - bad.size() - 1)},
        {lines(0, std::vector<std::string>(21, bad)), "No dataset loaded.\n" + manyBad},
        // The 96 datasets of a plate file none of which loaded take one line; a file whose name
        // only begins like the plate's is another.
        {lines(30, plate) + "Unable to load dataset:  plate_b.\n",
         "30 datasets loaded.\nUnable to load 96 datasets:  plate to plate_95.\n"
         "Unable to load dataset:  plate_b."},
    };
    // The log is printed with any case that fails.
    for (const Case& c : cases) EXPECT_EQ(importFailureReport(c.log), c.report) << c.log;
}

// Twenty-five files of one kind and one that fails, through Define and Import: one box, which
// says how many datasets were loaded and names the file that was not.
TEST_F(ImportCommands, AManyFileRunWithAFailureReportsTheCountAndTheFailure) {
    for (int i = 0; i < 25; ++i)
        writeWholeFile(dir_.file("f" + std::to_string(i) + ".csv"), "1,2\n2,3\n3,5\n");
    writeWholeFile(dir_.file("zz.csv"), "no numbers here\n");
    for (auto* command : {defineExperiment, importDataFiles}) {
        kvwin::clearMessageBoxes();
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        std::atomic<bool> done{false};
        std::thread user([&] {
            while (!done.load()) {
                const HWND d = usersupport::waitForDialog(DLG_ASCII, std::chrono::milliseconds(50));
                if (!d) continue;
                press(d, DID_OK);
                usersupport::waitUntil(
                    [d] { return !WinIsWindow(0, d) || !WinIsWindowVisible(d); });
            }
        });
        {
            User chooser(KvFileDialog::TemplateId, [](HWND d) {
                press(d, KvFileDialog::AllFilesId);
                press(d, DID_OK);
            });
            command(receiverWindow_);
        }
        done = true;
        user.join();
        const auto boxes = kvwin::messageBoxesShown();
        ASSERT_EQ(boxes.size(), 1u);
        // 25 loaded plus one failure makes 26 lines, more than 20, so the box gives the count and
        // then the failure.
        EXPECT_EQ(boxes[0].text, "25 datasets loaded.\nUnable to load dataset:  zz.");
    }
    // The experiment comes from the Define and the 25 names from the Import.
    ASSERT_NE(receiver_.experiment, nullptr);
    EXPECT_EQ(receiver_.experiment->count(), 25);
    EXPECT_EQ(receiver_.imported.size(), 25u);
}

} // namespace
