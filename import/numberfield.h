#pragma once

#include <cstdint>
#include <string_view>

// The value of a field of a data file: what the standard conversion of text to double (strtod in
// the "C" locale) makes of the field's text, 0.0 when it holds no number. Leading white space and
// one leading "+" are accepted, and the leading number of a text such as "12abc" counts. The
// common forms are converted without a copy of the text; the rare ones (hexadecimal, out of range)
// go through strtod itself, so the result never differs from it.
double fieldValue(std::string_view field);

// The same, also telling where the number ended: used is the number of characters of field that
// the conversion consumed (0 when there was no number).
double fieldValue(std::string_view field, std::size_t& used);

// Whether the rest of a field after its number holds only white space (as a field cut before a
// delimiter keeps the blanks in front of it): the field is then wholly that number.
bool onlySpaceAfter(std::string_view field, std::size_t used);

// The value of a field written with a decimal comma, as the spreadsheets of many countries write
// numbers ("1,50", "-0,25", ",5", "1,5E-3"): with its one comma taken for a decimal point the
// field is wholly a number (white space around it aside), which fieldValue converts. False, value
// untouched, for a field without a comma or with a second one, with a decimal point, without a
// digit right after the comma, in hexadecimal, or that is not wholly a number even so ("1,234.5",
// "1,5abc", "nan,5").
bool decimalCommaValue(std::string_view field, double& value);

// The common numbers of a data file quickly, to the bit as std::from_chars converts them: a plain
// decimal ([-]digits[.digits], no exponent) of at most 19 digits, whose digits as one integer need
// at most 53 bits and with at most 22 digits after the point, is that integer divided by a power
// of ten, both exact as doubles, and so one correctly rounded division gives the correctly rounded
// value. Answers false (value and stop untouched) for anything else, which is left to the
// general conversion; otherwise stop is where the number ends.
inline bool readShortDecimal(const char* p, const char* end, double& value, const char*& stop) {
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* q = p;
    uint64_t digits = 0;
    int count = 0;
    while (q < end && static_cast<unsigned char>(*q - '0') < 10) {
        if (++count > 19) return false;
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
        ++q;
    }
    if (count == 0) return false;
    int decimals = 0;
    if (q < end && *q == '.') {
        const char* f = q + 1;
        while (f < end && static_cast<unsigned char>(*f - '0') < 10) {
            if (++count > 19) return false;
            digits = digits * 10 + static_cast<unsigned>(*f - '0');
            ++f;
        }
        decimals = static_cast<int>(f - q - 1);
        // "5." and a second point are left to the general conversion.
        if (decimals == 0 || (f < end && *f == '.')) return false;
        q = f;
    }
    if (q < end && (*q == 'e' || *q == 'E')) return false;
    if (decimals > 22 || digits > (uint64_t{1} << 53)) return false;
    const double v = static_cast<double>(digits) / Tens[decimals];
    value = negative ? -v : v;
    stop = q;
    return true;
}
