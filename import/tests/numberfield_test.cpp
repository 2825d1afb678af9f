/*
 * Tests the import's number readers: fieldValue against strtod in the C locale, decimalCommaValue
 * for fields written with a decimal comma, and readShortDecimal against std::from_chars. Listed
 * cases pin edge forms and random texts sweep the rest, compared through sameValue to the bit, so
 * a sign of zero or a rounding step shows. One test switches LC_NUMERIC to a German locale to show
 * that fieldValue ignores it, then puts the saved locale back.
 */
#include "import/numberfield.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/clocale.h"
#include "foundation/tests/germanlocale.h"

namespace {

// What strtod in the "C" locale makes of the text.
double reference(const std::string& text) {
    return parseDoubleC(text.c_str());
}

bool sameValue(double a, double b) {
    // Two NaNs count as equal whatever their payload; any other values must match bit for bit, so
    // 0.0 and -0.0 differ.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FieldValue, ConvertsAsTheStandardConversionDoes) {
    struct Case {
        const char* text;
        double value;
    };
    // The strtod rules: leading blanks skipped, the longest valid prefix read ("1e" gives 1), hex
    // and hex-float forms accepted, overflow to HUGE_VAL, a comma ending the number, and text with
    // no number giving 0.
    const Case cases[] = {
        {"12", 12.0},    {"  7.5", 7.5},  {"\t-3", -3.0},      {"+4.25", 4.25},
        {"12abc", 12.0}, {"abc", 0.0},    {"", 0.0},           {"-", 0.0},
        {"+-5", 0.0},    {"++5", 0.0},    {"1e3", 1000.0},     {"1E-2", 0.01},
        {"1e", 1.0},     {".5", 0.5},     {"5.", 5.0},         {"-.25", -0.25},
        {"0x10", 16.0},  {"+0x1p3", 8.0}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
        {"1,5", 1.0},    {"E5", 0.0},     {"inf", HUGE_VAL},   {"  +12abc", 12.0},
    };
    for (const Case& c : cases) {
        // Each case is checked against both its listed value and the reference, so a slip in
        // either shows.
        EXPECT_TRUE(sameValue(fieldValue(c.text), c.value)) << c.text;
        EXPECT_TRUE(sameValue(fieldValue(c.text), reference(c.text))) << c.text;
    }
    // NaN never compares equal with ==, so only isnan is checked.
    EXPECT_TRUE(std::isnan(fieldValue("nan")));
    // Underflow keeps strtod's answer too.
    EXPECT_TRUE(sameValue(fieldValue("1e-400"), reference("1e-400")));
    EXPECT_TRUE(sameValue(fieldValue("4.9e-324"), reference("4.9e-324")));
}

TEST(FieldValue, UsedCountsTheNumberOnly) {
    std::size_t used = 0;
    // used counts from the start of the text, leading blank included: " 12" is three characters.
    EXPECT_EQ(fieldValue(" 12abc", used), 12.0);
    EXPECT_EQ(used, 3u);
    fieldValue("abc", used);
    EXPECT_EQ(used, 0u);
    // "0x1F" is four characters; the z ends the number.
    fieldValue("0x1Fz", used);
    EXPECT_EQ(used, 4u);
}

TEST(FieldValue, IgnoresTheUsersLocale) {
    // A locale with a decimal comma (made when the system has none).
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!testlocale::useGermanLocale(LC_NUMERIC))
        GTEST_SKIP() << "no German locale could be made (localedef and the locales package)";
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    // Printing "0,5" proves the numeric locale really changed before fieldValue is tried.
    EXPECT_STREQ(check, "0,5"); // the locale is in force
    EXPECT_EQ(fieldValue("0.5"), 0.5);
    // Under the C rules the comma ends the number after "0".
    EXPECT_EQ(fieldValue("0,5"), 0.0);
    EXPECT_EQ(fieldValue("1e400"), HUGE_VAL);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FieldValue, RandomTextsMatchTheStandardConversion) {
    // The fixed seed makes a failing text recur on every run; texts of 0 to 11 characters mix
    // digits, signs, exponent and hex letters, the letters of inf and nan, blanks and separators.
    std::mt19937 random(12345);
    const std::string alphabet = "0123456789+-.eExXpPinfaINFA \t\r,;abz";
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        // ASSERT stops at the first mismatch and prints the text in quotes so its blanks show.
        ASSERT_TRUE(sameValue(fieldValue(text), reference(text))) << '"' << text << '"';
    }
}

