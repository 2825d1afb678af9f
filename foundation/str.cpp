/*
 * Implements a growable zero-terminated string whose capacity counts the bytes it may use,
 * including the terminator, and which is kept apart from the text's length. Most edits build the
 * new text in a std::string and pass it to store, which allocates only when the capacity is too
 * small and otherwise overwrites in place, so these edits never lower the capacity. Buffers come
 * zero-filled from zeroedBuffer, and clampCapacity keeps most capacities within 1..INT32_MAX. The
 * stream record is the capacity followed by exactly that many bytes: the text, then zeros. A read
 * may keep an existing buffer larger than the new capacity.
 */
#include "foundation/str.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/chartext.h"
#include "foundation/clocale.h"
#include "foundation/numbertext.h"
#include "foundation/objstream.h"

namespace {

// The first characters that toFloat and toInt accept before parsing.
constexpr const char* numberStartChars = "+-Ee.0123456789";
// Records above this size are checked against the stream with expectBytes before anything is
// allocated.
constexpr int32_t smallRecordSize = 4096;
// Records up to this size are read through the stack (see Str::read).
constexpr int32_t shortRecordSize = 256;

// Brings any requested capacity into 1..INT32_MAX: 0 becomes 1, and 2^31 becomes INT32_MAX.
int32_t clampCapacity(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, 1, INT32_MAX));
}

// make_unique<char[]> value-initializes, so every byte starts at zero and any shorter copy into it
// is already terminated.
std::unique_ptr<char[]> zeroedBuffer(int64_t size) {
    return std::make_unique<char[]>(static_cast<std::size_t>(size));
}

} // namespace

Str::Str() : buf_(zeroedBuffer(24)), capacity_(24) {}

Str::Str(const char* text) : Str(text, 0) {}

// A negative length asks for that many bytes beyond the text, so "abc" with -5 gets capacity 8. A
// non-negative length is a floor over strlen+1, so "abc" with 2 gets 4. Copying at most capacity-1
// bytes into a zeroed buffer keeps the text terminated.
Str::Str(const char* text, int length) {
    const int64_t textLength = text ? static_cast<int64_t>(std::strlen(text)) : 0;
    int64_t capacity;
    if (length < 0)
        capacity = textLength - static_cast<int64_t>(length);
    else
        capacity = text ? std::max<int64_t>(length, textLength + 1) : length;
    capacity_ = clampCapacity(capacity);
    buf_ = zeroedBuffer(capacity_);
    std::memcpy(buf_.get(), text ? text : "",
                static_cast<std::size_t>(std::min<int64_t>(textLength, capacity_ - 1)));
}

// Copies only up to other's first zero, into a buffer of the same capacity; an other without a
// buffer or with capacity 0 leaves buf_ null.
Str::Str(const Str& other) : BaseObj(other), capacity_(other.capacity_) {
    if (other.buf_ && other.capacity_ > 0) {
        buf_ = zeroedBuffer(capacity_);
        std::memcpy(buf_.get(), other.buf_.get(), std::strlen(other.buf_.get()));
    }
}

Str::Str(const Str& other, int length) : Str(other.text(), length) {}

// The source is left with no buffer and capacity 0; store gives it a new buffer when it is next
// assigned through it.
Str::Str(Str&& other) noexcept
    : BaseObj(other), buf_(std::move(other.buf_)), capacity_(other.capacity_) {
    other.capacity_ = 0;
}

Str::Str(float x) : Str(fixedNumberString(x).c_str()) {}

Str::Str(float x, int precision) : Str(floatScientificString(x, precision).c_str()) {}

Str makeStr(const char* text) {
    return Str(text);
}

// A non-positive n is raised to 1, so there is room for the terminator.
Str Str::ofCapacity(int n) {
    return Str(nullptr, n > 0 ? n : 1);
}

// The text is cut at its first zero byte, and the capacity is its length plus one, so the store
// that follows needs no second allocation.
Str Str::fromText(std::string_view text) {
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    Str result = ofCapacity(static_cast<int>(std::min<std::size_t>(text.size() + 1, INT32_MAX)));
    result.store(text, 0);
    return result;
}

int Str::length() const {
    return static_cast<int>(std::strlen(text()));
}

