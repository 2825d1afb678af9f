#include "core/experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/coreui.h"
#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/recordbytes.h"
#include "foundation/fileheader.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "foundation/tabletext.h"
#include "foundation/tests/childprocess.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/writefailure.h"
#include "foundation/unfinishedsave.h"
#include "platform/pmdos.h"

namespace {

class ExperimentTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreStartup(); }

    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    ScratchDir dir{"experiment"};

    // An experiment with two datasets that use most of what a file can hold.
    std::unique_ptr<Experiment> sample(const std::string& path) {
        auto e = std::make_unique<Experiment>();
        e->name = path.c_str();
        e->description = "Two runs";
        e->variableName = "Concentration";
        e->maxCycles = 321;
        e->epsilon = 1e-7;
        e->pValue = 0.99;
        e->useEpsilon = 1;
        e->windowRect = {10, 20, 630, 470};
        DataObject* a = makeDataset("c:\\data\\run1.td", {0, 1, 2, 3, 4}, {1, 3, 5, 7, 9.5});
        a->variable = 0.5;
        a->headerLines.add("TIMEDR");
        a->headerLines.add("#DATA");
        const double errors[] = {0.1, 0.2, 0.3, 0.4, 0.5};
        DoubleArray yErrors(5, errors);
        a->setErrors(nullptr, &yErrors);
        a->omitted.addRange(1.5f, 2.5f);
        a->models.selectOrAdd("Decay", "A*exp(-k*x) + C");
        Equation& decay = *a->currentModel();
        decay.findParam("k")->setConstraint(EqnParam::Between, 0.0, 5.0);
        decay.findParam("A")->value = 12.5;
        decay.iterations = 17;
        decay.chiSquare = 0.125;
        decay.setFitted(true);
        e->insert(a);
        DataObject* b = makeDataset("run2", {0, 2, 4}, {2, 4, 6});
        b->variable = 1.5;
        e->insert(b);
        e->selection = Bitlist(8);
        e->selection.set(1, true);
        e->sortKey = -2;
        e->modified = 1;
        return e;
    }
};

// An old parameter record (tag 1021).
void oldParam(RecordBytes& r, const std::string& name, float value) {
    r.u16(1021).oldText(name).f32(value).f32(0).f32(0).byte(0).byte(0).f32(0).f32(0).f32(0).f32(0);
    r.i16(0).byte(0);
}

// An old dataset record (tag 1008) with a header line, one model of two parameters and one
// omitted range.
void oldDataset(RecordBytes& r, const std::string& name, float variable, bool shortX = false) {
    r.u16(1008).byte(0).oldText(name).oldText("old notes");
    r.u16(1011).u16(1).u16(10).u16(10).oldText("PE FLSP").byte(0);
    r.oldText("Time").oldText("Intensity");
    r.u16(4).f32(1).f32(2).f32(4).f32(8); // y
    if (shortX)
        r.u16(3).f32(0).f32(1).f32(2); // x values for fewer points than y
    else
        r.u16(4).f32(0).f32(1).f32(2).f32(3);         // x
    r.f32(0).f32(0).f32(8).f32(1);                    // x0, dx, y max, y min
    r.u16(1012).byte(0).byte(0).i16(1).i16(4).f32(0); // transform, dropped
    r.f32(variable);
    r.u16(1020).i16(0).u16(1).u16(3).u16(3);
    r.u16(1022).byte(0).oldText("Exponential Loss").oldText("stored text");
    r.f32(0).f32(3).u16(4).f32(0.5f).f32(0.001f).byte(1).i16(2).i16(3).i16(0);
    oldParam(r, "F0", 1.0f);
    oldParam(r, "Vi", 2.0f);
    r.u16(1007).u16(1).u16(2).u16(2).u16(1006).f32(1.5f).f32(2.5f).f32(0).f32(0);
    r.u16(0).u16(0);
}

std::string oldExperimentBytes(bool shortX = false) {
    RecordBytes r;
    r.u16(1005).u16(2).u16(4).u16(4);
    oldDataset(r, "A1", 0.25f, shortX);
    oldDataset(r, "A2", 0.75f);
    r.u16(0).u16(0).u16(0).u16(0);
    return r.bytes();
}

} // namespace

