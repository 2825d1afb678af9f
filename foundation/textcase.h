#pragma once

#include <cctype>

// True when the two zero-terminated texts are equal but for the case of their letters ("C"
// locale): path names and extensions compare this way.
inline bool sameTextIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a);
        const auto cb = static_cast<unsigned char>(*b);
        if (ca != cb && std::tolower(ca) != std::tolower(cb)) return false;
    }
    return *a == *b;
}
