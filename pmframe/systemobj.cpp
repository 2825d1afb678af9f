#include "pmframe/systemobj.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/keptcopy.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/sidename.h"
#include "foundation/unfinishednote.h"
#include "foundation/unfinishedsave.h"

namespace {

// The settings of the program, its tables and windows' places: some ten kilobytes.
constexpr SavedFileKind StoreKind{std::size_t{16} << 20, "a settings file"};

// What a store file held when it was read.
enum class FileRead {
    Missing,    // nothing at the name
    Read,       // a whole store
    Damaged,    // bytes that are not wholly a store, or no regular file
    Unreadable, // the user may not read it (or reading it failed): reason tells why
    NoMemory,   // memory ran out reading it: nothing is known of the file
};

// The store that the file read by openSavedFile (opened) holds, into chain (an empty store unless
// Read); bytes gets the file's bytes, reason the system's words when it is Unreadable. Only a file
// that is a store to its last byte, ending with the end node a save writes (key 0), is Read: the
// reader stops at the first key of 0 or below, so random bytes and a store with bytes after it
// would read as a store. A read that ran out of memory (an allocation that failed inside the
// stream, which the allocator's ENOMEM tells from bytes that are no store, or std::bad_alloc) is
// NoMemory, never Damaged: the file would be set aside and saved over for it.
FileRead readStoreFile(const SavedFileOpen& opened, SysObj& chain, std::string& bytes,
                       std::string& reason) {
    bytes.clear();
    if (!opened.read) {
        if (opened.error == ENOENT || opened.error == ENOTDIR) return FileRead::Missing;
        if (opened.error == ENOMEM) return FileRead::NoMemory;
        // No regular file.
        if (opened.error == EISDIR || opened.error == EINVAL) return FileRead::Damaged;
        reason = std::strerror(opened.error);
        return FileRead::Unreadable;
    }
    bool memoryRanOut = false;
    try {
        bytes = opened.bytes;
        errno = 0;
        ObjMStream in(bytes);
        // A stream that could not have its room holds none of the bytes.
        if (in.bytesLeft() != static_cast<int64_t>(bytes.size())) throw std::bad_alloc();
        chain.read(in);
        const SysObj* last = &chain;
        while (last->next()) last = last->next();
        if (in.status == ObjStream::Good && in.bytesLeft() == 0 && last->key() == 0)
            return FileRead::Read;
        memoryRanOut = errno == ENOMEM;
    } catch (const std::bad_alloc&) {
        memoryRanOut = true;
    }
    // A read that fails leaves the chain an empty end node.
    ObjMStream nothing;
    chain.read(nothing);
    return memoryRanOut ? FileRead::NoMemory : FileRead::Damaged;
}

} // namespace

SystemObj::SystemObj(const char* fileName, std::chrono::milliseconds lockWait)
    : fileName_(fileName ? fileName : ""), lockWait_(lockWait) {
    const std::string name = fileName_.text();
    if (name.empty()) return;
    // A save cut short is finished before the file is read; a file that cannot be finished is
    // no damaged one: it is neither read, set aside nor saved over.
    SavedFileOpen opened = openSavedFile(name, StoreKind);
    if (!opened.readable) {
        origin_ = Origin::Unfinished;
        unreadableReason_ = Str(opened.refusal.c_str());
        return;
    }
    std::string bytes;
    std::string reason;
    switch (readStoreFile(opened, root_, bytes, reason)) {
    case FileRead::Missing: // no file: an empty store, no message
        break;
    case FileRead::Read:
        origin_ = Origin::Loaded;
        break;
    case FileRead::Damaged: // the file stays as it is until a save
        origin_ = Origin::Damaged;
        break;
    case FileRead::Unreadable:
        origin_ = Origin::Unreadable;
        unreadableReason_ = Str(reason.c_str());
        break;
    case FileRead::NoMemory: // not known to be damaged: left as it is, never saved over
        origin_ = Origin::Unreadable;
        unreadableReason_ = Str(std::strerror(ENOMEM));
        break;
    }
}

SystemObj::~SystemObj() {
    if (changed_) save();
}

bool SystemObj::put(int32_t key, const BaseObj& object) {
    if (!root_.put(key, object)) return false;
    markChanged(key);
    return true;
}

bool SystemObj::putBytes(int32_t key, const void* data, int32_t size) {
    if (!root_.putBytes(key, data, size)) return false;
    markChanged(key);
    return true;
}

void SystemObj::markChanged(int32_t key) {
    changed_ = true;
    if (std::find(changedKeys_.begin(), changedKeys_.end(), key) == changedKeys_.end())
        changedKeys_.push_back(key);
}

Str SystemObj::keptCopyName() const {
    // Beside the file itself when the store is reached through a link, where the store is saved.
    // A name too long to take ".bad" gets a shorter one of its own.
    if (!keptCopy_.isEmpty()) return keptCopy_;
    const std::string file = fileBehindLinks(fileName_.text());
    return Str(sideName(file.empty() ? std::string(fileName_.text()) : file, ".bad").c_str());
}