// Allocates when the capacity is below max(minCapacity, size+1) or there is no buffer. Otherwise
// memmove lets content lie inside this same buffer. With capacity 24, a 30-byte content and
// minCapacity 32, a new 32-byte buffer results.
void Str::store(std::string_view content, int32_t minCapacity) {
    const int64_t needed = std::max<int64_t>(minCapacity, static_cast<int64_t>(content.size()) + 1);
    if (capacity_ < needed || !buf_) {
        auto grown = zeroedBuffer(needed);
        if (!content.empty()) std::memcpy(grown.get(), content.data(), content.size());
        buf_ = std::move(grown);
        capacity_ = clampCapacity(needed);
    } else {
        if (!content.empty()) std::memmove(buf_.get(), content.data(), content.size());
        buf_[content.size()] = '\0';
    }
}

// --- stream record

ObjStream& Str::read(ObjStream& s) {
    int32_t n = 0;
    s.get(n);
    if (s.status != ObjStream::Good) return s;
    // A size the data cannot hold sets status -2 before anything is allocated. Small sizes are
    // not measured against the data (that costs seeks on a file); a short read of them sets -2.
    if ((n < 0 || n > smallRecordSize) && !s.expectBytes(n)) return s;
    if (n <= shortRecordSize) {
        // Names, units and equation texts. They come to the stack first, so that a short read
        // leaves this Str as it was, and then into the buffer this Str has when it holds them: a
        // record read into a new object, whose Str fields have their buffers already, then costs
        // no allocation and no free. The buffer may stay larger than the capacity, which alone
        // counts.
        char bytes[shortRecordSize];
        s.readBytes(bytes, static_cast<std::size_t>(n));
        if (s.status != ObjStream::Good) return s; // the data ended inside the record
        // A zero inside the record means its stored size is already the capacity; otherwise one
        // byte is added for a terminator, so 10 bytes without a zero give capacity 11.
        const bool ends = n > 0 && std::memchr(bytes, 0, static_cast<std::size_t>(n));
        const int32_t capacity = ends ? n : n + 1;
        // A new buffer has n+1 bytes, which covers both capacities; an existing one is kept when
        // it is at least as large as the new capacity.
        if (!buf_ || capacity_ < capacity) buf_ = zeroedBuffer(static_cast<int64_t>(n) + 1);
        std::memcpy(buf_.get(), bytes, static_cast<std::size_t>(n));
        // With the zero inside the record, nothing is written at n, which would lie past a kept
        // buffer of exactly n bytes.
        if (capacity > n) buf_[n] = '\0';
        capacity_ = capacity;
        return s;
    }
    // One byte more than stored, so that a buffer without its terminating zero still ends.
    auto buffer = zeroedBuffer(static_cast<int64_t>(n) + 1);
    s.readBytes(buffer.get(), static_cast<std::size_t>(n));
    if (s.status != ObjStream::Good) return s; // the data ended inside the record
    // At least 1, plus one for a terminator when the data holds no zero. At INT32_MAX the capacity
    // cannot grow, so the last byte is zeroed instead.
    int32_t capacity = std::max<int32_t>(n, 1);
    if (n > 0 && !std::memchr(buffer.get(), 0, static_cast<std::size_t>(n))) {
        if (n < INT32_MAX)
            ++capacity;
        else
            buffer[n - 1] = '\0';
    }
    // Only a complete read replaces the buffer; a short one returned above and left this Str as it
    // was.
    buf_ = std::move(buffer);
    capacity_ = capacity;
    return s;
}

// After the capacity come exactly capacity_ bytes: the text up to its first zero, then zeros in
// 256-byte chunks. "ab" in capacity 24 is written as the capacity, 2 text bytes and 22 zeros.
ObjStream& Str::write(ObjStream& s) const {
    s.put(capacity_);
    if (capacity_ <= 0 || !buf_) return s;
    const std::size_t textLength = std::strlen(buf_.get());
    s.writeBytes(buf_.get(), textLength);
    static const char zeros[256] = {};
    for (std::size_t left = static_cast<std::size_t>(capacity_) - textLength; left > 0;) {
        std::size_t chunk = std::min(left, sizeof zeros);
        s.writeBytes(zeros, chunk);
        left -= chunk;
    }
    return s;
}

