#pragma once

#include <string>

// Where the program keeps the files that live "beside the program" (the settings store, the
// recent-directory and recent-file lists, the unit and model lists): the directory of the running
// executable when the program may write there, otherwise (an installed copy) the per-user
// configuration directory, $XDG_CONFIG_HOME/kalvor or else ~/.config/kalvor.

// The full path of the running executable (/proc/self/exe), or fallback when it cannot be read.
std::string executablePath(const std::string& fallback);

// The directory for the program's files, with a trailing "/": programDirectory itself when it is
// an existing directory the process may write to; otherwise configHome + "/kalvor" (configHome
// being $XDG_CONFIG_HOME when that is an absolute path, else $HOME/.config), created when missing.
// When neither can be had, programDirectory all the same (saving will then fail and say so).
std::string filesDirectoryFor(const std::string& programDirectory);

// The same choice with the environment given (for tests): xdgConfigHome and home may be empty.
std::string filesDirectoryFor(const std::string& programDirectory, const std::string& xdgConfigHome,
                              const std::string& home);
