/*
 * Builds and starts the File > Shell terminal: shellLaunch makes the directory absolute and picks
 * a terminal through findOnPath, describeLaunch renders a launch as one line, and startDetached
 * runs it through a double fork, so this process only waits for the short-lived middle child.
 */
#include "shell/commandshell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "foundation/str.h"

std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!program || !*program || !path) return {};
    std::string dirs(path);
    size_t start = 0;
    // The <= lets an empty last entry be tried: "/bin:" yields "/bin" and then ".", since an empty
    // entry means the current directory.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        // A directory with its execute bit set passes access, so directories are excluded here.
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

ShellLaunch shellLaunch(const char* directory) {
    ShellLaunch launch;
    // A null or empty directory means the current one.
    launch.directory = Str::fullPath(directory && *directory ? directory : ".").text();
    launch.program = findOnPath("x-terminal-emulator");
    if (launch.program.empty()) launch.program = "xterm";
    // argv[0] is the program itself, found path or bare "xterm".
    launch.arguments = {launch.program, "-T", ShellTitle};
    return launch;
}

std::string describeLaunch(const ShellLaunch& launch) {
    std::string text = "in " + launch.directory + ":";
    for (const std::string& argument : launch.arguments) text += " [" + argument + "]";
    return text;
}

bool startDetached(const ShellLaunch& launch) {
    if (launch.arguments.empty()) return false;
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& argument : launch.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* program = launch.program.c_str();
    const char* directory = launch.directory.c_str();

    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The intermediate child makes a new session and leaves at once, so the terminal is
        // adopted by init and never becomes a zombie of this program.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // A failed chdir does not fall back to another directory: the grandchild exits 127
            // without starting the terminal.
            if (::chdir(directory) == 0) ::execvp(program, argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // Retried on EINTR so that a signal does not leave the middle child unreaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This status only tells whether the second fork succeeded; a failed exec still reports true.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
