#include "foundation/numbertext.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/clocale.h"

namespace {

// The decimal exponent from log10|x|; the logarithm is taken by the caller at the precision of x,
// which decides what an exact power of ten is.
int exponentFromLog(double log10Abs, bool belowOne) {
    // |log10| of any finite non-zero double is below 324, so the cast is safe.
    int e = static_cast<int>(log10Abs);
    return belowOne ? e - 1 : e;
}

// |x| / 10^e, scaled in two steps where 10^e alone would underflow (subnormal numbers).
double mantissaOf(double absX, int e) {
    if (e < -300) return (absX * 1e300) / std::pow(10.0, e + 300);
    return absX / std::pow(10.0, e);
}

std::string signed_(bool negative, std::string body) {
    if (negative) body.insert(body.begin(), '-');
    return body;
}

std::string exponentForm(double mantissa, int e) {
    return formatC("%-4.2f", mantissa) + formatC("E%-i", e);
}

std::string scientificFromLog(double absX, double log10Abs, bool negative, int precision) {
    int e = exponentFromLog(log10Abs, absX < 1.0);
    double mantissa = std::pow(10.0, log10Abs - e);
    return signed_(negative,
                   formatC("%-*.*f", precision + 2, precision, mantissa) + formatC("E%-i", e));
}

std::string trimmedRight(std::string text) {
    auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

} // namespace

std::string fixedNumberString(float x) {
    if (x == 0.0f) return formatC("%-6.2f", 0.0);
    const bool negative = x < 0.0f;
    const float absX = std::fabs(x);
    if (!std::isfinite(absX)) return signed_(negative, formatC("%-6.2f", double(absX)));
    // Taken in single precision, so that 0.001f is an exact power of ten as it looks.
    const float log10Abs = std::log10(absX);
    const int e = exponentFromLog(log10Abs, absX < 1.0f);
    if (std::abs(e) > 2) return signed_(negative, exponentForm(mantissaOf(absX, e), e));
    return signed_(negative, formatC("%-6.*f", 2 - e, double(absX)));
}

std::string numberString(double x, int precision) {
    if (x == 0.0) return trimmedRight(formatC("%-6.*f", precision > 0 ? precision : 0, 0.0));
    const bool negative = x < 0.0;
    const double absX = std::fabs(x);
    if (!std::isfinite(absX)) return trimmedRight(signed_(negative, formatC("%-6f", absX)));
    const int e = exponentFromLog(std::log10(absX), absX < 1.0);
    if (std::abs(e) > 6) return signed_(negative, exponentForm(mantissaOf(absX, e), e));
    // Automatic decimals are 2 - e; from 1000 up that is below zero, which printf would read as
    // its default of six decimals (1000.000000): such numbers show none.
    const int decimals = precision >= 0 ? precision : std::max(2 - e, 0);
    return trimmedRight(signed_(negative, formatC("%-6.*f", decimals, absX)));
}

std::string scientificString(double x, int precision) {
    if (x == 0.0) return formatC("%3.1f", 0.0);
    const bool negative = x < 0.0;
    const double absX = std::fabs(x);
    if (!std::isfinite(absX)) return signed_(negative, formatC("%3.1f", absX));
    return scientificFromLog(absX, std::log10(absX), negative, precision);
}

std::string floatScientificString(float x, int precision) {
    if (x == 0.0f) return formatC("%3.1f", 0.0);
    const bool negative = x < 0.0f;
    const float absX = std::fabs(x);
    if (!std::isfinite(absX)) return signed_(negative, formatC("%3.1f", double(absX)));
    return scientificFromLog(absX, std::log10(absX), negative, precision);
}

std::string intString(int n) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, result.ptr);
}

char* intToText(char* out, int n) {
    std::string text = intString(n);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* formatNumber(char* out, double x, int precision) {
    std::string text = numberString(x, precision);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* formatScientific(char* out, double x, int precision) {
    std::string text = scientificString(x, precision);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
