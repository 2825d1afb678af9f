#pragma once

#include <chrono>
#include <ctime>
#include <iosfwd>
#include <string>

#include "foundation/filelock.h"

// The texts of a model as the Model Builder's fields hold them; the three lists hold one line per
// parameter, separated by line feeds.
struct ModelEntryFields {
    std::string name;
    std::string function;
    std::string initializations;
    std::string constraints;
    std::string rules;
};

// Writes the model-library entry of the fields: "name:    " and "equation:    " lines, an
// "ini:    ", "constrain:    " or "estimate:    " line for every non-empty line of the three lists
// (a field empty as a whole gives none), and "END". Lines end with a line feed.
void writeModelEntry(std::ostream& out, const ModelEntryFields& fields);

// Empty when every line of the entry fits the library reader's line (EqnParser::MaxLine
// characters); otherwise the message refusing the first line that does not, which the reader would
// cut short.
std::string modelEntryLineError(const ModelEntryFields& fields);

// The comment line that precedes an appended entry: "; Function added by Kalvor " with the local
// date ("%m/%d/%y") and time ("%r") of when, in the "C" locale. Memory that runs out throws
// std::bad_alloc (never a line cut short).
std::string modelEntryComment(std::time_t when);

// The outcome of adding a model to a library file.
enum class LibraryAdd {
    Added,        // the entry was appended (the file made when there was none)
    AlreadyFound, // a model of that name and text is in the library; the file is untouched
    Refused,      // a line is too long for the library reader; the file is untouched
    Failed, // the library could not be read or replaced, or its copy not made; nothing changed
    InUse,  // another program kept the library's directory locked; the file is untouched
};

// Appends the entry of the fields to the library file at path, after two ";" lines and the comment
// line. A library that a save cut short left unfinished is finished before it is read
// (openSavedFile), so that the models the cut-short save wrote are kept; one that cannot be
// finished fails the add, untouched, with the refusal's words. The file's bytes are kept as they
// are (a line end is added first when its last line has none), and its line ends are followed. Only
// a library that is not there is made anew; one that cannot be read (no permission, a directory, a
// FIFO) fails the add, with the system's words for why. An existing file is first copied to its
// name + ".bak" (or the shorter name sideName gives where that name is too long), beside the file
// that path's links lead to, as keepCopy keeps it: readable by whoever may read the library and
// nobody else, and replaced by any user who may add to the library. Where another user's entry
// holds that name in a sticky directory that lets the user neither remove nor replace it
// (keptFromUserBySticky), the add goes on without a copy and leaves that entry as it is. Both files
// are replaced whole (FileReplacement): the old bytes and the entry go into a new file, so that a
// write failing or killed midway leaves the old library, or the old copy, as it was; a library the
// user may not replace fails the add before the copy is made, with the system's words for why. The
// read, the copy and the write hold the lock of the library that path's links lead to (FileLock,
// which only a user who may write it can hold): adds of other programs, and of other threads, to
// the same library wait their turn, and each reads what the one before it wrote. The turn is waited
// for lockWait at most (the add runs on the window thread): a lock that another program, perhaps of
// another user, keeps for longer refuses the add (InUse) and nothing is written. A library that
// cannot be locked at all leaves the add unguarded. message gets the text to show for every outcome
// but Added. Memory that runs out fails the add (nothing is thrown), the library as it was, with
// the program's memory message (NotEnoughMemory), or the open's where the read ran out of it.
LibraryAdd addModelToLibrary(const char* path, const ModelEntryFields& fields, std::time_t when,
                             std::string& message,
                             std::chrono::milliseconds lockWait = FileLock::DefaultWait);