// Starts as an empty text of capacity 1, which read replaces or reuses. The object is returned
// even when the read fails, with the failure left in s.status.
BaseObj* Str::newFromStream(ObjStream& s) {
    Str* str = new Str(nullptr, 0);
    str->read(s);
    return str;
}

// --- capacity and assignment

int32_t Str::setCapacity(int32_t n) {
    // Always allocates anew, at max(n,1), cutting the text to capacity-1 bytes: "hello" with n 3
    // becomes "he".
    const int32_t capacity = std::max<int32_t>(n, 1);
    auto buffer = zeroedBuffer(capacity);
    std::memcpy(buffer.get(), text(),
                std::min<std::size_t>(std::strlen(text()), static_cast<std::size_t>(capacity - 1)));
    buf_ = std::move(buffer);
    capacity_ = capacity;
    return capacity_;
}

// Only grows, to n+1 for a text of n bytes. The text is copied out first because the new buffer
// replaces the one text() points into.
int32_t Str::reserve(int32_t n) {
    if (capacity_ < static_cast<int64_t>(n) + 1) {
        const int32_t capacity = clampCapacity(static_cast<int64_t>(n) + 1);
        std::string keep = text();
        buf_ = zeroedBuffer(capacity);
        std::memcpy(buf_.get(), keep.data(), std::min<std::size_t>(keep.size(), capacity - 1));
        capacity_ = capacity;
    }
    return capacity_;
}

// Lowers the capacity to exactly length+1, the only way besides setCapacity to make it smaller.
void Str::shrink() {
    const int32_t needed = length() + 1;
    if (capacity_ > needed) setCapacity(needed);
}

void Str::assign(const char* text) {
    // A null text empties the string in place and keeps its capacity.
    if (!text) {
        if (buf_) buf_[0] = '\0';
        return;
    }
    std::string_view content(text);
    store(content, clampCapacity(static_cast<int64_t>(content.size()) + 1));
}

// A null text empties the string like assign's, but set asks for one spare byte beyond the
// terminator.
void Str::set(const char* text) {
    std::string_view content(text ? text : "");
    store(content, clampCapacity(static_cast<int64_t>(content.size()) + 2));
}

void Str::assignInt(int n) {
    assign(intString(n).c_str());
}

void Str::setNumber(double x, int precision, int style) {
    assign((style == 1 ? scientificString(x, precision) : numberString(x, precision)).c_str());
}

Str& Str::operator=(const Str& other) {
    // Copied first: other may be this Str, whose buffer the reservation replaces.
    std::string content = other.text();
    // Asks for other's capacity plus one; since store never lowers it, this Str ends with more
    // capacity than other has.
    store(content, clampCapacity(static_cast<int64_t>(other.capacity_) + 1));
    return *this;
}

Str& Str::operator=(const char* text) {
    assign(text);
    return *this;
}

void Str::fill(char c, int n) {
    if (n < 0) n = 0;
    store(std::string(static_cast<std::size_t>(n), c), clampCapacity(static_cast<int64_t>(n) + 1));
}

// Ignored outside 0..capacity-1. A position past the text's end writes a zero the text never
// reaches, so the text is unchanged.
void Str::truncate(int pos) {
    if (buf_ && pos >= 0 && pos < capacity_) buf_[pos] = '\0';
}

// Overwrites n bytes at pos after reserving pos+n+1. The terminator moves to pos+n only when the
// written range reaches or covers the old end. A write wholly inside the text keeps its length,
// and one starting past the end leaves the text as it was.
void Str::writeAt(int pos, const char* bytes, int n) {
    if (!bytes || pos < 0 || n < 0) return;
    const std::string copy(bytes, static_cast<std::size_t>(n)); // bytes may lie in this buffer
    const int oldLength = length();
    reserve(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(pos) + n, INT32_MAX - 1)));
    // When the reservation was clamped short of pos+n+1, nothing is written.
    if (static_cast<int64_t>(pos) + n >= capacity_) return;
    std::memcpy(buf_.get() + pos, copy.data(), copy.size());
    if (pos <= oldLength && pos + n >= oldLength) buf_[pos + n] = '\0';
}

// --- appending and inserting

