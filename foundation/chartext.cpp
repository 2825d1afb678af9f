/*
 * Edits zero-terminated buffers in place and returns a pointer into the same buffer, without
 * allocating. The trim, case, remove and replace helpers accept null, while the padding and
 * justifying helpers need a non-null buffer with room for width characters plus the zero.
 */
#include "foundation/chartext.h"

#include <cstring>

char* trimText(char* text) {
    if (!text) return text;
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
    char* first = text;
    while (*first == ' ') ++first;
    return first;
}

char* padText(char* buf, int width) {
    int n = static_cast<int>(std::strlen(buf));
    while (n < width) buf[n++] = ' ';
    buf[n] = '\0';
    return buf;
}

char* rightJustify(char* buf, int width) {
    int n = static_cast<int>(std::strlen(buf));
    if (n >= width) return buf;
    int shift = width - n;
    // memmove because source and destination overlap; n + 1 bytes carry the zero along. For "42"
    // and width 5, shift 3 gives "   42".
    std::memmove(buf + shift, buf, static_cast<std::size_t>(n) + 1);
    std::memset(buf, ' ', static_cast<std::size_t>(shift));
    return buf;
}

char* centreText(char* buf, int width) {
    int n = static_cast<int>(std::strlen(buf));
    // For length 3 and width 8, front is 2: two blanks ahead, then padText adds three behind.
    int front = (width - n) / 2;
    if (front <= 0) return buf;
    std::memmove(buf + front, buf, static_cast<std::size_t>(n) + 1);
    std::memset(buf, ' ', static_cast<std::size_t>(front));
    return padText(buf, width);
}

char* zeroPad(char* buf, int width) {
    int n = static_cast<int>(std::strlen(buf));
    if (n >= width) return buf;
    int shift = width - n;
    std::memmove(buf + shift, buf, static_cast<std::size_t>(n) + 1);
    std::memset(buf, '0', static_cast<std::size_t>(shift));
    return buf;
}

char* upperText(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) *p = upperChar(*p);
    return text;
}

char* removeText(const char* what, char* text) {
    if (!what || !text || !*what) return text;
    char* found = std::strstr(text, what);
    if (found) {
        std::size_t n = std::strlen(what);
        // The tail after the match, with its zero, moves down over it.
        std::memmove(found, found + n, std::strlen(found + n) + 1);
    }
    return text;
}

char* replaceCharIn(char* text, char from, char to) {
    if (!text || from == '\0') return text;
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
    return text;
}

int findCharAfter(const char* c, const char* text, int pos) {
    if (!c || !text || pos < -1 || *c == '\0') return -1;
    int n = static_cast<int>(std::strlen(text));
    // A pos of -1 starts the search at index 0.
    for (int i = pos + 1; i < n; ++i)
        if (text[i] == *c) return i;
    return -1;
}
