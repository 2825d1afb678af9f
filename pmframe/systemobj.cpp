#include "pmframe/systemobj.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"

namespace {

bool isRegularFile(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathExists(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0;
}

// An exclusive advisory lock (flock) on the directory that holds a file, for as long as it
// lives: the saves of every store on that file, in any process, take their turns. The directory
// rather than a lock file of its own: nothing is left behind, and a file replaced by a rename
// could not carry a lock from one save to the next. Without it (a directory that cannot be
// opened or locked) the save goes on unguarded.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& file) {
        const std::string::size_type slash = file.rfind('/');
        const std::string dir =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int result = 0;
        while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryLock() {
        if (!held()) return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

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
    // aside stays within its directory, and the link keeps leading to the store.
    const std::string file = fileBehindLinks(fileName_.text());
    return (file.empty() ? fileName_ : Str(file.c_str())) + ".bad";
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
    // under the lock, this store's own changes go over what the file holds now, so that
    // neither run undoes the other's.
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
        const std::string kept = keptCopyName().text();
        if (std::rename(name.c_str(), kept.c_str()) != 0) return false;
        damagedFileKept_ = true;
    }
    if (!replacement.commit()) return false;
    changed_ = false;
    changedKeys_.clear();
    return true;
}