TEST_F(ExperimentTest, SaveLoadSaveGivesIdenticalBytes) {
    const std::string path = dir.file("run.expm");
    auto e = sample(path);
    ASSERT_TRUE(e->save());
    EXPECT_EQ(e->modified, 0);
    const std::string first = readWholeFile(path);
    ASSERT_GT(first.size(), 14u);
    EXPECT_EQ(first.substr(0, 10), std::string("Kalvor1.0\0", 10));
    int32_t id = 0;
    std::memcpy(&id, first.data() + 10, 4);
    EXPECT_EQ(id, Experiment::ClassId);

    std::unique_ptr<Experiment> loaded(Experiment::open(path.c_str(), false));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->modified, 0);
    ASSERT_EQ(loaded->count(), 2);
    const DataObject& a = *loaded->datasetAt(0);
    EXPECT_EQ(a.variable, 0.5);
    EXPECT_EQ(a.headerLines.count(), 2);
    EXPECT_EQ(a.yError(4), 0.5);
    EXPECT_EQ(a.omitted.count(), 1);
    EXPECT_STREQ(a.currentModel()->name.text(), "Decay");
    EXPECT_EQ(a.currentModel()->findParam("A")->value, 12.5);
    EXPECT_EQ(a.currentModel()->findParam("k")->constraintType, EqnParam::Between);
    EXPECT_TRUE(a.currentModel()->isFitted());
    EXPECT_EQ(a.currentModel()->dataset, &a);
    EXPECT_STREQ(loaded->datasetAt(1)->currentModel()->name.text(), "Decay");
    EXPECT_TRUE(loaded->selection.test(1));
    EXPECT_FALSE(loaded->selection.test(0));
    EXPECT_EQ(loaded->maxCycles, 321);
    EXPECT_EQ(loaded->epsilon, 1e-7);
    EXPECT_EQ(loaded->pValue, 0.99);
    EXPECT_EQ(loaded->sortKey, -2);
    EXPECT_EQ(loaded->windowRect, (WindowRect{10, 20, 630, 470}));
    ASSERT_TRUE(loaded->save());
    EXPECT_EQ(readWholeFile(path), first);
}

