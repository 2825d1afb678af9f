#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <chrono>

#include "foundation/filelock.h"
#include "foundation/str.h"
#include "pmframe/sysobj.h"

// The program's settings store: one binary file of objects by integer key (see SysObj for the
// layout), read once when the store is made and written back when it is destroyed, only when
// something was put meanwhile. Objects go in and out as copies: the store never shares an object
// with its callers. Used by the user-interface thread only.
//
// A store file whose bytes are not wholly a store (cut short, holding an object of a class that
// is not registered, bytes after the end node, random bytes) is damaged: it gives an empty store,
// so that the program starts with its defaults; the caller learns it from damaged() and can show
// damageReport(). The damaged file stays as it is until the store is next saved, which first
// copies its bytes aside to keptCopyName() so that nothing of it is lost, then saves into the file
// itself. A file the user may not read is no damaged file: the store starts empty, the report
// says so, and the file is never saved over (it may be a colleague's, in a shared directory).
// Nor is a file that could not be read for want of memory: it is Unreadable, left as it is.
// Nor is a file damaged that a save cut short left unfinished: the store and each save finish it
// before they read it (openSavedFile); one that cannot be finished gives an empty store that is
// never saved, and the report says why, as the save's report does when a save meets one.
//
// Saving goes through FileReplacement (through a symbolic link, the file the link leads to), so
// that a failed or interrupted save leaves the previous file whole, and the file keeps its owner,
// group, permissions and names; the temporaries that killed saves left behind are removed by the
// next save (and when the program opens its settings). Two runs of the program may share the file:
// a save takes the file's lock (FileLock, which readers cannot hold), reads the file as it is now
// and writes the keys put in this store since its last save over it, so that one run's save does
// not undo what another saved meanwhile (for a key both changed, the later save wins). The lock is
// waited for a few seconds at most (the save runs at the program's end): a lock that another
// program, perhaps of another user, keeps longer refuses the save, and saveReport() says so.
class SystemObj {
public:
    enum class Origin {
        Missing,    // no file: an empty store
        Loaded,     // the file was read
        Damaged,    // the file's bytes are not a store (or it is no regular file): an empty store
        Unreadable, // the user may not read the file: an empty store, never saved over
        Unfinished, // a save cut short left the file, and it could not be finished, or the
                    // file is too large to be a store: an empty store, the file never read,
                    // set aside or saved over
    };

    // Reads the store from the file when it exists. A save waits lockWait at most for the lock.
    explicit SystemObj(const char* fileName,
                       std::chrono::milliseconds lockWait = FileLock::DefaultWait);
    SystemObj(const SystemObj&) = delete;
    SystemObj& operator=(const SystemObj&) = delete;
    // Saves when changed (a failed save is not reported), then frees the chain.
    ~SystemObj();

    // A new copy of the object stored under key (the caller owns it), or null.
    std::unique_ptr<BaseObj> get(int32_t key) const { return root_.get(key); }
    // Copies the stored object's fields into an existing object of the same class (see
    // SysObj::load); false when the key is absent.
    bool load(int32_t key, BaseObj& into) const { return root_.load(key, into); }
    // Stores a copy; marks the store changed when it succeeded (also when the new object equals
    // the old one). False for a key of 0 or below and for an object without a class id.
    bool put(int32_t key, const BaseObj& object);
    // Stores a byte block holding a copy of size bytes from data; marks the store changed.
    bool putBytes(int32_t key, const void* data, int32_t size);
    // The byte block stored under key by putBytes (owned by the store), or null; and its size
    // (-1 when there is none).
    const uint8_t* bytes(int32_t key) const { return root_.bytes(key); }
    int32_t byteCount(int32_t key) const { return root_.byteCount(key); }

    // Writes the chain to the file (see the class comment). True when the file was written; the
    // changed mark is cleared then, and kept when the save failed so that a later one retries.
    // Memory that runs out refuses the save, the file left as it was and saveReport saying so:
    // nothing is thrown, and a file that could not be read for it is never taken for damaged.
    bool save();
    // Why the last save refused to save, in words for the user, when the user should learn it:
    // the file was in use by another program, or could no longer be read, or the save failed
    // after marking the file, whose new settings the next open finishes from the copy named, or
    // memory ran out (NotEnoughMemory); empty otherwise.
    const Str& saveReport() const { return saveReport_; }
    // Forgets what was put and not saved: the store is not saved when destroyed.
    void discardChanges() {
        changed_ = false;
        changedKeys_.clear();
    }

    bool changed() const { return changed_; }
    Origin origin() const { return origin_; }
    bool damaged() const { return origin_ == Origin::Damaged; }
    // The message that tells the user a damaged store is set aside, or that the file may not be
    // read, or was left unfinished and could not be finished, and is left alone; empty for a
    // store read or missing.
    Str damageReport() const;
    const Str& fileName() const { return fileName_; }
    // Where a damaged store file is copied when the store is saved: the file name with ".bad"
    // (of the file a symbolic link leads to, when the name is a link), or a shorter name of its
    // own where that is longer than a name may be (sideName); once copied, where it went.
    Str keptCopyName() const;
    // The chain (the root node is an end node when the store is empty).
    const SysObj& root() const { return root_; }

private:
    Str fileName_;
    SysObj root_;
    bool changed_ = false;
    Origin origin_ = Origin::Missing;
    std::chrono::milliseconds lockWait_;
    // Where the damaged file was copied, once it was.
    Str keptCopy_;
    Str saveReport_;
    // Why the file could not be read (the system's words), for an Unreadable store; the
    // refusal of the file, for an Unfinished one.
    Str unreadableReason_;
    // The keys put since the last save, in the order of their first put.
    std::vector<int32_t> changedKeys_;

    void markChanged(int32_t key);
};
