// The watch on each test case: a case that waits for a message nobody sends ends its program, with
// a line naming it, soon after the limit; a case that works longer than the limit, itself or
// through a process it started, runs to its end, and so do the waits a working case makes; a case
// cannot switch the watch off; without /proc the watch says so and lets working cases run. The
// probes are cases of this same program, disabled so that only the tests below run them, each in
// a program of its own with a limit of two seconds.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/winmgr.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps a core busy for the given time.
void work(std::chrono::seconds length) {
    const auto end = Clock::now() + length;
    volatile unsigned long sum = 0;
    while (Clock::now() < end)
        for (unsigned i = 0; i < 100000; ++i) sum = sum + i;
}

// Forks a process that runs `child` and ends; answers its exit status as waitpid tells it.
template <typename Child>
int inAChild(Child child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void waitForAMessageNobodySends() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    QMSG q{};
    WinGetMsg(hab, &q, 0, 0, 0);
    WinDestroyMsgQueue(hmq);
}

TEST(CaseWatchProbe, DISABLED_WaitsForAMessageNobodySends) {
    waitForAMessageNobodySends();
}

TEST(CaseWatchProbe, DISABLED_WorksLongerThanTheLimit) {
    work(std::chrono::seconds(5));
}

// The work is done two processes down, while this one and its child only wait.
TEST(CaseWatchProbe, DISABLED_WaitsForAGrandchildThatWorks) {
    const int status = inAChild([] { inAChild([] { work(std::chrono::seconds(5)); }); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// While a child works, the case waits in calls that a signal would cut short whatever
// SA_RESTART says: each waits its whole time.
TEST(CaseWatchProbe, DISABLED_WaitsInPollAndSleepWhileAChildWorks) {
    const pid_t child = ::fork();
    if (child == 0) {
        work(std::chrono::seconds(8));
        ::_exit(0);
    }
    int nobodyWrites[2];
    ASSERT_EQ(::pipe(nobodyWrites), 0);
    pollfd ready{nobodyWrites[0], POLLIN, 0};
    auto start = Clock::now();
    const int polled = ::poll(&ready, 1, 3000);
    const int pollError = errno;
    EXPECT_EQ(polled, 0) << "poll: " << std::strerror(pollError);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2900));
    const timespec length{3, 0};
    start = Clock::now();
    const int slept = ::nanosleep(&length, nullptr);
    const int sleepError = errno;
    EXPECT_EQ(slept, 0) << "nanosleep: " << std::strerror(sleepError);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2900));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(nobodyWrites[0]);
    ::close(nobodyWrites[1]);
}

volatile sig_atomic_t ownAlarms = 0;

// A case with an alarm of its own, handled; the case after it waits for ever.
TEST(CaseWatchProbe, DISABLED_HandlesAnAlarmOfItsOwn) {
    struct sigaction action {};
    action.sa_handler = [](int) { ownAlarms = ownAlarms + 1; };
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &action, nullptr), 0);
    ::alarm(1);
    for (int i = 0; i < 300 && ownAlarms == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ownAlarms, 1);
}

TEST(CaseWatchProbe, DISABLED_ThenWaitsForAMessageNobodySends) {
    waitForAMessageNobodySends();
}

// Leaves a file in the program's scratch directory, tells where, and waits for ever.
TEST(CaseWatchProbe, DISABLED_LeavesAFileInItsScratchAndWaits) {
    const char* scratch = std::getenv("KALVOR_TEST_SCRATCH");
    ASSERT_TRUE(scratch && *scratch);
    std::ofstream(std::string(scratch) + "/left") << "work of a case";
    std::printf("scratch: %s\n", scratch);
    std::fflush(stdout);
    waitForAMessageNobodySends();
}

struct ProbeRun {
    int status = 0; // the exit status, or 128 + the signal that ended the program
    double seconds = 0;
    std::string output;
};

