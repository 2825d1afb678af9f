#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/tests/childprocess.h"

// A save or an open made by the program (foundation/tests/probe) in a process of its own, with
// tools/systemedge preloaded: the test sees what it asks of the system, whatever code asks it.
namespace systemedge {

// Why the library cannot be preloaded in this build, or null when it can: a sanitizer's runtime
// must come first among a program's libraries, and its build preloads none before it.
inline const char* unavailable() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "a sanitizer's runtime must be loaded before any preloaded library; the release tree "
           "runs this";
#else
    return nullptr;
#endif
}

// How the probe ended, and what it said on its standard error.
struct Run {
    childprocess::Ending ending;
    std::string said;
};

// Copies of the probe and the library in a directory of their own that every user may enter,
// removed with this object: the build tree may lie where only its owner may go (root's home, a
// private checkout), and the probe runs as another user. The directory lies in the test program's
// scratch directory where it has one (KALVOR_TEST_SCRATCH, open to every user), which goes with
// the program even when its watch ends it.
class ReachableCopies {
public:
    ReachableCopies() {
        const char* scratch = std::getenv("KALVOR_TEST_SCRATCH");
        std::string pattern = std::string(scratch && *scratch ? scratch : "/tmp") +
                              "/kv-saveprobe-XXXXXX";
        std::vector<char> made(pattern.begin(), pattern.end());
        made.push_back('\0');
        if (!::mkdtemp(made.data())) return;
        directory_ = made.data();
        std::error_code failed;
        std::filesystem::permissions(directory_, std::filesystem::perms(0755), failed);
        const auto copy = [&](const char* from, std::string& to) {
            to = directory_ + "/" + std::filesystem::path(from).filename().string();
            std::filesystem::copy_file(from, to, failed);
            std::filesystem::permissions(to, std::filesystem::perms(0755), failed);
        };
        copy(KALVOR_SAVE_PROBE, probe_);
        copy(KALVOR_SYSTEM_EDGE, library_);
    }
    ~ReachableCopies() {
        std::error_code failed;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, failed);
    }
    ReachableCopies(const ReachableCopies&) = delete;
    ReachableCopies& operator=(const ReachableCopies&) = delete;

    const std::string& probe() const { return probe_; }
    const std::string& library() const { return library_; }

private:
    std::string directory_, probe_, library_;
};

// Runs kv_saveprobe with the arguments as the user (uid, in gid and groups), the library
// preloaded and the settings (environment variables, systemedge.c) given.
inline Run probe(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                 const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& settings) {
    const ReachableCopies copies;
    int said[2];
    if (::pipe(said) != 0) return {};
    const pid_t child = childprocess::startAs(uid, gid, groups, [&] {
        ::close(said[0]);
        ::dup2(said[1], 2);
        std::string preload = copies.library();
        if (const char* more = std::getenv("LD_PRELOAD"); more && *more)
            preload += std::string(":") + more;
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(copies.probe().c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        return 127;
    });
    ::close(said[1]);
    Run run;
    char block[4096];
    for (ssize_t got; (got = ::read(said[0], block, sizeof block)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        run.said.append(block, static_cast<std::size_t>(got));
    }
    ::close(said[0]);
    run.ending = child > 0 ? childprocess::wait(child) : childprocess::Ending{};
    return run;
}

// A file that a probe run as any user notes the account database's questions in
// (KALVOR_LOOKUP_LOG), made empty and open to all.
inline bool makeLookupLog(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool made = fd >= 0 && ::fchmod(fd, 0666) == 0;
    if (fd >= 0) ::close(fd);
    return made;
}

// The questions noted in the log that were asked more than once, each with its count, one a line;
// empty when none was.
inline std::string askedAgain(const std::string& log) {
    std::ifstream in(log);
    std::map<std::string, int> asked;
    for (std::string line; std::getline(in, line);) ++asked[line];
    std::ostringstream again;
    for (const auto& [question, times] : asked)
        if (times > 1) again << question << ": " << times << " times\n";
    return again.str();
}

} // namespace systemedge
