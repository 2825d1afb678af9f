#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads a text file line by line, whatever machine wrote it: a line ends at LF, carriage returns
// at its end are dropped, a last line without a line end is still a line, and a UTF-8 byte-order
// mark at the start of the file is passed over (position counts it as read). Lines are never
// split (only refused beyond a limit that is set). The file is read in large blocks, so that
// scanning a big file costs little more than reading its bytes.
class TextLineReader {
public:
    // Opens the file for reading; a file that cannot be opened (or a directory) yields no lines.
    // Memory that runs out, here or for a longer line later, throws std::bad_alloc: the file is
    // never taken for missing, nor ended early.
    explicit TextLineReader(const char* path);
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // Whether the file was opened.
    bool isOpen() const { return open_; }
    // The next line without its line end; the view stays valid until the next call. False at the
    // end of the file.
    bool next(std::string_view& line) {
        // The common case inline: a whole line already in the buffer.
        if (begin_ < end_ && !tooLong_) {
            const char* const start = buffer_.get() + begin_;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            if (nl && (lineLimit_ < 0 || nl - start <= lineLimit_)) {
                const char* textEnd = nl;
                while (textEnd > start && textEnd[-1] == '\r') --textEnd;
                line = std::string_view(start, static_cast<std::size_t>(textEnd - start));
                const auto used = static_cast<std::size_t>(nl + 1 - start);
                advance(used);
                begin_ += used;
                lastUnterminated_ = false;
                ++lines_;
                return true;
            }
        }
        return nextFromFile(line);
    }
    // Whether the last line handed out was ended by the end of the file rather than a line end.
    bool lastLineUnterminated() const { return lastUnterminated_; }
    // Whether every line has been handed out.
    bool atEnd();
    // Goes back to the first line.
    void rewind();
    // While the flag is set, next answers false, even in the middle of a long line (a flag that
    // another thread sets to stop the reading). Null: no such flag.
    void setStopFlag(const std::atomic<bool>* flag) { stop_ = flag; }
    // Reads no more than the first bytes of the file (negative: all of it): the reader then acts
    // as if the file ended there. Under a line limit, the line the bound cuts is still read to its
    // end, so that what is seen of it is the whole line, and the file ends after it; a line longer
    // than the limit is handed out up to the limit. Without a line limit the bound cuts the line.
    // Either way the line is handed out last, without a line end when it is cut. Looking at the
    // start of a file this way costs the same however large the file is.
    void setReadLimit(int64_t bytes);
    // Refuses lines of more than bytes (their line end not counted; negative: no bound): at such a
    // line next answers false, as at the end of the file, and lineTooLong turns true, so that a
    // file that is one enormous line is never held whole. The reader then holds at most about the
    // bound.
    void setLineLimit(int64_t bytes) { lineLimit_ = bytes < 0 ? -1 : bytes; }
    // Whether the reading stopped at a line longer than the line limit (until rewind).
    bool lineTooLong() const { return tooLong_; }
    // The lines handed out since the start (or the last rewind).
    int64_t linesRead() const { return lines_; }
    // Bytes consumed so far (the end of the last line handed out); readable from other threads.
    int64_t position() const { return position_.load(std::memory_order_relaxed); }

private:
    // next, when the buffer holds no whole line: reads on (or refuses a line that is too long).
    bool nextFromFile(std::string_view& line);
    // When the bound stopped the reading inside a line and a line limit is set: moves the bound
    // to where that line ends at the longest, and reads on; false when the reading ends here.
    bool readOnPastBound();
    // Ends the file, for the reader, after the first line-limit bytes of the line being gathered
    // past the bound.
    void cutAtLineLimit();
    bool fill();
    // Moves the position on; only this reader's thread writes it, so no locked addition is needed.
    void advance(std::size_t bytes) {
        position_.store(position_.load(std::memory_order_relaxed) + static_cast<int64_t>(bytes),
                        std::memory_order_relaxed);
    }

    std::ifstream file_;
    bool open_ = false;
    bool eof_ = false;
    bool lastUnterminated_ = false;
    // Grows to the longest line; a grown block is remapped rather than copied and never cleared,
    // so that a line of a gigabyte costs about its own size in memory and one read.
    struct FreeBytes {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, FreeBytes> buffer_;
    std::size_t size_ = 0; // bytes of buffer_
    bool growBuffer(std::size_t bytes);
    std::size_t begin_ = 0;  // first unread byte in buffer_
    std::size_t end_ = 0;    // one past the last valid byte in buffer_
    int64_t filled_ = 0;     // bytes read from the file into buffer_ so far
    int64_t limit_ = -1;     // the most bytes to read; negative without a bound
    int64_t bound_ = -1;     // the read limit as set; limit_ moves past it for a line it cuts
    bool crossing_ = false;  // reading on past the bound, to the end of the line it cut
    int64_t lineLimit_ = -1; // the longest line taken; negative without a bound
    bool tooLong_ = false;
    int64_t lines_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    std::atomic<int64_t> position_{0};
};

// The number of line ends (LF) in the file from the byte offset on; 0 when it cannot be read.
int64_t countLineEnds(const char* path, int64_t from);

// Without leading and trailing blanks (' ' only; tabs stay).
inline std::string_view trimBlanks(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}
