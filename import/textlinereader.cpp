#include "import/textlinereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "foundation/filetests.h"

namespace {
// Large enough that reading costs few calls, small enough to stay in the processor's cache while
// its lines are parsed, and below the size at which the allocator maps fresh pages for every
// reader (which a virtual machine pays for page by page).
constexpr std::size_t BlockSize = 1 << 17;
} // namespace

TextLineReader::TextLineReader(const char* path) {
    // fileExists refuses directories, which an ifstream would open and then fail to read.
    if (!path || !fileExists(path)) return;
    errno = 0;
    file_.open(path, std::ios::binary);
    open_ = file_.is_open();
    // A file that memory could not open is no missing one.
    if (!open_ && errno == ENOMEM) throw std::bad_alloc();
    // Small files get a small buffer: many of them are read in a run.
    const int64_t length = fileLength(path);
    if (open_ &&
        !growBuffer(static_cast<std::size_t>(std::clamp<int64_t>(length + 1, 4096, BlockSize))))
        throw std::bad_alloc();
}

bool TextLineReader::growBuffer(std::size_t bytes) {
    void* grown = std::realloc(buffer_.get(), bytes);
    if (!grown) return false;
    (void)buffer_.release();
    buffer_.reset(static_cast<char*>(grown));
    size_ = bytes;
    return true;
}

bool TextLineReader::fill() {
    if (eof_) return false;
    // Keep the unread tail, make room behind it.
    const std::size_t tail = end_ - begin_;
    if (begin_ > 0) {
        if (tail > 0) std::memmove(buffer_.get(), buffer_.get() + begin_, tail);
        begin_ = 0;
        end_ = tail;
    }
    std::size_t want = size_ - end_;
    if (limit_ >= 0) {
        const int64_t allowed = limit_ - filled_;
        if (allowed <= 0) {
            eof_ = true;
            return false;
        }
        want = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(want), allowed));
    }
    // A line longer than half the buffer doubles it (never beyond what the bound lets in).
    if (want < size_ / 2) {
        std::size_t grown = size_ * 2;
        if (limit_ >= 0) grown = std::min(grown, end_ + static_cast<std::size_t>(limit_ - filled_));
        // One byte beyond the longest line taken shows that a line is too long: no more room.
        if (lineLimit_ >= 0)
            grown = std::min(grown, std::max(size_, static_cast<std::size_t>(lineLimit_) + 1));
        // No memory for a longer line: the lines left would be lost unseen.
        if (grown > size_ && !growBuffer(grown)) throw std::bad_alloc();
        want = size_ - end_;
        if (limit_ >= 0)
            want = static_cast<std::size_t>(
                std::min<int64_t>(static_cast<int64_t>(want), limit_ - filled_));
    }
    const bool fileStart = filled_ == 0;
    file_.read(buffer_.get() + end_, static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(file_.gcount());
    end_ += got;
    filled_ += static_cast<int64_t>(got);
    // A UTF-8 byte-order mark (which spreadsheets write at the start of a "UTF-8 CSV" file) is no
    // text of the first line: it is passed over, as bytes read.
    if (fileStart && got >= 3 && std::memcmp(buffer_.get() + begin_, "\xEF\xBB\xBF", 3) == 0) {
        begin_ += 3;
        advance(3);
    }
    if (got == 0 || !file_ || (limit_ >= 0 && filled_ >= limit_)) eof_ = true;
    return got > 0;
}

bool TextLineReader::nextFromFile(std::string_view& line) {
    if (!open_ || tooLong_) return false;
    std::size_t searchFrom = begin_;
    for (;;) {
        const char* start = buffer_.get() + searchFrom;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - searchFrom));
        if (nl) {
            const std::size_t lineEnd = static_cast<std::size_t>(nl - buffer_.get());
            // Refused wherever it lies, not only where it outgrows the buffer.
            if (lineLimit_ >= 0 && static_cast<int64_t>(lineEnd - begin_) > lineLimit_) {
                if (crossing_) {
                    cutAtLineLimit();
                    break;
                }
                tooLong_ = true;
                return false;
            }
            std::size_t textEnd = lineEnd;
            while (textEnd > begin_ && buffer_.get()[textEnd - 1] == '\r') --textEnd;
            line = std::string_view(buffer_.get() + begin_, textEnd - begin_);
            advance(lineEnd + 1 - begin_);
            begin_ = lineEnd + 1;
            lastUnterminated_ = false;
            ++lines_;
            // The line the bound cut is the last: what was read behind it is not the reader's.
            if (crossing_) {
                end_ = begin_;
                eof_ = true;
            }
            return true;
        }
        const std::size_t scanned = end_ - begin_;
        if (lineLimit_ >= 0 && static_cast<int64_t>(scanned) > lineLimit_) {
            if (crossing_) {
                cutAtLineLimit();
                break;
            }
            tooLong_ = true;
            return false;
        }
        if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
        if (!fill() && !readOnPastBound()) break;
        searchFrom = begin_ + scanned;
    }
    if (begin_ == end_) return false;
    // A last line without a line end.
    std::size_t textEnd = end_;
    while (textEnd > begin_ && buffer_.get()[textEnd - 1] == '\r') --textEnd;
    line = std::string_view(buffer_.get() + begin_, textEnd - begin_);
    advance(end_ - begin_);
    begin_ = end_;
    lastUnterminated_ = true;
    ++lines_;
    return true;
}

bool TextLineReader::readOnPastBound() {
    if (crossing_ || limit_ < 0 || lineLimit_ < 0 || filled_ < limit_ || begin_ == end_)
        return false;
    crossing_ = true;
    // Room for the longest line taken and its line end, counted from where the line starts.
    const int64_t lineStart = filled_ - static_cast<int64_t>(end_ - begin_);
    limit_ = lineStart + lineLimit_ + 1;
    eof_ = false;
    return fill();
}

void TextLineReader::cutAtLineLimit() {
    // What is seen of a line longer than the limit: its first bytes up to the limit, then the
    // end of the file.
    end_ = begin_ + static_cast<std::size_t>(lineLimit_);
    eof_ = true;
}

bool TextLineReader::atEnd() {
    if (!open_ || tooLong_) return true;
    if (begin_ < end_) return false;
    if (eof_) return true;
    // Nothing buffered: the end shows only when a read finds no more bytes.
    fill();
    return begin_ == end_;
}

void TextLineReader::rewind() {
    if (!open_) return;
    file_.clear();
    file_.seekg(0);
    begin_ = end_ = 0;
    filled_ = 0;
    limit_ = bound_;
    crossing_ = false;
    eof_ = false;
    lastUnterminated_ = false;
    tooLong_ = false;
    lines_ = 0;
    position_.store(0, std::memory_order_relaxed);
}

void TextLineReader::setReadLimit(int64_t bytes) {
    limit_ = bound_ = bytes < 0 ? -1 : bytes;
    crossing_ = false;
    if (limit_ >= 0 && filled_ >= limit_) eof_ = true;
}

int64_t countLineEnds(const char* path, int64_t from) {
    if (!path || !fileExists(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(from);
    if (!in) return 0;
    std::vector<char> block(static_cast<std::size_t>(
        std::clamp<int64_t>(int64_t{fileLength(path)} - from + 1, 4096, BlockSize)));
    int64_t count = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        const char* p = block.data();
        const char* const end = p + got;
        while ((p = static_cast<const char*>(
                    std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
            ++count;
            ++p;
        }
    }
    return count;
}
