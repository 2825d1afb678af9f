#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

#include "foundation/fileaccess.h"

class ObjFStream;
class TurnSign;
struct stat;

// Files saved whole: a reader, in this or another program, sees either the old file or the
// whole new one (or, for a save into the file cut short, a file that no reader takes for whole,
// and a copy of the new one), and a save killed or failing midway loses no version.
//
// The new content goes into a temporary file of its own beside the file (in its directory, so
// that the rename that puts it in place is atomic), named ".<file name>.<process id>-<serial>.kv
// <check>.new" (no space): hidden (directory searches and file dialogs leave names with a leading
// dot out) and matched by no file pattern of the program. Where that would be longer than a name
// may be, the name is ".<first 64 bytes of the file name>.<process id>-<serial>-<mark>.kv<check>
// .new", the mark 16 hex digits of a hash of the whole file name. The check is 16 hex digits of a
// hash, keyed with this program's constant, of the name before it: the cleaners remove only names
// whose check checks, which a user's own file does not by chance. Two programs saving one file at
// once each fill their own temporary; the later save wins, with a whole file.
//
// Saves writing into one file go one at a time, under the file's save lock (saveio.h), a write
// lock that only a user who may write the file can take and that a reader's lock never makes wait:
// a save writing into the file holds it for the whole copy. The wait for it is a few seconds at
// most (another program may hold it); then the save fails with errno EWOULDBLOCK and the file as
// it was. Where a reader's read lock keeps a save from the lock, the save goes on at once, and
// takes its turn among the others by what they leave in sight (saveturns.h): it first renames
// its temporary to its write-locked unfinished copy beside the file, and only then looks for
// another save or finish of a save cut short under way (the save lock held by another, a marker
// naming a copy that a save holds, such a copy beside the file's names). While it finds one it
// steps back, its copy a temporary again, and tries again after a short random pause, until the
// save wait is over: then it fails with errno EWOULDBLOCK and the file as it was. A save that
// holds the lock looks likewise, for those that went on without it. As each shows itself before
// it looks, of two saves at least the later to look finds the earlier: never do both write. Only
// a save through a name of the file in another directory is seen no sooner than its marker. A
// replacement takes no lock: the exchange of names is atomic, and of two saves the later one
// wins, whole.
//
// The temporary is written through the descriptor that made it, never opened again by name, and
// renamed only while its name still leads to it (device and inode), checked just before the
// rename, which exchanges the two names: what another user put at the temporary's name after the
// check, when it is no regular file, is exchanged back. A new file is renamed only to a name that
// is free (one filled meanwhile by another program's save is exchanged with), and what landed is
// checked to be the temporary made, or taken out of the file's name again. Another user who may
// write the directory can make a save fail, but never make it write into another file or leave a
// link in the file's place. The directory is forced to the disk after each rename and removal,
// so that a power cut after a save's answer keeps what it answered.
//
// A save may only do what writing into the file would: the file is a regular file that the saving
// user may open for writing, as the system decides (its permissions, a read-only file system).
// Anything else in the file's place (a directory, a FIFO, a device) is refused, never opened.
// Nobody may read, write or run the saved file who could not before:
// - When the temporary can be given the file's owner and group exactly (the owner saving, in a
//   group of its own; root), the file has one name, and the temporary takes the file's access
//   list (when it has one), the temporary gets them and the file's permissions exactly, and
//   replaces the file (while written it is its maker's alone, 0600).
// - Otherwise (a group member saving another member's file, a file of several names, an access
//   list the temporary cannot take), the save writes into the file itself, once the new bytes are
//   whole on the disk in the temporary: the file keeps its owner, group, permissions, access list
//   and names, the system drops its set-user and set-group bits for a writer who is not its
//   owner, as for any write, and every name sees the new content. The whole temporary is first
//   renamed to an unfinished copy (".<name>.<numbers>.kv<check>.unfinished") that the file's
//   readers may read: given the file's owner, group, read and write bits and access list where
//   the saver may (root), else the file's group where the saver may and an access list that
//   names the file's owner and lets in whom the file lets in (where the file system keeps none,
//   the file's read and write bits; otherwise it stays the saver's alone), and the file is
//   written through a marker at its start that names the copy
//   (unfinishedsave.h): no moment of the copy leaves a file that reads as whole, and nothing but
//   a block is held in memory. A save cut short, killed or failing after the marker went in,
//   leaves the file starting with the marker and the copy beside it; the next open of the file
//   by the program, save of it or start-up clean finishes it from the copy (finishUnfinishedSave)
//   where the copy may be used (unfinishedcopy.h) and the user may write the file, and no cleaner
//   removes the copy while the file names it. A save into a file that another program's save
//   replaced while it waited fails (errno ESTALE) rather than write into a file of no name.
// A new file gets the permissions any new file gets (0666 less the umask, the umask read without
// being changed), set just before its rename: while written it is its maker's alone, and no
// other user can open its temporary, nor hold its lock.
//
// A file named through a symbolic link is the file the link leads to (fileBehindLinks): its
// temporary goes beside that file and replaces it there, and the link stays a link, as a write
// through the link would leave it. A copy kept beside a file replaces a link at its own name that
// may not be followed (another user's in a sticky directory that anyone may write) as it is,
// where the directory lets the user replace it: nothing is written through that link.
//
// A replacement holds an exclusive lock (flock) on its temporary for as long as it lives, and a
// write lock on it as well (taken while nobody else can open it, so that no reader's lock can
// keep it from it: the unfinished copy the temporary may become is readable by the file's
// readers). The system drops the locks when the process ends, however it ends, so a temporary
// nobody holds locked is what a save killed before its rename left behind, and one that is locked
// belongs to a save still running, here or in another program (whatever its process id means on
// this host). The lock is taken without waiting: a temporary that another process holds locked
// already is left for another name.