TEST_F(ExperimentTest, OldExperimentFileIsImportedAndNamedForANewFile) {
    const std::string path = dir.file("RUN.EXP");
    writeWholeFile(path, oldExperimentBytes());
    std::unique_ptr<Experiment> e(Experiment::open(path.c_str(), false));
    ASSERT_NE(e, nullptr) << (ui.log.empty() ? "" : ui.log.back());
    EXPECT_EQ(std::string(e->name.text()), dir.file("RUN.expm"));
    ASSERT_EQ(e->count(), 2);
    EXPECT_TRUE(e->selection.test(0));
    EXPECT_TRUE(e->selection.test(1));
    const DataObject& a = *e->datasetAt(0);
    EXPECT_STREQ(a.name.text(), "A1");
    EXPECT_EQ(a.count(), 4);
    EXPECT_EQ(a.x(3), 3.0);
    EXPECT_EQ(a.yMax, 8.0);
    EXPECT_EQ(a.variable, 0.25);
    EXPECT_STREQ(a.headerLines.textAt(0), "PE FLSP");
    EXPECT_EQ(a.omitted.count(), 1);
    int index = -1;
    const Equation* loss = a.models.findByName("Exponential Loss", index);
    ASSERT_NE(loss, nullptr);
    EXPECT_STREQ(loss->text.text(), "F0 + Vi*(1-exp(-k*x))/k");
    EXPECT_EQ(loss->findParam("Vi")->value, 2.0);

    // Saving writes the new file beside the old one, and it opens again.
    ASSERT_TRUE(e->save());
    std::unique_ptr<Experiment> again(Experiment::open(e->name.text(), false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->count(), 2);

    // A name of 9 characters or more is read as an object stream, which this is not.
    const std::string longName = dir.file("VERYLONGNAME.EXP");
    writeWholeFile(longName, oldExperimentBytes());
    EXPECT_EQ(Experiment::open(longName.c_str(), false), nullptr);
    EXPECT_EQ(ui.log.back(), "showError: Unable to read file " + longName + ".");
}

TEST_F(ExperimentTest, DamagedOldFileIsRefused) {
    const std::string good = oldExperimentBytes();
    const std::string path = dir.file("CUT.EXP");
    for (std::size_t size :
         {std::size_t{0}, std::size_t{2}, std::size_t{9}, good.size() / 2, good.size() - 9}) {
        writeWholeFile(path, good.substr(0, size));
        EXPECT_EQ(Experiment::open(path.c_str(), false), nullptr) << size;
    }
    writeWholeFile(path, oldExperimentBytes(true));
    EXPECT_EQ(Experiment::open(path.c_str(), false), nullptr);
}

// The error box names the file by its full path, also when it was asked for by a relative one.
TEST_F(ExperimentTest, UnreadableFileIsNamedByItsFullPath) {
    const std::string relative = "kalvor_nowhere/../kalvor_missing.expm";
    EXPECT_EQ(Experiment::open(relative.c_str(), false), nullptr);
    const std::string full = (std::filesystem::current_path() / "kalvor_missing.expm").string();
    EXPECT_EQ(ui.log.back(), "showError: Unable to read file " + full + ".");
}

TEST_F(ExperimentTest, FileWithoutHeaderKeepsDefaultFitSettings) {
    Experiment e;
    e.maxCycles = 5;
    e.windowRect = {1, 2, 3, 4};
    ObjMStream out;
    out.version = 10;
    out.writeObject(&e);
    std::string bytes = out.bytes();
    // Older files have no fit settings between the collection and the rectangle.
    bytes.erase(bytes.size() - 16 - 22, 22);
    const std::string path = dir.file("old.expm");
    writeWholeFile(path, bytes);
    std::unique_ptr<Experiment> back(Experiment::open(path.c_str(), false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->maxCycles, 200);
    EXPECT_EQ(back->epsilon, 1e-4);
    EXPECT_EQ(back->pValue, 0.95);
    EXPECT_EQ(back->windowRect, (WindowRect{1, 2, 3, 4}));
}

TEST_F(ExperimentTest, CorruptedFilesFailClearly) {
    const std::string path = dir.file("good.expm");
    ASSERT_TRUE(sample(path)->save());
    const std::string good = readWholeFile(path);
    const std::string bad = dir.file("bad.expm");
    int refused = 0;
    for (std::size_t size = 0; size < good.size(); size += 7) {
        writeWholeFile(bad, good.substr(0, size));
        std::unique_ptr<Experiment> e(Experiment::open(bad.c_str(), false));
        if (!e) ++refused;
        EXPECT_EQ(e, nullptr) << "cut at " << size;
    }
    for (std::size_t at = 10; at < good.size(); at += 5) {
        for (unsigned char flip : {0x01u, 0x80u, 0xFFu}) {
            std::string damaged = good;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            writeWholeFile(bad, damaged);
            std::unique_ptr<Experiment> e(Experiment::open(bad.c_str(), false));
            if (!e) continue;
            // Whatever was read whole is usable: every dataset answers its current model.
            for (int i = 0; i < e->count(); ++i)
                EXPECT_NE(e->datasetAt(i)->currentModel(), nullptr);
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(ui.log.back().rfind("showError: Unable to read file ", 0), 0u);

    // Another kind of object is not an experiment.
    Str notAnExperiment("plate");
    ObjMStream other;
    writeFileHeader(other);
    other.writeObject(&notAnExperiment);
    writeWholeFile(bad, other.bytes());
    EXPECT_EQ(Experiment::open(bad.c_str(), false), nullptr);
    EXPECT_EQ(Experiment::open(dir.file("missing.expm").c_str(), false), nullptr);
}

TEST_F(ExperimentTest, SaveQuestionFollowsTheScript) {
    const std::string path = dir.file("asked.expm");
    auto e = sample(path);

    ui.yesNoCancel = {-1};
    EXPECT_FALSE(e->querySave());
    EXPECT_EQ(ui.log.back(), "askYesNoCancel: Experiment asked has changed.  Save now?");
    EXPECT_FALSE(std::filesystem::exists(path));

    ui.yesNoCancel = {0};
    EXPECT_TRUE(e->querySave());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(e->modified, 1);

    ui.yesNoCancel = {1};
    EXPECT_TRUE(e->querySave());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(e->modified, 0);
    const std::size_t asked = ui.logged("askYesNoCancel").size();
    EXPECT_TRUE(e->querySave()); // not modified: no question
    EXPECT_EQ(ui.logged("askYesNoCancel").size(), asked);

    // Yes with a save that fails keeps the window open and the work.
    e->name = dir.file("no/such/dir/asked.expm").c_str();
    e->modified = 1;
    ui.yesNoCancel = {1};
    EXPECT_FALSE(e->querySave());
    EXPECT_EQ(e->modified, 1);
    EXPECT_EQ(ui.log.back(),
              "showError: Unable to save file " + dir.file("no/such/dir/asked.expm") + ".");

    Experiment unnamed;
    unnamed.modified = 1;
    ui.yesNoCancel = {0};
    EXPECT_TRUE(unnamed.querySave());
    EXPECT_EQ(ui.log.back(), "askYesNoCancel: Experiment <new> has changed.  Save now?");
}

// A save that fails midway (the disk full after a few bytes) answers false and keeps the mark; a
// save killed midway leaves a temporary that goes when the file is next opened. The old file
// stays whole through both.
TEST_F(ExperimentTest, ASaveFailedOrKilledMidwayLeavesTheOldFileWhole) {
    const std::string path = dir.file("kept.expm");
    auto e = sample(path);
    ASSERT_TRUE(e->save());
    const std::string before = readWholeFile(path);
    e->modified = 1;
    e->description = "changed";
    const childprocess::Ending failed = childprocess::runWithFileSizeLimit(100, false, [&] {
        const bool saved = e->save();
        return saved ? 1 : (e->modified == 1 ? 0 : 2);
    });
    EXPECT_EQ(failed.status, 0);
    EXPECT_EQ(readWholeFile(path), before);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kept.expm"});

    const childprocess::Ending killed =
        childprocess::runWithFileSizeLimit(100, true, [&] { return e->save() ? 1 : 0; });
    EXPECT_EQ(killed.signal, SIGXFSZ);
    EXPECT_EQ(readWholeFile(path), before);
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
    std::unique_ptr<Experiment> opened(Experiment::open(path.c_str(), false));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kept.expm"});
}

// An open on a thread asked to stop (a load the program's quit stops) gives up reading the file
// and answers null without a word: the file is not unreadable, and it is left as it was.
TEST_F(ExperimentTest, AnOpenOnAThreadAskedToStopAnswersNullWithoutAWord) {
    const std::string path = dir.file("stopped.expm");
    {
        // Large enough that the read does not come from the stream's first block alone.
        auto e = sample(path);
        auto* large = new DataObject();
        large->xArray = DoubleArray(250000);
        large->yArray = DoubleArray(250000);
        large->updateRange();
        e->insert(large);
        ASSERT_TRUE(e->save());
    }
    const std::string before = readWholeFile(path);
    struct Job {
        std::string path;
        std::unique_ptr<Experiment> opened;
        std::atomic<bool> done{false};
    } job{path, nullptr};
    const int tid = _beginthread(
        [](void* argument) {
            auto* j = static_cast<Job*>(argument);
            DosKillThread(currentThreadId());
            j->opened.reset(Experiment::open(j->path.c_str(), false));
            j->done = true;
        },
        nullptr, 0x32000, &job);
    ASSERT_GT(tid, 0);
    // Waited for by its flag first: a thread being joined can no longer be asked to stop.
    while (!job.done.load()) DosSleep(1);
    TID id = static_cast<TID>(tid);
    DosWaitThread(&id, DCWW_WAIT);
    EXPECT_EQ(job.opened, nullptr);
    EXPECT_TRUE(ui.log.empty()) << ui.log.front();
    EXPECT_EQ(readWholeFile(path), before);
}

// An experiment opened through a symbolic link keeps the link's name and saves into the file the
// link leads to; the link stays. A link into a missing directory fails the save with the usual
// message and keeps the work.
TEST_F(ExperimentTest, AnExperimentOpenedThroughALinkSavesWhereTheLinkLeads) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.file("real/data.expm");
    const std::string link = dir.file("link.expm");
    ASSERT_TRUE(sample(real)->save());
    std::filesystem::create_symlink("real/data.expm", link);

    std::unique_ptr<Experiment> opened(Experiment::open(link.c_str(), false));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(std::string(opened->name.text()), link);
    opened->description = "changed through the link";
    opened->modified = 1;
    ASSERT_TRUE(opened->save());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    for (const std::string& path : {link, real}) {
        std::unique_ptr<Experiment> again(Experiment::open(path.c_str(), false));
        ASSERT_NE(again, nullptr) << path;
        EXPECT_STREQ(again->description.text(), "changed through the link") << path;
    }
    EXPECT_EQ(namesIn(dir.path() / "real"), std::vector<std::string>{"data.expm"});

    const std::string lost = dir.file("lost.expm");
    std::filesystem::create_symlink("gone/data.expm", lost);
    opened->name = lost.c_str();
    opened->modified = 1;
    ui.yesNoCancel = {1};
    EXPECT_FALSE(opened->querySave());
    EXPECT_EQ(opened->modified, 1);
    EXPECT_EQ(ui.log.back(), "showError: Unable to save file " + lost + ".");
    EXPECT_TRUE(std::filesystem::is_symlink(lost));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"link.expm", "lost.expm", "real"}));
}

