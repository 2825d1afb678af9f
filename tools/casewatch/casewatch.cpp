// A watch on each test case, linked into every test program: a case that waits for something that
// never comes (a message, a thread, a clock nobody moves) ends the program with a line naming the
// case, instead of holding the run until the test driver's limit for the whole program, which says
// nothing of which case hung. The waits of the tests themselves are bounded more tightly and say
// what they waited for; this is the net beneath them.
//
// A case is judged by the processor time that it and the processes it started use, not by the
// clock: a case that waits uses next to none, while a case that works slowly (under a sanitizer, on
// a machine loaded many times over, with a disk shared by other builds) keeps using some however
// long it takes. A fixed limit on the clock cannot tell the two apart: a limit high enough for the
// slowest working case on a busy machine is lower than that case's time on a busier one.
// KALVOR_CASE_SECONDS sets how long a case may go without using processor time (120 by default);
// 0 turns the watch off.
//
// The watch is an alarm, not a thread: a thread of its own would make every test program
// multi-threaded, and a child that a case forks may not start threads of its own then under
// ThreadSanitizer. The alarm comes every half limit, and only to a case that runs that long; its
// handler reads the processor times from /proc with plain system calls into static buffers, so it
// allocates nothing and takes no lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The share of a core below which a process tree counts as waiting: a waiting program's own
// threads (a sanitizer's background thread, a timer that ticks) use a few thousandths of a core,
// a working one at least some hundredths even when forty other programs share its cores.
constexpr double WaitingShareOfACore = 0.01;

// The pid, parent and processor ticks (its own and those of the children it has waited for) of a
// process, read from /proc/<pid>/stat; pid 0 for a process that has gone meanwhile.
struct ProcessTimes {
    pid_t pid = 0;
    pid_t parent = 0;
    uint64_t ticks = 0;
};

// Parses a decimal number at text, moving text past it.
uint64_t readNumber(const char*& text) {
    uint64_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint64_t>(*text++ - '0');
    return value;
}

ProcessTimes timesOf(const char* pidText) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pidText);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[1024];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return {};
    text[length] = '\0';
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // counted from the last ')'. After it: state (3), ppid (4), ..., utime (14), stime (15),
    // cutime (16), cstime (17).
    const char* name = std::strrchr(text, ')');
    if (!name) return {};
    ProcessTimes times;
    times.pid = static_cast<pid_t>(std::atol(pidText));
    const char* p = name + 2;
    for (int field = 3; field <= 17 && *p; ++field) {
        if (field == 4)
            times.parent = static_cast<pid_t>(readNumber(p));
        else if (field >= 14)
            times.ticks += readNumber(p);
        else
            while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    return times;
}

// The processor ticks of this process and of every process below it, living or waited for: the
// work of a case may be done by a child (a writer it kills, a program it starts through a shell)
// while the case itself only waits for it. Processes are listed with getdents64; the tree is
// followed over a fixed table of the processes seen.
uint64_t ticksOfThisTree() {
    constexpr size_t MaxProcesses = 4096;
    static std::array<ProcessTimes, MaxProcesses> seen;
    static std::array<bool, MaxProcesses> inTree;
    alignas(8) static char listing[8192];
    size_t count = 0;
    const int directory = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return 0;
    for (;;) {
        const long bytes = ::syscall(SYS_getdents64, directory, listing, sizeof listing);
        if (bytes <= 0) break;
        for (long offset = 0; offset < bytes;) {
            unsigned short length = 0;
            std::memcpy(&length, listing + offset + 16, sizeof length);
            const char* name = listing + offset + 19;
            if (*name >= '1' && *name <= '9' && count < MaxProcesses) {
                const ProcessTimes times = timesOf(name);
                if (times.pid != 0) seen[count++] = times;
            }
            offset += length;
        }
    }
    ::close(directory);

    // Marks the tree from this process down; a few passes reach any depth a test goes to.
    const pid_t self = ::getpid();
    std::fill_n(inTree.begin(), count, false);
    uint64_t ticks = 0;
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < count; ++i) {
            if (inTree[i]) continue;
            bool below = seen[i].pid == self;
            for (size_t j = 0; !below && j < count; ++j)
                below = inTree[j] && seen[j].pid == seen[i].parent;
            if (below) {
                inTree[i] = true;
                ticks += seen[i].ticks;
                grew = true;
            }
        }
    }
    return ticks;
}

