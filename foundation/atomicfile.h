#pragma once

#include <functional>
#include <string>

class ObjFStream;
struct stat;

// Files replaced whole: a reader, in this or another program, sees either the old file or the
// whole new one, and a save killed or failing midway leaves the old file untouched.
//
// The new content goes into a temporary file of its own beside the file (in its directory, so
// that the rename that puts it in place is atomic), named ".<file name>.<process id>-<serial>.new":
// hidden (directory searches and file dialogs leave names with a leading dot out) and matched by
// no file pattern of the program. Where that would be longer than a name may be, the name is
// ".<first 64 bytes of the file name>.<process id>-<serial>-<16 hex digits>.new", the digits a
// hash of the whole file name. Two programs saving one file at once each fill their own
// temporary; the later rename wins, with a whole file.
//
// A save may only do what writing into the file would: the file it replaces is a regular file
// that the saving user may open for writing, as the system decides (its permissions, a read-only
// file system), and keeps its owner and group where the user may give them, and its permissions
// (its owner may always read it).
// Anything else in the file's place (a directory, a FIFO, a device) is refused, never opened.
//
// A file named through a symbolic link is the file the link leads to (fileBehindLinks): its
// temporary goes beside that file and replaces it there, and the link stays a link, as a write
// through the link would leave it.
//
// A replacement holds an exclusive lock (flock) on its temporary for as long as it lives. The
// system drops the lock when the process ends, however it ends, so a temporary nobody holds locked
// is what a save killed before its rename left behind, and one that is locked belongs to a save
// still running, here or in another program (whatever its process id means on this host).

// One replacement of a file: makes the temporary, then puts it in the file's place on commit.
class FileReplacement {
public:
    // Creates the temporary beside the file behind target's links: empty, locked, with that file's
    // owner, group and permissions when it exists (while it is written, its owner may read and
    // write it; then as the file, and its owner may read it). ready() tells whether that succeeded;
    // it fails for a chain of links that cannot be followed (fileBehindLinks), for a directory that
    // is missing, and for a file in the way that the user may not write or that is no regular file.
    explicit FileReplacement(std::string target);
    // Removes the temporary unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool ready() const { return lock_ >= 0; }
    const std::string& temporaryName() const { return temporary_; }

    // Fills the temporary through an object stream: true when the writer answered true, the
    // stream stayed good and the file closed without an error (a full disk shows there).
    bool write(const std::function<bool(ObjFStream&)>& writer);
    // Gives the temporary the file's own permissions and forces its data to the disk, so that a
    // power cut after the rename cannot leave an empty or torn file in the target's place. False
    // when the disk refuses.
    bool syncToDisk();
    // Syncs the temporary (unless syncToDisk succeeded already) and renames it over the file
    // behind target's links. True when both succeeded; the temporary is then that file.
    bool commit();

private:
    // Gives the temporary, open as fd, the owner and group of the file it replaces (old) where the
    // user may, and notes the permissions it gets before it is synced.
    void keepOwnerAndMode(int fd, const struct stat& old);

    std::string target_;
    std::string temporary_;
    int lock_ = -1; // the temporary, open and locked
    int mode_ = -1; // the permissions it gets before it is synced; -1: those it was made with
    bool synced_ = false;
    bool committed_ = false;
};

// Writes a file through a FileReplacement: true when the writer answered true, the stream stayed
// good, the data reached the disk and the rename succeeded; otherwise the temporary is removed and
// the old file is left untouched. The temporaries that killed saves of the file left are removed
// first.
bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer);

// The file that writing to path writes: path itself, or when path names a symbolic link, the
// file at the end of its chain of links (a relative link is taken from the link's directory),
// whether that file exists or not. Empty, with errno set, when the chain is longer than the system
// follows (ELOOP), a link cannot be read, or the system would not follow a link of the chain
// (EACCES): in a sticky directory that anyone may write, like /tmp, it follows only a link that
// the user (the effective user id) or the directory's owner owns.
std::string fileBehindLinks(const std::string& path);

// Removes the temporaries beside the file behind target's links that saves killed before their
// rename left, in either form of their names: those that no process holds locked (this process's
// own are always kept). Nothing else is touched, and a temporary that cannot be examined stays.
void removeLeftTemporaries(const std::string& target);
// The same for the temporaries of every file in the directory, and of every file that a symbolic
// link in it leads to (beside that file; only that file's).
void removeLeftTemporariesIn(const std::string& directory);
