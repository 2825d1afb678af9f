#pragma once

#include <memory>

#include "foundation/str.h"
#include "pmframe/pmtext.h"

// An entry field that refuses, with a short beep, every typed character outside its allowed set,
// and checks its whole text against the set when the dialog's OK is pressed (pasted text is not
// filtered when it arrives).
class CharsetInputline : public PmInputline {
public:
    // Always subclasses its item, so every key reaches onChar.
    CharsetInputline(int itemId, const char* text, int width, const char* allowed);

    // Key releases, Alt or Ctrl keys, virtual keys without a character, control codes (0..31,
    // 127) and allowed characters go on to the field; any other character (also one a virtual
    // key carries, as the space bar does) is swallowed with a beep (1800 Hz, 25 ms) and answered
    // TRUE.
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    // Reason 1 (OK): the window text must hold allowed characters only (false, message left as it
    // is, otherwise). Reasons 2 and VALIDATE_SETUP: PmControl::validate. Others: true.
    bool validate(int reason, Str& message) override;

    const char* allowed() const { return allowed_.get(); }
    bool isAllowed(unsigned char c) const;
    // Whether every character of the window text (up to the limit) is allowed.
    bool textAllowed() const;
    // Whether the window text begins with a number (blanks before it aside). An empty text holds
    // none, though the fields' readers take it as 0: a dialog that must not take a cleared field
    // for 0 refuses it with invalidValueMessage.
    bool holdsNumber() const;
    // The complaint of a field whose text is no acceptable value: "Invalid value: " and the first
    // 9 characters of the text.
    Str invalidValueMessage() const;

private:
    std::unique_ptr<char[]> allowed_;
};

// A whole number within a range, shown in a radix (10), at most 11 characters: the width of
// every 32-bit number with its sign.
class LongInputline : public CharsetInputline {
public:
    static constexpr int Width = 11;
    static constexpr const char* Allowed = "0123456789-";

    // The default range -2147483648..2147483647, then setValue.
    LongInputline(int itemId, long value);
    LongInputline(int itemId, long value, long minimum, long maximum);

    // Reasons 2 and VALIDATE_SETUP: CharsetInputline::validate. Otherwise the characters must be
    // allowed (false without message), then getLong must succeed; when it does not, the message
    // becomes "Invalid value: " and the first 9 characters of the text.
    bool validate(int reason, Str& message) override;

    // Only within the range: shown in the radix; false, the text unchanged, otherwise.
    virtual bool setValue(long value);
    // The leading number of the text (an empty text reads 0), when it lies in the range: true and
    // out set; false and out untouched otherwise.
    virtual bool getLong(long& out);
    virtual bool getInt(int& out);
    // The same read in the field's radix.
    virtual bool getLongInRadix(long& out);
    // As getLong, and the value must also lie in -32768..32767.
    virtual bool getShort(short& out);

    long minimum() const { return minimum_; }
    long maximum() const { return maximum_; }
    short radix() const { return radix_; }
    void setRadix(short radix) { radix_ = radix; }

private:
    // The leading number of the window text in the radix; false when it lies outside the range.
    bool readInRange(int radix, long& out) const;

    short radix_ = 10;
    int32_t minimum_;
    int32_t maximum_;
};

// A real number shown in a chosen format: mode 0 fixed with the given decimals, 1 scientific,
// 2 decimals chosen by magnitude (decimalsFor).
class FloatInputline : public CharsetInputline {
public:
    static constexpr int Width = 16;
    static constexpr const char* Allowed = "+-Ee.0123456789";

    // Shows the value.
    FloatInputline(int itemId, float value);
    // Shows nothing.
    explicit FloatInputline(int itemId);
    // Keeps the range (only stored: dialogs check it themselves) and shows the value.
    FloatInputline(int itemId, float value, float minimum, float maximum);

    // Reasons 2 and VALIDATE_SETUP: CharsetInputline::validate. Otherwise
    // CharsetInputline::validate; when it fails the message becomes "Invalid value: " and the
    // first 9 characters of the text. The number itself is not checked.
    bool validate(int reason, Str& message) override;

    // Shows x; true.
    bool setValue(float x);
    // The leading number of the text (an empty text reads 0); false when it lies outside the
    // range of numbers (of a float, for getFloat).
    bool getFloat(float& out);
    bool getDouble(double& out);
    // Stores the format; a text that reads as a number is shown again in it.
    void setFormat(short mode, short decimals);
    // x shown in the format (cut to the width); copy receives the text.
    void showValue(float x, Str& copy);
    void showValue(float x);
    // The decimals of display mode 2: 3 for 0; else e = the integer part of log10|x| (toward
    // zero): e >= 3 gives 1, -3 <= e < 3 gives 4 - e, e < -3 gives -1 (scientific).
    static int decimalsFor(double x);

    short mode() const { return mode_; }
    short decimals() const { return decimals_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }

private:
    float minimum_ = 0;
    float maximum_ = 0;
    short mode_ = 2;
    short decimals_ = 2;
};