// One save of a file: makes the temporary, then puts its content in the file's place on commit.
class FileReplacement {
public:
    // Creates the temporary beside the file behind target's links: empty, locked, its maker's
    // alone. A file that a save cut short left unfinished is finished first; the replacement is
    // not ready when that cannot be done (errno EWOULDBLOCK when another save held the file,
    // otherwise EIO). ready() tells whether that succeeded; it fails for a chain of
    // links that cannot be followed (fileBehindLinks), for a directory that is missing, and for a
    // file in the way that the user may not write or that is no regular file.
    explicit FileReplacement(std::string target);
    // The same for a copy kept beside the file keptCopyOf (its backup, a damaged file kept
    // aside): target is replaced whole, by a rename, whoever's it was and whether or not the user
    // may open it, as long as the directory lets the user replace it; never written into. A link
    // at target that may not be followed is replaced as it is, never written through. The
    // copy gets the owner, group, read and write bits and access list of the file as it is when
    // the copy is synced, where the user may give them (the group alone where only that may be
    // given), otherwise it stays its maker's alone (0600): it is no more readable than the file,
    // and everyone who may save the file in a directory they may write can replace it.
    FileReplacement(std::string target, std::string keptCopyOf);
    // Removes the temporary unless it was renamed into place (and only while its name leads to it).
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool ready() const { return lock_ >= 0; }
    const std::string& temporaryName() const { return temporary_; }

    // Fills the temporary through an object stream over its descriptor: true when the writer
    // answered true, the stream stayed good and the stream closed without an error (a full disk
    // shows there).
    bool write(const std::function<bool(ObjFStream&)>& writer);
    // Gives the temporary its permissions (givePermissions) and forces its data to the disk, so
    // that a power cut after the commit cannot leave an empty or torn file; for a write into the
    // file, takes the digest its marker names the new version by, in a thread of its own while the
    // data goes to the disk (on this thread again when that thread failed: nothing it throws ends
    // the program). False when any of that fails (errno ENOMEM when memory for the digest could
    // not be had).
    bool syncToDisk();
    // Syncs the temporary (unless syncToDisk succeeded already), then renames it over the file
    // behind target's links, or writes its bytes into that file (see above). True when all that
    // succeeded and what is at the file's name is the new content. False (EIO) as well when the
    // directory could not be forced to the disk after the rename: the new content is in place,
    // but a power failure may bring the old file back (refusal() says so).
    bool commit();
    // When commit failed after the file was marked (a save into the file cut short by a write
    // error): the path of the unfinished copy that keeps the new version, from which the next
    // open, save or start-up clean finishes the file; empty otherwise, the file as it was.
    const std::string& unfinishedCopy() const { return unfinishedCopy_; }
    // When the replacement is not ready because the file was left unfinished by a save that
    // cannot be finished now: why, in the program's words (unfinishedSaveRefusal); when a commit
    // failed because its rename was not forced to the disk: that the file may hold the old version
    // after a power failure; empty otherwise.
    const std::string& refusal() const { return refusal_; }

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
    };
    // Gives the temporary, open as fd, the owner and group of the file it replaces (old); false
    // when the user may not give both.
    static bool takeOwnerAndGroup(int fd, const struct stat& old);
    // Whether the name (not followed) leads to the temporary made.
    bool isOurs(const std::string& name) const;
    // Gives the temporary, before it is forced to the disk, what it needs in the file's place:
    // a replacement the file's permissions and access list (a temporary that cannot take the
    // list turns the save into a write into the file); a new file 0666 less the umask; the
    // unfinished copy of a write into the file what lets the file's readers read it (see above).
    // False when a replacement's or a new file's permissions failed.
    bool givePermissions();
    // Gives a kept copy its permissions (see the constructor); it stays private where it cannot.
    void giveKeptCopyPermissions();
    bool renameIntoPlace();
    // Puts the temporary at the free name of the file; *settled is false when another program
    // put a file there meanwhile (it is then exchanged with).
    bool placeNew(bool* settled);
    // Exchanges the temporary with the file at the name; *settled is false when the file went
    // meanwhile (the temporary is then placed as a new file).
    bool exchangeWith(bool* settled);
    bool writeIntoFile();
    // Renames the temporary to the unfinished copy (copy, its name) and puts sign on the file to
    // show this save to the others of the file, then looks for another under way (saveturns.h):
    // the file open as fd (status file) has its save lock held by another, its marker names a
    // copy that a save holds, such a copy is beside the file's names, or another save's sign on
    // the file names one. Finding one, the sign goes, the copy goes back to being the temporary
    // and the save tries again after a pause, until the save wait is over: false then, errno
    // EWOULDBLOCK, the file untouched. True when it is this save's turn, its copy in place and
    // its sign shown until sign goes; false, errno telling why, when a rename or the sign failed.
    bool takeTurn(int fd, const struct stat& file, const std::string& copy, TurnSign& sign);

    // Each user looked up once in the account database through the whole save (made first).
    AccountLookups accounts_;
    std::string target_;
    std::string temporary_;
    int lock_ = -1;          // the temporary, open and locked
    FileId made_;            // the temporary
    FileId old_;             // the file it replaces; inode 0 when there was none
    int mode_ = -1;          // the file's permissions; -1 for a new file
    uid_t owner_ = 0;        // the file's owner
    gid_t group_ = 0;        // the file's group
    std::string accessList_; // the file's access list (raw); empty when it has none
    bool writeInto_ = false; // the save writes into the file rather than replace it
    bool synced_ = false;
    std::string copyDigest_; // the digest of the copy a write into the file takes, once synced
    bool committed_ = false;
    bool renamed_ = false; // the temporary is no longer at its name

    // The file whose kept copy the target is; empty for any other save.
    std::string keptCopyOf_;
    // The copy that a failed write into the file left the file marked with; empty otherwise.
    std::string unfinishedCopy_;
    // Why a file left unfinished refused the save, or why a rename failed though it landed;
    // empty otherwise.
    std::string refusal_;
};

