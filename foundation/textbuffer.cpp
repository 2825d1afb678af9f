/*
 * Each helper formats its text, moves it into the calling thread's own string and returns that
 * string's c_str, which stays valid until the same thread's next call.
 */
#include "foundation/textbuffer.h"

#include <utility>

#include "foundation/numbertext.h"

namespace {
thread_local std::string textBuffer;
}

const char* setTextBuffer(std::string text) {
    textBuffer = std::move(text);
    return textBuffer.c_str();
}

const char* repeatChar(char c, int n) {
    // A negative n is clamped to zero before the size_t cast.
    return setTextBuffer(std::string(n > 0 ? static_cast<std::size_t>(n) : 0, c));
}

const char* intText(int n) {
    return setTextBuffer(intString(n));
}

const char* numberText(double x, int precision) {
    return setTextBuffer(numberString(x, precision));
}

const char* scientificText(double x, int precision) {
    return setTextBuffer(scientificString(x, precision));
}
