/*
 * Checks how times and packed file dates become text, and how file times are packed and compared.
 * A fixture forces the TZ environment variable to UTC for each test and restores it afterwards, so
 * that texts built from local time agree with the instants its utc() helper builds with timegm.
 * The packed values use the FAT layout: years since 1980 from bit 9, the month from bit 5, the day
 * in the low bits; hours from bit 11, minutes from bit 5, and seconds halved in the low bits.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>

#include "foundation/datetext.h"
#include "foundation/filestamp.h"
#include "platform/fatdate.h"

namespace {

class DateTextTest : public ::testing::Test {
protected:
    // The earlier value is saved before being overwritten, so TearDown can put it back; hadTz_
    // tells an unset variable from one set to an empty string.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // tzset makes the C library read TZ again; without it a change of TZ may not reach later
        // local-time conversions.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // Restoring TZ and calling tzset again keeps the UTC setting from leaking into tests that
        // run later.
        tzset();
    }
    // Builds the instant for a calendar time read as UTC; timegm ignores TZ, so the result does
    // not depend on the fixture.
    static std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return timegm(&t);
    }

private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(DateTextTest, CalendarTexts) {
    const std::time_t t = utc(1997, 2, 1, 14, 3, 7);
    EXPECT_STREQ(timeText(t).text(), "14:03:07");
    EXPECT_STREQ(dateTimeText(t).text(), "14:03:07  02/01/97");
    // The second argument picks the form of the date; 7 has no form of its own and gives the same
    // text as 0.
    EXPECT_STREQ(dateText(t, 0).text(), "02/01/97");
    EXPECT_STREQ(dateText(t, 1).text(), "February 01, 1997");
    EXPECT_STREQ(dateText(t, 2).text(), "Saturday February 01, 1997");
    EXPECT_STREQ(dateText(t, 7).text(), "02/01/97");
    EXPECT_TRUE(std::regex_match(timeText12().text(), std::regex("\\d\\d:\\d\\d:\\d\\d [AP]M")));
    EXPECT_TRUE(std::regex_match(nowText().text(), std::regex("\\d\\d:\\d\\d:\\d\\d")));
    EXPECT_TRUE(std::regex_match(todayText(0).text(), std::regex("\\d\\d/\\d\\d/\\d\\d")));
    EXPECT_TRUE(std::regex_match(currentYearText().text(), std::regex("2\\.\\d\\dE3")));
}

TEST_F(DateTextTest, PackedDateAndTimeTexts) {
    // Year bits 16 mean 1980 + 16 = 1996, month 3, day 5.
    const int march5th1996 = (16 << 9) | (3 << 5) | 5;
    EXPECT_STREQ(fatDateText(march5th1996, 0).text(), "3/5/96");
    EXPECT_STREQ(fatDateText(march5th1996, 1).text(), "Mar 5, 1996");
    // Format 2 has no packed-date text, so the result is empty.
    EXPECT_STREQ(fatDateText(march5th1996, 2).text(), "");
    EXPECT_STREQ(fatDateText(packFatDate(2005, 12, 31), 0).text(), "12/31/05");
    EXPECT_STREQ(fatDateText(packFatDate(2107, 1, 1), 1).text(), "Jan 1, 2107");
    // Months the platform never delivers must not be looked up out of range.
    EXPECT_STREQ(fatDateText((16 << 9) | (0 << 5) | 5, 1).text(), "??? 5, 1996");
    EXPECT_STREQ(fatDateText((16 << 9) | (15 << 5) | 5, 1).text(), "??? 5, 1996");
    // The numeric form prints month 13 as it stands; only the month-name form guards its lookup.
    EXPECT_STREQ(fatDateText((16 << 9) | (13 << 5) | 5, 0).text(), "13/5/96");
    // The low bits hold seconds halved, so 3 prints as 06.
    EXPECT_STREQ(fatTimeText((9 << 11) | (5 << 5) | 3).text(), "09:05:06");
    // Packing halves the seconds, so 59 is stored as 29 and prints as 58.
    EXPECT_STREQ(fatTimeText(packFatTime(23, 59, 59)).text(), "23:59:58");

    char out[12];
    EXPECT_STREQ(twoDigits(out, 7), "07");
    EXPECT_STREQ(twoDigits(out, 42), "42");
    // twoDigitText pads a single digit with a zero, and also turns a leading blank into a zero.
    Str one("5"), blank(" 5"), two("12");
    twoDigitText(one);
    twoDigitText(blank);
    twoDigitText(two);
    EXPECT_STREQ(one.text(), "05");
    EXPECT_STREQ(blank.text(), "05");
    EXPECT_STREQ(two.text(), "12");
}

// Instants before 1980 clamp to 1980-01-01 00:00:00 (date fields 0, 1, 1, time 0). Instants after
// 2107 clamp to 2107-12-31 23:59:58, where 58 is stored as 29 because seconds are halved; the
// largest and smallest time_t values clamp the same way.
TEST_F(DateTextTest, FileTimesAreClampedTo1980Through2107) {
    struct Case {
        std::time_t t;
        int date;
        int time;
    };
    const Case cases[] = {
        {utc(1997, 2, 1, 14, 3, 7), (17 << 9) | (2 << 5) | 1, (14 << 11) | (3 << 5) | 3},
        {utc(1970, 1, 1, 0, 0, 0), (0 << 9) | (1 << 5) | 1, 0},
        {utc(1979, 12, 31, 23, 59, 59), (0 << 9) | (1 << 5) | 1, 0},
        {utc(2200, 6, 1, 12, 0, 0), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        {std::numeric_limits<std::time_t>::max(), (127 << 9) | (12 << 5) | 31,
         (23 << 11) | (59 << 5) | 29},
        {std::numeric_limits<std::time_t>::min(), (0 << 9) | (1 << 5) | 1, 0},
    };
    for (const Case& c : cases) {
        FatStamp packed = fatStampFromTime(c.t);
        EXPECT_EQ(packed.date, c.date);
        EXPECT_EQ(packed.time, c.time);
    }
}

TEST_F(DateTextTest, FileStampFromFile) {
    const auto path = std::filesystem::temp_directory_path() / "kalvor_filestamp_test.txt";
    std::ofstream(path) << "x";
    const std::time_t t = utc(1997, 2, 1, 14, 3, 7);
    // Sets both the access and the modification time of the file to t.
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    FileStamp stamp(path.c_str());
    EXPECT_EQ(stamp.valid, 1);
    EXPECT_EQ(stamp.year, 1997);
    EXPECT_EQ(stamp.month, 2);
    EXPECT_EQ(stamp.day, 1);
    EXPECT_EQ(stamp.hour, 14);
    EXPECT_EQ(stamp.minute, 3);
    // The file was stamped at 14:03:07, but the stamp holds 6: seconds are rounded down to even,
    // as in the packed time.
    EXPECT_EQ(stamp.second, 6);

    FileStamp later = stamp;
    later.second = 8;
    EXPECT_TRUE(later.isLater(stamp));
    EXPECT_TRUE(stamp.isEarlier(later));
    // The comparisons are strict, so a stamp is never later than itself.
    EXPECT_FALSE(stamp.isLater(stamp));

    FileStamp missing;
    EXPECT_FALSE(missing.fromFile((path.string() + ".missing").c_str()));
    EXPECT_EQ(missing.valid, 0);
    // A path that names a directory also fails, just as a missing file does.
    EXPECT_FALSE(missing.fromFile(path.parent_path().c_str())); // a directory
    // A stamp with no valid time is neither later nor earlier than any other stamp, in either
    // direction.
    EXPECT_FALSE(missing.isLater(stamp));
    EXPECT_FALSE(stamp.isLater(missing));
    EXPECT_FALSE(missing.isEarlier(stamp));
    EXPECT_FALSE(stamp.isEarlier(missing));
    std::filesystem::remove(path);
}

} // namespace
