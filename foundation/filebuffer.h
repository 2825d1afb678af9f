#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ios>
#include <memory>
#include <string>

// The buffer of a file stream that keeps its own account of the position and of the size of the
// file, so that the bytes left to read are known without asking the system. Asking it costs a
// call per question, and a seek to the end and back drops what was read ahead: readers that check
// every length before they allocate read a file of many small records many times over.
//
// The account: the position is an anchor plus the moves of the read and write pointers since the
// last virtual call; every virtual call that moves the position anchors it again from what the
// call did. The size is the one found at open, grown by every byte written past it. A file that
// another program grows or shrinks while it is open keeps the size found at open until
// refreshSize(). A file that cannot seek (a pipe) or that is opened to append keeps no account.
class FileBuffer : public std::filebuf {
public:
    // Blocks of this many bytes are read ahead and written behind.
    static constexpr std::size_t BlockBytes = 64 * 1024;

    FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    // Closes while the block is still there to be written out.
    ~FileBuffer() override;

    // Opens as std::filebuf does, then learns the file's size (two seeks). Null on failure.
    FileBuffer* open(const std::string& name, std::ios::openmode mode);
    // Opens the file that the descriptor has open, through a copy of it (the caller keeps fd and
    // closes it), with the same blocks and account as a file opened by name. mode must be one
    // that the descriptor allows; a truncation is not done here. Null on failure.
    FileBuffer* open(int fd, std::ios::openmode mode);
    // Flushes and closes as std::filebuf does; null when it was not open or the flush failed.
    FileBuffer* close();

    // The position of the next byte read or written from the start of the file, -1 when not
    // known (not open, or a failed seek or write).
    int64_t position();
    // The bytes between the position and the end of the data; -1 when the buffer keeps no account.
    int64_t bytesLeft();
    // Copies count bytes (1 or more) from the block read ahead and moves past them when the block
    // holds them all, without a virtual call; false, with nothing taken, otherwise. Readers of
    // many small fields take most of them so.
    bool take(void* bytes, std::size_t count) {
        if (count == 0 || count > static_cast<std::size_t>(egptr() - gptr())) return false;
        std::memcpy(bytes, gptr(), count);
        gbump(static_cast<int>(count));
        return true;
    }
    // Asks the system for the file's size again (for a file changed meanwhile) and answers
    // bytesLeft() after it. Drops the bytes read ahead.
    int64_t refreshSize();

protected:
    int_type underflow() override;
    int_type uflow() override;
    std::streamsize xsgetn(char_type* bytes, std::streamsize count) override;
    int_type pbackfail(int_type c) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* bytes, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios::seekdir from, std::ios::openmode which) override;
    pos_type seekpos(pos_type target, std::ios::openmode which) override;
    int sync() override;
    std::streambuf* setbuf(char_type* bytes, std::streamsize count) override;

private:
    // After an open: learns the file's size and anchors the account (nothing to append).
    FileBuffer* count(std::ios::openmode mode);
    // The position from the anchor and the pointers; only while known_.
    int64_t here() const;
    // Before a base call: the position now (-1 when unknown), the size raised to it, and the
    // account marked unknown until settle() (so a call failing or throwing midway leaves it so).
    int64_t mark();
    // After a base call: anchors the account at the given position (nothing for -1).
    void settle(int64_t at);

    std::unique_ptr<char[]> block_;
    int64_t anchor_ = 0;   // the position that eback() and pbase() stand for
    int64_t size_ = 0;     // the end of the data as far as known
    bool known_ = false;   // anchor_ is valid
    bool counted_ = false; // the file's size was found at open: the account is kept
};
