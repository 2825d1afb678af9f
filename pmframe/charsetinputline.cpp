/*
 * Entry fields that filter typed characters against an allowed set and read their text back as
 * numbers. CharsetInputline keeps its own copy of the set; onChar refuses keys outside it and
 * validate rechecks the whole text. LongInputline and FloatInputline supply their own sets and
 * widths, write values with setValue or showValue and read them back through strtol or strtod, so
 * only the leading number of the text counts.
 */
#include "pmframe/charsetinputline.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/numbertext.h"
#include "platform/pmdos.h"
#include "platform/pmwin.h"

namespace {

// The complaint of a field whose text is no acceptable value.
void invalidValue(Str& message, const Str& text) {
    // Only the first 9 characters are quoted: a text of "123456789012" gives "Invalid value:
    // 123456789".
    message.assign("Invalid value: ");
    message.append(text.substr(0, 9).text());
}

} // namespace

// ---- CharsetInputline ----

CharsetInputline::CharsetInputline(int itemId, const char* text, int width, const char* allowed)
    : PmInputline(itemId, text, width) {
    // A null set becomes an empty one, and then only the keys onChar passes unconditionally get
    // through. n counts the terminator, so the copy is a string strchr can search.
    const char* source = allowed ? allowed : "";
    const std::size_t n = std::strlen(source) + 1;
    allowed_ = std::make_unique<char[]>(n);
    std::memcpy(allowed_.get(), source, n);
    setFlag(WF_SUBCLASS, true);
}

bool CharsetInputline::isAllowed(unsigned char c) const {
    // strchr finds the terminator when asked for 0, so 0 is ruled out first; otherwise every set
    // would allow it.
    return c != 0 && std::strchr(allowed_.get(), c) != nullptr;
}

bool CharsetInputline::textAllowed() const {
    const Str text = windowText();
    for (const char* p = text.text(); *p; ++p)
        if (!isAllowed(static_cast<unsigned char>(*p))) return false;
    return true;
}

bool CharsetInputline::holdsNumber() const {
    const Str text = windowText();
    char* end = nullptr;
    (void)std::strtod(text.text(), &end);
    // strtod skips leading blanks and leaves end at the start when no number follows, so "  12x"
    // holds one, while "" and "x" hold none.
    return end != text.text();
}

Str CharsetInputline::invalidValueMessage() const {
    Str message;
    invalidValue(message, windowText());
    return message;
}

MRESULT CharsetInputline::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                                 USHORT virtualKey) {
    // A virtual key that carries a character (the space bar) is judged by its character.
    const bool virtualOnly = (keyFlags & KC_VIRTUALKEY) != 0 && (keyFlags & KC_CHAR) == 0;
    // Example: the space bar arrives as KC_VIRTUALKEY|KC_CHAR with character 32, so it is not
    // virtualOnly and not below 32. It passes only if the set holds a blank; LongInputline's set
    // does not, so it beeps.
    const bool passes = (keyFlags & (KC_KEYUP | KC_ALT | KC_CTRL)) != 0 || virtualOnly ||
                        character < 32 || character == 127 ||
                        (character < 256 && isAllowed(static_cast<unsigned char>(character)));
    if (passes) return PmInputline::onChar(repeatCount, keyFlags, character, virtualKey);
    DosBeep(1800, 25);
    return MRFROMLONG(TRUE);
}

bool CharsetInputline::validate(int reason, Str& message) {
    if (reason == 1) return textAllowed();
    if (reason == 2 || reason == VALIDATE_SETUP) return PmControl::validate(reason, message);
    return true;
}

// ---- LongInputline ----

LongInputline::LongInputline(int itemId, long value)
    : LongInputline(itemId, value, INT32_MIN, INT32_MAX) {}

LongInputline::LongInputline(int itemId, long value, long minimum, long maximum)
    : CharsetInputline(itemId, "", Width, Allowed), minimum_(static_cast<int32_t>(minimum)),
      maximum_(static_cast<int32_t>(maximum)) {
    setValue(value);
}

bool LongInputline::validate(int reason, Str& message) {
    // Unlike CharsetInputline::validate, every reason but 2 and VALIDATE_SETUP checks the
    // characters and the range, not reason 1 alone.
    if (reason == 2 || reason == VALIDATE_SETUP) return CharsetInputline::validate(reason, message);
    if (!textAllowed()) return false;
    long value = 0;
    if (getLong(value)) return true;
    invalidValue(message, windowText());
    return false;
}

