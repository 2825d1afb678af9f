#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>

// The growable byte buffer under a memory stream, with the positioning of a two-way string buffer:
// separate read and write positions, the data ending at the furthest byte ever written, and
// writing at the write position overwriting or extending the data. A large write grows the
// buffer once to fit (a string buffer grows it by doubling, copying and clearing each time).
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer() = default;
    // The given bytes as the data; both positions at the start.
    explicit MemoryBuffer(const std::string& bytes);
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    // A copy of the whole data, whatever the positions.
    std::string str() const;
    // The number of bytes of data.
    std::size_t size() const;
    // Copies count bytes (1 or more) at the read position and moves past them when the read area
    // holds them all, without a virtual call; false, with nothing taken, otherwise (and for a
    // count beyond one step of the read position).
    bool take(void* bytes, std::size_t count) {
        if (count == 0 || count > static_cast<std::size_t>(egptr() - gptr()) ||
            count > static_cast<std::size_t>(INT_MAX))
            return false;
        std::memcpy(bytes, gptr(), count);
        gbump(static_cast<int>(count));
        return true;
    }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type underflow() override;
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;

private:
    // Makes room for at least needed bytes, keeping the data and both positions.
    bool reserve(std::size_t needed);
    // Moves the end of the data up to the write position, and the end of the read area with it.
    void syncEnd();
    // Sets the areas over the block with the given read and write positions.
    void place(std::size_t readPos, std::size_t writePos);
    void moveRead(std::size_t n);
    void moveWrite(std::size_t n);

    std::unique_ptr<char[]> block_;
    std::size_t capacity_ = 0;
    std::size_t end_ = 0;
};
