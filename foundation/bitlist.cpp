/*
 * Implements Bitlist's storage of bits 0..N in a byte vector and the operations on it. Per-bit
 * access goes through test and set, which check the index against both N and the byte count, so
 * the factory's empty list (N 0, no bytes) answers false and ignores writes. The searches first,
 * last, nth, any and isContiguous are built on next and previous, which scan one bit at a time.
 * The paths that change N leave the byte count at bytesFor(N) once they succeed.
 */
#include "foundation/bitlist.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/objstream.h"

namespace {
// Masks[k] is the mask of bit k within its byte, 1 << k.
constexpr std::array<uint8_t, 8> Masks = {1, 2, 4, 8, 16, 32, 64, 128};
} // namespace

// A zero n becomes 1, so a constructed list always has at least one byte and valid bits 0 and 1.
Bitlist::Bitlist(uint32_t n) : n_(n == 0 ? 1 : n) {
    allocate();
}

Bitlist& Bitlist::operator=(const Bitlist& other) {
    if (this == &other) return *this;
    // setSize clears the bits unless N is already the other's N, and copyBits then overwrites the
    // bytes; an N above INT32_MAX is cut to INT32_MAX because setSize takes an int.
    setSize(static_cast<int>(std::min<uint32_t>(other.n_, INT32_MAX)));
    copyBits(other);
    return *this;
}

ObjStream& Bitlist::read(ObjStream& s) {
    uint32_t n = 0;
    s.get(n);
    // A false answer returns before any vector is built, so a corrupt N cannot allocate more than
    // the data left holds; N 100 needs 13 bytes.
    if (!s.expectBytes(static_cast<int64_t>(bytesFor(n)))) return s;
    std::vector<uint8_t> bits(bytesFor(n), 0);
    s.getArray(bits.data(), bits.size());
    // N and the bytes are taken together only after the whole array was read, so a failed read
    // leaves the list unchanged.
    if (s.status != ObjStream::Good) return s;
    n_ = n;
    bits_ = std::move(bits);
    return s;
}

ObjStream& Bitlist::write(ObjStream& s) const {
    s.put(static_cast<int32_t>(n_));
    // The empty list of a factory still writes the byte its N asks for.
    std::vector<uint8_t> bytes = bits_;
    bytes.resize(bytesFor(n_), 0);
    s.putArray(bytes.data(), bytes.size());
    return s;
}

BaseObj* Bitlist::newFromStream(ObjStream& s) {
    auto* b = new Bitlist();
    b->read(s);
    return b;
}

void Bitlist::setSize(int n) {
    // The bits are kept only when the size is unchanged and storage exists; the factory's empty
    // list is always allocated here.
    if (n >= 0 && static_cast<uint32_t>(n) == n_ && !bits_.empty()) return;
    n_ = n <= 0 ? 1u : static_cast<uint32_t>(n);
    allocate();
}

void Bitlist::resize(uint32_t n) {
    // Growing adds zero bytes; shrinking drops whole bytes, and bits above the new N in the kept
    // last byte keep their values.
    n_ = n == 0 ? 1 : n;
    bits_.resize(bytesFor(n_), 0);
}

void Bitlist::allocate() {
    bits_.assign(bytesFor(n_), 0);
}

void Bitlist::copyBits(const Bitlist& other) {
    // The copy is bounded by both byte arrays as well as the smaller N, so an empty list copies
    // nothing; for N 20 and N 9, bytesFor(9) gives 2 bytes.
    std::size_t n = std::min({bytesFor(std::min(n_, other.n_)), bits_.size(), other.bits_.size()});
    std::copy_n(other.bits_.begin(), n, bits_.begin());
}

bool Bitlist::test(uint32_t i) const {
    // Both checks are needed: every i up to N is valid, and the byte check covers the empty list,
    // whose N 0 has no byte.
    if (i > n_ || i / 8 >= bits_.size()) return false;
    return (bits_[i / 8] & Masks[i % 8]) != 0;
}

void Bitlist::set(uint32_t i, bool value) {
    if (i > n_ || i / 8 >= bits_.size()) return;
    if (value)
        bits_[i / 8] |= Masks[i % 8];
    else
        bits_[i / 8] &= static_cast<uint8_t>(~Masks[i % 8]);
}

