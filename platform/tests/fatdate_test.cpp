/*
 * Checks the packing of a calendar moment into a 16-bit date word and a 16-bit time word. The date
 * word holds year-1980 in 7 bits, then month, then day. The time word holds hour, minute and
 * seconds/2. The checks cover a table of hand-packed cases, the field accessors' round trip,
 * conversion from time_t through local time with clamping to the 1980 to 2107 range, and reading a
 * file's modification stamp.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utime.h>

#include "platform/fatdate.h"

namespace {

// One calendar moment and the date and time words it must pack to.
struct PackCase {
    int year, month, day, hour, minute, second;
    uint16_t date, time;
};

// Words worked out by hand from the packing rule.
const PackCase packCases[] = {
    // 5 March 1996, 09:05:06: year field 16.
    {1996, 3, 5, 9, 5, 6, (16 << 9) | (3 << 5) | 5, (9 << 11) | (5 << 5) | 3},
    {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
    {2107, 12, 31, 23, 59, 58, 0xFF9F, 0xBF7D},
    // Odd seconds lose their last bit; a leap second counts as 59.
    {2000, 2, 29, 12, 30, 59, (20 << 9) | (2 << 5) | 29, (12 << 11) | (30 << 5) | 29},
    {2000, 2, 29, 12, 30, 60, (20 << 9) | (2 << 5) | 29, (12 << 11) | (30 << 5) | 29},
    // Years outside the range clamp the whole moment to the nearest end.
    {1979, 12, 31, 23, 59, 59, 0x0021, 0x0000},
    {1970, 6, 15, 10, 0, 0, 0x0021, 0x0000},
    {2108, 1, 1, 0, 0, 0, 0xFF9F, 0xBF7D},
    {9999, 5, 5, 5, 5, 5, 0xFF9F, 0xBF7D},
    // Other fields out of range are brought into range, not carried into the year.
    {1999, 13, 32, 24, 60, 61, (19 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
    {1999, 0, 0, -1, -1, -1, (19 << 9) | (1 << 5) | 1, 0},
};

TEST(FatDate, PackingTable) {
    for (const PackCase& c : packCases) {
        const FatStamp s = packFatStamp(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(s.date, c.date) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(s.time, c.time) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST(FatDate, FieldsRoundTrip) {
    const FatStamp s = packFatStamp(2023, 11, 7, 18, 45, 32);
    EXPECT_EQ(fatYear(s.date), 2023);
    EXPECT_EQ(fatMonth(s.date), 11);
    EXPECT_EQ(fatDay(s.date), 7);
    EXPECT_EQ(fatHour(s.time), 18);
    EXPECT_EQ(fatMinute(s.time), 45);
    EXPECT_EQ(fatSecond(s.time), 32);
    // 30 and 32 seconds are one two-second unit apart, and dateTime orders them. The next day's
    // midnight is still larger, so the date ranks above the time.
    EXPECT_LT(packFatStamp(2023, 11, 7, 18, 45, 30).dateTime(), s.dateTime());
    EXPECT_LT(s.dateTime(), packFatStamp(2023, 11, 8, 0, 0, 0).dateTime());
}

TEST(FatDate, FromTimeUsesLocalTimeAndClamps) {
    std::tm parts{};
    parts.tm_year = 2001 - 1900;
    parts.tm_mon = 8; // September
    parts.tm_mday = 11;
    parts.tm_hour = 8;
    parts.tm_min = 46;
    parts.tm_sec = 40;
    parts.tm_isdst = -1;
    // mktime reads the parts as local time, so the match shows that fatStampFromTime also converts
    // through local time.
    const std::time_t t = std::mktime(&parts);
    EXPECT_EQ(fatStampFromTime(t), packFatStamp(2001, 9, 11, 8, 46, 40));

    EXPECT_EQ(fatStampFromTime(0).date, packFatStamp(1980, 1, 1, 0, 0, 0).date); // 1970
    // 5000000000 seconds after 1970 is past 2107, so the whole moment clamps to the top end.
    const std::time_t farFuture = static_cast<std::time_t>(5000000000LL);        // in 2128
    EXPECT_EQ(fatStampFromTime(farFuture), packFatStamp(2107, 12, 31, 23, 59, 58));
}

TEST(FatDate, StampOfFile) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kv_fatdate_" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    std::tm parts{};
    parts.tm_year = 1996 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 5;
    parts.tm_hour = 9;
    parts.tm_min = 5;
    // The odd second 7 loses its last bit when packed, so the expected stamp has second 6.
    parts.tm_sec = 7;
    parts.tm_isdst = -1;
    const utimbuf times{std::mktime(&parts), std::mktime(&parts)};
    ASSERT_EQ(utime(file.c_str(), &times), 0);

    FatStamp stamp;
    ASSERT_TRUE(fatStampOfFile(file.string(), stamp));
    EXPECT_EQ(stamp, packFatStamp(1996, 3, 5, 9, 5, 6));

    FatStamp untouched{1, 2};
    // A missing file or an empty path returns false and leaves the caller's stamp as it was.
    EXPECT_FALSE(fatStampOfFile(file.string() + ".missing", untouched));
    EXPECT_EQ(untouched, (FatStamp{1, 2}));
    EXPECT_FALSE(fatStampOfFile("", untouched));
    std::filesystem::remove(file);
}

} // namespace
