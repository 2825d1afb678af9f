// A limit on the time of each test case, linked into every test program: a case that waits for
// something that never comes (a message, a thread, a clock nobody moves) ends the program after
// the limit with a line naming the case, instead of holding the run until the test driver's limit
// for the whole program, which says nothing of which case hung. The waits of the tests themselves
// are bounded more tightly and say what they waited for; this is the net beneath them.
// KALVOR_CASE_SECONDS sets the limit (300 by default: the slowest case of the slowest tree, under
// the sanitizers on a busy machine, takes a small part of that); 0 turns it off.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// What the alarm prints, made when the case starts: a signal handler may only write it.
char message[512];
size_t messageLength = 0;
// The process that armed the alarm: a child forked by a case inherits the handler, not the alarm,
// and an alarm of the child's own keeps its usual meaning there.
pid_t armedBy = 0;

void caseTookTooLong(int) {
    if (::getpid() != armedBy) {
        ::signal(SIGALRM, SIG_DFL);
        ::raise(SIGALRM);
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, messageLength);
    ::_exit(3);
}

class CaseWatch : public ::testing::EmptyTestEventListener {
public:
    explicit CaseWatch(unsigned seconds) : seconds_(seconds) {}

    void OnTestStart(const ::testing::TestInfo& test) override {
        const int n = std::snprintf(message, sizeof message,
                                    "\n%s.%s did not end within %u s: it waits for something that "
                                    "never comes. The test program ends here.\n",
                                    test.test_suite_name(), test.name(), seconds_);
        messageLength = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof message - 1);
        armedBy = ::getpid();
        ::alarm(seconds_);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }

private:
    unsigned seconds_;
};

unsigned caseSeconds() {
    const char* text = std::getenv("KALVOR_CASE_SECONDS");
    if (!text || !*text) return 300;
    char* end = nullptr;
    const unsigned long seconds = std::strtoul(text, &end, 10);
    return *end == '\0' && seconds <= 86400 ? static_cast<unsigned>(seconds) : 300;
}

// Registered before main: gtest's main then runs with the watch in place.
const bool registered = [] {
    const unsigned seconds = caseSeconds();
    if (seconds == 0) return false;
    struct sigaction action {};
    action.sa_handler = caseTookTooLong;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch(seconds));
    return true;
}();

} // namespace