// Two programs saving one experiment side by side, each its own datasets, while a third reads
// it: every save answers true, and every read finds the whole file of one of them.
TEST_F(ExperimentTest, TwoProgramsSavingOneExperimentSideBySideLeaveItWhole) {
    constexpr int Saves = 40, Datasets = 200;
    const std::string path = dir.file("shared.expm");
    const auto experimentOf = [&](const std::string& writer) {
        auto e = std::make_unique<Experiment>();
        e->name = path.c_str();
        for (int i = 0; i < Datasets; ++i) {
            DataObject* d = makeDataset((writer + std::to_string(i)).c_str(), {}, {});
            std::vector<double> x(50), y(50);
            for (int k = 0; k < 50; ++k) x[k] = y[k] = k + i;
            d->xArray = DoubleArray(50, x.data());
            d->yArray = DoubleArray(50, y.data());
            d->updateRange();
            e->insert(d);
        }
        return e;
    };
    ASSERT_TRUE(experimentOf("a")->saveFile());
    std::vector<pid_t> writers;
    for (const std::string writer : {"a", "b"})
        writers.push_back(childprocess::start([&] {
            auto e = experimentOf(writer);
            int refused = 0;
            for (int k = 0; k < Saves; ++k) refused += e->saveFile() ? 0 : 1;
            return refused;
        }));
    int reads = 0, whole = 0;
    const auto wholeOfOne = [&] {
        std::unique_ptr<Experiment> read(Experiment::open(path.c_str(), true));
        if (!read || read->count() != Datasets) return false;
        const char writer = read->datasetAt(0)->name.text()[0];
        for (int i = 0; i < Datasets; ++i)
            if (read->datasetAt(i)->name.text()[0] != writer) return false;
        return true;
    };
    while (std::any_of(writers.begin(), writers.end(), childprocess::running) || reads == 0) {
        ++reads;
        whole += wholeOfOne() ? 1 : 0;
    }
    for (const pid_t writer : writers) EXPECT_EQ(childprocess::wait(writer).status, 0);
    EXPECT_EQ(whole, reads);
    EXPECT_TRUE(wholeOfOne());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shared.expm"});
    RecordProperty("reads", reads);
    RecordProperty("whole", whole);
}

