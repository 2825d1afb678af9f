/*
 * Converts data-file fields to doubles, trying the fastest method first. Plain short decimals go
 * through readShortDecimal, then std::from_chars is tried, and only hexadecimal or out-of-range
 * text takes the strtod copy, so every result matches strtod in the C locale. The decimal-comma
 * reading swaps its comma for a point and reuses this same conversion.
 */
#include "import/numberfield.h"

#include <charconv>
#include <cstring>
#include <string>

#include "foundation/clocale.h"

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The slow path: strtod on a terminated copy of the text.
double viaStrtod(std::string_view field, std::size_t& used) {
    // strtod needs terminated text. The copy holds the same characters, so the count consumed in
    // the copy is also the count consumed in field.
    const std::string copy(field);
    char* end = nullptr;
    const double value = parseDoubleC(copy.c_str(), &end);
    used = static_cast<std::size_t>(end - copy.c_str());
    return value;
}

} // namespace

double fieldValue(std::string_view field, std::size_t& used) {
    used = 0;
    if (field.empty()) return 0.0; // a default view has no data to walk over
    const char* const begin = field.data();
    const char* const end = begin + field.size();
    const char* p = begin;
    while (p < end && isCSpace(*p)) ++p;
    // std::from_chars rejects a leading plus, so it is skipped here. used still counts from the
    // field's start, so it takes in the blanks and the sign.
    if (p < end && *p == '+') {
        ++p;
        // strtod takes one sign only: "+-5" and "++5" hold no number.
        if (p < end && (*p == '-' || *p == '+')) return 0.0;
    }
    // Hexadecimal numbers ("0x1A", "-0X1p3") are left to strtod.
    const char* digits = (p < end && *p == '-') ? p + 1 : p;
    if (digits + 1 < end && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return viaStrtod(field, used);
    double value = 0.0;
    if (const char* plainEnd = nullptr; readShortDecimal(p, end, value, plainEnd)) {
        used = static_cast<std::size_t>(plainEnd - begin);
        return value;
    }
    const auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc()) {
        used = static_cast<std::size_t>(stop - begin);
        return value;
    }
    // Out-of-range text goes to strtod for its own answer (such as HUGE_VAL). Any other error
    // means there is no number, and used stays 0.
    if (ec == std::errc::result_out_of_range) return viaStrtod(field, used);
    return 0.0;
}

bool onlySpaceAfter(std::string_view field, std::size_t used) {
    for (std::size_t i = used; i < field.size(); ++i)
        if (!isCSpace(field[i])) return false;
    return true;
}

bool decimalCommaValue(std::string_view field, double& value) {
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos || comma + 1 >= field.size()) return false;
    // The subtraction wraps every non-digit to a large unsigned value, so only '0' to '9' pass:
    // ",5" passes, while "1,e3" does not.
    if (static_cast<unsigned char>(field[comma + 1] - '0') >= 10) return false;
    if (field.find(',', comma + 1) != std::string_view::npos) return false;
    if (field.find_first_of(".xX") != std::string_view::npos) return false;
    // Fields are short: the copy stays on the stack.
    char copy[64];
    std::string longCopy;
    char* text = copy;
    if (field.size() > sizeof copy) {
        longCopy.assign(field);
        text = longCopy.data();
    } else {
        std::memcpy(copy, field.data(), field.size());
    }
    // Example: "-0,25" becomes "-0.25"; fieldValue gives -0.25 with used 5, and nothing follows
    // it, so value is -0.25.
    text[comma] = '.';
    const std::string_view withPoint(text, field.size());
    std::size_t used = 0;
    const double converted = fieldValue(withPoint, used);
    if (used == 0 || !onlySpaceAfter(withPoint, used)) return false;
    value = converted;
    return true;
}

double fieldValue(std::string_view field) {
    std::size_t used = 0;
    return fieldValue(field, used);
}