Str SystemObj::damageReport() const {
    if (origin_ == Origin::Unreadable) {
        Str text("The settings file ");
        text.append(fileName_.text());
        text.append(" cannot be read");
        if (!unreadableReason_.isEmpty()) {
            text.append(" (");
            text.append(unreadableReason_.text());
            text.append(")");
        }
        text.append(". The program starts with its default settings and leaves the file as it "
                    "is: the settings of this session are not saved.");
        return text;
    }
    if (origin_ == Origin::Unfinished) {
        Str text(unreadableReason_);
        text.append("  The program starts with its default settings and leaves the file as it "
                    "is: the settings of this session are not saved.");
        return text;
    }
    if (!damaged()) return Str("");
    Str text("The settings file ");
    text.append(fileName_.text());
    text.append(" could not be read. The program starts with its default settings; the file is "
                "kept as ");
    text.append(keptCopyName().text());
    text.append(" when the settings are saved.");
    return text;
}

// Memory that runs out anywhere in the save (the file's name, the merge's copies of the
// settings, the replacement) refuses it saying so: the replacement's end removes its temporary,
// and the file is left as it was.
bool SystemObj::save() try {
    saveReport_ = Str("");
    if (fileName_.isEmpty()) return false;
    // A file the user may not read may be another's, and one left unfinished holds a version
    // that is not this store's: neither is saved over.
    if (origin_ == Origin::Unreadable || origin_ == Origin::Unfinished) return false;
    // The file a link leads to is the store: locked, read, kept aside and saved there.
    const std::string name = fileBehindLinks(fileName_.text());
    if (name.empty()) return false;
    // Another run of the program may save the same file, before or after this one read it:
    // under the file's lock (which follows the file a rename put in place), this store's own
    // changes go over what the file holds now, so that neither run undoes the other's. A lock
    // another program keeps beyond the wait refuses the save, the file as it was; a file that
    // cannot be locked at all leaves the save unguarded.
    const FileLock lock(name, lockWait_);
    if (lock.busy()) {
        saveReport_ = Str("The settings could not be saved: the settings file ");
        saveReport_.append(fileName_.text());
        saveReport_.append(" is in use by another program. The file is left as it is.");
        return false;
    }
    // Another run's save cut short is finished before the file is read for the merge (else its
    // marked bytes would be taken for a damaged store and saved over).
    const SavedFileOpen opened = openSavedFile(name, StoreKind);
    // A file that memory could not hold for its finish is no refusal of the file.
    if (!opened.readable &&
        opened.refusal == notEnoughMemoryToRead(Str::fullPath(name.c_str()).text()))
        throw std::bad_alloc();
    if (!opened.readable) {
        saveReport_ = Str("The settings could not be saved: ");
        saveReport_.append(opened.refusal.c_str());
        saveReport_.append("  The file is left as it is.");
        return false;
    }
    SysObj current;
    std::string bytes;
    std::string reason;
    const FileRead now = readStoreFile(opened, current, bytes, reason);
    if (now == FileRead::NoMemory) throw std::bad_alloc();
    if (now == FileRead::Unreadable) {
        saveReport_ = Str("The settings could not be saved: the settings file ");
        saveReport_.append(fileName_.text());
        saveReport_.append(" cannot be read (");
        saveReport_.append(reason.c_str());
        saveReport_.append("). The file is left as it is.");
        return false;
    }
    const bool merging = now == FileRead::Read;
    if (merging)
        for (const int32_t key : changedKeys_)
            if (const std::unique_ptr<BaseObj> object = root_.get(key)) current.put(key, *object);
    const SysObj& chain = merging ? current : root_;

    FileReplacement replacement(name);
    const bool written = replacement.write([&chain](ObjFStream& file) {
        chain.write(file);
        return true;
    });
    // Memory that ran out for the replacement (its stream, the finish of a save cut short found
    // there), which answers ENOMEM, is told as memory: the file is left as it was.
    if (!written || !replacement.syncToDisk()) {
        if (errno == ENOMEM) throw std::bad_alloc();
        return false;
    }
    // A damaged store file may still hold settings worth recovering: its bytes are copied aside
    // first (keepCopy: no more readable than the file, replaceable by whoever saves it), and the
    // store is saved into the file itself, which keeps its owner, group, permissions and names
    // (another user's file in a shared directory, a file of two names).
    if (now == FileRead::Damaged) {
        std::string kept;
        if (!keepCopy(name, ".bad", bytes, &kept)) return false;
        keptCopy_ = Str(kept.c_str());
    }
    if (!replacement.commit()) {
        // Cut short after the file was marked: the next open finishes it, and the user learns so.
        if (!replacement.unfinishedCopy().empty()) {
            saveReport_ = Str("The settings could not be saved whole into the settings file ");
            saveReport_.append(fileName_.text());
            saveReport_.append(".");
            saveReport_.append(unfinishedSaveNote(replacement.unfinishedCopy()).c_str());
        } else if (errno == ENOMEM) {
            throw std::bad_alloc();
        }
        return false;
    }
    changed_ = false;
    changedKeys_.clear();
    return true;
} catch (const std::bad_alloc&) {
    // Told once the save's own memory is given back; left out when even that cannot be had.
    try {
        saveReport_ = Str("The settings could not be saved: ");
        saveReport_.append(NotEnoughMemory);
        saveReport_.append("  The file is left as it is.");
    } catch (const std::bad_alloc&) {
    }
    return false;
}