// What the handler knows of the case that runs, set by the test's thread. Atomics: the alarm may
// come to any thread of the program.
unsigned limitSeconds = 120;
std::atomic<pid_t> armedBy{0}; // a child forked by a case keeps the handler, not the alarm
std::atomic<uint64_t> caseNumber{0};
std::array<std::atomic<char>, 512> caseName{};

// The handler's own record of the case it watches: the tree's ticks at its last three alarms.
uint64_t watched = 0;
uint64_t checkpoints[3] = {};
unsigned taken = 0;

void writeOut(const char* text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Every half limit: the case ends the program when the tree used less than its share over the
// last whole limit (the last two halves); else the alarm is set again.
void lookAtTheCase(int) {
    if (::getpid() != armedBy.load()) {
        // A child of a case that set an alarm of its own: the alarm keeps its usual meaning.
        ::signal(SIGALRM, SIG_DFL);
        ::raise(SIGALRM);
        return;
    }
    const int savedErrno = errno;
    const uint64_t number = caseNumber.load(std::memory_order_acquire);
    if (number == 0) {
        errno = savedErrno;
        return;
    }
    if (number != watched) {
        watched = number;
        taken = 0;
    }
    const uint64_t ticks = ticksOfThisTree();
    checkpoints[taken % 3] = ticks;
    ++taken;
    const unsigned half = std::max(1u, limitSeconds / 2);
    if (taken >= 3) {
        const uint64_t before = checkpoints[(taken - 3) % 3];
        const long ticksPerSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
        const uint64_t used = ticks - std::min(ticks, before);
        if (static_cast<double>(used) <= WaitingShareOfACore * 2 * half * ticksPerSecond) {
            char name[sizeof caseName];
            for (size_t i = 0; i < caseName.size(); ++i)
                name[i] = caseName[i].load(std::memory_order_relaxed);
            name[sizeof name - 1] = '\0';
            char message[768];
            std::snprintf(message, sizeof message,
                          "\n%s used next to no processor time in %u s (%.2f s), nor did the "
                          "processes it started: it waits for something that never comes. The "
                          "test program ends here.\n",
                          name, 2 * half, static_cast<double>(used) / ticksPerSecond);
            writeOut(message);
            ::_exit(3);
        }
    }
    ::alarm(half);
    errno = savedErrno;
}

class CaseWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        char name[sizeof caseName];
        std::snprintf(name, sizeof name, "%s.%s", test.test_suite_name(), test.name());
        for (size_t i = 0; i < caseName.size(); ++i)
            caseName[i].store(name[i], std::memory_order_relaxed);
        armedBy.store(::getpid());
        caseNumber.store(++started_, std::memory_order_release);
        // The first look only records where the case stands; the judgement needs two halves more.
        ::alarm(std::max(1u, limitSeconds / 2));
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ::alarm(0);
        caseNumber.store(0, std::memory_order_release);
    }

private:
    uint64_t started_ = 0;
};

unsigned caseSeconds() {
    const char* text = std::getenv("KALVOR_CASE_SECONDS");
    if (!text || !*text) return 120;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(text, &end, 10);
    return *end == '\0' && seconds <= 86400 ? static_cast<unsigned>(seconds) : 120;
}

// Registered before main: gtest's main then runs with the watch in place.
const bool registered = [] {
    limitSeconds = caseSeconds();
    if (limitSeconds == 0) return false;
    struct sigaction action {};
    action.sa_handler = lookAtTheCase;
    sigemptyset(&action.sa_mask);
    // A look that finds the case working returns to it: the calls it interrupted go on.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &action, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch);
    return true;
}();

} // namespace
