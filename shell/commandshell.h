#pragma once

#include <string>
#include <vector>

// File > Shell: a terminal window titled "KLV Shell" opened in a directory. It is started
// directly with an argument vector (no command file, no command line through a shell), so no
// directory name can become a command.
struct ShellLaunch {
    std::string program;                // the terminal emulator
    std::vector<std::string> arguments; // argv[0] first
    std::string directory;              // its working directory
};

// The title of the terminal window.
constexpr const char* ShellTitle = "KLV Shell";

// The launch for the directory (made absolute): Debian's "x-terminal-emulator" when it is on the
// search path, otherwise "xterm", with the title.
ShellLaunch shellLaunch(const char* directory);
// The full path of a program on the search path (PATH), or empty.
std::string findOnPath(const char* program);
// One line describing the launch, for a run without a display that records what it would start.
std::string describeLaunch(const ShellLaunch& launch);
// Starts the launch detached from this process (its own session, not waited for). False when the
// process could not be made; a program that fails to start is not reported.
bool startDetached(const ShellLaunch& launch);
