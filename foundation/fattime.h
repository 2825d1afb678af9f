#pragma once

#include <cstdint>
#include <ctime>

// The packed 16-bit date and time words of directory entries.
// Date: bits 9-15 year - 1980, bits 5-8 month 1-12, bits 0-4 day 1-31.
// Time: bits 11-15 hour, bits 5-10 minute, bits 0-4 second / 2.
struct FatDateTime {
    uint16_t date = 0;
    uint16_t time = 0;
};

uint16_t packFatDate(int year, int month, int day);
uint16_t packFatTime(int hour, int minute, int second);

// The local time of t packed; times before 1980 become 1 January 1980 00:00:00 and times after
// 2107 become 31 December 2107 23:59:58.
FatDateTime fatDateTimeOf(std::time_t t);

// The packed last-write time of a file that opens for reading; false (and out untouched) when it
// does not open or is a directory.
bool fileFatDateTime(const char* file, FatDateTime& out);
