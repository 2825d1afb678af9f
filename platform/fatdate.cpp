/*
 * Turns calendar moments, time_t values and a file's modification time into packed FAT date and
 * time words. fatStampOfFile stats the host path, fatStampFromTime splits the time into local
 * fields, and packFatStamp clamps those fields and packs them.
 */
#include "platform/fatdate.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>

#include "platform/hostpath.h"

namespace {

constexpr int FirstYear = 1980;
constexpr int LastYear = 2107;

} // namespace

FatStamp packFatStamp(int year, int month, int day, int hour, int minute, int second) {
    // An out-of-range year calls again with the first or last representable moment, which then
    // packs normally.
    if (year < FirstYear) return packFatStamp(FirstYear, 1, 1, 0, 0, 0);
    if (year > LastYear) return packFatStamp(LastYear, 12, 31, 23, 59, 59);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59); // a leap second 60 counts as 59
    FatStamp stamp;
    // Example: 2024-03-15 packs as 44 << 9 | 3 << 5 | 15 = 22528 + 96 + 15 = 22639.
    stamp.date = static_cast<uint16_t>((year - FirstYear) << 9 | month << 5 | day);
    // Seconds are stored halved, so 59 packs as 29 and reads back as 58.
    stamp.time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
    return stamp;
}

FatStamp fatStampFromTime(std::time_t t) {
    std::tm parts{};
    if (!localtime_r(&t, &parts)) {
        // Only a time_t beyond the range of the broken-down year fails; its sign says which end.
        return t < 0 ? packFatStamp(FirstYear - 1, 1, 1, 0, 0, 0)
                     : packFatStamp(LastYear + 1, 1, 1, 0, 0, 0);
    }
    return packFatStamp(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                        parts.tm_min, parts.tm_sec);
}

bool fatStampOfFile(std::string_view path, FatStamp& out) {
    struct stat info {};
    const std::string host = hostPath(path);
    if (host.empty() || ::stat(host.c_str(), &info) != 0) return false;
    out = fatStampFromTime(info.st_mtime);
    return true;
}