void Str::append(const char* text) {
    if (!text) return;
    std::string joined = std::string(this->text()) + text;
    store(joined, clampCapacity(static_cast<int64_t>(joined.size()) + 2));
}

// length() here is the old length, so this asks the joined size plus two, as append does; c of
// '\0' leaves the text unchanged.
void Str::appendChar(char c) {
    const char one[2] = {c, '\0'};
    std::string joined = std::string(text()) + one;
    store(joined, clampCapacity(static_cast<int64_t>(length()) + 3));
}

void Str::appendInt(int n) {
    append(intString(n).c_str());
}

void Str::prepend(const char* text) {
    if (!text) return;
    std::string joined = std::string(text) + this->text();
    store(joined, clampCapacity(static_cast<int64_t>(joined.size()) + 2));
}

namespace {
// The width counts as its low 16 bits, unsigned, so -1 means 65535; the text is cut or padded with
// spaces to exactly that width.
std::string fieldOf(const char* text, int width) {
    const std::size_t w = static_cast<uint16_t>(width);
    std::string field(text ? text : "");
    field.resize(w, ' ');
    return field;
}
} // namespace

void Str::appendField(const char* text, int width) {
    // Widths whose low 16 bits are zero, such as 0 or 65536, add nothing.
    if (static_cast<uint16_t>(width) == 0) return;
    append(fieldOf(text, width).c_str());
}

void Str::prependField(const char* text, int width) {
    if (static_cast<uint16_t>(width) == 0) return;
    prepend(fieldOf(text, width).c_str());
}

// Replaces the one character at pos with the whole text: "abc" at 1 with "xy" gives "axyc".
// Positions outside the text change nothing.
void Str::replaceAt(int pos, const char* text) {
    const std::string current = this->text();
    if (!text || pos < 0 || pos >= static_cast<int>(current.size())) return;
    std::string joined = current.substr(0, static_cast<std::size_t>(pos)) + text +
                         current.substr(static_cast<std::size_t>(pos) + 1);
    store(joined, clampCapacity(static_cast<int64_t>(joined.size()) + 2));
}

// Works in place: n reaching the end cuts the text at pos, and otherwise the tail moves down
// together with its terminator.
void Str::remove(int pos, int n) {
    const int len = length();
    if (pos < 0 || pos >= len || n <= 0) return;
    if (n >= len - pos) {
        buf_[pos] = '\0';
        return;
    }
    std::memmove(buf_.get() + pos, buf_.get() + pos + n,
                 static_cast<std::size_t>(len - pos - n) + 1);
}

void Str::replaceChar(char c, const char* text) {
    // When c does not occur, nothing is stored and the capacity stays; otherwise each occurrence
    // becomes text, which may be empty.
    if (!text || c == '\0' || !buf_ || !std::strchr(buf_.get(), c)) return;
    std::string joined;
    for (const char* p = buf_.get(); *p; ++p) {
        if (*p == c)
            joined += text;
        else
            joined += *p;
    }
    store(joined, clampCapacity(static_cast<int64_t>(joined.size()) + 1));
}

void Str::toUpper() {
    if (buf_) upperText(buf_.get());
}

// --- searching and converting

int Str::find(const char* text) const {
    if (!text) return -1;
    const char* found = std::strstr(this->text(), text);
    return found ? static_cast<int>(found - this->text()) : -1;
}

int Str::findChar(char c) const {
    if (c == '\0') return -1;
    const char* found = std::strchr(text(), c);
    return found ? static_cast<int>(found - text()) : -1;
}

// from must lie inside the text, and the index returned counts from the text's start, not from
// from.
int Str::findFrom(const char* text, int from) const {
    if (!text || from < 0 || from >= length()) return -1;
    const char* found = std::strstr(this->text() + from, text);
    return found ? static_cast<int>(found - this->text()) : -1;
}

int Str::findCharFrom(char c, int from) const {
    if (c == '\0' || from < 0 || from >= length()) return -1;
    const char* found = std::strchr(text() + from, c);
    return found ? static_cast<int>(found - text()) : -1;
}

bool Str::toFloat(float& out) const {
    const char* t = text();
    // An empty text passes: its terminating zero is found among the number characters.
    if (!std::strchr(numberStartChars, t[0])) return false;
    const double value = parseDoubleC(t);
    // Finite doubles beyond float range become an infinity of the same sign.
    if (std::fabs(value) > FLT_MAX && std::isfinite(value))
        out = value > 0 ? INFINITY : -INFINITY;
    else
        out = static_cast<float>(value);
    return true;
}

