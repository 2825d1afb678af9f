#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <utility>

#include "foundation/baseobj.h"

// The string class of the program: a heap buffer with an explicit capacity (bytes, counting the
// terminating zero), persistent with class id 21. The capacity rules are exact because a Str is
// stored with its whole buffer: reserve(n) makes the capacity at least n + 1, replacing a smaller
// buffer by one of exactly n + 1 bytes, and never shrinks; growing operations ask for no more
// than they need (there is no doubling).
//
// Stored record: capacity n (int32), then the n bytes of the buffer: the text, its terminating
// zero and zeros behind it.
//
// Every constructor leaves a buffer of at least one byte, except copying or moving from a Str
// that has none (a moved-from Str); text() of such a Str is "".
class Str : public BaseObj {
public:
    static constexpr int32_t ClassId = 21;

    // Capacity 24, empty.
    Str();
    // Capacity strlen(text) + 1; null gives capacity 1 and an empty text.
    Str(const char* text);
    // length < 0 asks for extra room: capacity strlen(text) + |length|; length >= 0: capacity the
    // larger of length and strlen(text) + 1. A null text counts as length 0 there, except that
    // its capacity is |length| alone. A capacity of 0 becomes 1.
    Str(const char* text, int length);
    // The same capacity and text.
    Str(const Str& other);
    // As Str(text, length) on the other's text.
    Str(const Str& other, int length);
    // Takes the other's buffer; the other is left without one.
    Str(Str&& other) noexcept;
    // The fixed number text (threshold 2) with its field widths; capacity = length + 1.
    explicit Str(float x);
    // The mantissa-exponent number text.
    Str(float x, int precision);
    ~Str() override = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Str(*this); }
    // Reads the record. A capacity that is negative or larger than the data left sets status -2
    // and leaves this Str as it was (so does a stream that is already bad); a buffer without a
    // terminating zero is extended by one byte.
    ObjStream& read(ObjStream& s) override;
    // Writes the record; the bytes behind the terminating zero are written as zeros.
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 21: a Str of capacity 1, then read.
    static BaseObj* newFromStream(ObjStream& s);
    // Reads the old format's text record (see oldformat.h): a length byte n, then n characters.
    // n above 0: capacity n + 1 and the characters become the text (up to a zero among them);
    // n = 0: an empty text. False, with an empty text, when the record cannot be read whole.
    bool readOld(ObjStream& s);

    // The text; never null.
    const char* text() const { return buf_ ? buf_.get() : ""; }
    int32_t capacity() const { return capacity_; }
    int length() const;
    bool isEmpty() const { return text()[0] == '\0'; }

    // --- capacity and assignment

    // The buffer becomes exactly max(n, 1) bytes; the text is cut to fit. Returns the capacity.
    int32_t setCapacity(int32_t n);
    // Capacity at least n + 1. Returns the capacity.
    int32_t reserve(int32_t n);
    // Capacity strlen + 1 when it is larger.
    void shrink();
    // reserve(strlen(text)), copy; null empties the text.
    void assign(const char* text);
    // reserve(strlen(text) + 1), copy (null is taken as empty).
    void set(const char* text);
    // The decimal text of n, as assign.
    void assignInt(int n);
    // style 1: the mantissa-exponent text; any other style: the formatNumber text.
    void setNumber(double x, int precision, int style);
    // reserve(other's capacity), copy.
    Str& operator=(const Str& other);
    // reserve(strlen(text)), copy; null empties the text.
    Str& operator=(const char* text);
    // Exchanges the two texts with their capacities; allocates nothing (a name made beforehand
    // is taken once the work it names has succeeded).
    void swap(Str& other) noexcept {
        buf_.swap(other.buf_);
        std::swap(capacity_, other.capacity_);
    }
    // reserve(n); n copies of c.
    void fill(char c, int n);
    // Ends the text at pos when 0 <= pos < capacity.
    void truncate(int pos);
    // reserve(pos + n), then the n bytes copied over the text from pos (the text ends behind them
    // when they reach past its old end).
    void writeAt(int pos, const char* bytes, int n);

    // --- appending and inserting (each reserves the new length plus 1 when it grows)

    // Null adds nothing.
    void append(const char* text);
    void appendChar(char c);
    void appendInt(int n);
    // Null does nothing.
    void prepend(const char* text);
    // The text cut or blank-padded to exactly width characters (width as unsigned 16-bit).
    void appendField(const char* text, int width);
    void prependField(const char* text, int width);
    // The character at pos replaced by the text; pos outside the text or null changes nothing.
    void replaceAt(int pos, const char* text);
    // n characters deleted from pos; pos outside the text changes nothing; n beyond the end cuts
    // the text at pos.
    void remove(int pos, int n);
    // Every c replaced by the text, after reserve(new length); nothing when c does not occur.
    void replaceChar(char c, const char* text);
    // Upper case in place ("C" locale mapping).
    void toUpper();

    // --- searching and converting

    // Index of the first occurrence, -1 if none.
    int find(const char* text) const;
    int findChar(char c) const;
    // The first occurrence at or after from; -1 if none or when from lies outside the text.
    int findFrom(const char* text, int from) const;
    int findCharFrom(char c, int from) const;
    // False, out untouched, when the first character is not one of "+-Ee.0123456789"; otherwise
    // out = the standard conversion of the leading number text ("C" locale) and true. An empty
    // text gives 0 and true.
    bool toFloat(float& out) const;
    // First character a digit: the integer conversion; else one of "+-Ee.0123456789": the
    // floating conversion truncated toward zero (limited to the int range); else false.
    bool toInt(int& out) const;

    // --- copies returned by value

    Str duplicate() const { return *this; }
    // The n characters from pos (fewer when the text ends first); capacity n + 2.
    Str substr(int pos, int n) const;
    // Without leading and trailing blanks (' ' only).
    Str trimmed() const;
    Str upper() const;
    // Blanks appended up to width characters.
    Str padRight(int width) const;
    // Blanks in front up to width characters.
    Str rightJustified(int width) const;
    // Shorter than width: the text followed by '0' up to width characters; otherwise empty.
    Str zeroPadded(int width) const;
    // (width - length) / 2 blanks in front, blanks behind up to width; unchanged when that count
    // is not positive.
    Str centred(int width) const;
    Str removeFirst(const char* text) const;
    Str removeAll(const char* text) const;

    // --- parts of paths (see pathtext.h: "\" and a drive prefix are accepted on input)

    // The name without directory and extension ("C:\DATA\RUN1.TD" -> "RUN1").
    Str fileName() const;
    Str fileNameExt() const;
    // Always empty on the host.
    Str drive() const;
    // Drive and directory, with the trailing separator.
    Str directory() const;
    Str withoutExtension() const;
    // The extension with or without its dot; empty when there is none.
    Str extension(bool withDot) const;
    // "." appended unless empty or already ending in '.'.
    Str withDot() const;
    // The host separator appended unless empty or already ending in a separator.
    Str withBackslash() const;
    // One trailing separator removed.
    Str withoutBackslash() const;
    bool endsWithBackslash() const;

    // The current directory.
    static Str currentDirectory();
    // The absolute form of the path (one trailing separator removed first; "\" taken as the
    // separator and a drive prefix dropped).
    static Str fullPath(const char* path);
    // An empty Str of capacity n (1 for 0 or less).
    static Str ofCapacity(int n);
    // Exactly the characters of the view (up to a zero among them), capacity length + 1.
    static Str fromText(std::string_view text);

    // --- text streams

    // The text and a line end.
    void printLine(std::ostream& os) const;
    void print(std::ostream& os) const;
    // Up to 255 characters of a line, leaving the line end in the stream (a CR before it dropped).
    void readFrom(std::istream& is);
    // Reads the next line (at most capacity - 1 characters; the character behind them, normally
    // the line end, is dropped; a CR before the line end is dropped too). True when the stream is
    // still good, or when the text is not empty (a last line without a line end).
    bool readLine(std::istream& is);

private:
    // Replaces the text by content, first growing the buffer to exactly minCapacity bytes when it
    // is smaller (and further, should content still not fit). content may point into the buffer.
    void store(std::string_view content, int32_t minCapacity);

    std::unique_ptr<char[]> buf_;
    int32_t capacity_ = 0;
};

// A Str returned by value.
Str makeStr(const char* text);

// The concatenation, as a new Str of capacity joined length + 2.
Str operator+(const Str& a, const Str& b);
Str operator+(const Str& a, const char* b);
Str operator+(const char* a, const Str& b);
