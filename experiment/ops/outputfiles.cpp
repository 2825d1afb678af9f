/*
 * Helpers for writing export output: the failure message, a newly made temporary file and the
 * writing of a string collection to a path.
 */
#include "experiment/ops/outputfiles.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "foundation/stringcol.h"

std::string unableToWriteText(std::string_view path) {
    return "Unable to write file " + std::string(path) + ".";
}

std::string createTemporaryFile(std::string_view prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = dir && *dir ? dir : "/tmp";
    // A TMPDIR without a trailing slash, such as /var/tmp, still gives /var/tmp/ before the
    // prefix.
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the six X characters in place, so it needs this writable, zero-terminated
    // copy.
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    // Only the path is kept; the descriptor is closed and the empty file is left in place.
    close(fd);
    return std::string(name.data());
}

bool writeLinesTo(const Stringcol& lines, const std::string& path) {
    return lines.saveAs(path.c_str());
}