bool Str::toInt(int& out) const {
    const char* t = text();
    // A leading digit is parsed as a base-10 long in the C locale and clamped to int, so
    // "99999999999" gives INT_MAX.
    if (t[0] >= '0' && t[0] <= '9') {
        const long value = strtol_l(t, nullptr, 10, cLocale());
        out = static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
        return true;
    }
    // Other accepted starts go through the double parser, truncated toward zero, with NaN giving
    // 0.
    if (!std::strchr(numberStartChars, t[0])) return false;
    const double value = std::trunc(parseDoubleC(t));
    if (std::isnan(value))
        out = 0;
    else
        out = static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX));
    return true;
}

// --- copies returned by value

Str Str::substr(int pos, int n) const {
    if (n < 0) n = 0;
    // The capacity is n+2 whatever the result holds. A pos outside the text gives an empty result,
    // and at most n bytes are taken, fewer near the end.
    Str result =
        ofCapacity(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(n) + 2, INT32_MAX)));
    const std::string_view t = text();
    if (pos >= 0 && pos < static_cast<int>(t.size()))
        result.store(t.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n)), 0);
    return result;
}

// Only ' ' is trimmed; an empty text or one of spaces only gives an empty Str of capacity 1.
Str Str::trimmed() const {
    std::string_view t = text();
    const auto first = t.find_first_not_of(' ');
    if (first == std::string_view::npos) return fromText("");
    const auto last = t.find_last_not_of(' ');
    return fromText(t.substr(first, last - first + 1));
}

Str Str::upper() const {
    Str result(*this);
    result.toUpper();
    return result;
}

Str Str::padRight(int width) const {
    Str result(*this);
    const int len = length();
    if (len < width) result.append(std::string(static_cast<std::size_t>(width - len), ' ').c_str());
    return result;
}

Str Str::rightJustified(int width) const {
    Str result(*this);
    const int len = length();
    if (len < width)
        result.prepend(std::string(static_cast<std::size_t>(width - len), ' ').c_str());
    return result;
}

Str Str::zeroPadded(int width) const {
    Str result(*this);
    const int len = length();
    if (len < width)
        result.append(std::string(static_cast<std::size_t>(width - len), '0').c_str());
    else
        result.truncate(0);
    return result;
}

Str Str::centred(int width) const {
    // The spaces in front are half the free width, rounded down: "ab" in width 7 gets 2 in front
    // and 3 after. With fewer than two columns free, the copy comes back unpadded.
    const int front = (width - length()) / 2;
    if (front <= 0) return *this;
    Str result(*this);
    result.prepend(std::string(static_cast<std::size_t>(front), ' ').c_str());
    return result.padRight(width);
}

Str Str::removeFirst(const char* text) const {
    Str result(*this);
    // A null or empty text removes nothing.
    const int at = (text && *text) ? find(text) : -1;
    if (at >= 0) result.remove(at, static_cast<int>(std::strlen(text)));
    return result;
}

Str Str::removeAll(const char* text) const {
    Str result(*this);
    if (!text || !*text) return result;
    const int n = static_cast<int>(std::strlen(text));
    // Each removal searches again from the start, so a match formed by a removal is removed too:
    // "aabb" without "ab" becomes empty.
    for (int at = result.find(text); at >= 0; at = result.find(text)) result.remove(at, n);
    return result;
}

namespace {
// Gives the result a capacity of the joined length plus two, as append asks.
Str joined(std::string_view a, std::string_view b) {
    std::string both = std::string(a) + std::string(b);
    Str result =
        Str::ofCapacity(static_cast<int>(std::min<std::size_t>(both.size() + 2, INT32_MAX)));
    result.assign(both.c_str());
    return result;
}
} // namespace

Str operator+(const Str& a, const Str& b) {
    return joined(a.text(), b.text());
}

Str operator+(const Str& a, const char* b) {
    return joined(a.text(), b ? b : "");
}

Str operator+(const char* a, const Str& b) {
    return joined(a ? a : "", b.text());
}