void Bitlist::clearAll(bool clear) {
    std::fill(bits_.begin(), bits_.end(), clear ? 0x00 : 0xFF);
}

void Bitlist::invert() {
    // Spare bits above N flip too; test never reads them, so count is unaffected.
    for (auto& b : bits_) b = static_cast<uint8_t>(~b);
}

int Bitlist::count() const {
    int total = 0;
    // The 64-bit index lets the loop end even when N is UINT32_MAX.
    for (int64_t i = 0; i <= n_; ++i) total += test(static_cast<uint32_t>(i)) ? 1 : 0;
    return total;
}

bool Bitlist::any() const {
    return first(true) >= 0;
}

bool Bitlist::isContiguous() const {
    int low = first(true);
    if (low < 0) return true;
    int high = last(true);
    for (int i = low; i <= high; ++i)
        if (!test(static_cast<uint32_t>(i))) return false;
    return true;
}

int Bitlist::first(bool value) const {
    int pos = -1;
    return next(pos, value) ? pos : -1;
}

int Bitlist::last(bool value) const {
    // Starting one past N makes previous begin at N itself; the start is capped at INT32_MAX so it
    // fits an int.
    int pos = n_ >= INT32_MAX ? INT32_MAX : static_cast<int>(n_) + 1;
    return previous(pos, value) ? pos : -1;
}

bool Bitlist::next(int& pos, bool value) const {
    // Starts at pos + 1 (0 for any negative pos) and stops at N or INT32_MAX, whichever is lower,
    // since the hit goes back through an int.
    for (int64_t i = std::max<int64_t>(int64_t{pos} + 1, 0); i <= n_ && i <= INT32_MAX; ++i) {
        if (test(static_cast<uint32_t>(i)) == value) {
            pos = static_cast<int>(i);
            return true;
        }
    }
    pos = -1;
    return false;
}

bool Bitlist::previous(int& pos, bool value) const {
    // Starts at pos - 1 but never above N, so a pos past the end scans from N down.
    for (int64_t i = std::min<int64_t>(int64_t{pos} - 1, n_); i >= 0; --i) {
        if (test(static_cast<uint32_t>(i)) == value) {
            pos = static_cast<int>(i);
            return true;
        }
    }
    pos = -1;
    return false;
}

int Bitlist::nth(int n, bool value) const {
    if (n < 1) return -1;
    int pos = -1;
    // Each step resumes next from the previous hit: with bits 1 and 3 set, nth(2, true) finds 1,
    // then 3.
    for (int k = 0; k < n; ++k)
        if (!next(pos, value)) return -1;
    return pos;
}

char* Bitlist::toText(char* out) const {
    std::string text = toText();
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::string Bitlist::toText() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(n_) + 1);
    for (int64_t i = 0; i <= n_; ++i) text += test(static_cast<uint32_t>(i)) ? '0' : '1';
    return text;
}

Bitlist& Bitlist::operator|=(const Bitlist& other) {
    // The loop stops below the smaller N: for N 10 and N 7, bits 0..6 are merged and bit 7 is not.
    uint32_t end = std::min(n_, other.n_);
    for (uint32_t i = 0; i < end; ++i)
        if (other.test(i)) set(i, true);
    return *this;
}

void Bitlist::clearBits(const Bitlist& other) {
    uint32_t end = std::min(n_, other.n_);
    for (uint32_t i = 0; i < end; ++i)
        if (other.test(i)) set(i, false);
}

Bitlist Bitlist::withBits(const Bitlist& other) const {
    // The copy keeps this list's N and leaves the receiver unchanged.
    Bitlist copy(*this);
    copy |= other;
    return copy;
}

Bitlist Bitlist::withoutBits(const Bitlist& other) const {
    Bitlist copy(*this);
    copy.clearBits(other);
    return copy;
}

Bitlist Bitlist::inverted() const {
    Bitlist copy(*this);
    copy.invert();
    return copy;
}

