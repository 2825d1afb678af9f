/*
 * Splits and edits file paths, accepting both separators and skipping a leading drive prefix.
 * splitPath gives views of directory, name and extension for the functions that copy parts out.
 * extensionOf, stripExtension and keepExtension work in place from extensionStart. The editing
 * functions write into the caller's buffer, which must have room for what they append.
 */
#include "foundation/pathtext.h"

#include <cstring>

#include "foundation/textbuffer.h"

// A letter then a colon: "C:" and "c:x" qualify, "1:" and "C" do not.
bool hasDrivePrefix(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return false;
    char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

namespace {

// The index of the '.' that starts the extension of the last component, or npos.
std::size_t extensionStart(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        char c = path[i - 1];
        // The backward scan stops at the last separator or at a drive prefix's colon, so a dot in
        // a directory is never taken: "C:\DATA\RUN1.TD" gives 12, "dir.d/file" gives npos.
        if (isPathSeparator(c) || (i == 2 && c == ':' && hasDrivePrefix(path))) break;
        if (c == '.') return i - 1;
    }
    return std::string_view::npos;
}

char* copyOut(char* out, std::string_view text) {
    // memmove, because keepExtension copies the extension onto the start of the same buffer.
    std::memmove(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

} // namespace

PathParts splitPath(std::string_view path) {
    PathParts parts;
    if (hasDrivePrefix(path)) path.remove_prefix(2);
    std::size_t nameStart = 0;
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isPathSeparator(path[i - 1])) {
            nameStart = i;
            break;
        }
    }
    parts.directory = path.substr(0, nameStart);
    std::string_view rest = path.substr(nameStart);
    // The last dot of the last component splits it: "\DATA\RUN1.TD" gives directory "\DATA\", name
    // "RUN1", extension ".TD"; with no dot the extension is empty.
    std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) dot = rest.size();
    parts.name = rest.substr(0, dot);
    parts.extension = rest.substr(dot);
    return parts;
}

const char* directoryOf(const char* path) {
    PathParts parts = splitPath(path ? path : "");
    // The drive part is always empty, so this is the directory alone; a null path gives an empty
    // one.
    return setTextBuffer(std::string(parts.drive) + std::string(parts.directory));
}

char* copyDirectory(char* out, const char* path) {
    PathParts parts = splitPath(path ? path : "");
    return copyOut(out, parts.directory);
}

char* fileNameOf(char* out, const char* path) {
    PathParts parts = splitPath(path ? path : "");
    return copyOut(out, parts.name);
}

const char* extensionOf(const char* path, bool withDot) {
    if (!path) return nullptr;
    std::size_t dot = extensionStart(path);
    if (dot == std::string_view::npos) return nullptr;
    return withDot ? path + dot : path + dot + 1;
}

char* stripExtension(char* path) {
    if (!path) return path;
    std::size_t dot = extensionStart(path);
    if (dot != std::string_view::npos) path[dot] = '\0';
    return path;
}

char* keepExtension(char* path) {
    if (!path) return path;
    std::size_t dot = extensionStart(path);
    if (dot == std::string_view::npos) {
        path[0] = '\0';
        return path;
    }
    return copyOut(path, std::string_view(path + dot));
}

char* addDot(char* path) {
    std::size_t n = std::strlen(path);
    // "run" becomes "run.", so the buffer needs room for two more bytes; an empty path stays
    // empty.
    if (n > 0 && path[n - 1] != '.') copyOut(path + n, ".");
    return path;
}

char* addBackslash(char* path) {
    std::size_t n = std::strlen(path);
    if (n > 0 && !isPathSeparator(path[n - 1])) {
        path[n] = pathSeparator;
        path[n + 1] = '\0';
    }
    return path;
}

char* removeBackslash(char* path) {
    std::size_t n = std::strlen(path);
    // Only one separator goes: "a//" becomes "a/".
    if (n > 0 && isPathSeparator(path[n - 1])) path[n - 1] = '\0';
    return path;
}

char* numberedName(char* path, int n) {
    // An empty path gets no dot from addDot, leaving the digits alone.
    addDot(stripExtension(path));
    char* end = path + std::strlen(path);
    if (n < 0 || n > 999) {
        copyOut(end, "XXX");
    } else {
        // 7 gives 0, 0, 7 ("007"), 123 gives 1, 2, 3; the range check keeps each digit in 0..9.
        end[0] = static_cast<char>('0' + n / 100);
        end[1] = static_cast<char>('0' + n / 10 % 10);
        end[2] = static_cast<char>('0' + n % 10);
        end[3] = '\0';
    }
    return path;
}