// Writes a file through a FileReplacement: true when the writer answered true, the stream stayed
// good, the data reached the disk and the rename succeeded, its directory forced to the disk;
// otherwise the temporary is removed and the old file is left whole (a save into the file cut
// short after its marker leaves it for the next open to finish; one whose directory could not be
// forced to the disk after the rename leaves the new version in place, which a power failure may
// take back, EIO and its refusal saying so), and errno tells why as the failing call left it (0
// when no call failed, as for a writer that answered false; EWOULDBLOCK when another program kept
// the file busy). The temporaries that killed saves of the file left are removed first, and their
// unfinished copies settled (removeLeftTemporaries). unfinishedCopy, when given, gets the
// replacement's unfinishedCopy(): where a failed save left the new version for the next open to
// finish; refusal, when given, gets its refusal(): why a file left unfinished by another save
// refused this one, or that the disk did not confirm the rename.
// Memory that runs out (std::bad_alloc, on this thread or the digest's) fails the save with errno
// ENOMEM, refusal then NotEnoughMemory (unfinishedsave.h): nothing is thrown out of it.
bool writeFileAtomically(const char* file, const std::function<bool(ObjFStream&)>& writer,
                         std::string* unfinishedCopy = nullptr, std::string* refusal = nullptr);

// The file that writing to path writes: path itself, or when path names a symbolic link, the
// file at the end of its chain of links (a relative link is taken from the link's directory),
// whether that file exists or not. Empty, with errno set, when the chain is longer than the system
// follows (ELOOP), a link cannot be read, or the system would not follow a link of the chain
// (EACCES): in a sticky directory that anyone may write, like /tmp, it follows only a link that
// the user (the effective user id) or the directory's owner owns.
std::string fileBehindLinks(const std::string& path);

// Removes the temporaries beside the file behind target's links (beside target itself where its
// link may not be followed, where a copy kept at its name has them) that saves killed before their
// rename left, in either form of their names: those whose check mark checks, regular files of a
// user who could have saved there (where that can be told), that no process holds locked (this
// process's own are always kept). Another user's, which the caller may not open (private while
// it was written), goes when the system's lock table shows no lock on it and its maker has gone
// (removeUnopenedTemporary), where the directory lets the caller remove it. Nothing else is
// touched, and a temporary that cannot be examined stays. Names of the form this program gave
// its temporaries before the check mark are not recognised. An unfinished copy of a user who may
// write its file (fileaccess.h: writeRightOf) that no save holds locked finishes the save of its
// file when the file's marker names it (finishUnfinishedSave), and goes once its file is whole;
// while the file carries a marker, or is missing, it stays. A lock
// file that a lock of the file killed before it let go left (FileLock) goes when nobody holds it.
void removeLeftTemporaries(const std::string& target);
// The same for the temporaries of every file in the directory, and, of the symbolic links in it,
// of the file that each link whose name followLink accepts leads to (beside that file; only that
// file's). Other links are not followed: the directory they lead to is not read (an unreachable
// network mount would stall the caller). An empty followLink follows none.
void removeLeftTemporariesIn(const std::string& directory,
                             const std::function<bool(const std::string& name)>& followLink = {});
