#pragma once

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
