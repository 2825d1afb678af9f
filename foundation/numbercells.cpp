// The number cells of result tables.
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/numbertext.h"
#include "foundation/tabletext.h"

namespace {

// Magnitudes above 10000 or below 0.01, zero, NaN and infinities included, take the exponent form
// with three decimals; the rest the fixed form (12.5 gives three decimals).
std::string cellText(double x) {
    const double a = std::fabs(x);
    // !(a >= 0.01) takes in 0 and NaN.
    if (a > 10000.0 || !(a >= 0.01)) return scientificString(x, 3);
    return numberString(x, 3);
}

void appendCell(Str& line, const std::string& text) {
    line.appendChar('\t');
    line.append(text.c_str());
}

} // namespace

void appendTabNumber(Str& line, double x) {
    appendCell(line, cellText(x));
}

// buffer gets the same text with its terminating zero; the caller provides room for it.
void appendTabNumber(char* buffer, Str& line, double x) {
    const std::string text = cellText(x);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    appendCell(line, text);
}

void appendTabInt(Str& line, int n) {
    appendCell(line, intString(n));
}

void appendTabInt(char* buffer, Str& line, int n) {
    const std::string text = intString(n);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    appendCell(line, text);
}
