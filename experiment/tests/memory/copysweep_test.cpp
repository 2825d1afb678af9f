// Works that copy what they write, running out of memory at any one of their allocations, on any
// of their threads (tools/systemedge fails the n-th, in a probe of their own, kv_copyprobe): the
// program lives on, the file is the old version or the whole new one with nothing beside it, and a
// work that failed says that memory ran out. A copy of data that could not be made is never taken
// for the data. Every position of the first hundred is tried, then positions spread over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/experiment.h"
#include "foundation/foundationclasses.h"
#include "foundation/tests/allocationsweep.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/typedarrays.h"
#include "foundation/unfinishedsave.h"
#include "graphics/graphicsclasses.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/systemobj.h"
#include "shell/kalvinis.h"
#include "shell/shellclasses.h"

namespace {

// How many allocations the work makes with none failing (KALVOR_ALLOCATION_COUNT).
long allocationsOf(const std::vector<std::string>& arguments, const std::string& countFile) {
    systemedge::Run run;
    const long count = allocationsweep::countedAllocations(arguments, countFile, false, run);
    EXPECT_EQ(run.ending.signal, 0) << run.said;
    EXPECT_EQ(run.ending.status, 0) << run.said;
    return count;
}

std::string countFileIn(const ::TempDir& place) {
    return place.path("count");
}

// Puts the file's bytes back and takes away what else the last run left beside it.
void restore(const std::filesystem::path& directory, const std::string& file,
             const std::string& bytes) {
    for (const std::string& name : namesIn(directory)) std::filesystem::remove(directory / name);
    markedfile::writeBytes(file, bytes);
}

// Ten datasets of 300 points, each with values of its own.
void writeExperiment(const std::string& path) {
    Experiment e;
    e.name = path.c_str();
    constexpr int Points = 300;
    std::vector<double> x(Points), y(Points);
    for (int i = 0; i < 10; ++i) {
        auto* d = new DataObject();
        d->name = ("set " + std::to_string(i)).c_str();
        for (int k = 0; k < Points; ++k) {
            x[k] = k * 0.5;
            y[k] = 1000.0 * i + k;
        }
        d->xArray = DoubleArray(Points, x.data());
        d->yArray = DoubleArray(Points, y.data());
        d->updateRange();
        e.insert(d);
    }
    ASSERT_TRUE(e.saveFile());
}

// A store of three settings, as an earlier run of the program saved it.
void writeOldSettings(const std::string& path) {
    SystemObj store(path.c_str());
    DoubleArray first(100);
    first.fill(1.5);
    DoubleArray second(10);
    second.fill(-3.0);
    const std::string bytes(40, 'a');
    ASSERT_TRUE(store.put(1, first));
    ASSERT_TRUE(store.put(2, second));
    ASSERT_TRUE(store.putBytes(3, bytes.data(), static_cast<int32_t>(bytes.size())));
    ASSERT_TRUE(store.save());
}

// What the probe's change makes of the old store: keys 1 and 3 kept, 2 replaced by 500 elements
// of 2.5, 7 added with 3000 elements, 8 with 700 bytes.
void expectNewSettings(const std::string& path) {
    const SystemObj store(path.c_str());
    ASSERT_EQ(store.origin(), SystemObj::Origin::Loaded);
    const auto sizeOf = [&](int32_t key) {
        const std::unique_ptr<BaseObj> object = store.get(key);
        const auto* array = dynamic_cast<const DoubleArray*>(object.get());
        return array ? array->count() : -1;
    };
    EXPECT_EQ(sizeOf(1), 100);
    EXPECT_EQ(sizeOf(2), 500);
    EXPECT_EQ(sizeOf(7), 3000);
    EXPECT_EQ(store.byteCount(3), 40);
    EXPECT_EQ(store.byteCount(8), 700);
}

// The main window's rectangle after the probe's move (appquit).
constexpr WindowRect RectAtQuit{20, 30, 620, 430};

// The old store with what the program's application adds to it at its first run (its record,
// the colour tables) beside its settings.
void writeOldSettingsWithRecord(const std::string& path) {
    writeOldSettings(path);
    const systemedge::Run run = systemedge::probe(::geteuid(), ::getegid(), {}, {"appstart", path},
                                                  {{"KALVOR_FAIL_ALLOCATION", "0"}});
    ASSERT_EQ(run.ending.signal, 0) << run.said;
    ASSERT_EQ(run.ending.status, 0) << run.said;
    ASSERT_TRUE(SystemObj(path.c_str()).get(KalvInis::SettingsKey)) << run.said;
}

// What the application's Quit makes of that store: the record with the new rectangle, the
// settings beside it as they were.
void expectNewRecord(const std::string& path) {
    const SystemObj store(path.c_str());
    ASSERT_EQ(store.origin(), SystemObj::Origin::Loaded);
    const std::unique_ptr<BaseObj> object = store.get(KalvInis::SettingsKey);
    const auto* record = dynamic_cast<const KalvInis*>(object.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mainRect, RectAtQuit);
    const std::unique_ptr<BaseObj> first = store.get(1);
    const auto* array = dynamic_cast<const DoubleArray*>(first.get());
    EXPECT_EQ(array ? array->count() : -1, 100);
    EXPECT_EQ(store.byteCount(3), 40);
}

class CopySweep : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
        registerFoundationClasses();
        registerCoreClasses();
        registerLibraryClasses();
        registerShellClasses();
        registerGraphicsClasses();
    }
};

} // namespace