TEST_F(ExperimentTest, WindowCallsGoThroughTheInterface) {
    auto* window = reinterpret_cast<ExpWindow*>(&ui);
    Experiment e;
    EXPECT_EQ(e.windowHandle(), 0u);
    e.window = window;
    ui.handles[window] = 0x1234;
    ui.rects[window] = {5, 6, 700, 800};
    EXPECT_EQ(e.windowHandle(), 0x1234u);
    e.storeWindowRect();
    EXPECT_EQ(e.windowRect, (WindowRect{5, 6, 700, 800}));
    EXPECT_EQ(e.modified, 1);
    e.name = "c:\\exp\\run.expm";
    e.readOnly = 1;
    e.updateTitle();
    EXPECT_EQ(ui.titles[window], "[C:\\EXP\\RUN.EXPM *]");

    ui.defineAnswers = {false, true};
    e.modified = 0;
    EXPECT_FALSE(e.define());
    EXPECT_EQ(e.modified, 0);
    EXPECT_TRUE(e.define());
    EXPECT_EQ(e.modified, 1);

    ui.yesNoCancel = {0};
    EXPECT_TRUE(e.querySave());
    EXPECT_EQ(ui.logged("focusWindow").size(), 1u);
}

TEST_F(ExperimentTest, OpenDialogsOpenWhatTheUserChose) {
    const std::string path = dir.file("chosen.expm");
    ASSERT_TRUE(sample(path)->save());

    ui.fileChoices.push_back({{path}, true});
    std::unique_ptr<Experiment> one(Experiment::openDialog());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->readOnly, 1);
    EXPECT_EQ(std::string(one->title().text()).front(), '[');
    EXPECT_EQ(Experiment::openDialog(), nullptr); // cancelled

    ui.fileChoices.push_back({{path, dir.file("gone.expm")}, false});
    std::unique_ptr<Collection> several(Experiment::openDialogMulti());
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->count(), 1);
    EXPECT_EQ(ui.logged("showError: Unable to read file ").size(), 1u);
}

