// The background load of experiment files running out of memory at any one of the allocations of
// the loader's thread (tools/systemedge fails the n-th, in a probe of their own, kv_loadprobe,
// which runs the program's main window): the program lives on, the status line no longer says
// that files load, and each file that did not open is told in the program's words for want of
// memory. Every position of the first hundred is tried, then positions spread over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/tests/allocationsweep.h"
#include "foundation/tests/systemedge.h"
#include "foundation/tests/tempdir.h"
#include "foundation/unfinishedsave.h"
#include "shell/tests/shelltestsupport.h"

namespace {

// The load of the files with the position-th allocation failing (none for 0): off the main thread
// only, or on any thread.
systemedge::Run loading(const std::vector<std::string>& files, long position, bool offMain) {
    return allocationsweep::failingAt(
        position, files, offMain, {{"KALVOR_HEADLESS", "1"}, {"KALVOR_DESKTOP_SIZE", "1024x768"}});
}

// How many allocations the probe counted with none failing where it says what (counted, started).
long allocationsOf(const std::vector<std::string>& files, bool offMain, const std::string& what) {
    const systemedge::Run run = loading(files, 0, offMain);
    EXPECT_EQ(run.ending.status, 0) << run.said;
    const std::size_t at = run.said.rfind(what + " ");
    return at == std::string::npos ? 0 : std::stol(run.said.substr(at + what.size() + 1));
}

bool says(const std::string& said, const std::string& line) {
    return said.find(line + "\n") != std::string::npos;
}

// What a run of the probe must show: it reached the end of the load by itself, the status line
// is back to the data path, every box says that memory ran out, and a file that did not open was
// told (for itself, or for the whole load); without a box both opened.
void expectToldAndGoneOn(const systemedge::Run& run, const std::vector<std::string>& files) {
    if (run.ending.signal != 0 || run.ending.status != 0) {
        ADD_FAILURE() << "signal " << run.ending.signal << ", status " << run.ending.status << ": "
                      << run.said;
        return;
    }
    const std::size_t status = run.said.find("status: ");
    ASSERT_NE(status, std::string::npos) << run.said;
    EXPECT_EQ(run.said.compare(status, 18, "status: Datapath: "), 0) << run.said;
    std::size_t boxes = 0;
    for (std::size_t at = run.said.find("box: "); at != std::string::npos;
         at = run.said.find("box: ", at + 1)) {
        ++boxes;
        const std::string text = run.said.substr(at + 5, run.said.find('\n', at) - at - 5);
        EXPECT_TRUE(text == NotEnoughMemory ||
                    text.find(": there is not enough memory.") != std::string::npos)
            << text;
    }
    for (const std::string& file : files) {
        if (says(run.said, "opened " + file)) continue;
        EXPECT_TRUE(says(run.said, "box: " + std::string(NotEnoughMemory)) ||
                    says(run.said, "box: " + notEnoughMemoryToRead(file)))
            << file << " neither opened nor told: " << run.said;
    }
    if (boxes == 0) {
        for (const std::string& file : files)
            EXPECT_TRUE(says(run.said, "opened " + file)) << run.said;
    }
}

} // namespace

// Two files loaded together, each allocation of the loader's thread failing in turn.
TEST(LoadSweep, ALoadThatRunsOutOfMemoryOnItsThreadIsToldAndTheProgramGoesOn) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const ::TempDir place("kv_loadsweep");
    const std::vector<std::string> files{place.path("first.expm"), place.path("second.expm")};
    for (const std::string& file : files) ASSERT_NE(makeExperiment(file, true), nullptr);
    const long total = allocationsOf(files, true, "counted");
    ASSERT_GT(total, 0);
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        expectToldAndGoneOn(loading(files, position, true), files);
    }
}

// The same load with each allocation failing in turn on any thread while the main window makes
// the load's job and starts its thread (the thread waits before it works meanwhile).
TEST(LoadSweep, ALoadThatCannotBeMadeOrStartedForMemoryIsToldAndTheProgramGoesOn) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const ::TempDir place("kv_loadsweep");
    const std::vector<std::string> files{place.path("first.expm"), place.path("second.expm")};
    for (const std::string& file : files) ASSERT_NE(makeExperiment(file, true), nullptr);
    const long started = allocationsOf(files, false, "started");
    ASSERT_GT(started, 0);
    for (long position = 1; position <= started; ++position) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(started));
        expectToldAndGoneOn(loading(files, position, false), files);
    }
}
