#pragma once

#include <string>
#include <string_view>

#include "platform/hostpath.h"

// Parts of file paths. The host separator is '/'; names read from old files may hold "\" and a
// drive prefix ("C:\DATA\RUN1.TD"), so both separators are accepted on input and a leading drive
// prefix ("C:") is skipped. There are no drives on the host: the drive part is always empty.

inline constexpr char pathSeparator = '/';

// True for either separator.
inline bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// The parts of a path as views into it: directory with its trailing separator, name, extension
// with its dot (from the last '.' of the last component; empty when there is none).
struct PathParts {
    std::string_view drive; // always empty on the host
    std::string_view directory;
    std::string_view name;
    std::string_view extension;
};
PathParts splitPath(std::string_view path);

// Drive and directory of the path in the calling thread's text buffer (see textbuffer.h).
const char* directoryOf(const char* path);
// Drive and directory into out (room for the path).
char* copyDirectory(char* out, const char* path);
// The name without directory and extension into out (room for the path).
char* fileNameOf(char* out, const char* path);
// A pointer into path at the '.' of its extension (withDot) or just behind it; null when the last
// component of the path has no '.'.
const char* extensionOf(const char* path, bool withDot);
// The extension dropped in place.
char* stripExtension(char* path);
// The path replaced by its extension with the dot (empty when there is none).
char* keepExtension(char* path);
// "." appended unless empty or already ending in '.'.
char* addDot(char* path);
// A separator appended unless empty or already ending in one.
char* addBackslash(char* path);
// One trailing separator removed.
char* removeBackslash(char* path);
// The extension dropped, "." appended, then n as three digits with leading zeros, or "XXX" when n
// is below 0 or above 999 (c:\data\run.asc, 7 -> c:\data\run.007). Room for 4 more characters.
char* numberedName(char* path, int n);