TEST_F(ExperimentTest, ReportShowsParametersAndHeaderLines) {
    auto e = sample(dir.file("report.expm"));
    std::unique_ptr<TableText> report(e->report());
    bool parameters = false;
    bool header = false;
    for (int i = 0; i < report->count(); ++i) {
        const std::string line = report->textAt(i);
        parameters |=
            line == "---------------------------- Model Parameters --------------------------";
        header |= line == "TIMEDR";
    }
    EXPECT_TRUE(parameters);
    EXPECT_TRUE(header);
}

// A save of an experiment that fails after it marked the file (a write error while it writes into
// a file of two names): the user is told where the saved version is kept and that the next open
// finishes it, and the next open does.
// The test's own names: the tests are built together, in one unit.
namespace failedsavemessagetest {

// An experiment at path of datasets datasets of 100 points.
std::unique_ptr<Experiment> experimentOf(const std::string& path, int datasets) {
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    std::vector<double> x(100);
    for (int k = 0; k < 100; ++k) x[k] = k;
    for (int i = 0; i < datasets; ++i) {
        auto* d = new DataObject();
        d->name = ("set " + std::to_string(i)).c_str();
        d->xArray = DoubleArray(100, x.data());
        d->yArray = DoubleArray(100, x.data());
        d->updateRange();
        e->insert(d);
    }
    return e;
}

TEST(FailedSaveMessage, NamesTheCopyTheNextOpenFinishesFrom) {
    ensureCoreStartup();
    ScriptedCoreUi ui;
    ScopedCoreUi scoped{ui};
    const ScratchDir dir("failedsavemessage");
    const std::string path = dir.file("run.expm");
    const std::string second = dir.file("second.expm");
    ASSERT_TRUE(experimentOf(path, 2)->saveFile());
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const childprocess::Told told = childprocess::runTelling([&](std::string& shown) {
        const std::unique_ptr<Experiment> changed = experimentOf(path, 5);
        changed->modified = 1;
        ui.yesNoCancel = {1};
        writefailure::failWritesAfterBlock(2);
        const bool saved = changed->querySave();
        shown = ui.log.empty() ? "" : ui.log.back();
        return saved ? 1 : 0;
    });
    ASSERT_EQ(told.ending.status, 0);
    const std::string copy =
        writefailure::copyNamedIn(told.text, "showError: Unable to save file " + path + ".");
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
    // The next open, through either name, finds the version the save was writing.
    const std::unique_ptr<Experiment> opened(Experiment::open(second.c_str(), false));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->count(), 5);
    EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
}

// A save that ran out of memory says so, without the advice for a damaged file (another name):
// the same save may land once memory is free.
TEST(FailedSaveMessage, ASaveOutOfMemorySaysSo) {
    EXPECT_EQ(
        std::string(
            Experiment::saveFailedText(Str("/lab/run.expm"), false, "", NotEnoughMemory).text()),
        std::string("Unable to save file /lab/run.expm.  ") + NotEnoughMemory);
}

} // namespace failedsavemessagetest
