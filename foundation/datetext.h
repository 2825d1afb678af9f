#pragma once

#include <ctime>

#include "foundation/str.h"

// Texts of times and dates. Calendar times are broken down into local time with the reentrant
// functions (worker threads format dates too), and written in the "C" locale, so that month and
// day names are the program's English ones whatever the user's locale is.

// hh:mm:ss, 24-hour ("%T").
Str timeText(std::time_t t);
// timeText of the current time (the frame clock).
Str nowText();
// The current time in 12-hour form with its AM/PM mark ("%r").
Str timeText12();
// Style 1 "%B %d, %Y", style 2 "%A %B %d, %Y", any other style "%m/%d/%y".
Str dateText(std::time_t t, int style);
// dateText of the current time.
Str todayText(int style);
// timeText, two blanks, then dateText style 0.
Str dateTimeText(std::time_t t);

// A packed date word: style 0 month/day/yy without leading zeros ("3/5/96"), style 1 "Mar 5, 1996",
// any other style an empty text. A month outside 1-12 has the abbreviation "???" in style 1.
Str fatDateText(int packedDate, int style);
// A packed time word as hh:mm:ss.
Str fatTimeText(int packedTime);

// The decimal text of n with a '0' in front when n is 9 or less; out needs 12 bytes.
char* twoDigits(char* out, unsigned n);
// A one-character text gets a "0" in front; a two-character text starting with a blank gets '0'
// in its place.
void twoDigitText(Str& text);
// The current local year as the fixed number text of Str(float) ("2.03E3" for 2026).
Str currentYearText();