void Bitlist::insertBit(int pos, bool value) {
    // Refused for a negative pos, a pos above N + 1, or an N that cannot grow.
    if (pos < 0 || static_cast<int64_t>(pos) > int64_t{n_} + 1 || n_ == UINT32_MAX) return;
    uint32_t p = static_cast<uint32_t>(pos);
    // A list of N + 1 takes the bits below pos, value at pos, then bits pos..N one place up: with
    // bits 0 and 2 set (N 2), insertBit(1, false) gives N 3 with bits 0 and 3 set.
    Bitlist grown(n_ + 1);
    for (uint32_t i = 0; i < p; ++i) grown.set(i, test(i));
    grown.set(p, value);
    for (int64_t i = p; i <= n_; ++i)
        grown.set(static_cast<uint32_t>(i) + 1, test(static_cast<uint32_t>(i)));
    n_ = grown.n_;
    bits_ = std::move(grown.bits_);
}

void Bitlist::removeAt(int pos) {
    // Refused for pos outside 0..N and for the empty list, which has no byte to shift.
    if (pos < 0 || static_cast<uint32_t>(pos) > n_ || bits_.empty()) return;
    const uint32_t p = static_cast<uint32_t>(pos);
    const std::size_t first = p / 8;
    const std::size_t last = std::min<std::size_t>(n_ / 8, bits_.size() - 1);
    // A byte at a time: each moves down one and takes the next byte's low bit as its top bit.
    // The bits below pos in the first byte and the spare bits above N in the last stay; bit N
    // becomes clear.
    const auto below = static_cast<uint8_t>((1u << (p % 8)) - 1);
    // For N 10, N % 8 is 2 and upToN is 0b111: after the shift only bits 0 and 1 of the last byte
    // take new values, bit 2 (the old N) clears, and bits 3..7 stay.
    const auto upToN = static_cast<uint8_t>((2u << (n_ % 8)) - 1);
    for (std::size_t k = first; k <= last; ++k) {
        const uint8_t next = k < last ? bits_[k + 1] : 0;
        auto shifted = static_cast<uint8_t>((bits_[k] >> 1) | ((next & 1u) << 7));
        auto stay = static_cast<uint8_t>(k == first ? below : 0);
        if (k == last) {
            shifted &= static_cast<uint8_t>(upToN >> 1);
            stay |= static_cast<uint8_t>(~upToN);
        }
        // Bits in stay keep their old value and the rest take the shifted one; for pos 3, below is
        // 0b111, keeping bits 0..2 of the first byte.
        bits_[k] = static_cast<uint8_t>((bits_[k] & stay) | (shifted & ~stay));
    }
    // At N 0 the list keeps N 0, the shift having cleared bit 0.
    if (n_ > 0) --n_;
    // Shrinking N can drop the last byte: N 8 has two bytes, N 7 one.
    bits_.resize(bytesFor(n_));
}

void Bitlist::removeBits(const Bitlist& gone) {
    if (bits_.empty()) return;
    uint32_t kept = 0;
    uint32_t removed = 0;
    // Compacts in place: each kept bit is copied down to the next free place, never above its own
    // index, so no bit is overwritten before it is read.
    for (int64_t i = 0; i <= n_; ++i) {
        const auto at = static_cast<uint32_t>(i);
        if (gone.test(at)) {
            ++removed;
        } else {
            if (kept != at) set(kept, test(at));
            ++kept;
        }
    }
    // With nothing removed, the bits and N are unchanged.
    if (removed == 0) return;
    // The places the kept bits left, up to the old N, are clear, as removeAt leaves them.
    for (int64_t i = kept; i <= n_; ++i) set(static_cast<uint32_t>(i), false);
    // When every bit 0..N is removed, removed is N + 1 and N becomes 0 with bit 0 clear.
    n_ = removed > n_ ? 0 : n_ - removed;
    bits_.resize(bytesFor(n_));
}

Bitlist operator|(const Bitlist& a, const Bitlist& b) {
    // The result takes the smaller N, dropping the longer list's higher bits; the i != UINT32_MAX
    // check ends the loop where ++i would wrap.
    Bitlist result(std::min(a.highest(), b.highest()));
    for (uint32_t i = 0; i <= result.highest() && i != UINT32_MAX; ++i)
        if (a.test(i) || b.test(i)) result.set(i, true);
    return result;
}

Bitlist operator&(const Bitlist& a, const Bitlist& b) {
    Bitlist result(std::min(a.highest(), b.highest()));
    for (uint32_t i = 0; i <= result.highest() && i != UINT32_MAX; ++i)
        if (a.test(i) && b.test(i)) result.set(i, true);
    return result;
}
