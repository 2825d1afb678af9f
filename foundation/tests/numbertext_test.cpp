/*
 * Checks the number-to-text helpers byte for byte against a hand-made table, one parameterized
 * test per row. render chooses the helper by Form. Further tests show that a German locale does
 * not change the decimal point or the English date names. They also show that each thread has its
 * own text buffer that a later helper call overwrites, and that long or extreme inputs still give
 * whole texts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "foundation/datetext.h"
#include "foundation/numbertext.h"
#include "foundation/str.h"
#include "foundation/tests/germanlocale.h"
#include "foundation/textbuffer.h"

namespace {

// Chooses which helper render calls for a table row.
enum class Form { StrFixed, Number, Scientific, StrScientific };

struct NumberCase {
    Form form;
    double value;
    // StrFixed rows ignore this value.
    int precision;
    const char* expected;
};

// out is scratch space for formatNumber and formatScientific, and each result becomes a
// std::string before out leaves scope.
std::string render(const NumberCase& c) {
    char out[64];
    switch (c.form) {
    case Form::StrFixed:
        return Str(static_cast<float>(c.value)).text();
    case Form::Number:
        return formatNumber(out, c.value, c.precision);
    case Form::Scientific:
        return formatScientific(out, c.value, c.precision);
    case Form::StrScientific:
        return Str(static_cast<float>(c.value), c.precision).text();
    }
    // Reached only for a Form value outside the four listed.
    return {};
}

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_ = std::numeric_limits<double>::infinity();

// Expected texts worked out by hand from the number-text rules.
const NumberCase numberCases[] = {
    // Str (float): fixed form, threshold 2, field widths kept.
    {Form::StrFixed, 0.0, 0, "0.00  "},
    {Form::StrFixed, -0.0, 0, "0.00  "},
    {Form::StrFixed, 1.0, 0, "1.00  "},
    {Form::StrFixed, 5.0, 0, "5.00  "},
    {Form::StrFixed, -5.0, 0, "-5.00  "},
    {Form::StrFixed, 10.0, 0, "10.0  "},
    {Form::StrFixed, 100.0, 0, "100   "},
    {Form::StrFixed, 123.456, 0, "123   "},
    {Form::StrFixed, 999.0, 0, "999   "},
    {Form::StrFixed, 1000.0, 0, "1.00E3"},
    {Form::StrFixed, 1234.0, 0, "1.23E3"},
    {Form::StrFixed, -1234.0, 0, "-1.23E3"},
    {Form::StrFixed, 0.5, 0, "0.500 "},
    {Form::StrFixed, 0.1, 0, "0.1000"},
    {Form::StrFixed, 0.0123, 0, "0.0123"},
    {Form::StrFixed, 0.01, 0, "10.00E-3"},
    {Form::StrFixed, 0.005, 0, "5.00E-3"},
    {Form::StrFixed, 0.001, 0, "10.00E-4"},
    {Form::StrFixed, 1e11, 0, "1.00E11"},
    {Form::StrFixed, nan_, 0, "nan   "},
    {Form::StrFixed, inf_, 0, "inf   "},
    {Form::StrFixed, -inf_, 0, "-inf   "},
    // formatNumber: threshold 6, trimmed.
    {Form::Number, 0.0, -1, "0"},
    {Form::Number, 0.0, 2, "0.00"},
    {Form::Number, 1e7, 2, "1.00E7"},
    {Form::Number, -1e7, 2, "-1.00E7"},
    {Form::Number, 9999999.0, 2, "9999999.00"},
    {Form::Number, 1e6, 2, "1000000.00"},
    {Form::Number, 1234567.0, -1, "1234567"},
    {Form::Number, 1000.0, -1, "1000"},
    {Form::Number, -0.5, 2, "-0.50"},
    {Form::Number, 123.456, -1, "123"},
    {Form::Number, 0.001, -1, "0.001000"},
    {Form::Number, 1.5e-6, -1, "0.00000150"},
    {Form::Number, 1.5e-6, 2, "0.00"},
    {Form::Number, 1e-6, 3, "10.00E-7"},
    {Form::Number, 1e300, 2, "1.00E300"},
    {Form::Number, 5e-324, 2, "4.94E-324"},
    {Form::Number, nan_, 2, "nan"},
    {Form::Number, inf_, 2, "inf"},
    {Form::Number, -inf_, 2, "-inf"},
    // formatScientific: always mantissa and exponent, nothing trimmed.
    {Form::Scientific, 0.0, 2, "0.0"},
    {Form::Scientific, 0.1, 2, "10.00E-2"},
    {Form::Scientific, 1.0, 2, "1.00E0"},
    {Form::Scientific, 0.5, 2, "5.00E-1"},
    {Form::Scientific, 250.0, 1, "2.5E2"},
    {Form::Scientific, -1234.0, 3, "-1.234E3"},
    {Form::Scientific, 2.0, 4, "2.0000E0"},
    {Form::Scientific, nan_, 2, "nan"},
    {Form::Scientific, -inf_, 2, "-inf"},
    {Form::StrScientific, 0.001, 2, "10.00E-4"},
    {Form::StrScientific, -250.0, 1, "-2.5E2"},
};

class NumberTextTable : public ::testing::TestWithParam<NumberCase> {};

// The rendered std::string is compared with the expected C string by content.
TEST_P(NumberTextTable, MatchesByteForByte) {
    EXPECT_EQ(render(GetParam()), GetParam().expected);
}

// ValuesIn makes one test for each row of numberCases, so a wrong row fails by itself.
INSTANTIATE_TEST_SUITE_P(AllForms, NumberTextTable, ::testing::ValuesIn(numberCases));

TEST(NumberText, DecimalPointStaysAPointInAGermanLocale) {
    // The name is copied into saved because a later setlocale call may overwrite the text it
    // points to.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!testlocale::useGermanLocale()) GTEST_SKIP() << "no German locale could be made";
    char check[16];
    // snprintf printing "0,5" shows that the comma locale is really in force, so the point checks
    // that follow mean something.
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    EXPECT_STREQ(check, "0,5"); // the locale is in force
    char out[64];
    EXPECT_STREQ(formatNumber(out, 0.5, 3), "0.500");
    EXPECT_STREQ(Str(0.5f).text(), "0.500 ");
    float f = 0;
    // Parsing "2.5" must also use the point, not the locale's comma.
    EXPECT_TRUE(Str("2.5").toFloat(f));
    EXPECT_EQ(f, 2.5f);
    // Day and month names stay the program's English ones.
    const std::time_t midJanuary1970 = 14 * 86400 + 43200; // the 15th in every time zone
    EXPECT_STREQ(dateText(midJanuary1970, 2).text(), "Thursday January 15, 1970");
    // Restores the saved locale, so later tests run under the locale they started with.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextBuffer, EachThreadHasItsOwnBuffer) {
    const char* mine = intText(-42);
    std::string theirs;
    // The other thread's call must leave this thread's "-42" as it was, which shows the buffers
    // are separate.
    std::thread([&] { theirs = numberText(1e7, 2); }).join();
    EXPECT_STREQ(mine, "-42");
    EXPECT_EQ(theirs, "1.00E7");
    // Within a thread each helper overwrites the previous text.
    const char* again = scientificText(1.0, 2);
    // The same pointer comes back, so mine now reads as the newer text.
    EXPECT_EQ(again, mine);
    EXPECT_STREQ(mine, "1.00E0");
}

TEST(TextBuffer, LongTextsDoNotOverrun) {
    // A 300-character run comes back whole, and a negative count gives empty text.
    EXPECT_EQ(std::string(repeatChar('x', 300)), std::string(300, 'x'));
    EXPECT_STREQ(repeatChar('x', -3), "");
    char digits[12];
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int, and its 11
    // characters plus the terminator fill digits exactly.
    EXPECT_STREQ(intToText(digits, -2147483647 - 1), "-2147483648");
}

} // namespace
