/*
 * Finds where the program's own files go. filesDirectoryFor uses the program's directory when the
 * process can write there. Otherwise it uses a "kalvor" directory under the user's configuration
 * home, creating it when missing. The environment-free overload makes that choice from given
 * values, and the one-argument form feeds it XDG_CONFIG_HOME and HOME.
 */
#include "pmframe/programfiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool writableDirectory(const std::string& dir) {
    std::error_code ec;
    // Creating a file in a directory needs both write and search (execute) permission, so both are
    // tested.
    return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string envText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string executablePath(const std::string& fallback) {
    std::vector<char> buffer(4096);
    // readlink does not add a terminating NUL, so only the n bytes it reports are used. One byte
    // is kept spare, so a path of 4095 bytes or more comes back cut short.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return fallback;
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string filesDirectoryFor(const std::string& programDirectory) {
    return filesDirectoryFor(programDirectory, envText("XDG_CONFIG_HOME"), envText("HOME"));
}

std::string filesDirectoryFor(const std::string& programDirectory, const std::string& xdgConfigHome,
                              const std::string& home) {
    if (writableDirectory(programDirectory)) return withSlash(programDirectory);
    std::string configHome;
    // XDG_CONFIG_HOME counts only when it is an absolute path.
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
        configHome = xdgConfigHome;
    else if (!home.empty())
        configHome = withSlash(home) + ".config";
    // With neither variable usable, the program's directory is answered even though it is not
    // writable.
    if (configHome.empty()) return withSlash(programDirectory);
    const std::string dir = withSlash(configHome) + "kalvor";
    std::error_code ec;
    // A failure here is ignored on purpose; the writableDirectory test below decides.
    fs::create_directories(dir, ec);
    if (!writableDirectory(dir)) return withSlash(programDirectory);
    return withSlash(dir);
}
