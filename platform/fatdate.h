#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

// The packed 16-bit date and time words of the old file system, as directory entries and file
// stamps carry them:
//   date = (year - 1980) << 9 | month << 5 | day
//   time = hour << 11 | minute << 5 | second / 2
// The words hold the years 1980 to 2107 only; moments outside that range are clamped to its first
// (1980-01-01 00:00:00) or last (2107-12-31 23:59:58) representable moment.
struct FatStamp {
    uint16_t date = 0;
    uint16_t time = 0;

    // Date in the high 16 bits, time in the low 16 bits: orders stamps by moment.
    uint32_t dateTime() const { return static_cast<uint32_t>(date) << 16 | time; }
    bool operator==(const FatStamp&) const = default;
};

// Packs a calendar moment. A year outside 1980-2107 clamps the whole moment as above; the other
// fields are first brought into their ranges (month 1-12, day 1-31, hour 0-23, minute 0-59,
// second 0-59).
FatStamp packFatStamp(int year, int month, int day, int hour, int minute, int second);

// The date or time word alone, packed and clamped as above.
inline uint16_t packFatDate(int year, int month, int day) {
    return packFatStamp(year, month, day, 0, 0, 0).date;
}
inline uint16_t packFatTime(int hour, int minute, int second) {
    return packFatStamp(1980, 1, 1, hour, minute, second).time;
}

// The packed form of a time_t in local time, clamped as above.
FatStamp fatStampFromTime(std::time_t t);

// The packed last-write moment of a file or directory (drive prefixes and "\" accepted, see
// hostPath). False, with out left alone, when the file cannot be examined.
bool fatStampOfFile(std::string_view path, FatStamp& out);

// The fields of packed words, without any check.
inline int fatYear(uint16_t date) {
    return ((date >> 9) & 0x7F) + 1980;
}
inline int fatMonth(uint16_t date) {
    return (date >> 5) & 0x0F;
}
inline int fatDay(uint16_t date) {
    return date & 0x1F;
}
inline int fatHour(uint16_t time) {
    return (time >> 11) & 0x1F;
}
inline int fatMinute(uint16_t time) {
    return (time >> 5) & 0x3F;
}
inline int fatSecond(uint16_t time) {
    return 2 * (time & 0x1F);
}
