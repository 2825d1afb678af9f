#pragma once

#include <string>

// Number texts shared by the whole program. The fixed form switches to a mantissa with an "E"
// exponent when the decimal exponent lies beyond a threshold; the mantissa-exponent form always
// uses the exponent. The decimal exponent of x is the integer part of log10|x|, less 1 when |x| is
// below 1, so that exact negative powers of ten get the mantissa 10 (0.001 is 10.00E-4).
// Everything is written in the "C" locale. NaN and infinities are written as the formatter
// writes them in the fixed form: "nan", "inf", "-inf".

// The fixed form of a single-precision number with threshold 2, field widths kept: "%-6.2f" for
// 0, "%-4.2f" of the mantissa and "E<e>" beyond the threshold, else "%-6.*f" with 2 - e decimals;
// '-' in front of the field for negative numbers (1234 -> "1.23E3", 5 -> "5.00  ").
std::string fixedNumberString(float x);

// The fixed form with threshold 6 and the given number of decimals (a negative precision asks for
// 2 - e decimals, or the formatter's six when that is negative too); trailing blanks trimmed.
std::string numberString(double x, int precision);

// The mantissa-exponent form: "0.0" for 0, else the mantissa as "%-*.*f" (width precision + 2)
// followed by "E<e>", '-' in front for negative numbers; nothing trimmed (0.1, 2 -> "10.00E-2").
std::string scientificString(double x, int precision);
// The same for a single-precision number, its exponent taken in single precision.
std::string floatScientificString(float x, int precision);

// The decimal text of n.
std::string intString(int n);

// The character-buffer forms: the caller provides room for the text and its terminating zero
// (12 bytes for an integer; 32 plus the precision for the number texts). They return out.
char* intToText(char* out, int n);
char* formatNumber(char* out, double x, int precision);
char* formatScientific(char* out, double x, int precision);
