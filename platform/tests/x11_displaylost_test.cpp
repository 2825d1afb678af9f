// A program whose display goes away under it (its X server ends, as when a remote link drops or
// the user logs out) ends by itself with a line that says so and status 1: no abort, no core. The
// program is this test program again, run in a child on a virtual server of the test's own, which
// the test then ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/tests/wm_recorder.h"
#include "platform/winmgr.h"
#include "platform/x11driver.h"

namespace {

// Set in the child: the display it shows its frame on.
constexpr const char* LostChildDisplay = "KALVOR_TEST_LOST_DISPLAY";
// What the child says on its standard output once the server shows its frame.
constexpr const char* LostFrameShown = "frame shown\n";

// The child's part: a frame with its action bar shown on the display, then the message loop,
// which the end of the display must end. Answers only when something failed on the way.
int showFrameAndWait(const char* name) {
    auto x = kvwin::X11Driver::open(name);
    if (!x) return 3;
    kvwin::X11Driver* x11 = x.get();
    kvwin::setDriver(std::move(x));
    kvwin::desktopResized(x11->desktopSize());
    HWND client = 0;
    const HWND frame = wmtest::makeMenuFrame("Lost", 20, 20, 300, 200, &client);
    x11->sync();
    std::fputs(LostFrameShown, stdout);
    std::fflush(stdout);
    // The client and the title are drawn anew every few milliseconds, as a live plot and a clock
    // are: the display thread has something to send when the server goes, as well as its end to
    // read.
    WinStartTimer(0, client, 1, 5);
    int ticks = 0;
    for (QMSG q{}; WinGetMsg(0, &q, 0, 0, 0);) {
        if (q.msg == WM_TIMER) {
            WinSetWindowText(frame, std::to_string(++ticks).c_str());
            const HPS ps = WinGetPS(client);
            RECTL all{};
            WinQueryWindowRect(client, &all);
            WinFillRect(ps, &all, ticks % 2 ? CLR_RED : CLR_BLUE);
            WinReleasePS(ps);
        }
        WinDispatchMsg(0, &q);
    }
    return 4;
}

// Reads what the descriptor gives until its end, or until the text holds until, or the time is up.
std::string readSaidUntil(int fd, const char* until, std::chrono::seconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (until && text.find(until) != std::string::npos) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char block[4096];
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    return text;
}

// A virtual X server on a free display, and its name; no name when none could be started.
struct LostServer {
    pid_t pid = -1;
    std::string name;

    LostServer() {
        int number[2];
        if (::pipe(number) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(number[0]);
            const std::string fd = std::to_string(number[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(number[1]);
        const std::string said = readSaidUntil(number[0], "\n", std::chrono::seconds(20));
        ::close(number[0]);
        if (pid > 0 && !said.empty() && said.back() == '\n')
            name = ":" + said.substr(0, said.size() - 1);
    }
    ~LostServer() { end(); }
    // Ends the server as a session's end does; it takes its socket and lock file with it.
    void end() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// How the child ended and what it said on its standard error, its display ended under it while
// it draws.
struct LostEnding {
    int status = 0;
    std::string said;
};

LostEnding endTheDisplayUnderTheProgram(LostServer& server) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) return {-1, "no child"};
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        ::setenv(LostChildDisplay, server.name.c_str(), 1);
        ::unsetenv("GTEST_OUTPUT");
        ::execl("/proc/self/exe", "x11_displaylost", "--gtest_filter=X11DisplayLost.*",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    const std::string shown = readSaidUntil(out[0], LostFrameShown, std::chrono::seconds(30));
    EXPECT_NE(shown.find(LostFrameShown), std::string::npos) << "the child never showed its frame";
    server.end();
    // The child's end closes its standard error.
    LostEnding ending;
    ending.said = readSaidUntil(err[0], nullptr, std::chrono::seconds(30));
    pid_t ended = 0;
    for (int i = 0; i < 100 && (ended = ::waitpid(child, &ending.status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &ending.status, 0);
        ADD_FAILURE() << "the program went on without its display: " << ending.said;
    }
    ::close(out[0]);
    ::close(err[0]);
    return ending;
}

} // namespace

class X11DisplayLost : public wmtest::WmTest {};

// A few times over: the end can find the display thread sending or reading.
TEST_F(X11DisplayLost, TheProgramEndsWithALineAndStatusOne) {
    if (const char* name = std::getenv(LostChildDisplay)) ::_exit(showFrameAndWait(name));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LostServer server;
        if (server.name.empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
        const LostEnding ending = endTheDisplayUnderTheProgram(server);
        const std::string& said = ending.said;
        ASSERT_TRUE(WIFEXITED(ending.status))
            << "ended by signal " << WTERMSIG(ending.status) << ": " << said;
        EXPECT_EQ(WEXITSTATUS(ending.status), 1) << said;
        EXPECT_NE(said.find("The connection to the display " + server.name +
                            " was lost; the program ends.\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    }
}
