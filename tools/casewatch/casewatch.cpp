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
// The watch is a process of its own, started before main and no child of the test program: nothing
// of it runs in the program's threads. A signal delivered into the program (an alarm, as the watch
// once was) cuts the cases' own waits short (poll, nanosleep and their kin answer EINTR whatever
// SA_RESTART says), and a case that sets a handler of its own would take it over; a thread would
// make every test program multi-threaded, and a child that a case forks may then not start threads
// under ThreadSanitizer. The program tells the watcher over a socket when a case starts and ends;
// the watcher reads the processor times of the program's process tree from /proc and, when the
// case waits, prints the line and kills the tree. Where /proc cannot be read it says so once and
// ends a case only after ten limits on the clock.
//
// The watcher also owns a scratch directory that the program's cases may use for files that must
// go however the program ends (KALVOR_TEST_SCRATCH, under /tmp, open to every user): it removes it
// once the program has gone, ended by the watch or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The share of a core below which a process tree counts as waiting: a waiting program's own
// threads (a sanitizer's background thread, a timer that ticks) use a few thousandths of a core,
// a working one at least some hundredths even when forty other programs share its cores.
constexpr double WaitingShareOfACore = 0.01;

// Without /proc a case is ended after this many limits on the clock: generous, since a case that
// works slowly cannot be told from one that waits.
constexpr unsigned ClockLimits = 10;

double secondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void writeOut(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

// ---- The watcher's side ----

// The parent and processor ticks (its own and those of the children it has waited for) of a
// process, from /proc/<pid>/stat; false for a process that has gone, or no /proc.
bool timesOf(pid_t pid, pid_t& parent, uint64_t& ticks) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return false;
    text[length] = '\0';
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // counted from the last ')'. After it: state (3), ppid (4), ..., utime (14), stime (15),
    // cutime (16), cstime (17).
    const char* p = std::strrchr(text, ')');
    if (!p) return false;
    p += 2;
    ticks = 0;
    for (int field = 3; field <= 17 && *p; ++field) {
        char* end = nullptr;
        if (field == 4) parent = static_cast<pid_t>(std::strtol(p, &end, 10));
        if (field >= 14) ticks += std::strtoull(p, &end, 10);
        while (*p && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    return true;
}

// The processes of the tree below root (root first) and their processor ticks, living or waited
// for: the work of a case may be done by a child (a writer it kills, a program it starts through a
// shell) while the case itself only waits for it.
struct ProcessTree {
    std::vector<pid_t> members;
    uint64_t ticks = 0;
};

ProcessTree treeBelow(pid_t root) {
    struct Entry {
        pid_t parent;
        uint64_t ticks;
    };
    std::map<pid_t, Entry> seen;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
            const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
            Entry times{};
            if (timesOf(pid, times.parent, times.ticks)) seen[pid] = times;
        }
        ::closedir(proc);
    }
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, entry] : seen) children.emplace(entry.parent, pid);
    ProcessTree tree;
    if (!seen.count(root)) return tree;
    tree.members.push_back(root);
    for (size_t i = 0; i < tree.members.size(); ++i) {
        const pid_t pid = tree.members[i];
        tree.ticks += seen[pid].ticks;
        const auto [from, to] = children.equal_range(pid);
        for (auto child = from; child != to; ++child) tree.members.push_back(child->second);
    }
    return tree;
}

// What the watcher watches: one test program, from a fork of it made before main.
class Watcher {
public:
    Watcher(pid_t program, int programGone, int channel, unsigned limit, std::string scratch)
        : program_(program), programGone_(programGone), channel_(channel), limit_(limit),
          scratch_(std::move(scratch)) {}

    [[noreturn]] void run() {
        pid_t parent = 0;
        uint64_t ticks = 0;
        procReadable_ = timesOf(program_, parent, ticks);
        if (!procReadable_) {
            writeOut("The case watch cannot read /proc (" + std::string(std::strerror(errno)) +
                     "): a case is ended only when it has run " +
                     std::to_string(ClockLimits * limit_) + " s by the clock.\n");
        }
        while (!gone()) {
            pollfd ready[2] = {{channel_, POLLIN, 0}, {programGone_, POLLIN, 0}};
            const double wait = watching_ ? std::max(0.0, nextLook_ - secondsNow()) : 1.0;
            const int count = ::poll(ready, programGone_ >= 0 ? 2 : 1,
                                     static_cast<int>(std::min(wait, 1.0) * 1000) + 1);
            if (count < 0 && errno != EINTR) break;
            if (programGone_ >= 0 && ready[1].revents) break;
            if (ready[0].revents && !takeMessage()) break;
            if (watching_ && secondsNow() >= nextLook_) look();
        }
        finish();
    }

private:
    // Whether the program has ended; without a pidfd, asked of the process itself.
    bool gone() const {
        if (programGone_ >= 0) return false; // the poll tells
        return ::kill(program_, 0) != 0 && errno == ESRCH;
    }

