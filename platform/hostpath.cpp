/*
 * Turns paths that may carry a drive letter and backslashes into host paths. hostPath strips the
 * drive and turns each backslash into a slash. absoluteHostPath builds on hostPath and anchors a
 * relative result at the current directory. splitPath cuts either style at its last separator and
 * hands back views into the caller's text without copying.
 */
#include "platform/hostpath.h"

#include <filesystem>
#include <system_error>

bool hasDrivePrefix(std::string_view path) {
    // Only ASCII letters count as drives, and only at the very start: "1:" and "ab:" are not drive
    // prefixes.
    if (path.size() < 2 || path[1] != ':') return false;
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string hostPath(std::string_view path) {
    if (hasDrivePrefix(path)) path.remove_prefix(2);
    std::string host(path);
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

std::string absoluteHostPath(std::string_view path) {
    if (path.empty()) return {};
    std::filesystem::path host(hostPath(path));
    if (host.is_relative()) {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (error) return {};
        // A relative path is joined to the current directory before normalising: "a/../b" read in
        // /home becomes "/home/a/../b" and then "/home/b".
        host = current / host;
    }
    // The root's ".." is the root itself: "/../a" gives "/a".
    return host.lexically_normal().string();
}

void splitPath(std::string_view path, std::string_view& directory, std::string_view& name) {
    const size_t last = path.find_last_of("/\\");
    if (last == std::string_view::npos) {
        // "C:NAME" keeps its drive with the directory part.
        const size_t cut = hasDrivePrefix(path) ? 2 : 0;
        directory = path.substr(0, cut);
        name = path.substr(cut);
        return;
    }
    directory = path.substr(0, last + 1);
    name = path.substr(last + 1);
}
