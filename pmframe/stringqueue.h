#pragma once

#include <string>

#include "foundation/str.h"
#include "foundation/stringcol.h"

// The most recently used directories, most recent first, at most 15, kept in the text file
// "kalvor.paths" beside the program (one directory per line). A queue lives for one
// read-change-write of the file: it is read at construction and written back, whole, when the
// queue goes.
class StringQueue : public Stringcol {
public:
    static constexpr int Capacity = 15;
    static constexpr const char* FileName = "kalvor.paths";

    // The queue of "kalvor.paths" beside the program.
    StringQueue();
    // The queue of the given file: its first 15 lines, without the blank ones. A missing file
    // gives an empty queue. The file is readied first (openSavedFile): a save of it cut short
    // is finished; one that cannot be finished gives an empty queue, refusal() saying why.
    explicit StringQueue(const char* file);
    StringQueue(const StringQueue&) = delete;
    StringQueue& operator=(const StringQueue&) = delete;
    // Writes every line, in order, to the file (created or replaced), then frees the lines; a
    // file that was refused is left as it is.
    ~StringQueue() override;

    // The insertion of the collection: push of a Str; any other item is deleted.
    void insert(BaseObj* item) override;
    // Puts the path first (the queue owns it): an entry equal to it without regard to case is
    // deleted first; otherwise, when the queue is full, its last entry is. Null does nothing.
    void push(Str* path);
    // The entry at i; null outside the queue.
    Str* at(int i) const { return strAt(i); }

    // The file the queue belongs to.
    const Str& file() const { return file_; }
    // Why the file was not read: a save cut short left it and it could not be finished; empty
    // otherwise.
    const std::string& refusal() const { return refusal_; }
    // "kalvor.paths" beside the program.
    static Str fileName();

private:
    Str file_;
    std::string refusal_;
};

// True when the string has no text.
bool isBlank(const Str& text);

// Records a directory that has been used: the queue of "kalvor.paths" with the path pushed,
// written back.
void addRecentPath(const char* path);
