/*
 * Keeps the data in one heap block of capacity_ bytes, with the get area over the bytes up to end_
 * and the put area over the whole block. end_ lags the put pointer between writes, so every
 * reading and seeking method calls syncEnd first to pull it up to the furthest byte written.
 * reserve moves the data to a larger block and calls place to rebuild both areas at the same
 * offsets, since the old pointers die with the old block. Offsets beyond INT_MAX are applied in
 * int steps by moveRead and moveWrite.
 */
#include "foundation/memorybuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

MemoryBuffer::MemoryBuffer(const std::string& bytes) {
    // An empty string or a failed allocation leaves an empty buffer with no block.
    if (bytes.empty() || !reserve(bytes.size())) return;
    std::memcpy(block_.get(), bytes.data(), bytes.size());
    end_ = bytes.size();
    place(0, 0);
}

std::string MemoryBuffer::str() const {
    std::size_t n = size();
    return n ? std::string(block_.get(), n) : std::string();
}

std::size_t MemoryBuffer::size() const {
    // The put position can be ahead of end_ until the next syncEnd, so the larger of the two is
    // the data's length.
    return std::max(end_, static_cast<std::size_t>(pptr() - pbase()));
}

// The streambuf positions move by int steps; the data may be larger.
void MemoryBuffer::moveRead(std::size_t n) {
    for (; n > INT_MAX; n -= INT_MAX) gbump(INT_MAX);
    gbump(static_cast<int>(n));
}

void MemoryBuffer::moveWrite(std::size_t n) {
    for (; n > INT_MAX; n -= INT_MAX) pbump(INT_MAX);
    pbump(static_cast<int>(n));
}

void MemoryBuffer::place(std::size_t readPos, std::size_t writePos) {
    char* base = block_.get();
    // The read area ends at end_, not capacity_, so reading never passes the written bytes.
    setg(base, base, base + end_);
    moveRead(readPos);
    setp(base, base + capacity_);
    moveWrite(writePos);
}

void MemoryBuffer::syncEnd() {
    std::size_t written = static_cast<std::size_t>(pptr() - pbase());
    // Writing over earlier data after a seek back never shortens it: end_ only grows.
    if (written <= end_) return;
    end_ = written;
    setg(eback(), gptr(), block_.get() + end_);
}

bool MemoryBuffer::reserve(std::size_t needed) {
    if (needed <= capacity_) return true;
    // Brings end_ up to date first, so that the copy below takes every written byte.
    syncEnd();
    // At least doubling, 256 at the least: from 0, needing 10 gives 256; from 256, needing 300
    // gives 512; needing 5000 gives 5000 at once.
    std::size_t grown = std::max({needed, capacity_ * 2, std::size_t{256}});
    std::unique_ptr<char[]> block(new (std::nothrow) char[grown]);
    if (!block) return false;
    // Offsets are taken before the block is replaced; place recreates the pointers over the new
    // block.
    std::size_t readPos = static_cast<std::size_t>(gptr() - eback());
    std::size_t writePos = static_cast<std::size_t>(pptr() - pbase());
    if (end_ > 0) std::memcpy(block.get(), block_.get(), end_);
    block_ = std::move(block);
    capacity_ = grown;
    place(readPos, writePos);
    return true;
}

MemoryBuffer::int_type MemoryBuffer::overflow(int_type c) {
    // EOF as the character asks for a flush with nothing to write; not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::size_t writePos = static_cast<std::size_t>(pptr() - pbase());
    // Grows only when the put area is full; asking for one more byte is rounded up by reserve's
    // doubling.
    if (pptr() == epptr() && !reserve(writePos + 1)) return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    syncEnd();
    return c;
}

std::streamsize MemoryBuffer::xsputn(const char* bytes, std::streamsize count) {
    if (count <= 0) return 0;
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t writePos = static_cast<std::size_t>(pptr() - pbase());
    // The put pointer never passes epptr, so capacity_ - writePos cannot wrap.
    if (capacity_ - writePos < n && !reserve(writePos + n)) return 0;
    std::memcpy(pptr(), bytes, n);
    moveWrite(n);
    syncEnd();
    return count;
}

MemoryBuffer::int_type MemoryBuffer::underflow() {
    syncEnd();
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    return traits_type::eof();
}

std::streamsize MemoryBuffer::xsgetn(char* bytes, std::streamsize count) {
    if (count <= 0) return 0;
    syncEnd();
    // Gives fewer bytes than asked at the end of the data, and 0 there.
    std::size_t n =
        std::min(static_cast<std::size_t>(count), static_cast<std::size_t>(egptr() - gptr()));
    if (n == 0) return 0;
    std::memcpy(bytes, gptr(), n);
    moveRead(n);
    return static_cast<std::streamsize>(n);
}

std::streamsize MemoryBuffer::showmanyc() {
    syncEnd();
    return egptr() - gptr();
}

MemoryBuffer::pos_type MemoryBuffer::seekoff(off_type offset, std::ios::seekdir from,
                                             std::ios::openmode which) {
    const pos_type failed(off_type(-1));
    syncEnd();
    bool in = (which & std::ios::in) != 0;
    bool out = (which & std::ios::out) != 0;
    // Relative to the current position only one of the two positions can be meant.
    if ((!in && !out) || (in && out && from == std::ios::cur)) return failed;
    off_type readPos = gptr() - eback();
    off_type writePos = pptr() - pbase();
    // Measured from end_ for std::ios::end, so seeking to the end and writing appends.
    off_type origin = from == std::ios::beg   ? 0
                      : from == std::ios::end ? static_cast<off_type>(end_)
                                              : (in ? readPos : writePos);
    off_type target = origin + offset;
    // A target past the data is refused for either position, so no gap of unwritten bytes can
    // open.
    if (target < 0 || target > static_cast<off_type>(end_)) return failed;
    // Only the chosen position moves; the other keeps its offset.
    place(static_cast<std::size_t>(in ? target : readPos),
          static_cast<std::size_t>(out ? target : writePos));
    return pos_type(target);
}

MemoryBuffer::pos_type MemoryBuffer::seekpos(pos_type position, std::ios::openmode which) {
    // An absolute seekoff, with the same bounds of 0 to the data's length.
    return seekoff(off_type(position), std::ios::beg, which);
}
