#pragma once

// Which files a test program forced to the disk, and whose syncs fail. The header defines the
// program's fsync, which notes the file (device and inode) of every call while a SyncedFiles lives,
// fails the call for the file a FailingSyncs names, and otherwise passes it on to the system: a
// file replaced by a rename keeps its inode, so a test can ask whether the file now in place was
// forced to the disk. Any file of a test program may include it: fsync is defined weak, so the
// linker keeps one of the program's definitions.

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace disksyncs {

using FileId = std::pair<dev_t, ino_t>;

inline std::mutex& guard() {
    static std::mutex mutex;
    return mutex;
}

// The files forced to the disk while it lives; one at a time. Only from its start: the inode of a
// file synced and removed earlier may be given to a new file meanwhile.
class SyncedFiles {
public:
    SyncedFiles() {
        const std::lock_guard<std::mutex> lock(guard());
        active() = this;
    }
    ~SyncedFiles() {
        const std::lock_guard<std::mutex> lock(guard());
        active() = nullptr;
    }
    SyncedFiles(const SyncedFiles&) = delete;
    SyncedFiles& operator=(const SyncedFiles&) = delete;

    // True when the file now at path was forced to the disk.
    bool contain(const std::string& path) const {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return false;
        const std::lock_guard<std::mutex> lock(guard());
        return files_.count({info.st_dev, info.st_ino}) != 0;
    }

    static SyncedFiles*& active() {
        static SyncedFiles* watching = nullptr;
        return watching;
    }
    void note(const FileId& file) { files_.insert(file); }

private:
    std::set<FileId> files_;
};

// Makes every sync of the file or directory at path fail (EIO) while it lives, as a disk that
// fails to write it: the sync of a directory's entries after a rename, say. One at a time.
class FailingSyncs {
public:
    explicit FailingSyncs(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) file_ = {info.st_dev, info.st_ino};
        const std::lock_guard<std::mutex> lock(guard());
        active() = this;
    }
    ~FailingSyncs() {
        const std::lock_guard<std::mutex> lock(guard());
        active() = nullptr;
    }
    FailingSyncs(const FailingSyncs&) = delete;
    FailingSyncs& operator=(const FailingSyncs&) = delete;

    static FailingSyncs*& active() {
        static FailingSyncs* failing = nullptr;
        return failing;
    }
    bool fails(const FileId& file) const { return file == file_; }

private:
    FileId file_{};
};

} // namespace disksyncs

extern "C" [[gnu::weak]] int fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        const std::lock_guard<std::mutex> lock(disksyncs::guard());
        if (disksyncs::SyncedFiles* watching = disksyncs::SyncedFiles::active())
            watching->note({info.st_dev, info.st_ino});
        if (disksyncs::FailingSyncs* failing = disksyncs::FailingSyncs::active();
            failing && failing->fails({info.st_dev, info.st_ino})) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
