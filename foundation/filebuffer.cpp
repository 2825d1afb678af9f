#include "foundation/filebuffer.h"

#include <algorithm>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr auto Eof = std::char_traits<char>::eof();
} // namespace

FileBuffer::FileBuffer() : block_(std::make_unique_for_overwrite<char[]>(BlockBytes)) {
    // The default block of BUFSIZ bytes costs a system call per 8 KiB of a file of many MB.
    std::filebuf::setbuf(block_.get(), static_cast<std::streamsize>(BlockBytes));
}

FileBuffer::~FileBuffer() {
    close();
}

FileBuffer* FileBuffer::open(const std::string& name, std::ios::openmode mode) {
    known_ = counted_ = false;
    if (!std::filebuf::open(name, mode)) return nullptr;
    return count(mode);
}

FileBuffer* FileBuffer::open(int fd, std::ios::openmode mode) {
    known_ = counted_ = false;
    if (is_open() || fd < 0) return nullptr;
    // The library's buffer over a descriptor owns and closes the descriptor it is given: a copy.
    // It is opened there and then taken over whole (the swap), with a block of our size.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    __gnu_cxx::stdio_filebuf<char> attached(copy, mode, BlockBytes);
    if (!attached.is_open()) {
        ::close(copy);
        return nullptr;
    }
    std::filebuf::swap(attached);
    return count(mode);
}

FileBuffer* FileBuffer::count(std::ios::openmode mode) {
    // Appended bytes land at the end wherever the position was: no account follows that.
    if (mode & std::ios::app) return this;
    const pos_type end = std::filebuf::seekoff(0, std::ios::end, std::ios::in);
    const pos_type start = (mode & std::ios::ate) ? end : std::filebuf::seekpos(0, std::ios::in);
    if (end == pos_type(-1) || start == pos_type(-1)) return this;
    size_ = static_cast<int64_t>(end);
    counted_ = true;
    settle(static_cast<int64_t>(start));
    return this;
}

FileBuffer* FileBuffer::close() {
    known_ = counted_ = false;
    return std::filebuf::close() ? this : nullptr;
}

int64_t FileBuffer::here() const {
    return anchor_ + (gptr() - eback()) + (pptr() - pbase());
}

int64_t FileBuffer::mark() {
    if (!known_) return -1;
    const int64_t at = here();
    size_ = std::max(size_, at);
    known_ = false;
    return at;
}

void FileBuffer::settle(int64_t at) {
    if (at < 0) return;
    anchor_ = at - (gptr() - eback()) - (pptr() - pbase());
    size_ = std::max(size_, at);
    known_ = true;
}

int64_t FileBuffer::position() {
    if (!known_ && is_open()) {
        // Asking where the file is does not move it, so the bytes read ahead stay.
        const pos_type at = std::filebuf::seekoff(0, std::ios::cur, std::ios::in);
        if (at != pos_type(-1)) settle(static_cast<int64_t>(at));
    }
    return known_ ? here() : -1;
}

int64_t FileBuffer::bytesLeft() {
    if (!counted_) return -1;
    const int64_t at = position();
    if (at < 0) return -1;
    // Bytes written past the size since the last virtual call count as data too.
    return std::max(size_, at) - at;
}

int64_t FileBuffer::refreshSize() {
    if (!counted_) return -1;
    const int64_t at = position();
    if (at < 0) return -1;
    // seekoff takes the size from the end it found.
    if (seekoff(0, std::ios::end, std::ios::in) == pos_type(-1) ||
        seekpos(at, std::ios::in) == pos_type(-1))
        return -1;
    return bytesLeft();
}

FileBuffer::int_type FileBuffer::underflow() {
    const int64_t at = mark();
    const int_type c = std::filebuf::underflow();
    settle(at);
    return c;
}

FileBuffer::int_type FileBuffer::uflow() {
    const int64_t at = mark();
    const int_type c = std::filebuf::uflow();
    settle(at < 0 || c == Eof ? at : at + 1);
    return c;
}

std::streamsize FileBuffer::xsgetn(char_type* bytes, std::streamsize count) {
    // Most reads are a field of a few bytes that the block holds: the read pointer's move is all
    // the account needs.
    if (count > 0 && take(bytes, static_cast<std::size_t>(count))) return count;
    const int64_t at = mark();
    const std::streamsize n = std::filebuf::xsgetn(bytes, count);
    settle(at < 0 ? at : at + n);
    return n;
}

FileBuffer::int_type FileBuffer::pbackfail(int_type c) {
    const int64_t at = mark();
    const int_type r = std::filebuf::pbackfail(c);
    settle(at < 0 || r == Eof ? at : at - 1);
    return r;
}

FileBuffer::int_type FileBuffer::overflow(int_type c) {
    const int64_t at = mark();
    const int_type r = std::filebuf::overflow(c);
    // A failed write leaves the position to be asked of the system.
    if (r != Eof) settle(at < 0 || c == Eof ? at : at + 1);
    return r;
}

std::streamsize FileBuffer::xsputn(const char_type* bytes, std::streamsize count) {
    const int64_t at = mark();
    const std::streamsize n = std::filebuf::xsputn(bytes, count);
    if (n == count) settle(at < 0 ? at : at + n);
    return n;
}

FileBuffer::pos_type FileBuffer::seekoff(off_type offset, std::ios::seekdir from,
                                         std::ios::openmode which) {
    // Where the position is: the account knows without moving the file and dropping its buffer.
    if (offset == 0 && from == std::ios::cur && known_) return pos_type(here());
    mark();
    const pos_type at = std::filebuf::seekoff(offset, from, which);
    if (at == pos_type(-1)) return at;
    // At the end the system has just said where the data end.
    if (from == std::ios::end) size_ = static_cast<int64_t>(at) - offset;
    settle(static_cast<int64_t>(at));
    return at;
}

FileBuffer::pos_type FileBuffer::seekpos(pos_type target, std::ios::openmode which) {
    mark();
    const pos_type at = std::filebuf::seekpos(target, which);
    if (at != pos_type(-1)) settle(static_cast<int64_t>(at));
    return at;
}

int FileBuffer::sync() {
    const int64_t at = mark();
    const int r = std::filebuf::sync();
    if (r == 0) settle(at);
    return r;
}

std::streambuf* FileBuffer::setbuf(char_type* bytes, std::streamsize count) {
    const int64_t at = mark();
    std::streambuf* r = std::filebuf::setbuf(bytes, count);
    settle(at);
    return r;
}