// A number written with a decimal comma is that number; a field that is not wholly a number with
// its comma taken for a point is none (and the caller keeps the standard conversion).
TEST(DecimalComma, ReadsOnlyFieldsThatAreWhollyANumber) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    // Only a field with one comma, no point, digits after the comma and nothing but blanks or tabs
    // around it is read; "1,", "1,e5", "1,234.5" and "1,2,3" fail.
    const Case cases[] = {
        {"1,50", true, 1.5},      {"-0,25", true, -0.25},   {",5", true, 0.5},
        {"+10,75", true, 10.75},  {"1,5E-3", true, 1.5e-3}, {" 3,0 ", true, 3.0},
        {"10,25\t", true, 10.25}, {"-,5", true, -0.5},      {"1,", false, 0},
        {"1,234.5", false, 0},    {"1.234,5", false, 0},    {"1,2,3", false, 0},
        {"1,5abc", false, 0},     {"nan,5", false, 0},      {"0x1,8", false, 0},
        {"1 ,5", false, 0},       {"1,e5", false, 0},       {"1.5", false, 0},
        {"12", false, 0},         {"abc", false, 0},        {"", false, 0},
    };
    for (const Case& c : cases) {
        // value starts at -7 so the check below shows that a refused field leaves it untouched.
        double value = -7.0;
        EXPECT_EQ(decimalCommaValue(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : -7.0) << c.text;
    }
    // A field longer than the copy on the stack.
    const std::string longField = std::string(70, '0') + "1,5";
    // Seventy leading zeros make a 73-character field that must still read as 1.5.
    double value = 0.0;
    EXPECT_TRUE(decimalCommaValue(longField, value));
    EXPECT_EQ(value, 1.5);
}

// The quick conversion of plain decimals gives std::from_chars's value and end to the bit
// wherever it answers, and answers for the forms data files are written in.
TEST(ShortDecimal, AgreesWithTheGeneralConversion) {
    // The fixed seed makes a failing text recur on every run.
    std::mt19937_64 random(2024);
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.000000",
                                      "00012",
                                      "5.",
                                      "1.5.2",
                                      "1e5",
                                      "2.5E-3",
                                      "12abc",
                                      ".5",
                                      "-",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "0.1",
                                      "1.7976931348623157",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1,2",
                                      "3;4",
                                      "5\t6"};
    char text[64];
    for (int n = 0; n < 300000; ++n) {
        // A 53-bit random mantissa scaled by 2 to a power from 0 down to -79, with a random sign,
        // printed with 0 to 23 decimals, gives fixed decimals of many sizes.
        const double v =
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)) *
            ((random() & 1) ? -1 : 1);
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 24), v);
        texts.emplace_back(text);
        // Digit strings of every length with the point anywhere.
        std::string digits;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
        // Two times in three a point goes after a random digit, at the end too, as in "5.".
        if (random() % 3) digits.insert(random() % digits.size() + 1, ".");
        texts.push_back(digits);
    }
    int quick = 0;
    for (const std::string& t : texts) {
        const char* begin = t.data();
        const char* end = begin + t.size();
        double value = 0.0;
        const char* stop = nullptr;
        // readShortDecimal may decline any text; only the texts it answers are compared.
        if (!readShortDecimal(begin, end, value, stop)) continue;
        ++quick;
        double expected = 0.0;
        // from_chars reads the same prefix, so its end must equal readShortDecimal's stop.
        const auto [expectedStop, ec] = std::from_chars(begin, end, expected);
        ASSERT_EQ(ec, std::errc()) << t;
        ASSERT_EQ(stop, expectedStop) << t;
        ASSERT_TRUE(sameValue(value, expected)) << t;
    }
    // With 23 listed and 600000 random texts, more than 300000 must be answered, so declining
    // everything cannot pass.
    EXPECT_GT(quick, 300000);
    // The forms of a data file: fixed decimals of a few digits either side of the point.
    double value = 0.0;
    const char* stop = nullptr;
    // These fixed forms must be answered, not declined.
    for (const char* t : {"-352.334470334", "0.001000", "71.764008613", "1234.5", "7"})
        EXPECT_TRUE(readShortDecimal(t, t + std::strlen(t), value, stop)) << t;
}

} // namespace
