#include "foundation/savenames.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unistd.h>

#include "foundation/sidename.h"

namespace {

constexpr const char* TemporaryEnd = ".new";
constexpr const char* UnfinishedEnd = ".unfinished";
// What marks a save's file as this program's: the tag before its check mark.
constexpr const char* ProgramTag = "kv";
// The key of the check mark: names that another program, or a user, gives a file match its mark
// only by a chance of one in 2^64.
constexpr std::uint64_t MarkKey = 0x4b616c766f722e31ull;

// 16 hexadecimal digits of a 64-bit hash of the text keyed with MarkKey: FNV-1a from the key,
// then mixed so that every bit of the text moves every digit.
std::string keyedMark(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull ^ MarkKey;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// Moves p past the digits at it; false when there are none.
bool skipNumber(const char*& p) {
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p != start;
}

bool isHexMark(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string::size_type nameStart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string directoryOf(const std::string& path) {
    const std::string::size_type at = nameStart(path);
    return at == 0 ? "." : (at == 1 ? "/" : path.substr(0, at - 1));
}

// ".<name>.<pid>-<serial>.kv<check>.new", or, shortened, ".<kept>.<pid>-<serial>-<name mark>.kv
// <check>.new", with the name's first bytes (keptOfLongName) and a mark of the whole name that
// tells apart long names that begin alike. The check is the keyed mark of all before it (from the
// name to the numbers): a cleaner can check it from the entry's name alone.
std::string temporaryNameFor(const std::string& target, long serial, bool shortened) {
    const std::string::size_type at = nameStart(target);
    const std::string name = target.substr(at);
    const std::string numbers = std::to_string(::getpid()) + "-" + std::to_string(serial);
    const std::string body = shortened
                                 ? keptOfLongName(name) + "." + numbers + "-" + keyedMark(name)
                                 : name + "." + numbers;
    return target.substr(0, at) + "." + body + "." + ProgramTag + keyedMark(body) + TemporaryEnd;
}

bool needsShortening(const std::string& target) {
    const std::size_t digits = std::numeric_limits<long>::digits10 + 1;
    // The longer of the two ends counts: the unfinished copy's name must fit as well.
    return target.size() - nameStart(target) + 4 + 2 * digits + std::strlen(ProgramTag) + 16 +
               std::strlen(UnfinishedEnd) >
           LongestFileName;
}

std::string unfinishedNameFor(const std::string& temporary) {
    return temporary.substr(0, temporary.size() - std::strlen(TemporaryEnd)) + UnfinishedEnd;
}

bool isSaveFileName(const std::string& entry, SaveFileName* described) {
    const bool unfinished = endsWith(entry, UnfinishedEnd);
    if (!unfinished && !endsWith(entry, TemporaryEnd)) return false;
    const std::size_t endSize = std::strlen(unfinished ? UnfinishedEnd : TemporaryEnd);
    const std::string tag = std::string(".") + ProgramTag;
    const std::size_t tail = tag.size() + 16 + endSize;
    if (entry.size() <= 1 + tail || entry[0] != '.') return false;
    const std::string body = entry.substr(1, entry.size() - 1 - tail);
    const std::string check = entry.substr(entry.size() - endSize - 16, 16);
    if (entry.compare(1 + body.size(), tag.size(), tag) != 0 || !isHexMark(check) ||
        keyedMark(body) != check)
        return false;
    const std::string::size_type dot = body.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const char* p = body.c_str() + dot + 1;
    const char* digits = p;
    if (!skipNumber(p) || *p++ != '-' || !skipNumber(p)) return false;
    std::string mark;
    if (*p == '-') {
        mark = ++p;
        if (!isHexMark(mark)) return false;
    } else if (*p != '\0') {
        return false;
    }
    described->base = body.substr(0, dot);
    described->mark = std::move(mark);
    described->pid = std::strtol(digits, nullptr, 10);
    described->unfinished = unfinished;
    return true;
}

bool isSaveFileOf(const SaveFileName& described, const std::string& name) {
    if (described.mark.empty()) return described.base == name;
    return described.base == keptOfLongName(name) && described.mark == keyedMark(name);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ownedByAPossibleSaver(const struct stat& file, const struct stat& directory) {
    return file.st_uid == ::geteuid() || file.st_uid == 0 ||
           (file.st_uid == directory.st_uid && (directory.st_mode & S_IWUSR)) ||
           (file.st_gid == directory.st_gid && (directory.st_mode & S_IWGRP)) ||
           (directory.st_mode & S_IWOTH);
}
