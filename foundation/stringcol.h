#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/sortedcollection.h"
#include "foundation/str.h"

// A collection of Str lines, persistent with class id 22: header lines of imported files, the
// lines of result tables, unit lists, recent lists, lists of file names found by a pattern.
//
// The sorted flag decides what insert does: 0 appends at the end; not 0 is the sorted insertion
// of SortedCollection by compare, which in a plain Stringcol always answers 1, so that each new
// line goes in front of all others (SortedStringcol compares the texts).
//
// Stored record: sorted (int16), then the Collection record whose items are tagged Str objects.
// Reading refuses items of any other class (status -2). Null items may stand in a collection read
// from a file; the operations here treat them as absent lines.
class Stringcol : public SortedCollection {
public:
    static constexpr int32_t ClassId = 22;
    // Room of the Str that readLines reads into, and the longest line loadFile keeps.
    static constexpr int ReadLineCapacity = 1024;
    static constexpr int LoadLineLength = 255;

    // Limit 10, step 10, appending.
    Stringcol();
    // Appending.
    Stringcol(int limit, int delta);
    // Limit 20, step 20, the sorted flag as given, then loadFile(file, 0).
    Stringcol(const char* file, bool sorted);
    // The lines cloned (shared when the other's items are shared); the copy appends (sorted 0).
    Stringcol(const Stringcol& other);

    int32_t classId() const override { return ClassId; }
    // A new Stringcol copy, whatever the subclass.
    BaseObj* clone() const override { return new Stringcol(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // Only Str items belong in a string collection.
    bool acceptsItem(const BaseObj& item) const override;

    // The stream factory of class id 22: a Stringcol without arguments, then read.
    static BaseObj* newFromStream(ObjStream& s);
    // count lines of width blanks each (empty for width 0 or less); limit max(count, 1), step 5.
    static Stringcol* newBlank(int count, int width);
    // A SortedStringcol (sorted) or Stringcol holding the lines of the text file read by
    // readLines; empty when the file does not open, or when a save cut short left it unfinished
    // and it cannot be finished (openSavedFile).
    static Stringcol* newFromTextFile(const char* file, bool sorted);
    // A SortedStringcol filled by addFiles.
    static Stringcol* newFileList(const char* pattern, bool withDirectory);

    // Sorted flag set: the sorted insertion; otherwise appended. A line refused by a sorted
    // insertion (its text already present in a SortedStringcol without EqualKeys) stays the
    // caller's.
    void insert(BaseObj* line) override;
    // Always 1 (the keys are the Str items).
    int compare(const void* key1, const void* key2) const override;

    bool sorted() const { return sorted_ != 0; }
    void setSorted(bool on) { sorted_ = on ? 1 : 0; }
    // The growth step (old-format records carry their own).
    void setDelta(int32_t delta) { delta_ = delta; }

    // --- adding and taking lines

    // Inserts a new Str of the text (null gives an empty line); a refused line is deleted.
    void add(const char* text);
    // n inserts of new empty lines (capacity 24).
    void addEmpty(int n);
    // A new empty Str of capacity 24; the caller owns it.
    static Str* newLine();
    // Inserts the line, or a new empty line for null. False when the line was refused: it stays
    // the caller's.
    bool addStr(Str* line);
    // Inserts a clone of every line of other, in order.
    void addCopies(const Stringcol& other);
    // Inserts every line of other, then deletes other (with the lines refused here, if any).
    void takeAll(Stringcol* other);
    // The line at i; null when i is outside the collection.
    Str* strAt(int i) const;
    // The text of the line at i; null when i is outside the collection.
    const char* textAt(int i) const;

    // --- whole-collection queries and changes

    // The largest text length of the lines, 0 when empty.
    int longestLength() const;
    // The sum of the text lengths.
    int64_t totalLength() const;
    // Every line upper-cased in place.
    void toUpper();
    // Mode 0: every line becomes its file name without directory and extension; mode 1: name and
    // extension; other modes change nothing.
    void stripPaths(int mode);
    // False for null or a different count; otherwise true when each line of this collection, in
    // order, is found in other by findFrom starting where the previous one was found.
    bool equals(const Stringcol* other) const;

    // --- searching

    // The first line at or after pos whose text equals the text byte for byte: pos is set to its
    // index and true returned; otherwise false and pos unchanged.
    bool findFrom(const char* text, int& pos) const;
    // The first line equal to the text; without matchCase both are compared upper-cased. index is
    // set when found.
    bool findText(const char* text, bool matchCase, int& index) const;

    // --- text files and streams (lines end with '\n'; a CR before the line end is dropped when
    // reading, as files from the old system end their lines with CR LF)

    // Adds the lines of the text file, each cut to 255 characters (the character behind the cut
    // is dropped, the rest of the line becomes the next line), stopping after maxLines lines when
    // maxLines is above 0. The end of the file is noticed only by a read that meets it, so a file
    // whose last line ends with a line end gives one more, empty, line, and an empty file one
    // empty line. A file that a save cut short left unfinished is finished first (openSavedFile);
    // one that cannot be is not read. False when the file does not open or no line was added.
    bool loadFile(const char* file, int maxLines);
    // Adds every line (read into a Str of capacity 1024, see Str::readLine) until a read fails.
    void readLines(std::istream& is);
    // Writes every line with a line end to a new file replacing the file whole
    // (writeFileAtomically). False, with the old file untouched, when that failed.
    bool saveAs(const char* file) const;
    // When the stream is good: each line's text and a line end.
    void writeLines(std::ostream& os) const;
    // Opens the file for appending and writes blankLines empty lines, then every line.
    bool appendTo(const char* file, int blankLines) const;
    // Every line to standard output.
    void print() const;
    // Inserts the names of the normal files (no directories, hidden or system files) that match
    // the pattern's last part in the pattern's directory, under the old wildcard rules and in
    // name order; withDirectory puts the pattern's directory in front of each name. True when
    // anything was found.
    bool addFiles(const char* pattern, bool withDirectory);

protected:
    int16_t sorted_ = 0;
};

// A string collection kept in byte order of its texts (sorted flag 1). Its class id and clone are
// Stringcol's: a stored or cloned SortedStringcol comes back as a Stringcol with the sorted flag
// set, which puts each new line in front.
class SortedStringcol : public Stringcol {
public:
    // Limit 10, step 10, sorted.
    SortedStringcol();
    // Stringcol's copy: the copy appends (sorted 0).
    SortedStringcol(const SortedStringcol& other) = default;

    // strcmp of the stored line (key1) against the new one: 1 after, -1 before; equal texts
    // answer 1 when equal keys are allowed, else 0.
    int compare(const void* key1, const void* key2) const override;

    // A SortedStringcol read from the stream (registered nowhere).
    static BaseObj* newFromStreamSorted(ObjStream& s);
};
