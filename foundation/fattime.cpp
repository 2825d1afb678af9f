/*
 * Packs a time_t, read as local time, into the 16-bit date and time words, clamping years outside
 * 1980 to 2107 to the nearer end. fileFatDateTime applies this to a file's last-write time from
 * stat.
 */
#include "foundation/fattime.h"

#include <sys/stat.h>

#include "foundation/filetests.h"

uint16_t packFatDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) & 0x7F) << 9 | (month & 0xF) << 5 | (day & 0x1F));
}

uint16_t packFatTime(int hour, int minute, int second) {
    // Seconds are halved and rounded down, so 13:45:31 packs a second field of 15, which reads
    // back as 30.
    return static_cast<uint16_t>((hour & 0x1F) << 11 | (minute & 0x3F) << 5 |
                                 ((second / 2) & 0x1F));
}

FatDateTime fatDateTimeOf(std::time_t t) {
    const FatDateTime earliest{packFatDate(1980, 1, 1), packFatTime(0, 0, 0)};
    const FatDateTime latest{packFatDate(2107, 12, 31), packFatTime(23, 59, 58)};
    std::tm local{};
    // When localtime_r fails, the sign of t picks which end to clamp to.
    if (!localtime_r(&t, &local)) return t < 0 ? earliest : latest; // beyond the calendar
    const int year = local.tm_year + 1900;
    if (year < 1980) return earliest;
    if (year > 2107) return latest;
    // A leap second (60) is kept within the field.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return {packFatDate(year, local.tm_mon + 1, local.tm_mday),
            packFatTime(local.tm_hour, local.tm_min, second)};
}

bool fileFatDateTime(const char* file, FatDateTime& out) {
    if (!fileExists(file)) return false;
    struct stat info {};
    if (::stat(file, &info) != 0) return false;
    out = fatDateTimeOf(info.st_mtime);
    return true;
}
