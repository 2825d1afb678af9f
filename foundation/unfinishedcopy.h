#pragma once

#include <string>
#include <sys/stat.h>

// The unfinished copy from which the save of a file that a save cut short is finished
// (unfinishedsave.h). What a marker names is untrusted input: anyone who may write the file may
// write any path there, and the check mark of a copy's name is computed by anyone. Whether a copy
// may be used is decided here alone, for every path that finishes a save: a copy is used only
// when finishing the file from it makes no bytes readable by anyone who could not read them
// before, and it is a save's own copy of this file:
// - its path is absolute, holds no NUL byte, no empty, "." or ".." part, and its name is an
//   unfinished copy's name of this program (savenames.h);
// - the directory that the path leads to, opened, holds a name of the file (a name that leads to
//   the file open), checked on the opened directory, and the copy is opened relative to it
//   without following a link;
// - it is a regular file of one name (a hard link to another file is not a copy), not the file;
// - where the marker gives the version's length, the copy has that length, looked at before a byte
//   of it is read: a file of any other size at its name is refused at once; where it gives none (an
//   older save's marker, one cut short), a copy larger than LargestCopyOfAMarkerWithoutLength
//   (unfinishedsave.h) is refused so;
// - it holds the version that a user who may write the file saved: where the marker gives the
//   copy's digest (unfinishedsave.h), which only such a user can have written there, its bytes
//   have that digest, whoever's it is by now (checked when it is made, or left to its reader:
//   see below); otherwise (a marker of an older save, one cut short)
//   its owner may write the file: root, the file's owner, or one whom the file's permissions or
//   access list let write it, in the groups the account database gives them or the copy's group
//   where they chose it (a user who is not root gives a file only a group of their own; a
//   set-group-id directory gives every file its own) (fileaccess.h: writeRightOf);
// - everyone who may read the file may read the copy: its owner, group, permissions and access
//   list let in at least the users that the file's let in (worked out for every kind of user the
//   two name, the file's owner in the groups the account database gives them where it knows
//   them; more groups than can be weighed, or an access list that cannot be read, refuse it);
//   or else its access is exactly the one a save by its owner gives the copy of this file where
//   the file's cannot be given as they are (fileaccess.h: accessForCopyOf), which only its owner
//   can have given it.
// A copy given that access for this file that passes every other check but that this user may not
// read is no damage: its path is kept (keptPath()), and the file is left unfinished.
class UnfinishedCopy {
public:
    // How a copy named with a digest is checked to have it.
    enum class Digest {
        Now,       // read and digested here, before it is usable()
        ByWriters, // left to whoever reads it where its owner is known to write the file (who
                   // could change the file itself as well); digested here otherwise, so that no
                   // byte of another user's changed file is ever written anywhere
        Deferred   // left to whoever reads it (holdsDigest)
    };
    // The copy at path (as a marker names it, with digest, empty for a marker without one, and
    // the version's length, -1 for a marker without one), for the file open as file (status
    // info): usable() when it passes every check above. Its digest is read here, from at most
    // length bytes, or deferred. A read given up (its thread asked to stop, pmdos.h) refuses it.
    UnfinishedCopy(const std::string& path, int file, const struct stat& info,
                   const std::string& digest = {}, off_t length = -1, Digest check = Digest::Now);
    // The copy of the file open as file (status info), at the name path, whose marker was cut
    // short (only head, the file's bytes, is left of it): the one unfinished copy that passes
    // every check above (one of a name of this file in its directory) and whose name agrees with
    // what is left of the marker, in that name's directory or, for a save through the file's name
    // in another directory, in the directory that what is left of the marker names whole. Not
    // usable() when there is none, or more than one; when there is none, keptPath() names the
    // one kept copy there (see below), if there is just one.
    static UnfinishedCopy besideCutMarker(const std::string& path, const std::string& head,
                                          int file, const struct stat& info);
    ~UnfinishedCopy();
    UnfinishedCopy(UnfinishedCopy&& other) noexcept;
    UnfinishedCopy(const UnfinishedCopy&) = delete;
    UnfinishedCopy& operator=(const UnfinishedCopy&) = delete;
    UnfinishedCopy& operator=(UnfinishedCopy&& other) noexcept;

    bool usable() const { return fd_ >= 0; }
    // The copy, open for reading.
    int fd() const { return fd_; }
    // Its absolute path.
    const std::string& path() const { return path_; }
    // The absolute path of a save's own copy, given less than the file, that this user may not
    // read and so not finish the file from (not usable()); empty otherwise.
    const std::string& keptPath() const { return keptPath_; }
    // Whether the bytes of a usable() copy have the marker's digest (read once, when it was
    // deferred; true for a marker without a digest).
    bool holdsDigest();
    // Whether the copy's owner may write the file (fileaccess.h: writeRightOf), or is one the
    // account database says does not exist, who counts where a group may write it: only such a
    // copy is ever removed; another user's, used for the marked bytes it holds, is not, and
    // neither is that of a user the database could not answer about.
    bool ownersMayWrite() const { return ownersMayWrite_; }
    // Removes the copy from its directory while its name there still leads to it, and forces the
    // directory to the disk; false when it did not go, or when its owner may not write the file
    // (it is left as it is).
    bool remove();

private:
    UnfinishedCopy() = default;
    // Opens the entry name of the directory (open as directory, at the absolute path where)
    // when it may be used; the checks above.
    bool open(int directory, const std::string& where, const std::string& name, int file,
              const struct stat& info);

    int directory_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string path_;
    std::string keptPath_;
    std::string digest_;         // the marker's digest of the copy; empty for none
    off_t length_ = -1;          // the marker's length of the copy; -1 for none
    bool digestChecked_ = false; // the copy's bytes were found to have digest_
    Digest digestCheck_ = Digest::Now;
    bool ownersMayWrite_ = false;
};
