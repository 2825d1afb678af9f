#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/baseobj.h"

class ObjStream;

// A persistent set of numbered bits 0..N (class id 20): selections of datasets, list-box items,
// wells of a plate. Bit i lives in byte i/8 under the mask 1 << (i mod 8); the list holds N/8+1
// bytes, and the spare bits of the last byte above N are never read as bits.
//
// Indexes above N are ignored by set and answered false by test; nothing reports an error.
class Bitlist : public BaseObj {
public:
    static constexpr int32_t ClassId = 20;

    // The empty list the stream factory fills: N 0 and no bytes at all.
    Bitlist() = default;
    // N = n (0 is taken as 1), all bits clear.
    explicit Bitlist(uint32_t n);
    Bitlist(const Bitlist& other) = default;
    // Takes the other's N (setSize), then its bits.
    Bitlist& operator=(const Bitlist& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Bitlist(*this); }
    // N (int32), then the N/8+1 bytes raw. An N whose bytes cannot be in the data left sets
    // status -2 and leaves the list as it was.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // The stream factory of class id 20.
    static BaseObj* newFromStream(ObjStream& s);

    // The highest valid bit number N.
    uint32_t highest() const { return n_; }
    // The raw bytes (N/8+1 of them, none for the empty list).
    const std::vector<uint8_t>& bytes() const { return bits_; }

    // When n differs from N: N = n (0 or below taken as 1) and every bit cleared.
    void setSize(int n);
    // N = n (0 taken as 1), keeping the old bits as far as they fit.
    void resize(uint32_t n);
    // Every bit cleared, the array sized for N.
    void allocate();
    // Copies the bytes of bits 0..min(N, other's N).
    void copyBits(const Bitlist& other);

    bool test(uint32_t i) const;
    void set(uint32_t i, bool value = true);
    // All bits clear (clear true) or set, spare bits included (clear false).
    void clearAll(bool clear = true);
    void invert();
    // The number of set bits among 0..N.
    int count() const;
    bool any() const;
    // No clear bit between the lowest and the highest set bit (true with none set).
    bool isContiguous() const;

    // The lowest / highest index whose bit equals value; -1 when none.
    int first(bool value) const;
    int last(bool value) const;
    // The first index after pos (-1 starts at 0) whose bit equals value, into pos; otherwise pos
    // becomes -1 and the answer is false.
    bool next(int& pos, bool value) const;
    // The last index before pos whose bit equals value, into pos; otherwise pos = -1, false.
    bool previous(int& pos, bool value) const;
    // The index of the n-th (from 1) bit equal to value; -1 when n < 1 or there are fewer.
    int nth(int n, bool value) const;
    // One character per bit 0..N: '0' for a set bit, '1' for a clear one. The char* form writes
    // N+2 bytes (with the terminating zero) and returns out.
    char* toText(char* out) const;
    std::string toText() const;

    // Sets every bit i below min(N, other's N) that is set in other (the highest common bit is
    // left alone).
    Bitlist& operator|=(const Bitlist& other);
    // Clears every bit i below min(N, other's N) that is set in other.
    void clearBits(const Bitlist& other);
    Bitlist withBits(const Bitlist& other) const;
    Bitlist withoutBits(const Bitlist& other) const;
    Bitlist inverted() const;

    // Bit pos (0..N+1) becomes value, the bits from pos move up one, N grows by one; a pos above
    // N+1 changes nothing.
    void insertBit(int pos, bool value);
    // Bit pos (0..N) goes, the bits above move down one, N shrinks by one (at 0, bit 0 is
    // cleared instead). Spare bits above N stay as they were.
    void removeAt(int pos);
    // Every bit i (0..N) set in gone goes, in one pass: the same list as removeAt(i) for each of
    // them from the highest down.
    void removeBits(const Bitlist& gone);

private:
    static std::size_t bytesFor(uint32_t n) { return static_cast<std::size_t>(n / 8) + 1; }

    std::vector<uint8_t> bits_;
    uint32_t n_ = 0;
};

// A new list with N = min of both; bit i (0..N) set when set in a or in b.
Bitlist operator|(const Bitlist& a, const Bitlist& b);
// A new list with N = min of both; bit i (0..N) set when set in both.
Bitlist operator&(const Bitlist& a, const Bitlist& b);
