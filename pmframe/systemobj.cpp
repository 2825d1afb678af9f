#include "pmframe/systemobj.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/directorylock.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/sidename.h"

namespace {

bool isRegularFile(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathExists(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0;
}

// The chain the file holds now into chain; false when there is no readable store file.
bool readStoreFile(const std::string& name, SysObj& chain) {
    if (!isRegularFile(name) || !fileExists(name.c_str())) return false;
    ObjFStream file(name.c_str(), std::ios::in);
    if (!file.isOpen()) return false;
    chain.read(file);
    return file.status == ObjStream::Good;
}

} // namespace

SystemObj::SystemObj(const char* fileName) : fileName_(fileName ? fileName : "") {
    const std::string name = fileName_.text();
    if (name.empty() || !pathExists(name)) return; // no file: an empty store, no message
    if (!fileExists(name.c_str())) {
        // Something is there that cannot be read (no permission, a directory): not a store to
        // overwrite unasked.
        origin_ = Origin::Damaged;
        return;
    }
    ObjFStream file(name.c_str(), std::ios::in);
    if (!file.isOpen()) {
        origin_ = Origin::Damaged;
        return;
    }
    root_.read(file);
    // A failed read has left the root an empty end node; the file stays as it is.
    origin_ = file.status == ObjStream::Good ? Origin::Loaded : Origin::Damaged;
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
    // Beside the file itself when the store is reached through a link: the rename that moves it
    // aside stays within its directory, and the link keeps leading to the store. A name too long
    // to take ".bad" gets a shorter one of its own.
    if (!keptCopy_.isEmpty()) return keptCopy_;
    const std::string file = fileBehindLinks(fileName_.text());
    return Str(sideName(file.empty() ? std::string(fileName_.text()) : file, ".bad").c_str());
}

Str SystemObj::damageReport() const {
    if (!damaged()) return Str("");
    Str text("The settings file ");
    text.append(fileName_.text());
    text.append(" could not be read. The program starts with its default settings; the file is "
                "kept as ");
    text.append(keptCopyName().text());
    text.append(" when the settings are saved.");
    return text;
}

bool SystemObj::save() {
    if (fileName_.isEmpty()) return false;
    // The file a link leads to is the store: locked, read, kept aside and replaced there.
    const std::string name = fileBehindLinks(fileName_.text());
    if (name.empty()) return false;
    // Another run of the program may save the same file, before or after this one read it:
    // under the lock (of the directory: the rename replaces the file), this store's own changes
    // go over what the file holds now, so that neither run undoes the other's. Without the lock
    // the save goes on unguarded.
    const DirectoryLock lock(name);
    removeLeftTemporaries(name);
    SysObj current;
    const bool merging = readStoreFile(name, current);
    if (merging)
        for (const int32_t key : changedKeys_)
            if (const std::unique_ptr<BaseObj> object = root_.get(key)) current.put(key, *object);
    const SysObj& chain = merging ? current : root_;

    FileReplacement replacement(name);
    const bool written = replacement.write([&chain](ObjFStream& file) {
        chain.write(file);
        return true;
    });
    if (!written || !replacement.syncToDisk()) return false;
    // A damaged store file may still hold settings worth recovering: it goes aside, once.
    if (!merging && damaged() && !damagedFileKept_ && isRegularFile(name)) {
        std::string kept;
        if (!withSideName(
                name, ".bad",
                [&name](const std::string& side) {
                    return std::rename(name.c_str(), side.c_str()) == 0;
                },
                &kept))
            return false;
        keptCopy_ = Str(kept.c_str());
        damagedFileKept_ = true;
    }
    if (!replacement.commit()) return false;
    changed_ = false;
    changedKeys_.clear();
    return true;
}
