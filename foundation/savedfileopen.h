#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The one way in for every reader of a file that the program saves (experiments, plate
// templates, window sets, the model library, the settings, the history, the text files it reads
// back): a file that a save cut short left unfinished is finished before anything reads it, or
// refused with the message that says why, so that no reader takes the marked bytes for its
// file, calls the file damaged, offers to remove it, or saves over it later. A save writing into
// the file (one of several names, another user's) may also start at any moment of a read, and
// its bytes must not be read among the old ones: the read is checked to have met no save, and
// made again where it did. Most readers parse the file's bytes read whole into memory
// (openSavedFile); a reader of files that may be large (an experiment) reads the file itself
// (readSavedFile).

// What a reader of one kind of file reads at most: a bound far above its largest real files, so
// that a wrong file chosen by mistake, or a damaged one, is refused at once rather than read
// whole into memory; and what the kind is called in the message that refuses it.
struct SavedFileKind {
    std::size_t largest = 0; // bytes
    const char* name = "";   // with its article: "a window set"
};

// What openSavedFile (or readSavedFile) found.
struct SavedFileOpen {
    // The file may be read as it is: whole, finished now, or missing or not to be opened, which
    // its reader reports as it would.
    bool readable = true;
    // When not readable, the message to show in the program's words (unfinishedSaveMessage),
    // naming the file by its full path: it was left unfinished and where the saved version is
    // kept, it is damaged, another program is saving it, or it is too large to be a file of its
    // kind (tooLarge). The file is then left as it is.
    std::string refusal;
    bool tooLarge = false;
    // When readable, whether the file's bytes were read (readSavedFile: what its reader
    // answered): false for a file that is missing, is no regular file (a directory, a FIFO,
    // which is not opened for reading) or cannot be opened or read, error then telling why as
    // the system answered (EISDIR for a directory, EINVAL for anything else that is no regular
    // file).
    bool read = false;
    int error = 0;
    // The file's bytes when read: one version of it, whole, as one save left it.
    std::string bytes;
};

// Readies the file at path (behind its links) to be read, and reads it: finishes the save of it
// that was cut short (finishUnfinishedSave), then, once it is whole, removes what saves of it
// killed before their rename left beside it (removeLeftTemporaries), and reads its bytes. A read
// that a save into the file met (the file changed, by its change time, size or a marker, while
// it was read, or was changed so lately that a change during the read could not be told) is made
// again, for a few seconds at most in all (savetesting::lockWaitMilliseconds, as a save waits);
// then the file is refused as being saved. A file changed so lately is read at most twice: the
// second read, made at once, must find the same bytes. A file larger than kind.largest (or that
// grows past it while read) is refused at once as too large to be one of its kind, and nothing of
// it is read; a file that memory cannot hold is not read (error ENOMEM). A reader that is refused
// shows the refusal the way it shows its errors and reads nothing, writes nothing.
SavedFileOpen openSavedFile(const std::string& path, const SavedFileKind& kind);

// openSavedFile for a reader that reads the file itself rather than its bytes in memory: read is
// given the file open for reading (a regular file, at its start; read may read it through a
// duplicate of the descriptor, which it must not close), and answers whether it read it (read of
// the result). A read that a save met is made again, by another call of read from a fresh open
// (read begins anew each time). A file changed too lately to tell (one just saved) is read twice
// at most: when memory holds it well (16 MB), its bytes are read into memory and again, and read
// is given a file in memory holding them once both reads agree; a larger one is read through read
// and again once the clock's tick is past. Its size is not bounded otherwise: read streams it.
// read is not called for a file that is missing, no regular file or not to be opened (error tells
// why), nor for one that is refused.
SavedFileOpen readSavedFile(const std::string& path, const std::function<bool(int fd)>& read);