// The settings store read as the program starts, failing any one allocation: the file is read
// whole, or the store starts empty saying that memory ran out, never that the file is damaged
// (which the next save would set aside and save over); the file stays as it is.
TEST_F(CopySweep, ASettingsFileReadShortOfMemoryIsNeverDamaged) {
    const ::TempDir place("kv_copysweep");
    const std::filesystem::path home = std::filesystem::path(place.path("home"));
    std::filesystem::create_directory(home);
    const std::string file = (home / "prog.ini").string();
    writeOldSettings(file);
    const std::string old = markedfile::bytesOf(file);
    const std::vector<std::string> opening{"open", file};
    const long total = allocationsOf(opening, countFileIn(place));
    ASSERT_GT(total, 5);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        const systemedge::Run run = allocationsweep::failingAt(position, opening);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        EXPECT_EQ(run.said.find("damaged"), std::string::npos) << run.said;
        EXPECT_EQ(run.said.find("could not be read"), std::string::npos) << run.said;
        if (run.ending.status != 0) {
            EXPECT_NE(run.said.find("memory"), std::string::npos) << run.said;
        }
        EXPECT_EQ(markedfile::bytesOf(file), old);
        EXPECT_EQ(namesIn(home), std::vector<std::string>{"prog.ini"}) << run.said;
    }
}

// Export Data of a ten-dataset experiment into a file that holds an earlier export: failing any
// one allocation of the experiment's copy or of the export on its thread, the export writes the
// file whole, every dataset's columns in it, or says that memory ran out with the earlier export
// as it was and nothing beside it.
TEST_F(CopySweep, ExportDataWritesEveryDatasetOrSaysMemoryRanOut) {
    const ::TempDir place("kv_copysweep");
    const std::string experiment = place.path("ten.expm");
    writeExperiment(experiment);
    const std::filesystem::path out = std::filesystem::path(place.path("out"));
    std::filesystem::create_directory(out);
    const std::string file = (out / "ten.asc").string();
    const std::string old = "an earlier export\n";
    const std::vector<std::string> exporting{"export", experiment, file};
    markedfile::writeBytes(file, old);
    const long total = allocationsOf(exporting, countFileIn(place));
    const std::string whole = markedfile::bytesOf(file);
    ASSERT_GT(total, 100);
    ASSERT_NE(whole.find("set 9"), std::string::npos);
    ASSERT_NE(whole.find("9299"), std::string::npos);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        restore(out, file, old);
        const systemedge::Run run = allocationsweep::failingAt(position, exporting);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
        const std::string now = markedfile::bytesOf(file);
        if (run.ending.status == 0) {
            EXPECT_EQ(now.size(), whole.size());
            EXPECT_TRUE(now == whole) << "a file of " << now.size() << " bytes told as written";
        } else {
            EXPECT_NE(run.said.find("Unable to write file " + file + "."), std::string::npos)
                << run.said;
            EXPECT_NE(run.said.find(NotEnoughMemory), std::string::npos) << run.said;
            EXPECT_EQ(now, old);
        }
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"ten.asc"}) << run.said;
    }
}

