// The framework's message loop fed keys or the ends of jobs, running out of memory at any one of
// its allocations (tools/systemedge fails the n-th, in a probe of its own, kv_loopprobe): headless
// on any thread, on the jobs' threads, and on an X display on the threads other than the loop's
// (the display's own). The program lives on, every key that is a command gives it, every job's end
// reaches its window, and every key typed into an entry field is there, or a box says that memory
// ran out. Every position of the first hundred is tried, then positions
// spread over the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/tests/allocationsweep.h"
#include "foundation/tests/systemedge.h"
#include "foundation/unfinishedsave.h"

namespace {

constexpr int Keys = 24; // of each key, as the probe types them

// What a run must have said: always, and where no box said that memory ran out.
struct Said {
    std::vector<std::string> always, unlessTold;
};

// Each run of the probe, with each position of its allocations failing in turn: it ends by itself,
// every box it showed says that memory ran out, and it said what it must.
void sweep(const char* mode, bool offMain, const std::map<std::string, std::string>& more,
           const Said& said) {
    const std::vector<std::string> arguments{mode};
    const systemedge::Run clean = allocationsweep::failingAt(0, arguments, offMain, more);
    ASSERT_EQ(clean.ending.status, 0) << clean.said;
    for (const auto* lines : {&said.always, &said.unlessTold})
        for (const std::string& line : *lines)
            ASSERT_NE(clean.said.find(line + "\n"), std::string::npos) << clean.said;
    const std::size_t counted = clean.said.rfind("counted ");
    ASSERT_NE(counted, std::string::npos) << clean.said;
    const long total = std::stol(clean.said.substr(counted + 8));
    int failed = 0;
    for (const long position : allocationsweep::positionsOf(total)) {
        SCOPED_TRACE("allocation " + std::to_string(position) + " of " + std::to_string(total));
        const systemedge::Run run = allocationsweep::failingAt(position, arguments, offMain, more);
        if (run.ending.signal != 0 || run.ending.status != 0) {
            ADD_FAILURE() << "signal " << run.ending.signal << ", status " << run.ending.status
                          << ": " << run.said;
            if (++failed == 5) return;
            continue;
        }
        bool told = false;
        for (std::size_t at = run.said.find("box: "); at != std::string::npos;
             at = run.said.find("box: ", at + 1)) {
            told = true;
            EXPECT_EQ(run.said.substr(at + 5, run.said.find('\n', at) - at - 5), NotEnoughMemory);
        }
        for (const std::string& line : said.always)
            EXPECT_NE(run.said.find(line + "\n"), std::string::npos) << run.said;
        for (const std::string& line : said.unlessTold) {
            if (!told) {
                EXPECT_NE(run.said.find(line + "\n"), std::string::npos) << run.said;
            }
        }
    }
}

const std::string EveryCommand = "commands " + std::to_string(Keys);
const std::string EveryKeyTyped = "typed " + std::string(Keys, 'a');

} // namespace

// The keys' retrieval and translation into commands, their dispatch, the loop's own work.
TEST(LoopSweep, KeysThroughTheLoopNeverEndTheProgram) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    ::setenv("KALVOR_HEADLESS", "1", 1);
    sweep("keys", false, {}, {{EveryCommand}, {EveryKeyTyped}});
}

// The jobs' threads: the end of each reaches its window, which forgets it, however their
// allocations fail.
TEST(LoopSweep, EveryJobsEndReachesItsWindow) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    ::setenv("KALVOR_HEADLESS", "1", 1);
    sweep("jobs", true, {}, {{"jobs 0"}, {}});
}

// The loop's own thread with memory short for a second from the start (operator new failing on
// every thread), every key waiting: the program lives on (the last resort's alarm and its
// validation of a paint that failed need no memory), every key that is a command gives it, and
// the loop tries a few allocations for each message rather than spinning over one (a spin tries
// thousands a second).
TEST(LoopSweep, TheLoopOutlivesMemoryShortForASecond) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    ::setenv("KALVOR_HEADLESS", "1", 1);
    const systemedge::Run run =
        allocationsweep::failingAt(0, {"starve"}, false, {{"KALVOR_FAIL_ALLOCATION_NEW", "1"}});
    ASSERT_EQ(run.ending.signal, 0) << run.said;
    ASSERT_EQ(run.ending.status, 0) << run.said;
    EXPECT_NE(run.said.find(EveryCommand + "\n"), std::string::npos) << run.said;
    long tried = -1, ms = 0;
    const std::size_t at = run.said.find("tried ");
    ASSERT_NE(at, std::string::npos) << run.said;
    ASSERT_EQ(std::sscanf(run.said.c_str() + at, "tried %ld in %ld ms", &tried, &ms), 2);
    ASSERT_GE(ms, 500) << run.said;
    EXPECT_LE(tried * 1000 / ms, 1000) << tried << " allocations tried in " << ms << " ms";
}

// The display's thread, woken by the window's paints every 20 ms and by the keys typed through
// the server: a pass that runs out of memory is tried again, so that every key still comes. The
// allocations of operator new fail there, not Xlib's own (a connection whose malloc fails ends the
// program by Xlib's design).
TEST(LoopSweep, X11TheDisplayThreadOutlivesEveryFailedAllocation) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    ::unsetenv("KALVOR_HEADLESS");
    sweep("xkeys", true, {{"KALVOR_FAIL_ALLOCATION_NEW", "1"}},
          {{EveryCommand, EveryKeyTyped}, {}});
}

// The display's thread while memory stays short there for a second in which keys are typed and
// the pointer moves: a pass that fails waits its pause before the next, whatever input waits
// unread (each pass tries an allocation or two before it fails; one that spins tries thousands a
// second), and once memory is back every key comes, in order.
TEST(LoopSweep, X11TheDisplayThreadWaitsWhileMemoryStaysShort) {
    if (const char* why = systemedge::unavailable()) GTEST_SKIP() << why;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    ::unsetenv("KALVOR_HEADLESS");
    const systemedge::Run run =
        allocationsweep::failingAt(0, {"xstarve"}, true, {{"KALVOR_FAIL_ALLOCATION_NEW", "1"}});
    ASSERT_EQ(run.ending.signal, 0) << run.said;
    ASSERT_EQ(run.ending.status, 0) << run.said;
    for (const std::string& line : {EveryCommand, EveryKeyTyped})
        EXPECT_NE(run.said.find(line + "\n"), std::string::npos) << run.said;
    long tried = -1, ms = 0;
    const std::size_t at = run.said.find("tried ");
    ASSERT_NE(at, std::string::npos) << run.said;
    ASSERT_EQ(std::sscanf(run.said.c_str() + at, "tried %ld in %ld ms", &tried, &ms), 2);
    ASSERT_GE(ms, 500) << run.said;
    EXPECT_GT(tried, 0) << "memory was short, yet nothing was tried";
    EXPECT_LE(tried * 1000 / ms, 100) << tried << " allocations tried in " << ms << " ms";
}
