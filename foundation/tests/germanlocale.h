#pragma once

// A German locale (decimal comma) for the tests that show the program ignores the user's locale.
// A fresh machine has none installed: then one is compiled with localedef into the working
// directory (the build tree) and LOCPATH points there.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testlocale {

// Puts de_DE.UTF-8 in force for the category; false when it can neither be found nor made.
inline bool useGermanLocale(int category = LC_ALL) {
    if (std::setlocale(category, "de_DE.UTF-8")) return true;
    const std::string dir = std::filesystem::current_path() / "locales";
    std::filesystem::create_directories(dir);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(category, "de_DE.UTF-8") != nullptr;
}

} // namespace testlocale
