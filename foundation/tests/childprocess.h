#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Child processes for the tests of saves made by another program, or killed midway.
namespace childprocess {

// Runs work in a forked child that ends with work's answer as its exit status. The parent goes
// on at once; -1 when no child could be made.
inline pid_t start(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    return child;
}

// How a child ended: its exit status, or -1 when a signal ended it (signal tells which).
struct Ending {
    int status = -1;
    int signal = 0;
};

// Waits for the child to end.
inline Ending wait(pid_t child) {
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw)) return {WEXITSTATUS(raw), 0};
    return {-1, WIFSIGNALED(raw) ? WTERMSIG(raw) : 0};
}

// How a child ended and the text it told its parent.
struct Told {
    Ending ending;
    std::string text;
};

// Runs work in a child and waits for it: the text work leaves in its argument comes back with
// how the child ended (a save's message or report, made where the save ran).
inline Told runTelling(const std::function<int(std::string& text)>& work) {
    int told[2];
    if (::pipe(told) != 0) return {};
    const pid_t child = start([&] {
        ::close(told[0]);
        std::string text;
        const int status = work(text);
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t put = ::write(told[1], text.data() + at, text.size() - at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) break;
            at += static_cast<std::size_t>(put);
        }
        return status;
    });
    ::close(told[1]);
    Told result;
    char block[4096];
    for (ssize_t got; (got = ::read(told[0], block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        result.text.append(block, static_cast<std::size_t>(got));
    }
    ::close(told[0]);
    result.ending = child > 0 ? wait(child) : Ending{};
    return result;
}

// True while the child runs.
inline bool running(pid_t child) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Runs work in a child whose writes may not go past the first bytes of any file. With killedThere
// the system kills the child at the first such write: a save killed midway, at a point known in
// advance. Otherwise that write fails, as on a full disk.
inline Ending runWithFileSizeLimit(rlim_t bytes, bool killedThere,
                                   const std::function<int()>& work) {
    const pid_t child = start([&] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, killedThere ? SIG_DFL : SIG_IGN);
        return work();
    });
    return child > 0 ? wait(child) : Ending{};
}

// The user, and group, whom the tests need where the system must hold a save to a file's
// permissions as it holds anyone but root: "nobody".
constexpr uid_t OtherUser = 65534;
constexpr gid_t OtherGroup = 65534;
// The exit status of a child that could not become OtherUser, or as that user could not write
// the directory it was given (it says which on its standard error).
constexpr int NotOtherUser = 125;

// Starts work in a child that runs as the user uid, in the group gid and the supplementary groups
// (root only may make one); a child that could not become that user ends with NotOtherUser, saying
// so on its standard error. -1 when no child could be made.
inline pid_t startAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                     const std::function<int()>& work) {
    return start([&] {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            std::fprintf(stderr, "could not become user %u\n", static_cast<unsigned>(uid));
            return NotOtherUser;
        }
        return work();
    });
}

// Starts work in a child that the system holds to files' permissions: as OtherUser, in OtherGroup
// alone, when the tests run as root (who may write any file); otherwise as the user running
// them, whom it holds to them already. directory, where work's files are, must be one that user
// may write: otherwise work does not run, rather than fail for a reason of no concern (it ends
// with NotOtherUser). A scratch directory made ReachedByOthers (tempdir.h) and opened to that user
// is one wherever the project lies. -1 when no child could be made.
inline pid_t startUnprivileged(const std::string& directory, const std::function<int()>& work) {
    const auto inDirectory = [&] {
        if (::access(directory.c_str(), W_OK | X_OK) != 0) {
            std::fprintf(stderr, "user %u may not write %s\n", static_cast<unsigned>(::geteuid()),
                         directory.c_str());
            return NotOtherUser;
        }
        return work();
    };
    if (::geteuid() != 0) return start(inDirectory);
    return startAs(OtherUser, OtherGroup, {}, inDirectory);
}

// startUnprivileged, waiting for the child to end.
inline Ending runUnprivileged(const std::string& directory, const std::function<int()>& work) {
    const pid_t child = startUnprivileged(directory, work);
    return child > 0 ? wait(child) : Ending{};
}

// Runs work in a child that the system kills when it has not ended after the seconds: a test of
// a call that must not block gets an answer either way.
inline Ending runWithin(unsigned seconds, const std::function<int()>& work) {
    const pid_t child = start([&] {
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        return work();
    });
    return child > 0 ? wait(child) : Ending{};
}

} // namespace childprocess
