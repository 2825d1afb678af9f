// The watch on each case: a case that waits for a message nobody sends ends its program, with a
// line naming it, soon after the limit; a case that works longer than the limit, itself or through
// a process it started, runs to its end. The probes are cases of this same program, disabled so
// that only the test below runs them, each in a program of its own with a limit of two seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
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
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

TEST(CaseWatchProbe, DISABLED_WaitsForAMessageNobodySends) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    QMSG q{};
    WinGetMsg(hab, &q, 0, 0, 0);
    WinDestroyMsgQueue(hmq);
}

TEST(CaseWatchProbe, DISABLED_WorksLongerThanTheLimit) {
    work(std::chrono::seconds(5));
}

// The work is done two processes down, while this one and its child only wait.
TEST(CaseWatchProbe, DISABLED_WaitsForAGrandchildThatWorks) {
    const int status = inAChild([] { inAChild([] { work(std::chrono::seconds(5)); }); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct ProbeRun {
    int status = 0;
    double seconds = 0;
    std::string output;
};

// Runs one probe case in a program of its own, with the watch's limit at two seconds.
ProbeRun runProbe(const std::string& probe) {
    const std::string log = ::testing::TempDir() + "casewatch-" + probe + ".log";
    const auto start = Clock::now();
    const int status = inAChild([&] {
        // The probe's results are not this program's: it writes no results file of its own.
        ::unsetenv("GTEST_OUTPUT");
        ::setenv("KALVOR_CASE_SECONDS", "2", 1);
        const std::string filter = "--gtest_filter=CaseWatchProbe.DISABLED_" + probe;
        std::freopen(log.c_str(), "w", stdout);
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        ::execl("/proc/self/exe", "kv_casewatch_tests", filter.c_str(),
                "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    });
    ProbeRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

TEST(CaseWatch, EndsACaseThatWaitsAndNamesIt) {
    const ProbeRun run = runProbe("WaitsForAMessageNobodySends");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("CaseWatchProbe.DISABLED_WaitsForAMessageNobodySends used next to "
                              "no processor time in 2 s"),
              std::string::npos)
        << run.output;
    // Two seconds of waiting, a quarter-second look, and the start of a program: a minute is
    // far beyond that even beside a busy machine's other work.
    EXPECT_LT(run.seconds, 60.0) << run.output;
}

TEST(CaseWatch, LetsACaseThatWorksRunPastTheLimit) {
    for (const char* probe : {"WorksLongerThanTheLimit", "WaitsForAGrandchildThatWorks"}) {
        const ProbeRun run = runProbe(probe);
        EXPECT_EQ(run.status, 0) << probe << "\n" << run.output;
        EXPECT_GE(run.seconds, 5.0) << probe << "\n" << run.output;
    }
}

} // namespace