// The settings' save, which reads the file again and puts the store's changes over what it
// holds: failing any one allocation, the file is the old store or the whole new one (never one
// with a setting missing or of another size), nothing beside it (no damaged file's copy), and a
// refused save says that memory ran out. At Quit, the application's end saves the same way: the
// process ends by itself every time, and a refusal is told in a box. So too for the program's own
// application quit with its main window moved: the close, the main window's and the message
// queue's destruction and the application's end, which makes the settings record, never end the
// process (std::bad_alloc out of their destructors did), and a record not stored is told.
TEST_F(CopySweep, TheSettingsAreSavedWholeOrLeftAsTheyWere) {
    struct Work {
        const char* name;
        void (*writeOld)(const std::string&);
        void (*expectNew)(const std::string&);
    };
    for (const Work& work : {Work{"settings", writeOldSettings, expectNewSettings},
                             Work{"quit", writeOldSettings, expectNewSettings},
                             Work{"appquit", writeOldSettingsWithRecord, expectNewRecord}}) {
        SCOPED_TRACE(work.name);
        const bool atQuit = std::string(work.name) != "settings";
        const ::TempDir place("kv_copysweep");
        const std::filesystem::path home = std::filesystem::path(place.path("home"));
        std::filesystem::create_directory(home);
        const std::string file = (home / "prog.ini").string();
        work.writeOld(file);
        const std::string old = markedfile::bytesOf(file);
        const std::vector<std::string> saving{work.name, file};
        const long total = allocationsOf(saving, countFileIn(place));
        const std::string whole = markedfile::bytesOf(file);
        ASSERT_NE(whole, old);
        work.expectNew(file);
        const std::vector<std::string> names = namesIn(home);
        ASSERT_GT(total, 20);
        for (const long position : allocationsweep::positionsOf(total)) {
            SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
            restore(home, file, old);
            const systemedge::Run run = allocationsweep::failingAt(position, saving);
            ASSERT_EQ(run.ending.signal, 0) << run.said;
            ASSERT_TRUE(run.ending.status == 0 || (!atQuit && run.ending.status == 1)) << run.said;
            const std::string now = markedfile::bytesOf(file);
            EXPECT_TRUE(now == old || now == whole) << now.size() << " bytes: " << run.said;
            if (now == old || run.ending.status == 1) {
                EXPECT_NE(run.said.find(NotEnoughMemory), std::string::npos) << run.said;
            }
            if (!atQuit) {
                EXPECT_EQ(run.ending.status == 0, now == whole) << run.said;
            }
            EXPECT_EQ(namesIn(home), names) << run.said;
        }
    }
}

// An experiment window's plot whose drawing thread cannot have the memory for its points (every
// allocation of 8 MB or more off the main thread fails; the pass of 400,000 points wants more)
// says so in a box, once however often the window is painted again, and on its status line;
// with the memory, the same plot is drawn without a word.
TEST_F(CopySweep, APlotWithoutTheMemoryForItsPointsSaysSo) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const std::string told = "The datasets could not be drawn: there is not enough memory.  Close "
                             "other experiments or programs, then try again.";
    const systemedge::Run refused = allocationsweep::failingAt(
        0, {"plot", "400000"}, false,
        {{"KALVOR_HEADLESS", "1"}, {"KALVOR_FAIL_ALLOCATIONS_FROM", "8000000"}});
    ASSERT_EQ(refused.ending.status, 0) << refused.said;
    EXPECT_EQ(refused.said, "box: " + told + "\nstatus: " + told + "\n");
    const systemedge::Run drawn =
        allocationsweep::failingAt(0, {"plot", "400000"}, false, {{"KALVOR_HEADLESS", "1"}});
    ASSERT_EQ(drawn.ending.status, 0) << drawn.said;
    EXPECT_EQ(drawn.said, "status: Ready\n");
}

// A refresh of an experiment window's plot running out of memory at any one of the allocations
// of its threads (the refresh's, then the drawing's): the window goes on (a drawing that fails
// gives its presentation space back, which the window's paints wait for), and the plot shows the
// dataset again or a box says that memory ran out.
TEST_F(CopySweep, ARefreshThatRunsOutOfMemorySaysSo) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const std::vector<std::string> refresh{"refresh", "20000"};
    const std::map<std::string, std::string> headless{{"KALVOR_HEADLESS", "1"}};
    const systemedge::Run clean = allocationsweep::failingAt(0, refresh, true, headless);
    ASSERT_EQ(clean.ending.status, 0) << clean.said;
    ASSERT_NE(clean.said.find("shown 1\n"), std::string::npos) << clean.said;
    const std::size_t counted = clean.said.rfind("counted ");
    ASSERT_NE(counted, std::string::npos) << clean.said;
    const long total = std::stol(clean.said.substr(counted + 8));
    ASSERT_GT(total, 0);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        const systemedge::Run run = allocationsweep::failingAt(position, refresh, true, headless);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_EQ(run.ending.status, 0) << run.said;
        if (run.said.find("shown 1\n") == std::string::npos) {
            EXPECT_NE(run.said.find("box: " + std::string(NotEnoughMemory) + "\n"),
                      std::string::npos)
                << run.said;
        }
    }
}
