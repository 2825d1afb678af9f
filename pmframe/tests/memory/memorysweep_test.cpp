// A save and an open that run out of memory at any one of their allocations, on any of their
// threads (tools/systemedge fails the n-th, in a probe of their own, kv_memprobe): the program
// lives on, and answers that the work failed for want of memory; the file is as it was, or new,
// or marked with its copy named, and the next open finds it whole. Every position of the first
// hundred is tried, then positions spread over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/experiment.h"
#include "foundation/fileheader.h"
#include "foundation/foundationclasses.h"
#include "foundation/tests/allocationsweep.h"
#include "foundation/tests/dirnames.h"
#include "foundation/tests/markedfile.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"

namespace {

// How many allocations the work makes with none failing (KALVOR_ALLOCATION_COUNT).
long allocationsOf(const std::vector<std::string>& arguments, bool offMain,
                   const std::string& countFile) {
    systemedge::Run run;
    const long count = allocationsweep::countedAllocations(arguments, countFile, offMain, run);
    EXPECT_EQ(run.ending.status, 0) << run.said;
    return count;
}

// An experiment whose datasets carry the version in their names and values.
std::unique_ptr<Experiment> versionOf(const std::string& path, int version) {
    auto e = std::make_unique<Experiment>();
    e->name = path.c_str();
    constexpr int Points = 200;
    std::vector<double> x(Points), y(Points);
    for (int i = 0; i < 24 * version; ++i) {
        auto* d = new DataObject();
        d->name = ("v" + std::to_string(version) + " " + std::to_string(i)).c_str();
        for (int k = 0; k < Points; ++k) x[k] = y[k] = version * 1000.0 + k;
        d->xArray = DoubleArray(Points, x.data());
        d->yArray = DoubleArray(Points, y.data());
        d->updateRange();
        e->insert(d);
    }
    return e;
}

// The version an opened experiment holds whole: 1 or 2; 0 for anything else.
int versionIn(const Experiment* e) {
    if (!e || e->count() == 0) return 0;
    const int version = e->count() / 24;
    if (e->count() != 24 * version) return 0;
    for (int i = 0; i < e->count(); ++i) {
        const auto* d = static_cast<const DataObject*>(e->at(i));
        if (std::string(d->name.text()) != "v" + std::to_string(version) + " " + std::to_string(i))
            return 0;
    }
    return version;
}

const std::string NoMemory = std::strerror(ENOMEM);

} // namespace

// The open of an experiment that a save cut short left marked, on a thread of its own as the
// loader runs it: failing any one allocation, the probe ends by itself, the open reads the new
// version or says that memory ran out (never that the file is damaged), and the file is the new
// version or still marked with its copy beside it, which the next open finishes.
TEST(MemorySweep, AnOpenFinishingACutShortSaveOnItsThreadNeverEndsTheProgram) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    registerFoundationClasses();
    registerCoreClasses();
    const ::TempDir place("kv_memsweep");
    const std::string file = place.path("run.expm");
    ASSERT_TRUE(versionOf(file, 1)->saveFile()) << std::strerror(errno);
    ASSERT_TRUE(markedfile::cutShort(file, place.path("second.expm"),
                                     [&] { return versionOf(file, 2)->saveFile(); }));
    // The marked state, put back before each open.
    const std::string copy = markedfile::copyNamedIn(file);
    const std::string markedBytes = markedfile::bytesOf(file);
    const std::string keptCopy = place.path("kept");
    std::filesystem::copy_file(copy, keptCopy);
    const auto restore = [&] {
        markedfile::writeBytes(file, markedBytes);
        std::filesystem::copy_file(keptCopy, copy,
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const std::vector<std::string> open{"open", file};
    const long total = allocationsOf(open, false, place.path("count"));
    ASSERT_GT(total, 100);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        restore();
        const systemedge::Run run = allocationsweep::failingAt(position, open);
        ASSERT_EQ(run.ending.signal, 0) << run.said;
        ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
        EXPECT_EQ(run.said.find("damaged"), std::string::npos) << run.said;
        if (run.ending.status == 1) {
            EXPECT_NE(run.said.find("not enough memory"), std::string::npos) << run.said;
        }
        // As the open left it: the new version whole, or still marked with its copy.
        EXPECT_EQ(std::filesystem::exists(copy), markedfile::isMarked(file)) << run.said;
        const std::unique_ptr<Experiment> again(Experiment::open(file.c_str(), false));
        ASSERT_EQ(versionIn(again.get()), 2) << run.said;
        EXPECT_FALSE(markedfile::isMarked(file));
    }
}

// Saves of 3 MB into a file of one name (replaced) and of two names (written into, its digest
// taken on a thread of its own), each allocation failing in turn on any thread, and on the
// digest's thread alone: the probe ends by itself, the save lands or answers that memory ran out,
// and the file is the old version or the new one, or marked with the copy the answer names; no
// other file is left beside it.
TEST(MemorySweep, ASaveNeverEndsTheProgramAndLeavesTheFileWhole) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const std::string oldText(3000, 'o');
    constexpr std::size_t Bytes = 3000000;
    const std::string newText(Bytes, 'n');
    for (const bool twoNames : {false, true})
        for (const bool offMain : {false, true}) {
            if (offMain && !twoNames) {
                continue; // a replacement starts no thread
            }
            SCOPED_TRACE(std::string(twoNames ? "two names" : "one name") +
                         (offMain ? ", the digest's thread" : ", any thread"));
            const ::TempDir place("kv_memsweep");
            const std::string file = place.path("run.expm");
            const auto reset = [&] {
                for (const std::string& name : namesIn(place.path()))
                    std::filesystem::remove(place.path(name));
                markedfile::writeBytes(file, oldText);
                if (twoNames) {
                    ASSERT_EQ(::link(file.c_str(), place.path("second.expm").c_str()), 0);
                }
            };
            reset();
            const std::vector<std::string> save{"save", file, std::to_string(Bytes)};
            const std::string counted = "/tmp/kv_memsweep_count_" + std::to_string(::getpid());
            const long total = allocationsOf(save, offMain, counted);
            ASSERT_GT(total, 0);
            const std::vector<std::string> whole =
                twoNames ? std::vector<std::string>{"run.expm", "second.expm"}
                         : std::vector<std::string>{"run.expm"};
            for (const long position : allocationsweep::positionsOf(total)) {
                SCOPED_TRACE("allocation " + std::to_string(position) + " of " +
                             std::to_string(total));
                reset();
                const systemedge::Run run = allocationsweep::failingAt(position, save, offMain);
                ASSERT_EQ(run.ending.signal, 0) << run.said;
                ASSERT_TRUE(run.ending.status == 0 || run.ending.status == 1) << run.said;
                if (run.ending.status == 1) {
                    EXPECT_NE(run.said.find(NoMemory), std::string::npos) << run.said;
                    EXPECT_NE(run.said.find(NotEnoughMemory), std::string::npos) << run.said;
                }
                const std::size_t kept = run.said.find("kept in ");
                if (kept != std::string::npos) {
                    std::string copy = run.said.substr(kept + 8);
                    copy.erase(copy.find('\n'));
                    EXPECT_EQ(markedfile::copyNamedIn(file), copy);
                    EXPECT_TRUE(std::filesystem::exists(copy));
                    continue;
                }
                const std::string now = markedfile::bytesOf(file);
                EXPECT_TRUE(run.ending.status == 0 ? now == newText : now == oldText)
                    << run.said << " (" << now.size() << " bytes)";
                EXPECT_EQ(namesIn(place.path()), whole) << run.said;
            }
        }
}
