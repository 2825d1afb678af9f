#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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

// Runs kv_saveprobe with the arguments as the user (uid, in gid and groups), the library
// preloaded and the settings (environment variables, systemedge.c) given.
inline Run probe(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                 const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& settings) {
    int said[2];
    if (::pipe(said) != 0) return {};
    const pid_t child = childprocess::startAs(uid, gid, groups, [&] {
        ::close(said[0]);
        ::dup2(said[1], 2);
        std::string preload = KALVOR_SYSTEM_EDGE;
        if (const char* more = std::getenv("LD_PRELOAD"); more && *more)
            preload += std::string(":") + more;
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(KALVOR_SAVE_PROBE)};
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
