/*
 * Formats with printf rules inside a CLocaleScope and parses doubles with strtod_l against a "C"
 * locale object made once on first use.
 */
#include "foundation/clocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

std::string formatC(const char* format, ...) {
    CLocaleScope scope;
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    // The arguments are copied before the first vsnprintf consumes them, for the second pass a
    // long result needs.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        va_end(again);
        return text;
    }
    // Results under 128 bytes come from the stack buffer; a 200-character one is formatted again
    // into n + 1 bytes, then the zero is cut.
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

double parseDoubleC(const char* text, char** end) {
    return strtod_l(text, end, cLocale());
}