// Runs probe cases (a gtest filter of their names, without the suite) in a program of their own,
// with the watch's limit at two seconds; a probe still running after 60 s is killed. Before the
// program starts, prepare runs in its process and answers whether the probe can run at all.
template <typename Prepare>
ProbeRun runProbes(const std::string& probes, Prepare prepare) {
    const std::string log =
        ::testing::TempDir() + "casewatch-" + std::to_string(::getpid()) + ".log";
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The probe's results are not this program's: it writes no results file of its own.
        ::unsetenv("GTEST_OUTPUT");
        ::setenv("KALVOR_CASE_SECONDS", "2", 1);
        std::string filter = "--gtest_filter=";
        for (size_t from = 0; from <= probes.size();) {
            size_t to = probes.find(':', from);
            if (to == std::string::npos) to = probes.size();
            filter += (from ? ":" : "") + std::string("CaseWatchProbe.DISABLED_") +
                      probes.substr(from, to - from);
            from = to + 1;
        }
        std::freopen(log.c_str(), "w", stdout);
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        if (!prepare()) ::_exit(125);
        ::execl(program.c_str(), "kv_casewatch_tests", filter.c_str(),
                "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        if (Clock::now() - start > std::chrono::seconds(60)) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ProbeRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    {
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        run.output = text.str();
    }
    std::remove(log.c_str());
    return run;
}

ProbeRun runProbes(const std::string& probes) {
    return runProbes(probes, [] { return true; });
}

// The line with which the watch ends a program whose case waits.
std::string endingLine(const std::string& probe) {
    return "CaseWatchProbe.DISABLED_" + probe + " used next to no processor time in 2 s";
}

TEST(CaseWatch, EndsACaseThatWaitsAndNamesIt) {
    const ProbeRun run = runProbes("WaitsForAMessageNobodySends");
    EXPECT_EQ(run.status, 128 + SIGKILL) << run.output;
    EXPECT_NE(run.output.find(endingLine("WaitsForAMessageNobodySends")), std::string::npos)
        << run.output;
    // Two seconds of waiting, a quarter-second look, and the start of a program: a minute is
    // far beyond that even beside a busy machine's other work.
    EXPECT_LT(run.seconds, 60.0) << run.output;
}

TEST(CaseWatch, LetsACaseThatWorksRunPastTheLimitAndItsWaitsTheirWholeTime) {
    for (const char* probe : {"WorksLongerThanTheLimit", "WaitsForAGrandchildThatWorks",
                              "WaitsInPollAndSleepWhileAChildWorks"}) {
        const ProbeRun run = runProbes(probe);
        EXPECT_EQ(run.status, 0) << probe << "\n" << run.output;
        EXPECT_GE(run.seconds, 5.0) << probe << "\n" << run.output;
    }
}

TEST(CaseWatch, ACaseWithAnAlarmOfItsOwnLeavesTheWatchOn) {
    const ProbeRun run = runProbes("HandlesAnAlarmOfItsOwn:ThenWaitsForAMessageNobodySends");
    EXPECT_NE(run.output.find(endingLine("ThenWaitsForAMessageNobodySends")), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[       OK ] CaseWatchProbe.DISABLED_HandlesAnAlarmOfItsOwn"),
              std::string::npos)
        << run.output;
}

TEST(CaseWatch, TheScratchDirectoryGoesWithAProgramTheWatchEnds) {
    const ProbeRun run = runProbes("LeavesAFileInItsScratchAndWaits");
    EXPECT_NE(run.output.find(endingLine("LeavesAFileInItsScratchAndWaits")), std::string::npos)
        << run.output;
    const size_t at = run.output.find("scratch: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string scratch = run.output.substr(at + 9, run.output.find('\n', at) - at - 9);
    // The watcher removes it as the program ends; the test driver may see the end first.
    for (int i = 0; i < 500 && std::filesystem::exists(scratch); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(scratch)) << scratch;
}

// With an empty file system over /proc, in a mount namespace of the probe's own, the watch cannot
// see processor times: a case that works runs to its end, and the watch says why it cannot judge.
TEST(CaseWatch, WithoutProcAWorkingCaseRunsAndTheWatchSaysWhy) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reads /proc as the program starts; the release tree "
                    "runs this";
#endif
    const ProbeRun run = runProbes("WorksLongerThanTheLimit", [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
    });
    if (run.status == 125) GTEST_SKIP() << "no mount namespace can be made here (needs root)";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GE(run.seconds, 5.0) << run.output;
    EXPECT_NE(run.output.find("The case watch cannot read /proc"), std::string::npos) << run.output;
}

} // namespace
