#pragma once

#include <locale.h>

#include <string>

// Numbers are written and read in the "C" locale whatever the user's locale is: result tables,
// exports and parameter files must read "0.500", never "0,500".

// The process-wide "C" locale object.
locale_t cLocale();

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

// printf-style formatting in the "C" locale.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The standard floating conversion (strtod) of the leading number text, in the "C" locale; end
// (when given) receives the first character not used.
double parseDoubleC(const char* text, char** end = nullptr);