bool LongInputline::setValue(long value) {
    if (value < minimum_ || value > maximum_) return false;
    // The value's digits in the radix, most significant first.
    const int base = radix_ >= 2 && radix_ <= 36 ? radix_ : 10;
    char digits[72];
    int n = 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative long is negated without
    // overflow. Example: -255 in radix 16 collects "ff" least significant digit first, and the
    // digits are read back reversed as "-ff".
    unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
    // A do loop, so that 0 still yields the digit "0".
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % static_cast<unsigned>(base)];
        rest /= static_cast<unsigned>(base);
    } while (rest != 0);
    Str text("");
    if (value < 0) text.appendChar('-');
    while (n > 0) text.appendChar(digits[--n]);
    PmInputline::setText(text.text());
    return true;
}

bool LongInputline::readInRange(int radix, long& out) const {
    const Str text = windowText();
    errno = 0;
    // With no end pointer, trailing characters are ignored and an empty text reads 0. errno is
    // cleared first so that only this call's ERANGE counts.
    const long value = std::strtol(text.text(), nullptr, radix);
    if (errno == ERANGE || value < minimum_ || value > maximum_) return false;
    out = value;
    return true;
}

bool LongInputline::getLong(long& out) {
    return readInRange(10, out);
}

bool LongInputline::getInt(int& out) {
    long value = 0;
    if (!readInRange(10, value)) return false;
    out = static_cast<int>(value);
    return true;
}

bool LongInputline::getLongInRadix(long& out) {
    return readInRange(radix_ >= 2 && radix_ <= 36 ? radix_ : 10, out);
}

bool LongInputline::getShort(short& out) {
    long value = 0;
    if (!readInRange(10, value) || value < SHRT_MIN || value > SHRT_MAX) return false;
    out = static_cast<short>(value);
    return true;
}

// ---- FloatInputline ----

FloatInputline::FloatInputline(int itemId, float value) : FloatInputline(itemId) {
    showValue(value);
}

FloatInputline::FloatInputline(int itemId) : CharsetInputline(itemId, "", Width, Allowed) {}

FloatInputline::FloatInputline(int itemId, float value, float minimum, float maximum)
    : FloatInputline(itemId) {
    minimum_ = minimum;
    maximum_ = maximum;
    showValue(value);
}

bool FloatInputline::validate(int reason, Str& message) {
    if (reason == 2 || reason == VALIDATE_SETUP) return CharsetInputline::validate(reason, message);
    if (CharsetInputline::validate(reason, message)) return true;
    invalidValue(message, windowText());
    return false;
}

bool FloatInputline::setValue(float x) {
    showValue(x);
    return true;
}

bool FloatInputline::getDouble(double& out) {
    const Str text = windowText();
    errno = 0;
    const double value = std::strtod(text.text(), nullptr);
    if (errno != 0) return false;
    out = value;
    return true;
}

bool FloatInputline::getFloat(float& out) {
    double value = 0;
    if (!getDouble(value)) return false;
    // A finite number beyond the float range would read as infinity.
    if (std::isfinite(value) && std::fabs(value) > 3.4028234663852886e38) return false;
    out = static_cast<float>(value);
    return true;
}

void FloatInputline::setFormat(short mode, short decimals) {
    mode_ = mode;
    decimals_ = decimals;
    float value = 0;
    // The current text is read back and redrawn in the new format; an empty text reads 0, so a
    // cleared field then shows 0.
    if (getFloat(value)) showValue(value);
}

void FloatInputline::showValue(float x, Str& copy) {
    std::string text;
    if (mode_ == 0) {
        text = numberString(x, decimals_);
    } else if (mode_ == 2) {
        // Mode 2 overwrites the stored decimals with the magnitude's choice, so decimals()
        // afterwards reports the last value shown; -1 selects scientific with 3 digits.
        decimals_ = static_cast<short>(decimalsFor(x));
        text = decimals_ < 0 ? scientificString(x, 3) : numberString(x, decimals_);
    } else {
        text = scientificString(x, decimals_);
    }
    PmInputline::setText(text.c_str());
    copy = text_;
}

void FloatInputline::showValue(float x) {
    Str copy;
    showValue(x, copy);
}

int FloatInputline::decimalsFor(double x) {
    if (x == 0) return 3;
    // Examples: 1234 gives e = 3 and 1 decimal; 0.05 gives log10 -1.3, e = -1 and 5 decimals;
    // 0.00001 gives e = -5, so -1.
    const double e = std::trunc(std::log10(std::fabs(x)));
    if (e >= 3) return 1;
    if (e >= -3) return 4 - static_cast<int>(e);
    return -1;
}