    // A case's start ("S<name>") or end ("E"); false when every end of the channel in the program
    // and its children has closed.
    bool takeMessage() {
        char message[1024];
        const ssize_t length = ::recv(channel_, message, sizeof message - 1, 0);
        if (length < 0) return errno == EINTR || errno == EAGAIN;
        if (length == 0) return false;
        message[length] = '\0';
        if (message[0] == 'S') {
            name_ = message + 1;
            watching_ = true;
            caseStart_ = secondsNow();
            samples_.clear();
            sample();
        } else {
            watching_ = false;
        }
        return true;
    }

    double interval() const { return std::clamp(limit_ / 8.0, 0.25, 15.0); }

    void sample() {
        const double now = secondsNow();
        if (procReadable_) samples_.push_back({now, treeBelow(program_).ticks});
        nextLook_ = now + interval();
    }

    // The case ends the program when its tree used less than its share of a core over the last
    // whole limit; the samples older than that, but the latest of them, are let go.
    void look() {
        sample();
        const double now = samples_.empty() ? secondsNow() : samples_.back().seconds;
        if (!procReadable_) {
            if (now - caseStart_ >= ClockLimits * limit_)
                end(name_ + " has run " + std::to_string(ClockLimits * limit_) +
                    " s, and the case watch cannot read /proc to tell whether it works. The test "
                    "program ends here.");
            return;
        }
        while (samples_.size() > 2 && samples_[1].seconds <= now - limit_) samples_.pop_front();
        if (samples_.front().seconds > now - limit_) return;
        const uint64_t used =
            samples_.back().ticks - std::min(samples_.back().ticks, samples_.front().ticks);
        const double ticksPerSecond = static_cast<double>(std::max(1L, ::sysconf(_SC_CLK_TCK)));
        if (used > WaitingShareOfACore * limit_ * ticksPerSecond) return;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", used / ticksPerSecond);
        end(name_ + " used next to no processor time in " + std::to_string(limit_) + " s (" +
            seconds +
            " s), nor did the processes it started: it waits for something that never comes. "
            "The test program ends here.");
    }

    // Says why and kills the program with every process below it (which may hold the test
    // driver's output open, waiting as well).
    [[noreturn]] void end(const std::string& why) {
        writeOut("\n" + why + "\n");
        const ProcessTree tree = procReadable_ ? treeBelow(program_) : ProcessTree{};
        ::kill(program_, SIGKILL);
        for (const pid_t pid : tree.members) ::kill(pid, SIGKILL);
        for (int i = 0; i < 100 && !gone(); ++i) {
            pollfd ready{programGone_, POLLIN, 0};
            if (programGone_ >= 0 && ::poll(&ready, 1, 100) == 1) break;
            if (programGone_ < 0) ::usleep(100000);
        }
        finish();
    }

    [[noreturn]] void finish() {
        std::error_code failed;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, failed);
        ::_exit(0);
    }

    struct Sample {
        double seconds;
        uint64_t ticks;
    };

    const pid_t program_;
    const int programGone_; // a pidfd of the program, readable once it has ended; -1 without
    const int channel_;
    const unsigned limit_;
    const std::string scratch_;
    bool procReadable_ = true;
    bool watching_ = false;
    std::string name_;
    double caseStart_ = 0;
    double nextLook_ = 0;
    std::deque<Sample> samples_;
};

// ---- The program's side ----

// The program's end of the channel to the watcher; -1 without a watcher.
int channelToTheWatcher = -1;

// Tells the watcher; never blocks nor raises SIGPIPE, whatever became of it.
void tell(const std::string& message) {
    if (channelToTheWatcher < 0) return;
    while (::send(channelToTheWatcher, message.data(), message.size(),
                  MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
           errno == EINTR) {
    }
}

class CaseWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        tell(std::string("S") + test.test_suite_name() + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { tell("E"); }
};

unsigned caseSeconds() {
    const char* text = std::getenv("KALVOR_CASE_SECONDS");
    if (!text || !*text) return 120;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(text, &end, 10);
    return *end == '\0' && seconds <= 86400 ? static_cast<unsigned>(seconds) : 120;
}

// Starts the watcher as a grandchild, so that it is no child the program's cases could wait for,
// and the scratch directory it removes; false when there is no watch.
bool startTheWatcher(unsigned limit) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) return false;
    const int programGone = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    char scratch[] = "/tmp/kv-test-XXXXXX";
    const bool made = ::mkdtemp(scratch) != nullptr && ::chmod(scratch, 0755) == 0;
    const pid_t program = ::getpid();
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::close(channel[0]);
            Watcher(program, programGone, channel[1], limit, made ? scratch : "").run();
        }
        ::_exit(0);
    }
    int status = 0;
    while (middle > 0 && ::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(channel[1]);
    if (programGone >= 0) ::close(programGone);
    if (middle < 0) {
        ::close(channel[0]);
        if (made) ::rmdir(scratch);
        return false;
    }
    channelToTheWatcher = channel[0];
    if (made) ::setenv("KALVOR_TEST_SCRATCH", scratch, 1);
    return true;
}

// Registered before main: gtest's main then runs with the watch in place.
const bool registered = [] {
    const unsigned limit = caseSeconds();
    if (limit == 0 || !startTheWatcher(limit)) return false;
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch);
    return true;
}();

} // namespace
