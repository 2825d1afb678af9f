/*
 * Turns calendar times and packed date and time words into Str texts. Calendar times go through
 * formatLocal, which breaks them down with localtime_r and formats them with strftime_l in the "C"
 * locale. The date styles are chosen by dateFormat. Packed words are split into bit fields and
 * built from intString and twoDigits instead.
 */
#include "foundation/datetext.h"

#include <string>

#include "foundation/clocale.h"
#include "foundation/numbertext.h"

namespace {

// The local time of t by the standard formatter in the "C" locale; empty when t cannot be broken
// down or the text does not fit.
Str formatLocal(std::time_t t, const char* format) {
    std::tm local{};
    // The zeroed buffer makes the result empty when localtime_r fails and strftime_l is never
    // called.
    char text[64] = {};
    if (localtime_r(&t, &local)) strftime_l(text, sizeof text, format, &local, cLocale());
    return Str(text);
}

const char* dateFormat(int style) {
    switch (style) {
    case 1:
        return "%B %d, %Y";
    case 2:
        return "%A %B %d, %Y";
    default:
        return "%m/%d/%y";
    }
}

const char* monthAbbreviation(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Packed dates from the platform always hold 1-12; anything else is shown, not looked up.
    return (month >= 1 && month <= 12) ? names[month - 1] : "???";
}

} // namespace

Str timeText(std::time_t t) {
    return formatLocal(t, "%T");
}

Str nowText() {
    return timeText(std::time(nullptr));
}

Str timeText12() {
    return formatLocal(std::time(nullptr), "%r");
}

Str dateText(std::time_t t, int style) {
    return formatLocal(t, dateFormat(style));
}

Str todayText(int style) {
    return dateText(std::time(nullptr), style);
}

Str dateTimeText(std::time_t t) {
    Str text = timeText(t);
    text.append("  ");
    text.append(dateText(t, 0).text());
    return text;
}

Str fatDateText(int packedDate, int style) {
    // The year takes 7 bits from bit 9, counted from 1980; the month takes 4 bits from bit 5; the
    // day takes the low 5 bits. For example, 8293 gives 8293 >> 9 = 16 (1996), (8293 >> 5) & 15 =
    // 3 and 8293 & 31 = 5, so "3/5/96" in style 0.
    const int year = ((packedDate >> 9) & 0x7F) + 1980;
    const int month = (packedDate >> 5) & 0xF;
    const int day = packedDate & 0x1F;
    const std::string yearText = intString(year);
    std::string text;
    // The year is always 1980 to 2107, so substr(2) leaves its last two digits ("96").
    if (style == 0)
        text = intString(month) + "/" + intString(day) + "/" + yearText.substr(2);
    else if (style == 1)
        text = std::string(monthAbbreviation(month)) + " " + intString(day) + ", " + yearText;
    return Str(text.c_str());
}

Str fatTimeText(int packedTime) {
    char hour[12], minute[12], second[12];
    twoDigits(hour, static_cast<unsigned>((packedTime >> 11) & 0x1F));
    twoDigits(minute, static_cast<unsigned>((packedTime >> 5) & 0x3F));
    // Seconds are stored halved in 5 bits, so a field of 15 shows as "30".
    twoDigits(second, static_cast<unsigned>(2 * (packedTime & 0x1F)));
    return Str((std::string(hour) + ":" + minute + ":" + second).c_str());
}

char* twoDigits(char* out, unsigned n) {
    std::string text = std::to_string(n);
    // n = 7 gives "07", while n = 12 stays "12"; numbers of three or more digits are copied
    // unpadded.
    if (n <= 9) text.insert(text.begin(), '0');
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return out;
}

void twoDigitText(Str& text) {
    const int len = text.length();
    if (len == 1)
        text.prepend("0");
    else if (len == 2 && text.text()[0] == ' ')
        text.replaceAt(0, "0");
}

Str currentYearText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Str(static_cast<float>(local.tm_year + 1900));
}
